/*
 * Assembles the bytes of pictures, embedded objects and text frames and splices them into a
 * finished stream. A payload function makes the inner bytes, InlineItem or FloatingRecord puts a
 * head before them, and AddBlockObjects inserts the result at a BlockPlace; AddBackgroundFrame
 * wraps a frame in its own record instead. Each insertion also corrects counts, sizes and the
 * offsets kept in BuiltHostStream. A BlockPlace is a plain copy of offsets, so it must be taken
 * anew after an insertion earlier in the stream.
 */
#include "object_builder.h"

#include "hoststream/host_stream.h"
#include "hoststream/sections.h"
#include "hoststream/text_block.h"
#include "platform/ole/compound_file.h"

#include <cstring>
#include <stdexcept>

namespace {

// Copies the record's memory as it stands, so T must be trivially copyable and laid out as the
// stream holds it.
template <typename T> void Append(Bytes& out, const T& record)
{
    const std::size_t at = out.size();
    out.resize(at + sizeof(T));
    std::memcpy(out.data() + at, &record, sizeof(T));
}

void AppendBytes(Bytes& out, std::span<const std::uint8_t> bytes)
{
    const std::size_t at = out.size();
    out.resize(at + bytes.size());
    // An empty span may have a null pointer, which memcpy must not be given even for zero bytes.
    if (!bytes.empty())
        std::memcpy(out.data() + at, bytes.data(), bytes.size());
}

// Opens a gap at `at` and fills it with the bytes.
void InsertAt(Bytes& out, std::size_t at, std::span<const std::uint8_t> bytes)
{
    // The tail is measured before the buffer grows; `at` must not lie past the end, or this wraps.
    // The move may overlap itself, hence memmove: inserting 3 bytes at 4 into 10 moves bytes 4 to
    // 9 to 7 to 12.
    const std::size_t tail = out.size() - at;
    out.resize(out.size() + bytes.size());
    std::memmove(out.data() + at + bytes.size(), out.data() + at, tail);
    if (!bytes.empty())
        std::memcpy(out.data() + at, bytes.data(), bytes.size());
}

void AppendU16(Bytes& out, std::uint16_t v)
{
    Append(out, Le16(v));
}

void AppendU32(Bytes& out, std::uint32_t v)
{
    Append(out, Le32(v));
}

// A view into the buffer for patching a record in place. There is no bounds check, so the record
// must lie wholly inside, and any growth of the vector ends the reference.
template <typename T> T& At(Bytes& bytes, std::size_t offset)
{
    return *reinterpret_cast<T*>(bytes.data() + offset);
}

} // namespace

Bytes MakePicturePayload(std::string_view type, std::span<const std::uint8_t> file, std::int16_t shift)
{
    Bytes out;
    PictureSubHead head{};
    head.tag = kPictureSubHeadTag;
    head.scaleX = 100;
    // The cast keeps the bits of a negative shift: -2 is stored as 0xFFFE.
    head.reserved18 = static_cast<std::uint16_t>(shift);
    // At most four characters are copied, without a terminator. A shorter type such as "png"
    // leaves the next byte zero from the head's initialisation.
    std::memcpy(head.fileType, type.data(), std::min<std::size_t>(type.size(), 4));
    Append(out, head);
    AppendU16(out, 0);
    AppendBytes(out, file);
    // The size counts the whole payload, sub-head included, so it can be set only once everything
    // is appended.
    At<PictureSubHead>(out, 0).payloadSize = static_cast<std::uint32_t>(out.size());
    return out;
}

Bytes MakeLinkedPicturePayload(std::string_view name8, std::u16string_view name16)
{
    Bytes out;
    PictureSubHead head{};
    head.tag = kPictureSubHeadTag;
    head.scaleX = 100;
    // Counts the 8-bit name alone; no terminator is written after it.
    head.linkNameLength = static_cast<std::uint16_t>(name8.size());
    Append(out, head);
    AppendBytes(out, {reinterpret_cast<const std::uint8_t*>(name8.data()), name8.size()});
    if (!name16.empty()) {
        AppendU16(out, 0);
        AppendU32(out, 1);
        // The length is in bytes and includes the terminating zero unit: a name of 3 units gives
        // 8.
        AppendU32(out, static_cast<std::uint32_t>(2 * name16.size() + 2));
        AppendU32(out, 0);
        for (const char16_t unit : name16)
            AppendU16(out, unit);
        AppendU16(out, 0);
        // Growing the vector fills the 12 closing bytes with zeros.
        out.resize(out.size() + 12);
    }
    At<PictureSubHead>(out, 0).payloadSize = static_cast<std::uint32_t>(out.size());
    return out;
}

