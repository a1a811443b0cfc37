// The archive reader over arbitrary bytes: load, then take every entry out both ways. The two
// buffers must agree, and a found entry must be found again by its name with a leading slash.
// The entries that come out are then written into a new archive, which must read back the same.
#include "fuzz_docx.h"

#include "package/zip/zip_package.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace {

bool SameBytes(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size()) == 0);
}

void CheckRewrite(const std::map<std::string, std::vector<std::uint8_t>>& extracted)
{
    ZipPackage written;
    for (const auto& [name, bytes] : extracted) {
        Part part;
        if (!part.SetName(std::string_view(name)))
            continue; // an empty name, which no written entry may have
        if (part.SetData(bytes) != ZipStatus::Ok || !written.AddPart(std::move(part)))
            fuzz::Fail("the writer refused an entry that the reader took");
    }
    if (written.Entries().empty())
        return;
    const std::vector<std::uint8_t> archive = written.SaveToBytes();
    ZipPackage reread;
    if (archive.empty() || !reread.Load(archive) || reread.Entries().size() != written.Entries().size())
        fuzz::Fail("a written archive does not read back");
    std::vector<std::uint8_t> bytes;
    for (const auto& [name, entry] : reread.Entries()) {
        const auto source = extracted.find(name);
        if (source == extracted.end() || entry.GetData(bytes) != ZipStatus::Ok ||
            !SameBytes(bytes, source->second))
            fuzz::Fail("a written entry reads back different");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ZipPackage zip;
    if (!zip.Load(std::span(data, size)))
        return 0;
    std::map<std::string, std::vector<std::uint8_t>> extracted;
    std::vector<std::uint8_t> zeroed;
    for (const auto& [name, entry] : zip.Entries()) {
        ZipData unzeroed;
        const ZipStatus status = entry.GetData(unzeroed);
        if (entry.GetData(zeroed) != status)
            fuzz::Fail("the two buffers gave different statuses");
        if (status == ZipStatus::Ok) {
            if (!SameBytes(zeroed, unzeroed))
                fuzz::Fail("the two buffers gave different bytes");
            extracted.emplace(name, zeroed);
        } else if (!zeroed.empty() || !unzeroed.empty()) {
            fuzz::Fail("a failed entry left bytes behind");
        }
        Part found;
        if (!zip.FindPart("/" + name, found) || found.Name() != name)
            fuzz::Fail("an indexed entry is not found by its name");
    }
    CheckRewrite(extracted);
    return 0;
}
