/*
 * Wraps a single bitmap in a Windows metafile whose window is exactly the bitmap's size in pixels.
 * Both entry points reduce their input to a bitmap header with its colour table and a separate
 * span of pixel bits, check that the size fits 16-bit coordinates, and hand these to a drawing
 * helper that writes the records in playing order. A decoded PNG is drawn under a palette, a DIB
 * without one. The helpers report a refused bitmap by an empty vector, which the entry points turn
 * into nothing.
 */
#include "platform/metafile/metafile.h"

#include "platform/le_fields.h"
#include "platform/metafile/png_decode.h"
#include "platform/metafile/wmf_writer.h"

#include <limits>

namespace platform {

namespace {

// Sizes must be checked against this before the casts to int16_t below: 32768 would become -32768.
constexpr std::int32_t kMaxCoordinate = std::numeric_limits<std::int16_t>::max();

// The whole bitmap over the whole window, copied; false when it does not fit a metafile.
bool DrawWholeBitmap(WmfWriter& writer, std::int16_t width, std::int16_t height,
                     std::span<const std::uint8_t> bitmapInfo, std::span<const std::uint8_t> bits)
{
    // The same rectangle serves as source and destination, so one pixel is one logical unit and
    // the picture fills the window.
    const WmfRect whole{0, 0, width, height};
    return writer.StretchDib(whole, whole, bitmapInfo, bits, kDibRgbColors, kRopSourceCopy);
}

// A picture decoded from a file: drawn with its palette realized, which is deleted again once the
// default palette has taken its place.
std::vector<std::uint8_t> DrawWithPalette(std::int16_t width, std::int16_t height,
                                          std::span<const std::uint8_t> bitmapInfo,
                                          std::span<const std::uint8_t> bits,
                                          std::span<const PaletteColor> palette)
{
    WmfWriter writer;
    writer.SetStretchBltMode(kStretchModeColorOnColor);
    // Records play in the order they are written, so the palette has to be created, selected and
    // realized before the bitmap is drawn.
    const std::uint16_t own = writer.CreatePalette(palette);
    writer.SelectPalette(own);
    writer.RealizePalette();
    writer.SetWindowOrg(0, 0);
    writer.SetWindowExt(width, height);
    // An unfinished metafile is dropped with the writer; the empty result stands for failure.
    if (!DrawWholeBitmap(writer, width, height, bitmapInfo, bits))
        return {};
    const auto standard = DefaultPalette();
    writer.SelectPalette(writer.CreatePalette(standard));
    writer.DeleteObject(own);
    return writer.Finish();
}

// A cached bitmap: drawn as it stands, colours and all.
std::vector<std::uint8_t> DrawPlain(std::int16_t width, std::int16_t height,
                                    std::span<const std::uint8_t> bitmapInfo,
                                    std::span<const std::uint8_t> bits)
{
    WmfWriter writer;
    writer.SetWindowOrg(0, 0);
    writer.SetWindowExt(width, height);
    writer.SetStretchBltMode(kStretchModeColorOnColor);
    if (!DrawWholeBitmap(writer, width, height, bitmapInfo, bits))
        return {};
    return writer.Finish();
}

} // namespace

std::optional<std::vector<std::uint8_t>> PngToMetafile(std::span<const std::uint8_t> png)
{
    auto image = DecodePng(png);
    if (!image || image->width > kMaxCoordinate || image->height > kMaxCoordinate)
        return std::nullopt;
    // A picture of several colours is drawn with its own palette, any other with the halftone one.
    std::vector<PaletteColor> palette;
    // 24-bit images have an empty colour table and so count 0 colours; they take the halftone
    // palette, as does a table with a single entry.
    if (image->ColorCount() > 1)
        palette = PaletteFromColorTable(image->colors);
    if (palette.empty()) {
        const auto halftone = HalftonePalette();
        palette.assign(halftone.begin(), halftone.end());
    }
    const std::vector<std::uint8_t> bitmapInfo = image->BitmapInfo();
    auto bits = DrawWithPalette(static_cast<std::int16_t>(image->width),
                                static_cast<std::int16_t>(image->height), bitmapInfo, image->pixels, palette);
    if (bits.empty())
        return std::nullopt;
    return bits;
}

std::optional<std::vector<std::uint8_t>> DibToMetafile(std::span<const std::uint8_t> dib)
{
    const auto* header = RecordAt<DibHeader>(dib, 0);
    if (header == nullptr || header->size < sizeof(DibHeader) || header->size > dib.size())
        return std::nullopt;
    const std::int64_t width = header->width;
    const std::int64_t signedHeight = header->height;
    // Negative heights mark top-down rows. Negating in 64 bits also holds for -2147483648, which
    // the limit below then refuses.
    const std::int64_t height = signedHeight < 0 ? -signedHeight : signedHeight;
    const std::uint32_t bitCount = header->bitCount;
    if (width <= 0 || height == 0 || width > kMaxCoordinate || height > kMaxCoordinate)
        return std::nullopt;

    // The colour table: 2^bits entries for 1 to 8 bits; three masks after a 40-byte header of
    // bit fields.
    std::uint64_t table = 0;
    const auto compression = static_cast<DibCompression>(header->compression.Get());
    // Four bytes an entry: 1 bit gives 4 << 1 = 8 bytes, 8 bits give 4 << 8 = 1024. With a header
    // longer than 40 bytes the bit-field masks lie inside the header and add nothing.
    if (bitCount >= 1 && bitCount <= 8)
        table = std::uint64_t{4} << bitCount;
    else if (compression == DibCompression::BitFields && header->size == sizeof(DibHeader))
        table = 12;
    const std::uint64_t bitsOffset = header->size + table;
    if (bitsOffset > dib.size())
        return std::nullopt;

    std::uint64_t bitsSize = dib.size() - bitsOffset;
    // Uncompressed rows have a size that can be worked out, so missing rows are refused and
    // surplus bytes cut off. For other compressions everything behind the table is passed on.
    if (compression == DibCompression::Rgb || compression == DibCompression::BitFields) {
        // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4 words,
        // 16 bytes.
        const std::uint64_t stride = ((static_cast<std::uint64_t>(width) * bitCount + 31) / 32) * 4;
        if (bitCount == 0 || stride * static_cast<std::uint64_t>(height) > bitsSize)
            return std::nullopt;
        bitsSize = stride * static_cast<std::uint64_t>(height);
    }
    auto bits =
        DrawPlain(static_cast<std::int16_t>(width), static_cast<std::int16_t>(height),
                  dib.first(static_cast<std::size_t>(bitsOffset)),
                  dib.subspan(static_cast<std::size_t>(bitsOffset), static_cast<std::size_t>(bitsSize)));
    if (bits.empty())
        return std::nullopt;
    return bits;
}

} // namespace platform
