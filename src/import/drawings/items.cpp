// Picture and object items: completing an item from its package part, and writing it as an
// object item or as the payload of a floating record.
#include "import/drawings/items.h"

#include "frame/error.h"
#include "frame/integers.h"
#include "frame/text_utils.h"
#include "hoststream/byte_io.h"
#include "import/cf_import.h"
#include "platform/system.h"

#include <cstring>

namespace {

constexpr std::uint32_t kPictureSubHeadSize = sizeof(PictureSubHead);
// The word between the sub-head and the picture bytes.
constexpr std::uint32_t kEmbeddedLead = 2;
constexpr std::uint32_t kPlaceableSize = 22;
// What follows the 8-bit name of a linked picture: a word, three u32, the UTF-16 name with its
// NUL and 12 reserved bytes.
constexpr std::uint32_t kLinkFixedBytes = 2 + 12 + 12;
// The archive around an embedded object's storage: its head and four trailing u32.
constexpr std::uint32_t kArchiveTrailer = 16;
constexpr std::uint32_t kArchiveBytes = sizeof(CQzobjItem) + kArchiveTrailer;

struct FileType
{
    ContentTypeIndex type;
    char name[4];
};
// The host names an embedded picture's format by three letters.
constexpr FileType kFileTypes[] = {
    {ContentTypeIndex::Gif, "gif"}, {ContentTypeIndex::Jpeg, "jpg"},  {ContentTypeIndex::Pict, "pct"},
    {ContentTypeIndex::Png, "png"}, {ContentTypeIndex::Tiff, "tif"},  {ContentTypeIndex::XBmp, "bmp"},
    {ContentTypeIndex::Emf, "emf"}, {ContentTypeIndex::MsBmp, "bmp"}, {ContentTypeIndex::Wmf, "wmf"},
};

const FileType* FileTypeOf(ContentTypeIndex type)
{
    for (const FileType& entry : kFileTypes) {
        if (entry.type == type)
            return &entry;
    }
    return nullptr;
}

// The link name in the document's code page, in which the host reads it.
std::string LinkName8(const ImportObjectItem& item, std::uint32_t codePage)
{
    return WideToMultiByte(item.linkName, codePage);
}

std::uint32_t LinkedPayloadSize(const ImportObjectItem& item, std::uint32_t codePage)
{
    const std::uint64_t units = item.linkName.size();
    const std::uint64_t size =
        kPictureSubHeadSize + LinkName8(item, codePage).size() + kLinkFixedBytes + 2 * units + 2;
    if (size > UINT32_MAX / 2)
        ThrowGeneralError();
    return static_cast<std::uint32_t>(size);
}

bool NeedsPlaceableHeader(const ImportObjectItem& item)
{
    return item.contentType == ContentTypeIndex::Wmf && !HasPlaceableHeader(item);
}

std::uint32_t EmbeddedPayloadSize(const ImportObjectItem& item)
{
    const std::uint64_t size = std::uint64_t{kPictureSubHeadSize} + kEmbeddedLead + item.size +
                               (NeedsPlaceableHeader(item) ? kPlaceableSize : 0);
    if (size > UINT32_MAX / 2)
        ThrowGeneralError();
    return static_cast<std::uint32_t>(size);
}

// The head values that an item's kind and locks give.
struct HeadValues
{
    ObjectKind kind = ObjectKind::Picture;
    std::uint16_t flags = 0;
};

HeadValues PictureHead(const ImportObjectItem& item)
{
    HeadValues values;
    if (item.Has(ItemFlag::NoMove))
        values.flags |= static_cast<std::uint16_t>(ObjectFlag::NoMove);
    if (item.Has(ItemFlag::NoResize))
        values.flags |= static_cast<std::uint16_t>(ObjectFlag::NoResize);
    return values;
}

// The head before the payload: a new object item, or the floating record the layout filled.
void CompleteHead(const ImportObjectItem& item, std::span<std::uint8_t> destination, ItemHead head,
                  HeadValues values, std::uint32_t payload)
{
    if (head == ItemHead::Inline) {
        auto& entry = *reinterpret_cast<ObjectItemHead*>(destination.data());
        entry = ObjectItemHead{};
        entry.kind = static_cast<std::uint32_t>(values.kind);
        entry.flags = values.flags;
        entry.scaleX = Low16(item.scaleX);
        entry.scaleY = Low16(item.scaleY);
        entry.width = Low16(item.width);
        entry.height = Low16(item.height);
        entry.payloadSize = payload;
        return;
    }
    auto& record = *reinterpret_cast<ObjectRecord*>(destination.data());
    record.kind = static_cast<std::uint16_t>(values.kind);
    record.scaleX = Low16(item.scaleX);
    record.scaleY = Low16(item.scaleY);
    record.flags = static_cast<std::uint16_t>(record.flags | values.flags);
    record.payloadSize = payload;
}

PictureSubHead& PutSubHead(ByteWriter& out, const ImportObjectItem& item, std::uint32_t payload)
{
    auto& sub = out.Emplace<PictureSubHead>();
    sub.tag = kPictureSubHeadTag;
    sub.payloadSize = payload;
    sub.scaleX = Low16(item.scaleX);
    return sub;
}

} // namespace

