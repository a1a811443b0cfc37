// What an embedded object's storage says about itself: its cached presentations (the
// "\2OlePres000" streams that a container draws without running the object) and the ProgID in its
// "\1CompObj" stream.
//
// The readers hand out spans into the stream bytes and the sizes that the stream declares, all
// checked against the stream; a caller that takes a DIB or a metafile apart checks its own inner
// sizes against the span it was given.
#pragma once

#include "platform/ole/compound_file.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

inline constexpr std::u16string_view kOlePresStreamName = u"\u0002OlePres000";
inline constexpr std::u16string_view kCompObjStreamName = u"\u0001CompObj";
// Presentation streams are numbered \2OlePres000 to \2OlePres999.
inline constexpr std::u16string_view kOlePresStreamPrefix = u"\u0002OlePres";

// The standard clipboard formats that a presentation may hold.
enum class ClipboardFormat : std::uint32_t
{
    MetafilePict = 3, // a Windows metafile, with extents in HIMETRIC
    Dib = 8,          // a packed DIB: BITMAPINFOHEADER, colour table, bits
    EnhMetafile = 14,
};

enum class DrawAspect : std::uint32_t
{
    Content = 1,
    Thumbnail = 2,
    Icon = 4,
    DocPrint = 8,
};

inline constexpr std::uint32_t kAdvfPrimeFirst = 0x10;

// One cached presentation as written.
struct Presentation
{
    ClipboardFormat format = ClipboardFormat::MetafilePict;
    DrawAspect aspect = DrawAspect::Content;
    std::int32_t lindex = -1;
    std::uint32_t advf = kAdvfPrimeFirst;
    std::int32_t width = 0; // HIMETRIC
    std::int32_t height = 0;
    std::vector<std::uint8_t> data; // the metafile bits or the packed DIB
};

// One cached presentation as read: `data` lies inside the stream that was read.
struct PresentationView
{
    ClipboardFormat format = ClipboardFormat::MetafilePict;
    DrawAspect aspect = DrawAspect::Content;
    std::int32_t lindex = -1;
    std::uint32_t advf = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::span<const std::uint8_t> data;
};

// The bytes of one presentation stream.
std::vector<std::uint8_t> WritePresentation(const Presentation& presentation);
// Reads a presentation stream of a standard format with no target device or one whose size fits
// in the stream; nothing for a registered format named by a string, or for any size that runs past
// the stream.
std::optional<PresentationView> ReadPresentation(std::span<const std::uint8_t> stream);

// The presentations cached in a storage: its streams \2OlePres000, \2OlePres001, ... in number
// order, at most `limit` of them; unreadable streams are passed over.
std::vector<PresentationView> CachedPresentations(const CompoundFile& file, CompoundEntryId storage,
                                                  std::size_t limit);
// Caches a Windows metafile as the storage's first presentation (content aspect, extents in
// HIMETRIC), in place of a \2OlePres000 stream it had.
bool CacheMetafile(CompoundFile& file, CompoundEntryId storage, std::span<const std::uint8_t> metafileBits,
                   std::int32_t width, std::int32_t height);

// The ProgID that a "\1CompObj" stream records (its ANSI form, taken byte for byte); nothing when
// the stream is too short or has none.
std::optional<std::u16string> ReadCompObjProgId(std::span<const std::uint8_t> stream);
// The same, from the storage's "\1CompObj" stream.
std::optional<std::u16string> StorageProgId(const CompoundFile& file, CompoundEntryId storage);

} // namespace platform
