// PNG pictures decoded into device-independent bitmaps, for drawing into metafiles.
#pragma once

#include "platform/le_fields.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace platform {

// The header of a device-independent bitmap (BITMAPINFOHEADER), which the colour table and the
// pixels follow.
struct DibHeader
{
    LeU32 size;
    LeS32 width;
    LeS32 height;
    LeU16 planes;
    LeU16 bitCount;
    LeU32 compression; // DibCompression
    LeU32 sizeImage;
    LeS32 xPelsPerMeter;
    LeS32 yPelsPerMeter;
    LeU32 colorsUsed;
    LeU32 colorsImportant;
};
static_assert(sizeof(DibHeader) == 40);

enum class DibCompression : std::uint32_t
{
    Rgb = 0,
    Rle8 = 1,
    Rle4 = 2,
    BitFields = 3,
};

// The most bytes that a PNG may decode to (its rows and a pointer to each); a larger one is
// refused before anything is allocated for it.
inline constexpr std::uint64_t kMaxPngPixelBytes = 256ull << 20;

struct DecodedPng
{
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint16_t bitCount = 0;        // 1, 4, 8 or 24
    std::vector<std::uint8_t> colors;  // RGBQUADs (blue, green, red, 0); empty for 24 bits
    std::int32_t xPelsPerMeter = 3780; // 96 dpi unless the PNG says otherwise in metres
    std::int32_t yPelsPerMeter = 3780;
    std::uint32_t stride = 0;         // bytes per row, a multiple of 4
    std::vector<std::uint8_t> pixels; // rows top-down, stride x height bytes

    std::uint32_t ColorCount() const { return static_cast<std::uint32_t>(colors.size() / 4); }
    // BITMAPINFOHEADER (top-down: negative height) followed by the colour table.
    std::vector<std::uint8_t> BitmapInfo() const;
};

// Decodes a PNG: grey to 1, 4 or 8 bits with a grey table (2-bit grey widened to 8), palette
// images to their bit depth with the palette's colours, RGB to 24 bits; 16-bit samples are cut to
// 8 and alpha is dropped. Nothing for a damaged or truncated PNG, or one of more than
// kMaxPngPixelBytes. Raises std::bad_alloc when memory runs out, libpng's own included.
std::optional<DecodedPng> DecodePng(std::span<const std::uint8_t> png);

} // namespace platform
