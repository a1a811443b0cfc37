#include "import/drawings/ole_storage.h"

#include "frame/error.h"
#include "frame/host_memory.h"
#include "import/cf_import.h"
#include "import/drawings/items.h"
#include "platform/metafile/metafile.h"
#include "platform/metafile/wmf_writer.h"
#include "platform/ole/compound_file.h"
#include "platform/ole/ole_pres.h"

#include <cstring>
#include <limits>

namespace {

// The archive around a storage: a 42-byte head and 16 bytes after it.
constexpr std::uint32_t kArchiveOverhead = 58;

// The bytes of a package part; false when it is missing or cannot be read. Running out of memory
// is no property of the part and ends the conversion.
bool ReadWholePart(const ZipPackage& archive, std::u16string_view name, std::vector<std::uint8_t>& out)
{
    Part part;
    if (name.empty() || !archive.GetPart(name, part))
        return false;
    const ZipStatus status = part.GetData(out);
    RaiseForPartStatus(status);
    return status == ZipStatus::Ok;
}

} // namespace

std::int32_t TwipsToHimetric(std::int32_t twips)
{
    return static_cast<std::int32_t>((static_cast<std::int64_t>(twips) * 254 + 72) / 144);
}

std::optional<std::vector<std::uint8_t>>
PreviewMetafile(ContentTypeIndex type, std::span<const std::uint8_t> bytes, bool hasPlaceableHeader)
{
    switch (type) {
    case ContentTypeIndex::Png:
        return platform::PngToMetafile(bytes);
    case ContentTypeIndex::Emf:
        return platform::EmfToWmf(bytes);
    case ContentTypeIndex::Wmf: {
        const auto bits = hasPlaceableHeader && bytes.size() >= sizeof(platform::WmfPlaceableHeader)
                              ? bytes.subspan(sizeof(platform::WmfPlaceableHeader))
                              : bytes;
        if (!platform::IsWindowsMetafile(bits))
            return std::nullopt;
        return std::vector<std::uint8_t>(bits.begin(), bits.end());
    }
    default:
        return std::nullopt;
    }
}

std::optional<std::vector<std::uint8_t>> CachePreviewInStorage(std::span<const std::uint8_t> compoundFile,
                                                               std::span<const std::uint8_t> metafile,
                                                               std::int32_t widthTwips,
                                                               std::int32_t heightTwips)
{
    auto storage = platform::CompoundFile::Read(compoundFile);
    if (!storage || !platform::CacheMetafile(*storage, platform::kCompoundRoot, metafile,
                                             TwipsToHimetric(widthTwips), TwipsToHimetric(heightTwips)))
        return std::nullopt;
    std::vector<std::uint8_t> bytes = storage->Write();
    if (bytes.empty())
        return std::nullopt;
    return bytes;
}

std::uint32_t CFImport::BuildOleStorage(ImportObjectItem& item)
{
    const std::vector<OleObjectEntry>& entries = Drawings().oleEntries;
    if (item.oleEntry == 0 || item.oleEntry > entries.size())
        return 0;
    std::vector<std::uint8_t> object;
    if (!ReadWholePart(archive_, entries[item.oleEntry - 1].partName, object) ||
        object.size() <= kMinOleStorageSize || !IsCompoundFile(object))
        return 0;

    // A preview that cannot be had leaves the object without a cached presentation; memory that
    // runs out while it is made ends the conversion, as anywhere else.
    std::optional<std::vector<std::uint8_t>> metafile;
    std::vector<std::uint8_t> preview;
    if (item.size != 0 && ReadWholePart(archive_, item.partName, preview))
        metafile = PreviewMetafile(item.contentType, preview, HasPlaceableHeader(item));

    std::vector<std::uint8_t> storage;
    if (!metafile) {
        // Passed on as it stands, so it must read: the export opens every storage it is given.
        if (!platform::CompoundFile::Read(object))
            return 0;
        storage = std::move(object);
    } else {
        auto cached = CachePreviewInStorage(object, *metafile, static_cast<std::int32_t>(item.width),
                                            static_cast<std::int32_t>(item.height));
        if (!cached)
            return 0;
        storage = std::move(*cached);
    }
    if (storage.empty() || storage.size() > std::numeric_limits<std::uint32_t>::max() - kArchiveOverhead)
        return 0;

    const auto size = static_cast<std::uint32_t>(storage.size());
    std::uint8_t* data =
        item.data.Resize(size, CFSharedBuffer::ResizeDiscard | CFSharedBuffer::ResizeUnshare);
    std::memcpy(data, storage.data(), size);
    item.kind = ItemKind::OleStorage;
    item.size = size;
    return size + kArchiveOverhead;
}
