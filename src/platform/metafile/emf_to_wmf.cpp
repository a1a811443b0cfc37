// Enhanced metafiles for readers of Windows metafiles, without the system's conversion: the EMF
// travels whole in the comment escapes that a reader of enhanced metafiles takes it back from, and
// the bitmaps it draws are drawn again as records of the Windows metafile, for readers that know
// only those.
#include "platform/metafile/metafile.h"
#include "platform/metafile/wmf_writer.h"

#include <algorithm>
#include <limits>

namespace platform {

namespace {

// The bytes lie in the file as 20 45 4D 46; read as a little-endian number they give this value.
constexpr std::uint32_t kEmfSignature = 0x464D4520; // " EMF"

// With a fixed 32-bit underlying type the enum can hold whatever type number a file contains; one
// that is not named here falls to the default branch of DrawBitmapRecord and draws nothing.
enum class EmfRecordType : std::uint32_t
{
    Header = 1,
    Eof = 14,
    BitBlt = 76,
    StretchBlt = 77,
    SetDiBitsToDevice = 80,
    StretchDiBits = 81,
};

struct EmfRect
{
    LeS32 left;
    LeS32 top;
    LeS32 right;
    LeS32 bottom;
};
// These structs are laid directly over the bytes of the file, so padding between fields would
// shift everything behind it. The size checks stop the build if that happens.
static_assert(sizeof(EmfRect) == 16);

// The least that a header must hold. A longer one is accepted, and then its own size field, not
// the size of this struct, tells where the next record begins.
struct EmfHeader
{
    LeU32 type;
    LeU32 size;
    EmfRect bounds; // device units, inclusive
    EmfRect frame;  // 0.01 mm
    LeU32 signature;
    LeU32 version;
    LeU32 bytes; // the whole EMF
    LeU32 records;
    LeU16 handles;
    LeU16 reserved;
    LeU32 descriptionLength;
    LeU32 descriptionOffset;
    LeU32 paletteEntries;
    LeS32 deviceWidth;
    LeS32 deviceHeight;
    LeS32 millimetersWidth;
    LeS32 millimetersHeight;
};
static_assert(sizeof(EmfHeader) == 88);

struct EmfRecordHead
{
    LeU32 type;
    LeU32 size;
};
static_assert(sizeof(EmfRecordHead) == 8);

struct EmfTransform
{
    LeU32 words[6]; // six floats
};

// Where a record's bitmap lies within the record: its header and its bits.
struct EmfBitmapPlace
{
    LeU32 offBmi;
    LeU32 cbBmi;
    LeU32 offBits;
    LeU32 cbBits;
};
static_assert(sizeof(EmfBitmapPlace) == 16);

// The head that StretchDIBits and SetDIBitsToDevice share.
struct EmfDiBits
{
    EmfRecordHead head;
    EmfRect bounds;
    LeS32 xDest;
    LeS32 yDest;
    LeS32 xSrc;
    LeS32 ySrc;
    LeS32 cxSrc;
    LeS32 cySrc;
    EmfBitmapPlace bitmap;
    LeU32 usage;
};
static_assert(sizeof(EmfDiBits) == 68);

struct EmfStretchDiBits
{
    EmfDiBits dib;
    LeU32 rop;
    LeS32 cxDest;
    LeS32 cyDest;
};
static_assert(sizeof(EmfStretchDiBits) == 80);

struct EmfSetDiBitsToDevice
{
    EmfDiBits dib;
    LeU32 startScan;
    LeU32 scanCount;
};
static_assert(sizeof(EmfSetDiBitsToDevice) == 76);

struct EmfBitBlt
{
    EmfRecordHead head;
    EmfRect bounds;
    LeS32 xDest;
    LeS32 yDest;
    LeS32 cxDest;
    LeS32 cyDest;
    LeU32 rop;
    LeS32 xSrc;
    LeS32 ySrc;
    EmfTransform transform;
    LeU32 backgroundColor;
    LeU32 usage;
    EmfBitmapPlace bitmap;
};
// 8 (head) + 16 (bounds) + 16 (destination) + 4 (rop) + 8 (source) + 24 (transform) + 4 (colour) +
// 4 (usage) + 16 (bitmap) = 100. EmfStretchBlt appends its two fields to this, so a change here
// moves them as well.
static_assert(sizeof(EmfBitBlt) == 100);

struct EmfStretchBlt
{
    EmfBitBlt blt;
    LeS32 cxSrc;
    LeS32 cySrc;
};
static_assert(sizeof(EmfStretchBlt) == 108);

// The head of each comment that carries a piece of the EMF.
struct EmfCommentHead
{
    LeU32 commentId;   // "WMFC"
    LeU32 commentType; // 1: an enhanced metafile
    LeU32 version;     // 0x00010000
    LeU16 checksum;
    LeU32 flags; // 0
    LeU32 commentCount;
    LeU32 currentSize;    // EMF bytes in this comment
    LeU32 remainingBytes; // EMF bytes in the comments after this one
    LeU32 emfSize;
};
// The 2-byte checksum ends at offset 14, so the fields after it are off the 4-byte grid; padding
// them back onto it would make 36 bytes and a head that readers misread.
static_assert(sizeof(EmfCommentHead) == 34);

constexpr std::uint32_t kCommentId = 0x43464D57;
constexpr std::uint32_t kCommentTypeEmf = 1;
constexpr std::uint32_t kCommentVersion = 0x00010000;
// EMF bytes per comment. With the 34-byte head a full comment is 8226 bytes, well within the
// 16-bit byte count of an escape record.
constexpr std::size_t kCommentChunk = 8192;

// Takes 64 bits so that sums and differences of 32-bit fields arrive unwrapped: 32767 passes,
// 32768 does not.
bool FitsCoordinate(std::int64_t v)
{
    return v >= std::numeric_limits<std::int16_t>::min() && v <= std::numeric_limits<std::int16_t>::max();
}

// The only way from EMF coordinates to the 16-bit ones of a WMF: a value out of range gives
// nothing instead of being cut to a wrong number. Each value is checked by itself, and negative
// extents pass.
std::optional<WmfRect> MakeRect(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height)
{
    if (!FitsCoordinate(x) || !FitsCoordinate(y) || !FitsCoordinate(width) || !FitsCoordinate(height))
        return std::nullopt;
    return WmfRect{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                   static_cast<std::int16_t>(width), static_cast<std::int16_t>(height)};
}

// The complement of the XOR of the EMF's 16-bit words (an odd last byte counts as a word).
std::uint16_t EmfChecksum(std::span<const std::uint8_t> emf)
{
    // For the bytes 01 02 03 the words are 0x0201 and 0x0003, their XOR is 0x0202 and the result
    // is 0xFDFD.
    std::uint16_t sum = 0;
    for (std::size_t i = 0; i < emf.size(); i += 2)
        sum ^= static_cast<std::uint16_t>(emf[i] | (i + 1 < emf.size() ? emf[i + 1] << 8 : 0));
    return static_cast<std::uint16_t>(~sum);
}

// A bitmap of a record: its header and bits lie inside the record, else nothing is drawn.
void DrawRecordBitmap(WmfWriter& writer, std::span<const std::uint8_t> record, const EmfBitmapPlace& bitmap,
                      std::uint32_t usage, std::uint32_t rop, std::optional<WmfRect> destination,
                      std::optional<WmfRect> source)
{
    const std::uint32_t offBmi = bitmap.offBmi;
    const std::uint32_t cbBmi = bitmap.cbBmi;
    const std::uint32_t offBits = bitmap.offBits;
    const std::uint32_t cbBits = bitmap.cbBits;
    // A blit record without a source bitmap has no header bytes and is left out, as is one whose
    // coordinates MakeRect refused.
    if (cbBmi == 0 || !destination || !source)
        return;
    const std::uint64_t size = record.size();
    // Each length is compared with what is left behind its offset, and only after the offset
    // itself has passed, so nothing can wrap. In a 200-byte record with offBits 120, cbBits may be
    // 80 but not 81.
    if (offBmi > size || cbBmi > size - offBmi || offBits > size || cbBits > size - offBits)
        return;
    // The writer's result is not looked at: a bitmap that it refuses does not end the conversion.
    writer.StretchDib(*destination, *source, record.subspan(offBmi, cbBmi), record.subspan(offBits, cbBits),
                      static_cast<std::uint16_t>(usage), rop);
}

// `record` must start at the record's own head and span all of it, for the bitmap offsets count
// from there. A record too short for its struct draws nothing.
void DrawBitmapRecord(WmfWriter& writer, EmfRecordType type, std::span<const std::uint8_t> record)
{
    switch (type) {
    case EmfRecordType::StretchDiBits:
        if (const auto* r = RecordAt<EmfStretchDiBits>(record, 0))
            DrawRecordBitmap(writer, record, r->dib.bitmap, r->dib.usage, r->rop,
                             MakeRect(r->dib.xDest, r->dib.yDest, r->cxDest, r->cyDest),
                             MakeRect(r->dib.xSrc, r->dib.ySrc, r->dib.cxSrc, r->dib.cySrc));
        break;
    case EmfRecordType::SetDiBitsToDevice:
        // This record carries neither a raster operation nor a destination size: the pixels are
        // copied unscaled, so the source extent serves for both rectangles.
        if (const auto* r = RecordAt<EmfSetDiBitsToDevice>(record, 0))
            DrawRecordBitmap(writer, record, r->dib.bitmap, r->dib.usage, kRopSourceCopy,
                             MakeRect(r->dib.xDest, r->dib.yDest, r->dib.cxSrc, r->dib.cySrc),
                             MakeRect(r->dib.xSrc, r->dib.ySrc, r->dib.cxSrc, r->dib.cySrc));
        break;
    case EmfRecordType::BitBlt:
        // A BitBlt does not scale and stores one extent only, which is used for the source too;
        // StretchBlt below has a source extent of its own.
        if (const auto* r = RecordAt<EmfBitBlt>(record, 0))
            DrawRecordBitmap(writer, record, r->bitmap, r->usage, r->rop,
                             MakeRect(r->xDest, r->yDest, r->cxDest, r->cyDest),
                             MakeRect(r->xSrc, r->ySrc, r->cxDest, r->cyDest));
        break;
    case EmfRecordType::StretchBlt:
        if (const auto* r = RecordAt<EmfStretchBlt>(record, 0))
            DrawRecordBitmap(writer, record, r->blt.bitmap, r->blt.usage, r->blt.rop,
                             MakeRect(r->blt.xDest, r->blt.yDest, r->blt.cxDest, r->blt.cyDest),
                             MakeRect(r->blt.xSrc, r->blt.ySrc, r->cxSrc, r->cySrc));
        break;
    default:
        break;
    }
}

} // namespace

// Only a bad header yields nothing. Once the comments are written, a damaged record or an unusable
// extent merely cuts down the drawn part, and the metafile is still returned.
std::optional<std::vector<std::uint8_t>> EmfToWmfPortable(std::span<const std::uint8_t> bytes)
{
    const auto* header = RecordAt<EmfHeader>(bytes, 0);
    // The order of the size tests matters later: 88 <= header size <= EMF size <= input size keeps
    // `first` within the input and the record loop's first subtraction from wrapping.
    if (header == nullptr || header->type != static_cast<std::uint32_t>(EmfRecordType::Header) ||
        header->signature != kEmfSignature || header->size < sizeof(EmfHeader) ||
        header->bytes < header->size || header->bytes > bytes.size())
        return std::nullopt;
    // Bytes behind the size that the header states are dropped here; the checksum, the comments
    // and the record walk all see this same span.
    const std::span<const std::uint8_t> emf = bytes.first(header->bytes);

    WmfWriter writer;
    // Rounded up: 20000 bytes make (20000 + 8191) / 8192 = 3 comments.
    const std::size_t comments = (emf.size() + kCommentChunk - 1) / kCommentChunk;
    // Taken over the whole EMF, not over a chunk, so each comment carries the same value.
    const std::uint16_t checksum = EmfChecksum(emf);
    std::vector<std::uint8_t> data;
    for (std::size_t at = 0; at < emf.size(); at += kCommentChunk) {
        const std::size_t chunk = std::min(kCommentChunk, emf.size() - at);
        EmfCommentHead head;
        head.commentId = kCommentId;
        head.commentType = kCommentTypeEmf;
        head.version = kCommentVersion;
        head.checksum = checksum;
        head.flags = 0;
        head.commentCount = static_cast<std::uint32_t>(comments);
        head.currentSize = static_cast<std::uint32_t>(chunk);
        // For 20000 bytes the chunks are 8192, 8192 and 3616, and this field counts down 11808,
        // 3616, 0.
        head.remainingBytes = static_cast<std::uint32_t>(emf.size() - at - chunk);
        head.emfSize = static_cast<std::uint32_t>(emf.size());
        data.clear();
        AppendRecord(data, head);
        data.insert(data.end(), emf.begin() + static_cast<std::ptrdiff_t>(at),
                    emf.begin() + static_cast<std::ptrdiff_t>(at + chunk));
        writer.Escape(kEscapeMetafileComment, data);
    }

    // The picture's own extent: its bounds, which are inclusive.
    const std::int64_t left = header->bounds.left;
    const std::int64_t top = header->bounds.top;
    // Inclusive bounds from 0 to 99 are 100 units wide, hence the + 1. The 64-bit arithmetic holds
    // even the widest 32-bit bounds, which MakeRect then refuses.
    const auto window = MakeRect(left, top, std::int64_t{header->bounds.right} - left + 1,
                                 std::int64_t{header->bounds.bottom} - top + 1);
    // Without a window that fits 16 bits no bitmap is drawn, and the result holds the comments
    // alone.
    if (window) {
        writer.SetWindowOrg(window->x, window->y);
        writer.SetWindowExt(window->width, window->height);
        writer.SetStretchBltMode(kStretchModeColorOnColor);
        // `at` never passes the end of the EMF, as each size is checked against the rest before it
        // is added, so the unsigned difference cannot wrap. Fewer than 8 bytes left end the walk.
        for (std::size_t at = header->size; emf.size() - at >= sizeof(EmfRecordHead);) {
            const auto* record = RecordAt<EmfRecordHead>(emf, at);
            const std::uint32_t size = record->size;
            // A size of 0 would keep the loop on the same record for ever. The walk stops at the
            // first bad size, since the start of the next record is then unknown; what was drawn
            // before stays.
            if (size < sizeof(EmfRecordHead) || size % 4 != 0 || size > emf.size() - at)
                break;
            const auto type = static_cast<EmfRecordType>(record->type.Get());
            if (type == EmfRecordType::Eof)
                break;
            DrawBitmapRecord(writer, type, emf.subspan(at, size));
            at += size;
        }
    }
    return writer.Finish();
}

} // namespace platform