Bytes ObjectArchive(std::span<const std::uint8_t> storage, ArchiveForm form)
{
    Bytes out;
    CQzobjItem head{};
    head.marker = kObjectArchiveMarker;
    head.classNameLength = 10;
    std::memcpy(head.className, kObjectArchiveClass, sizeof head.className);
    head.one21 = 1;
    head.objectNumber = 1;
    head.one28 = 1;
    head.one34 = 1;
    head.storageSize = static_cast<std::uint32_t>(storage.size());
    Append(out, head);
    AppendBytes(out, storage);
    if (form == ArchiveForm::Import) {
        AppendU32(out, 0);
        AppendU32(out, 0);
        AppendU32(out, 96);
        AppendU32(out, 48);
        // The size comes from the storage alone and not from the bytes written: a storage of 100
        // bytes gives 142.
        At<CQzobjItem>(out, 0).archiveSize = static_cast<std::uint32_t>(storage.size() + 42);
    } else {
        // The host's archive goes on after the storage with data of its own.
        out.resize(out.size() + 8);
        // Taken after the 8 extra bytes are added, so it covers them; only the 4 bytes of the size
        // word itself are left out.
        At<CQzobjItem>(out, 0).archiveSize = static_cast<std::uint32_t>(out.size() - 4);
    }
    return out;
}

Bytes FramePayload(const BuiltHostStream& stream, const std::int16_t (&insets)[4], std::uint32_t fill,
                   std::uint16_t lineWidth)
{
    Bytes out = stream.bytes;
    // settingsOffset names the reserved word before the record, and the head starts 8 bytes after
    // it. The changes go to the copy; the caller's stream stays as it was.
    auto& head = At<DocumentSettingsHead>(out, stream.settingsOffset + 8);
    for (int side = 0; side < 4; ++side)
        head.margins[side] = insets[side];
    head.pageColour = fill;
    head.borderWidth = lineWidth;
    head.pageWidth = 0;
    head.pageHeight = 0;
    return out;
}

Bytes InlineItem(ObjectKind kind, std::span<const std::uint8_t> payload, const InlineGeometry& geometry)
{
    Bytes out;
    ObjectItemHead head{};
    head.kind = static_cast<std::uint32_t>(kind);
    head.flags = geometry.flags;
    head.scaleX = geometry.scaleX;
    head.scaleY = geometry.scaleY;
    head.width = geometry.width;
    head.height = geometry.height;
    // Counts the payload without this head, whereas a picture's own payloadSize includes its
    // sub-head.
    head.payloadSize = static_cast<std::uint32_t>(payload.size());
    Append(out, head);
    AppendBytes(out, payload);
    return out;
}

Bytes FloatingRecord(ObjectKind kind, std::span<const std::uint8_t> payload, const FloatingGeometry& geometry)
{
    Bytes out;
    ObjectRecord head{};
    head.kind = static_cast<std::uint16_t>(kind);
    head.wrapFlags = geometry.wrap;
    head.anchorPosition = geometry.anchorPosition;
    head.x = geometry.x;
    head.y = geometry.y;
    head.width = geometry.width;
    head.height = geometry.height;
    head.scaleX = geometry.scaleX;
    head.scaleY = geometry.scaleY;
    head.flags = geometry.flags;
    // The distances are taken in the order left, top, right, bottom.
    head.leftDistance = geometry.distances[0];
    head.topDistance = geometry.distances[1];
    head.rightDistance = geometry.distances[2];
    head.bottomDistance = geometry.distances[3];
    head.payloadSize = static_cast<std::uint32_t>(payload.size());
    Append(out, head);
    AppendBytes(out, payload);
    return out;
}

BlockPlace MainBlock(const BuiltHostStream& stream, std::size_t index)
{
    // An index past the last block throws std::out_of_range. The 0 tells AddBlockObjects that no
    // section entry has to grow.
    return {stream.blockOffsets.at(index), 0};
}

BlockPlace SectionBlock(const BuiltHostStream& stream, std::size_t section, SectionStory story)
{
    const HostStreamLayout layout = ReadHostStreamLayout(stream.bytes);
    const auto entries = ReadSectionTable(layout);
    const auto block = entries.at(section).blocks[static_cast<int>(story)];
    if (block.empty())
        throw std::logic_error("the section has no such story");
    // Entries follow the 16-bit count without gaps, so the sizes before this one add up to its
    // start: after entries of 60 and 80 bytes the third stands 142 bytes past the table's offset.
    std::size_t entry = stream.sectionTableOffset + 2;
    for (std::size_t i = 0; i < section; ++i)
        entry += entries[i].header.entrySize;
    // The story's span points into stream.bytes, so the pointer difference is the block's offset
    // in the stream.
    return {static_cast<std::size_t>(block.data() - stream.bytes.data()), entry};
}

