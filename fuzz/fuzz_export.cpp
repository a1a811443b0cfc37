// QZ_Export over arbitrary host streams. When the export succeeds the package must be one that
// the filter itself reads: every entry comes out with its checksum right, and every XML part is
// well-formed. The handle checks of the import target apply as well.
#include "fuzz_docx.h"

#include "package/zip/zip_package.h"
#include "platform/xml/sax_reader.h"
#include "vk15_dox.h"
#include "vk15_dox_handles.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace {

class IgnoringHandler : public platform::SaxHandler
{
public:
    bool StartElement(const platform::SaxName&, const platform::SaxAttributes&) override { return true; }
    bool EndElement(const platform::SaxName&) override { return true; }
    bool Characters(std::u16string_view) override { return true; }
};

bool IsXmlPart(std::string_view name)
{
    return name.ends_with(".xml") || name.ends_with(".rels");
}

void CheckPackage(std::span<const std::uint8_t> archive)
{
    ZipPackage zip;
    if (!zip.Load(archive))
        fuzz::Fail("the exported package is no archive the reader takes");
    if (zip.FindEntry("[Content_Types].xml") == nullptr || zip.FindEntry("word/document.xml") == nullptr)
        fuzz::Fail("the exported package lacks its content types or main part");
    static platform::SaxReader reader;
    IgnoringHandler ignoring;
    std::vector<std::uint8_t> bytes;
    for (const auto& [name, entry] : zip.Entries()) {
        if (entry.GetData(bytes) != ZipStatus::Ok)
            fuzz::Fail("an exported entry does not come out again");
        if (IsXmlPart(name)) {
            const platform::SaxResult parsed = reader.Parse(bytes, ignoring);
            if (parsed.status != platform::SaxStatus::Complete) {
                std::fprintf(stderr, "%s: line %llu column %llu: %s\n", name.c_str(),
                             static_cast<unsigned long long>(parsed.line),
                             static_cast<unsigned long long>(parsed.column), parsed.message);
                fuzz::Fail("an exported XML part is not well-formed");
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > UINT32_MAX)
        return 0;
    const fuzz::HandleLeakCheck leaks;
    const vk15_handle stream = fuzz::HandleOf(std::span(data, size));
    if (stream == 0)
        return 0;
    vk15_handle output = 0;
    std::uint32_t outputSize = 0;
    const std::uint16_t result = QZ_Export(stream, VK15_NO_FILE, &output, nullptr, &outputSize);
    if (!fuzz::IsResultCode(result))
        fuzz::Fail("QZ_Export returned no result code");
    if (!fuzz::IsUnlocked(stream))
        fuzz::Fail("the host stream was freed or left locked");
    vk15_mem_free(stream);
    if (result == VK15_OK) {
        if (outputSize == 0 || outputSize > vk15_mem_size(output) || !fuzz::IsUnlocked(output))
            fuzz::Fail("a successful export handed back no package");
        const auto* bytes = static_cast<const std::uint8_t*>(vk15_mem_lock(output));
        CheckPackage(std::span(bytes, outputSize));
        vk15_mem_unlock(output);
        vk15_mem_free(output);
    } else if (output != 0 || outputSize != 0) {
        fuzz::Fail("a failed export wrote its output arguments");
    }
    leaks.Check();
    return 0;
}
