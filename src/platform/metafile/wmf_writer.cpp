/*
 * Builds Windows metafile bits in one growing byte buffer, and tests whether given bytes are such
 * bits. The constructor leaves room for the header, the drawing methods append records through
 * BeginRecord, and Finish adds the end record, fills in the header and hands the buffer over. The
 * largest record and the peak size of the object table are tracked along the way for that header.
 * CreatePalette returns the index that SelectPalette and DeleteObject take.
 */
#include "platform/metafile/wmf_writer.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

constexpr std::uint16_t kMemoryMetafile = 1;
constexpr std::uint16_t kDiskMetafile = 2;
constexpr std::uint16_t kHeaderWords = 9;
constexpr std::uint16_t kMetafileVersion = 0x0300;
constexpr std::uint16_t kMetafileVersionOld = 0x0100;
constexpr std::uint16_t kPaletteVersion = 0x0300;

// The fixed fields of a StretchDIB record before its DIB, in the order the record stores them
// (the reverse of the drawing call's arguments).
struct StretchDibFields
{
    LeU32 rasterOp;
    LeU16 usage;
    LeS16 sourceHeight;
    LeS16 sourceWidth;
    LeS16 sourceY;
    LeS16 sourceX;
    LeS16 destHeight;
    LeS16 destWidth;
    LeS16 destY;
    LeS16 destX;
};
static_assert(sizeof(StretchDibFields) == 22);

// The largest record: its size in words is a 32-bit field, and the whole metafile's as well.
constexpr std::uint64_t kMaxRecordBytes = 0xFFFFFFFFull; // well below 2^32 words

} // namespace

// XORs the first 20 bytes as ten little-endian words, which keeps the checksum field at offset 20
// out of its own sum. The other fields must be filled in before the call.
std::uint16_t PlaceableChecksum(const WmfPlaceableHeader& header)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&header);
    std::uint16_t sum = 0;
    for (std::size_t i = 0; i < 20; i += 2)
        sum ^= static_cast<std::uint16_t>(bytes[i] | (bytes[i + 1] << 8));
    return sum;
}

std::array<PaletteColor, 256> HalftonePalette()
{
    std::array<PaletteColor, 256> colors{};
    for (int i = 0; i < 20; ++i) {
        // Multiplying before dividing spreads the 20 steps over the full range: i = 1 gives 255 /
        // 19 = 13, i = 19 gives exactly 255.
        const auto grey = static_cast<std::uint8_t>(i * 255 / 19);
        colors[static_cast<std::size_t>(i)] = {grey, grey, grey, 0};
    }
    static constexpr std::uint8_t kLevels[6] = {0, 51, 102, 153, 204, 255};
    // The cube's 216 colours take indices 20 to 235; (51, 0, 0) lands at 20 + 36 = 56. Entries 236
    // to 255 keep the zeros of the initializer.
    std::size_t at = 20;
    for (std::uint8_t red : kLevels)
        for (std::uint8_t green : kLevels)
            for (std::uint8_t blue : kLevels)
                colors[at++] = {red, green, blue, 0};
    return colors;
}

std::array<PaletteColor, 20> DefaultPalette()
{
    return {{{0x00, 0x00, 0x00, 0}, {0x80, 0x00, 0x00, 0}, {0x00, 0x80, 0x00, 0}, {0x80, 0x80, 0x00, 0},
             {0x00, 0x00, 0x80, 0}, {0x80, 0x00, 0x80, 0}, {0x00, 0x80, 0x80, 0}, {0xC0, 0xC0, 0xC0, 0},
             {0xC0, 0xDC, 0xC0, 0}, {0xA6, 0xCA, 0xF0, 0}, {0xFF, 0xFB, 0xF0, 0}, {0xA0, 0xA0, 0xA4, 0},
             {0x80, 0x80, 0x80, 0}, {0xFF, 0x00, 0x00, 0}, {0x00, 0xFF, 0x00, 0}, {0xFF, 0xFF, 0x00, 0},
             {0x00, 0x00, 0xFF, 0}, {0xFF, 0x00, 0xFF, 0}, {0x00, 0xFF, 0xFF, 0}, {0xFF, 0xFF, 0xFF, 0}}};
}

std::vector<PaletteColor> PaletteFromColorTable(std::span<const std::uint8_t> rgbQuads)
{
    // Rounds down: 10 bytes give two colours, and the last two bytes are ignored.
    std::vector<PaletteColor> colors(rgbQuads.size() / 4);
    for (std::size_t i = 0; i < colors.size(); ++i)
        colors[i] = {rgbQuads[i * 4 + 2], rgbQuads[i * 4 + 1], rgbQuads[i * 4], 0};
    return colors;
}