bool HasPlaceableHeader(const ImportObjectItem& item)
{
    std::uint32_t key = 0;
    for (int i = 3; i >= 0; --i)
        key = (key << 8) | item.placeable[static_cast<std::size_t>(i)];
    return key == kPlaceableKey;
}

std::array<std::uint8_t, 22> SynthesizedPlaceableHeader(const ImportObjectItem& item)
{
    // key, handle, left, top, right, bottom, units per inch, reserved; then the checksum.
    const std::uint16_t left = static_cast<std::uint16_t>(item.placeable[6] | (item.placeable[7] << 8));
    const std::uint16_t top = static_cast<std::uint16_t>(item.placeable[8] | (item.placeable[9] << 8));
    const std::uint16_t handle = static_cast<std::uint16_t>(item.placeable[4] | (item.placeable[5] << 8));
    const std::uint16_t words[10] = {static_cast<std::uint16_t>(kPlaceableKey & 0xFFFF),
                                     static_cast<std::uint16_t>(kPlaceableKey >> 16),
                                     handle,
                                     left,
                                     top,
                                     192,
                                     192,
                                     96,
                                     0,
                                     0};
    std::uint16_t checksum = 0;
    std::array<std::uint8_t, 22> header{};
    for (std::size_t i = 0; i < 10; ++i) {
        checksum ^= words[i];
        header[2 * i] = static_cast<std::uint8_t>(words[i] & 0xFF);
        header[2 * i + 1] = static_cast<std::uint8_t>(words[i] >> 8);
    }
    header[20] = static_cast<std::uint8_t>(checksum & 0xFF);
    header[21] = static_cast<std::uint8_t>(checksum >> 8);
    return header;
}

// ---- Completing an item from its part ----

void CFImport::LoadPicturePart()
{
    ImportObjectItem& item = drawings_.currentItem;
    if (!item.partName.empty()) {
        Part part;
        if (archive_.GetPart(item.partName, part)) {
            bool usable = true;
            if (item.contentType == ContentTypeIndex::Wmf) {
                // The metafile's own placeable header, when it has one, is kept for its preview.
                std::vector<std::uint8_t> bytes;
                const ZipStatus status = part.GetData(bytes);
                // Running out of memory ends the conversion; only a damaged part is passed over.
                RaiseForPartStatus(status);
                usable = status == ZipStatus::Ok;
                if (usable && bytes.size() > kPlaceableSize) {
                    ImportObjectItem probe;
                    std::memcpy(probe.placeable.data(), bytes.data(), kPlaceableSize);
                    if (HasPlaceableHeader(probe))
                        item.placeable = probe.placeable;
                }
            }
            if (usable && part.UncompressedSize() != 0) {
                item.size = part.UncompressedSize();
                item.linkName.clear();
                return;
            }
        }
    }
    item.partName.clear();
    if (item.linkName.empty() && item.oleEntry == 0)
        item.linkName = kUnknownFormatName;
}

// ---- Sizing and writing ----

std::uint32_t CFImport::SizeObjectItem(ImportObjectItem& item, ItemHead head)
{
    const std::uint32_t headSize = static_cast<std::uint32_t>(head);
    if (item.kind == ItemKind::OleStorage)
        return headSize + item.data.Size() + kArchiveBytes;
    if (item.kind != ItemKind::Picture)
        return 0;
    if (item.oleEntry != 0) {
        const std::uint32_t archive = BuildOleStorage(item);
        if (archive != 0)
            return headSize + archive;
        // No storage can be made of it: it is written as its preview, and not tried again.
        item.oleEntry = 0;
    }
    if (item.linkName.empty() && item.size == 0) {
        // Nothing to show: the host still gets an item, so that its object character keeps one
        // and the pictures after it stay in place.
        item.linkName = kUnknownFormatName;
        item.Set(ItemFlag::UnknownFormat, true);
    }
    if (!item.linkName.empty())
        return headSize + LinkedPayloadSize(item, fonts_.codePages.documentCodePage);
    return headSize + EmbeddedPayloadSize(item);
}