void AddBlockObjects(BuiltHostStream& stream, BlockPlace place, const std::vector<Bytes>& items,
                     const std::vector<Bytes>& records)
{
    CFTextBlock block;
    block.Parse(std::span(stream.bytes).subspan(place.offset));
    if (!block.ObjectItems().Empty() || block.Has(BlockFlag::ObjectRecords))
        throw std::logic_error("the block has objects already");
    // All offsets are taken before anything is inserted, because the parsed block refers to bytes
    // that the insertion may move. The counts and the rest length are patched later at these same
    // offsets, which relies on both standing before the inserted parts.
    const std::size_t itemsAt = place.offset + block.Offset(BlockPart::ObjectItems);
    const std::size_t recordsAt = place.offset + block.Offset(BlockPart::ObjectRecords);
    const std::size_t countsAt = place.offset + block.Offset(BlockPart::Counts);
    const std::size_t restAt = place.offset + block.Offset(BlockPart::RestLength);

    Bytes itemBytes;
    for (const Bytes& item : items)
        AppendBytes(itemBytes, item);
    Bytes recordBytes;
    // The record list starts with a 16-bit count. Without records neither the count nor the
    // block's flag is written.
    if (!records.empty()) {
        AppendU16(recordBytes, static_cast<std::uint16_t>(records.size()));
        for (const Bytes& record : records)
            AppendBytes(recordBytes, record);
    }
    // The later part first, so that the earlier offset still holds.
    InsertAt(stream.bytes, recordsAt, recordBytes);
    InsertAt(stream.bytes, itemsAt, itemBytes);
    const std::size_t grown = itemBytes.size() + recordBytes.size();

    auto& counts = At<TextBlockCounts>(stream.bytes, countsAt);
    counts.objectItemCount = static_cast<std::uint16_t>(items.size());
    if (!records.empty())
        counts.flags = counts.flags | BlockFlag::ObjectRecords;
    auto& rest = At<Le32>(stream.bytes, restAt);
    rest = static_cast<std::uint32_t>(rest + grown);
    // A header or footer lies inside a section entry, whose size must grow too or the next entry
    // would be looked for too early.
    if (place.entryOffset != 0) {
        auto& entry = At<SectionHeader>(stream.bytes, place.entryOffset);
        entry.entrySize = static_cast<std::uint32_t>(entry.entrySize + grown);
    }

    // The comparison is strict because the changed block keeps its own start. With blocks at 20,
    // 120 and 220, adding 50 bytes to the second leaves 20 and 120 and moves the third to 270.
    for (std::size_t& offset : stream.blockOffsets)
        if (offset > place.offset)
            offset += grown;
    if (stream.settingsOffset > place.offset)
        stream.settingsOffset += grown;
    if (stream.sectionTableOffset > place.offset)
        stream.sectionTableOffset += grown;
}

void AddBackgroundFrame(BuiltHostStream& stream, const Bytes& frame, const BackgroundGeometry& geometry)
{
    // Starts as a zeroed head, so fields not set below stay 0; the frame is appended after it.
    Bytes record(sizeof(ExtraRecordHead));
    At<Le32>(record, 0) = 0x8008;
    At<LeI16>(record, 8) = geometry.x;
    At<Le32>(record, 10) = geometry.y;
    At<LeI16>(record, 14) = geometry.width;
    At<LeI16>(record, 16) = geometry.height;
    At<Le16>(record, 20) = geometry.flags;
    At<ExtraRecordHead>(record, 0).payloadSize = static_cast<std::uint32_t>(frame.size());
    AppendBytes(record, frame);
    // The extra records stand where the settings record did, which follows them.
    const std::size_t at = stream.settingsOffset;
    InsertAt(stream.bytes, at, record);
    auto& header = At<HostStreamHeader>(stream.bytes, 0);
    // The count is set, not raised, so a stream takes one background frame. extraOffset is
    // absolute and is not adjusted by AddBlockObjects, so objects of main-story blocks go in
    // before this call.
    header.extraCount = 1;
    header.extraOffset = static_cast<std::uint32_t>(at);
    stream.settingsOffset += record.size();
    stream.sectionTableOffset += record.size();
}

Bytes SmallCompoundFile(std::u16string_view streamName, std::span<const std::uint8_t> data)
{
    platform::CompoundFile file;
    // The stream is placed directly under the root, with its own copy of the data.
    file.SetStream(platform::kCompoundRoot, streamName, Bytes(data.begin(), data.end()));
    return file.Write();
}