WmfWriter::WmfWriter()
{
    // Bytes 0 to 17 wait for the header, whose totals are known only in Finish, so the first
    // record starts at offset 18.
    bytes_.resize(sizeof(WmfHeader));
}

// Appends a record head and zeroed room for the parameters, and returns where the caller writes
// them. It returns an offset, not a pointer, because growing the buffer can move its bytes.
std::size_t WmfWriter::BeginRecord(WmfFunction function, std::size_t parameterBytes)
{
    const std::size_t start = bytes_.size();
    // Record sizes count whole words, so an odd length is rounded up: an escape with 5 data bytes
    // has 9 parameter bytes, giving (6 + 9 + 1) / 2 = 8 words with one zero byte of padding.
    const std::size_t words = (sizeof(WmfRecordHead) + parameterBytes + 1) / 2;
    WmfRecordHead head;
    head.size = static_cast<std::uint32_t>(words);
    head.function = static_cast<std::uint16_t>(function);
    AppendRecord(bytes_, head);
    bytes_.resize(start + words * 2, 0);
    maxRecord_ = std::max(maxRecord_, static_cast<std::uint32_t>(words));
    return start + sizeof(WmfRecordHead);
}

void WmfWriter::Record(WmfFunction function, std::span<const std::int16_t> parameters)
{
    std::size_t at = BeginRecord(function, parameters.size() * 2);
    for (std::int16_t value : parameters) {
        LeS16 field(value);
        std::memcpy(bytes_.data() + at, field.bytes, 2);
        at += 2;
    }
}

void WmfWriter::SetWindowOrg(std::int16_t x, std::int16_t y)
{
    // Records store parameters in the reverse order of the drawing call, hence y before x;
    // Rectangle does the same.
    const std::int16_t parameters[] = {y, x};
    Record(WmfFunction::SetWindowOrg, parameters);
}

void WmfWriter::SetWindowExt(std::int16_t x, std::int16_t y)
{
    const std::int16_t parameters[] = {y, x};
    Record(WmfFunction::SetWindowExt, parameters);
}

void WmfWriter::SetStretchBltMode(std::uint16_t mode)
{
    const std::int16_t parameters[] = {static_cast<std::int16_t>(mode)};
    Record(WmfFunction::SetStretchBltMode, parameters);
}

void WmfWriter::Rectangle(std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom)
{
    const std::int16_t parameters[] = {bottom, right, top, left};
    Record(WmfFunction::Rectangle, parameters);
}

std::uint16_t WmfWriter::CreatePalette(std::span<const PaletteColor> colors)
{
    // The entry count is a 16-bit field, so colours past the first 65535 are left out.
    const std::size_t count = std::min<std::size_t>(colors.size(), 0xFFFF);
    std::size_t at = BeginRecord(WmfFunction::CreatePalette, 4 + count * sizeof(PaletteColor));
    const LeU16 start(kPaletteVersion);
    const LeU16 entries(static_cast<std::uint16_t>(count));
    std::memcpy(bytes_.data() + at, start.bytes, 2);
    std::memcpy(bytes_.data() + at + 2, entries.bytes, 2);
    at += 4;
    for (std::size_t i = 0; i < count; ++i, at += 4) {
        const PaletteColor& c = colors[i];
        bytes_[at] = c.red;
        bytes_[at + 1] = c.green;
        bytes_[at + 2] = c.blue;
        bytes_[at + 3] = c.flags;
    }
    // A new object takes the lowest free slot of the table.
    const auto slot = std::find(objects_.begin(), objects_.end(), false);
    // Has to match the index a player assigns on replay: with slots 0 to 2 held and 1 deleted, the
    // next palette gets 1. When no slot is free, the index is the old table size.
    const auto index = static_cast<std::uint16_t>(slot - objects_.begin());
    if (slot == objects_.end())
        objects_.push_back(true);
    else
        *slot = true;
    // Deleting does not shrink the table, so its size is the peak that the header must declare.
    objectCount_ = std::max<std::uint16_t>(objectCount_, static_cast<std::uint16_t>(objects_.size()));
    return index;
}

void WmfWriter::SelectPalette(std::uint16_t object)
{
    const std::int16_t parameters[] = {static_cast<std::int16_t>(object)};
    Record(WmfFunction::SelectPalette, parameters);
}