void CFImport::WriteObjectItem(ImportObjectItem& item, std::span<std::uint8_t> destination, ItemHead head)
{
    const std::uint32_t headSize = static_cast<std::uint32_t>(head);
    if (destination.size() < headSize)
        ThrowGeneralError();
    ByteWriter out(destination.subspan(headSize));
    const auto payload = static_cast<std::uint32_t>(destination.size() - headSize);

    if (item.kind == ItemKind::OleStorage) {
        const std::uint32_t storage = item.data.Size();
        auto& archive = out.Emplace<CQzobjItem>();
        archive.archiveSize = storage + static_cast<std::uint32_t>(sizeof(CQzobjItem));
        archive.marker = kObjectArchiveMarker;
        archive.classNameLength = sizeof(kObjectArchiveClass);
        std::memcpy(archive.className, kObjectArchiveClass, sizeof(kObjectArchiveClass));
        archive.one21 = 1;
        archive.objectNumber = ++drawings_.objectsWritten;
        archive.one28 = 1;
        archive.one34 = 1;
        archive.storageSize = storage;
        out.PutBytes(item.data.Bytes());
        item.data.Release();
        out.PutU32(0);
        out.PutU32(0);
        out.PutU32(static_cast<std::uint32_t>(
            platform::MulDiv(static_cast<std::int32_t>(item.width), run_.screenDpiX, kTwipsPerInch)));
        out.PutU32(static_cast<std::uint32_t>(
            platform::MulDiv(static_cast<std::int32_t>(item.height), run_.screenDpiY, kTwipsPerInch)));
        CompleteHead(item, destination, head,
                     {ObjectKind::OleObject, static_cast<std::uint16_t>(ObjectFlag::OleObject)}, payload);
        return;
    }

    if (!item.linkName.empty()) {
        const std::string name8 = LinkName8(item, fonts_.codePages.documentCodePage);
        auto& sub = PutSubHead(out, item, payload);
        sub.linkNameLength = Low16(static_cast<std::uint32_t>(name8.size()));
        out.PutBytes({reinterpret_cast<const std::uint8_t*>(name8.data()), name8.size()});
        out.PutU16(0);
        out.PutU32(1);
        out.PutU32(static_cast<std::uint32_t>(2 * item.linkName.size() + 2));
        out.PutU32(0);
        out.PutUtf16z(item.linkName);
        out.PutZeros(12);
    } else {
        auto& sub = PutSubHead(out, item, payload);
        if (const FileType* type = FileTypeOf(item.contentType))
            std::memcpy(sub.fileType, type->name, sizeof(sub.fileType));
        out.PutU16(0);
        if (NeedsPlaceableHeader(item)) {
            item.placeable = SynthesizedPlaceableHeader(item);
            out.PutBytes(item.placeable);
        }
        auto file = out.Reserve(item.size);
        if (!item.data.Empty()) {
            if (item.data.Size() != item.size)
                ThrowGeneralError();
            std::memcpy(file.data(), item.data.Data(), item.size);
        } else {
            Part part;
            // A part that is gone by now leaves the bytes zero.
            if (archive_.GetPart(item.partName, part)) {
                if (part.UncompressedSize() != item.size)
                    ThrowGeneralError();
                std::vector<std::uint8_t> bytes;
                const ZipStatus status = part.GetData(bytes);
                RaiseForPartStatus(status);
                if (status != ZipStatus::Ok || bytes.size() != item.size)
                    ThrowFilterError(FilterResult::ReadFailed);
                std::memcpy(file.data(), bytes.data(), bytes.size());
            }
        }
    }
    if (out.Remaining() != 0)
        ThrowGeneralError();
    CompleteHead(item, destination, head, PictureHead(item), payload);
}

ObjectItemsSize CFImport::SizeObjectItems(std::span<std::unique_ptr<StoryInlineItem>> items)
{
    ObjectItemsSize size;
    for (auto& entry : items) {
        auto& item = static_cast<ImportObjectItem&>(*entry);
        const std::uint32_t bytes = SizeObjectItem(item, ItemHead::Inline);
        if (bytes == 0)
            continue;
        ++size.count;
        size.bytes += bytes;
    }
    return size;
}

void CFImport::WriteObjectItems(std::span<std::uint8_t> destination,
                                std::span<std::unique_ptr<StoryInlineItem>> items)
{
    std::size_t offset = 0;
    for (auto& entry : items) {
        auto& item = static_cast<ImportObjectItem&>(*entry);
        // Sized again for its share of the destination; storages were built when the block was
        // sized, and an object that gave none is not tried again.
        const std::uint32_t bytes = SizeObjectItem(item, ItemHead::Inline);
        if (bytes == 0)
            continue;
        if (bytes > destination.size() - offset)
            ThrowGeneralError();
        WriteObjectItem(item, destination.subspan(offset, bytes), ItemHead::Inline);
        offset += bytes;
    }
    if (offset != destination.size())
        ThrowGeneralError();
}

ObjectItemsSize ImportStoryOwner::SizeObjectItems(std::span<std::unique_ptr<StoryInlineItem>> items)
{
    return owner_.SizeObjectItems(items);
}

void ImportStoryOwner::WriteObjectItems(std::span<std::uint8_t> destination,
                                        std::span<std::unique_ptr<StoryInlineItem>> items)
{
    owner_.WriteObjectItems(destination, items);
}
