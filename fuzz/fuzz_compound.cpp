// The compound-file reader over arbitrary bytes. A file that reads is written again, and what is
// written must read back with every stream, storage and class id the same; the presentations and
// ProgID of each storage are read as the export reads them.
#include "platform/metafile/metafile.h"
#include "platform/metafile/wmf_writer.h"
#include "platform/ole/compound_file.h"
#include "platform/ole/ole_pres.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <utility>
#include <vector>

namespace {

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

// Walks both trees side by side, without recursion.
void CheckSame(const platform::CompoundFile& a, const platform::CompoundFile& b)
{
    std::vector<std::pair<platform::CompoundEntryId, platform::CompoundEntryId>> work = {
        {platform::kCompoundRoot, platform::kCompoundRoot}};
    while (!work.empty()) {
        const auto [ia, ib] = work.back();
        work.pop_back();
        const platform::CompoundEntry& x = a.Entry(ia);
        const platform::CompoundEntry& y = b.Entry(ib);
        if (x.classId != y.classId || x.stateBits != y.stateBits || x.created != y.created ||
            x.modified != y.modified || x.data != y.data || x.children.size() != y.children.size())
            Fail("an entry reads back different");
        // Names may repeat in a damaged file; the n-th of a name pairs with the n-th.
        std::vector<bool> taken(y.children.size(), false);
        for (platform::CompoundEntryId child : x.children) {
            bool found = false;
            for (std::size_t j = 0; j < y.children.size() && !found; ++j) {
                const platform::CompoundEntry& other = b.Entry(y.children[j]);
                if (!taken[j] && other.kind == a.Entry(child).kind && other.name == a.Entry(child).name) {
                    taken[j] = found = true;
                    work.emplace_back(child, y.children[j]);
                }
            }
            if (!found)
                Fail("an entry is missing after the round trip");
        }
    }
}

void ReadObjectParts(const platform::CompoundFile& file)
{
    for (platform::CompoundEntryId id = 0; id < file.EntryCount(); ++id) {
        const platform::CompoundEntryKind kind = file.Entry(id).kind;
        if (kind != platform::CompoundEntryKind::Root && kind != platform::CompoundEntryKind::Storage)
            continue;
        (void)platform::StorageProgId(file, id);
        for (const platform::PresentationView& view : platform::CachedPresentations(file, id, 20)) {
            if (view.format == platform::ClipboardFormat::Dib)
                (void)platform::DibToMetafile(view.data);
            else if (view.format == platform::ClipboardFormat::MetafilePict)
                (void)platform::IsWindowsMetafile(view.data);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto file = platform::CompoundFile::Read(std::span(data, size));
    if (!file)
        return 0;
    ReadObjectParts(*file);
    const std::vector<std::uint8_t> written = file->Write();
    if (written.empty()) {
        // Only names longer than the format allows can stop the writer, and the reader cuts those.
        Fail("the writer refused a file that the reader took");
    }
    const auto reread = platform::CompoundFile::Read(written);
    if (!reread)
        Fail("a written file does not read back");
    CheckSame(*file, *reread);
    return 0;
}
