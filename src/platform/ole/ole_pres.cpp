/*
 * Builds and parses the byte streams that hold an object's cached pictures, and digs the ProgID
 * out of its "\1CompObj" stream. Caching goes from a filled Presentation through WritePresentation
 * into CompoundFile::SetStream. Reading runs the other way: the storage's children are filtered by
 * name, sorted by number and parsed one at a time. Both parsers keep one running offset that moves
 * only after a bounds check, so a stream that is cut short gives nothing. Views that are read
 * borrow the stream's bytes, so the CompoundFile must outlive them unchanged.
 */
#include "platform/ole/ole_pres.h"

#include "platform/le_fields.h"

#include <algorithm>

namespace platform {

namespace {

// The first word of a clipboard format: a standard format number follows, or none at all; any
// other value is the length of a format name.
constexpr std::uint32_t kStandardFormatMarker = 0xFFFFFFFF;
// Accepted on reading just like the marker above; WritePresentation does not produce it.
constexpr std::uint32_t kStandardFormatMarkerAlt = 0xFFFFFFFE;
// In a CompObj stream the ProgID length follows this value at once; ReadPresentation refuses it.
constexpr std::uint32_t kNoFormatMarker = 0;

struct PresentationHead
{
    LeU32 formatMarker;
    LeU32 format;
    LeU32 targetDeviceSize; // with this word itself: 4 when there is no target device
};
// The struct is laid straight over stream bytes, so padding or a changed field would shift what is
// read after it.
static_assert(sizeof(PresentationHead) == 12);

struct PresentationFields
{
    LeU32 aspect;
    LeS32 lindex;
    LeU32 advf;
    LeU32 reserved;
    LeS32 width;
    LeS32 height;
    LeU32 dataSize;
};
static_assert(sizeof(PresentationFields) == 28);

// The fixed start of a "\1CompObj" stream: reserved words, version and class id.
constexpr std::size_t kCompObjHeaderSize = 28;

// Reads a u32 at `offset` and moves past it.
std::optional<std::uint32_t> TakeWord(std::span<const std::uint8_t> bytes, std::size_t& offset)
{
    const auto* word = RecordAt<LeU32>(bytes, offset);
    if (word == nullptr)
        return std::nullopt;
    offset += 4;
    return word->Get();
}

// Moves past `count` bytes; false when they are not there.
bool Skip(std::span<const std::uint8_t> bytes, std::size_t& offset, std::uint64_t count)
{
    // Comparing with what is left, not adding to the offset, keeps a huge count from wrapping
    // round: with 10 bytes and offset 4, a count of 7 fails against 6. It needs an offset that is
    // not past the end.
    if (count > bytes.size() - offset)
        return false;
    offset += static_cast<std::size_t>(count);
    return true;
}

// The number of a "\2OlePresNNN" name, or -1.
int PresentationNumber(std::u16string_view name)
{
    // The prefix has 8 units, so just names of 11 units go on; the result lies between 0 and 999,
    // and "012" gives 0, 1, then 12.
    if (name.size() != kOlePresStreamPrefix.size() + 3 ||
        name.substr(0, kOlePresStreamPrefix.size()) != kOlePresStreamPrefix)
        return -1;
    int number = 0;
    for (char16_t c : name.substr(kOlePresStreamPrefix.size())) {
        if (c < u'0' || c > u'9')
            return -1;
        number = number * 10 + (c - u'0');
    }
    return number;
}

} // namespace

std::vector<std::uint8_t> WritePresentation(const Presentation& presentation)
{
    std::vector<std::uint8_t> out;
    out.reserve(sizeof(PresentationHead) + sizeof(PresentationFields) + presentation.data.size());
    PresentationHead head;
    head.formatMarker = kStandardFormatMarker;
    head.format = static_cast<std::uint32_t>(presentation.format);
    // The size word counts itself, so 4 puts the fields directly behind the head, at byte 12.
    head.targetDeviceSize = 4;
    AppendRecord(out, head);
    PresentationFields fields;
    fields.aspect = static_cast<std::uint32_t>(presentation.aspect);
    fields.lindex = presentation.lindex;
    fields.advf = presentation.advf;
    fields.reserved = 0;
    fields.width = presentation.width;
    fields.height = presentation.height;
    fields.dataSize = static_cast<std::uint32_t>(presentation.data.size());
    AppendRecord(out, fields);
    out.insert(out.end(), presentation.data.begin(), presentation.data.end());
    return out;
}

std::optional<PresentationView> ReadPresentation(std::span<const std::uint8_t> stream)
{
    const auto* head = RecordAt<PresentationHead>(stream, 0);
    if (head == nullptr)
        return std::nullopt;
    const std::uint32_t marker = head->formatMarker;
    if (marker != kStandardFormatMarker && marker != kStandardFormatMarkerAlt)
        return std::nullopt;
    const std::uint32_t deviceSize = head->targetDeviceSize;
    std::size_t offset = sizeof(PresentationHead);
    // The lower bound has to be tested first, since the unsigned subtraction would wrap below 4. A
    // size of 4 skips nothing; 20 skips 16 bytes, and the fields then start at byte 28.
    if (deviceSize < 4 || !Skip(stream, offset, deviceSize - 4))
        return std::nullopt;
    const auto* fields = RecordAt<PresentationFields>(stream, offset);
    if (fields == nullptr)
        return std::nullopt;
    offset += sizeof(PresentationFields);
    const std::uint32_t dataSize = fields->dataSize;
    // Bytes beyond the declared size are tolerated and left out of the view.
    if (dataSize > stream.size() - offset)
        return std::nullopt;

    PresentationView view;
    // Format and aspect are carried over as stored, so they may match none of the enumerators;
    // callers need a default case.
    view.format = static_cast<ClipboardFormat>(head->format.Get());
    view.aspect = static_cast<DrawAspect>(fields->aspect.Get());
    view.lindex = fields->lindex;
    view.advf = fields->advf;
    view.width = fields->width;
    view.height = fields->height;
    view.data = stream.subspan(offset, dataSize);
    return view;
}

std::vector<PresentationView> CachedPresentations(const CompoundFile& file, CompoundEntryId storage,
                                                  std::size_t limit)
{
    std::vector<std::pair<int, CompoundEntryId>> numbered;
    if (storage < file.EntryCount())
        for (CompoundEntryId child : file.Entry(storage).children) {
            const CompoundEntry& entry = file.Entry(child);
            const int number = PresentationNumber(entry.name);
            // A storage may bear such a name too, but has no presentation bytes.
            if (number >= 0 && entry.kind == CompoundEntryKind::Stream)
                numbered.emplace_back(number, child);
        }
    std::stable_sort(numbered.begin(), numbered.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<PresentationView> views;
    for (const auto& [number, id] : numbered) {
        // Counted in views, not in streams tried, so an unreadable stream does not use up a place.
        if (views.size() >= limit)
            break;
        if (auto view = ReadPresentation(file.Entry(id).data))
            views.push_back(*view);
    }
    return views;
}

// The line index and advise flags keep the defaults of Presentation. The result is false when
// SetStream refuses, as when a storage already has that name.
bool CacheMetafile(CompoundFile& file, CompoundEntryId storage, std::span<const std::uint8_t> metafileBits,
                   std::int32_t width, std::int32_t height)
{
    Presentation presentation;
    presentation.format = ClipboardFormat::MetafilePict;
    presentation.aspect = DrawAspect::Content;
    presentation.width = width;
    presentation.height = height;
    presentation.data.assign(metafileBits.begin(), metafileBits.end());
    return file.SetStream(storage, kOlePresStreamName, WritePresentation(presentation)).has_value();
}

std::optional<std::u16string> ReadCompObjProgId(std::span<const std::uint8_t> stream)
{
    std::size_t offset = 0;
    if (!Skip(stream, offset, kCompObjHeaderSize))
        return std::nullopt;
    // The user type name, then the clipboard format, then the ProgID.
    const auto userTypeLength = TakeWord(stream, offset);
    if (!userTypeLength || !Skip(stream, offset, *userTypeLength))
        return std::nullopt;
    const auto formatMarker = TakeWord(stream, offset);
    if (!formatMarker)
        return std::nullopt;
    // The marker decides what to step over: one format number, nothing at all, or a format name of
    // that many bytes. A wrong step here would read the ProgID length from the wrong place.
    if (*formatMarker == kStandardFormatMarker || *formatMarker == kStandardFormatMarkerAlt) {
        if (!TakeWord(stream, offset))
            return std::nullopt;
    } else if (*formatMarker != kNoFormatMarker && !Skip(stream, offset, *formatMarker)) {
        return std::nullopt;
    }
    const auto progIdLength = TakeWord(stream, offset);
    if (!progIdLength || *progIdLength == 0 || *progIdLength > stream.size() - offset)
        return std::nullopt;
    std::u16string progId;
    // Stops at the first zero byte or at the declared length, so a terminator is not required:
    // length 5 over "Ab.1" and a zero gives 4 units.
    for (std::size_t i = 0; i < *progIdLength && stream[offset + i] != 0; ++i)
        progId.push_back(static_cast<char16_t>(stream[offset + i]));
    if (progId.empty())
        return std::nullopt;
    return progId;
}

std::optional<std::u16string> StorageProgId(const CompoundFile& file, CompoundEntryId storage)
{
    const auto stream = file.StreamData(storage, kCompObjStreamName);
    return stream ? ReadCompObjProgId(*stream) : std::nullopt;
}

} // namespace platform