void WmfWriter::RealizePalette()
{
    Record(WmfFunction::RealizePalette, {});
}

void WmfWriter::DeleteObject(std::uint16_t object)
{
    const std::int16_t parameters[] = {static_cast<std::int16_t>(object)};
    Record(WmfFunction::DeleteObject, parameters);
    if (object < objects_.size())
        objects_[object] = false;
}

bool WmfWriter::StretchDib(const WmfRect& destination, const WmfRect& source,
                           std::span<const std::uint8_t> bitmapInfo, std::span<const std::uint8_t> bits,
                           std::uint16_t usage, std::uint32_t rasterOp)
{
    const std::uint64_t parameterBytes = sizeof(StretchDibFields) + bitmapInfo.size() + bits.size();
    // Tested before BeginRecord, so a refusal leaves the buffer untouched. The second test is for
    // the whole metafile, whose size has to fit the header too.
    if (parameterBytes + sizeof(WmfRecordHead) > kMaxRecordBytes ||
        bytes_.size() + parameterBytes + sizeof(WmfRecordHead) > kMaxRecordBytes)
        return false;
    std::size_t at = BeginRecord(WmfFunction::StretchDib, static_cast<std::size_t>(parameterBytes));
    StretchDibFields fields;
    fields.rasterOp = rasterOp;
    fields.usage = usage;
    fields.sourceHeight = source.height;
    fields.sourceWidth = source.width;
    fields.sourceY = source.y;
    fields.sourceX = source.x;
    fields.destHeight = destination.height;
    fields.destWidth = destination.width;
    fields.destY = destination.y;
    fields.destX = destination.x;
    std::memcpy(bytes_.data() + at, &fields, sizeof(fields));
    at += sizeof(fields);
    // memcpy must not be given a null pointer, even for zero bytes, and an empty span may hold
    // one.
    if (!bitmapInfo.empty())
        std::memcpy(bytes_.data() + at, bitmapInfo.data(), bitmapInfo.size());
    at += bitmapInfo.size();
    if (!bits.empty())
        std::memcpy(bytes_.data() + at, bits.data(), bits.size());
    return true;
}

bool WmfWriter::Escape(std::uint16_t function, std::span<const std::uint8_t> data)
{
    if (data.size() > 0xFFFF)
        return false;
    std::size_t at = BeginRecord(WmfFunction::Escape, 4 + data.size());
    const LeU16 escape(function);
    const LeU16 count(static_cast<std::uint16_t>(data.size()));
    std::memcpy(bytes_.data() + at, escape.bytes, 2);
    std::memcpy(bytes_.data() + at + 2, count.bytes, 2);
    if (!data.empty())
        std::memcpy(bytes_.data() + at + 4, data.data(), data.size());
    return true;
}

std::vector<std::uint8_t> WmfWriter::Finish()
{
    // Goes in before the totals are taken because it counts in them: a writer with no drawing
    // gives 18 + 6 = 24 bytes, a size of 12 words and a largest record of 3.
    Record(WmfFunction::Eof, {});
    WmfHeader header;
    header.type = kMemoryMetafile;
    header.headerSize = kHeaderWords;
    header.version = kMetafileVersion;
    header.size = static_cast<std::uint32_t>(bytes_.size() / 2);
    header.objectCount = objectCount_;
    header.maxRecord = maxRecord_;
    header.memberCount = 0;
    std::memcpy(bytes_.data(), &header, sizeof(header));
    std::vector<std::uint8_t> out = std::move(bytes_);
    *this = WmfWriter();
    return out;
}

// Bits that still have the placeable header in front fail here, as their first word is 0xCDD7, not
// 1 or 2.
bool IsWindowsMetafile(std::span<const std::uint8_t> bits)
{
    const auto* header = RecordAt<WmfHeader>(bits, 0);
    if (header == nullptr)
        return false;
    const std::uint16_t type = header->type;
    const std::uint16_t version = header->version;
    // Widened to 64 bits before doubling, so a large word count cannot wrap round and pass the
    // bound below. Bytes after the declared size are accepted.
    const std::uint64_t size = static_cast<std::uint64_t>(header->size.Get()) * 2;
    return (type == kMemoryMetafile || type == kDiskMetafile) && header->headerSize == kHeaderWords &&
           (version == kMetafileVersion || version == kMetafileVersionOld) && size >= sizeof(WmfHeader) &&
           size <= bits.size();
}

} // namespace platform
