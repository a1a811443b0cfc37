// PNG pictures decoded into the bitmaps that previews draw.
#include "metafile_fixture.h"

#include "platform/metafile/png_decode.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <string>

using namespace metafile_test;
using platform::DecodedPng;
using platform::DecodePng;

namespace {

// Spreads `colors` grey levels evenly from black to white using integer division: four colours
// give 0, 85, 170 and 255, while sixteen step by 17. `colors` must be at least 2, or the divisor
// is zero. The fourth byte is the entry's zero filler.
Bytes Grey(int colors, int index)
{
    const auto g = static_cast<std::uint8_t>(index * 255 / (colors - 1));
    return {g, g, g, 0};
}

// Colour table entries are four bytes each, so entry 3 covers bytes 12 to 15. Nothing checks the
// range here: `index` must be below the image's `ColorCount()`.
Bytes Entry(const DecodedPng& image, int index)
{
    return Bytes(image.colors.begin() + index * 4, image.colors.begin() + index * 4 + 4);
}

void PutChunk(Bytes& out, const char* type, const Bytes& data)
{
    // The length goes out big-endian and counts the data alone, not the type or the CRC.
    for (int i = 3; i >= 0; --i)
        out.push_back(static_cast<std::uint8_t>(data.size() >> (8 * i)));
    // Marked after the length is written, because a PNG chunk's CRC covers its type and data but
    // not its length.
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0, out.data() + start, static_cast<uInt>(out.size() - start));
    for (int i = 3; i >= 0; --i)
        out.push_back(static_cast<std::uint8_t>(crc >> (8 * i)));
}

// A PNG that declares its size and holds almost no pixel data.
Bytes DeclaredOnly(std::uint32_t width, std::uint32_t height, std::uint8_t depth, std::uint8_t colorType)
{
    Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Bytes ihdr;
    // Width comes before height, each with its most significant byte first.
    for (std::uint32_t v : {width, height})
        for (int i = 3; i >= 0; --i)
            ihdr.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    ihdr.insert(ihdr.end(), {depth, colorType, 0, 0, 0});
    // `PutChunk` computes real CRCs, so when such a picture is refused the cause is its declared
    // size or its missing pixels, not a checksum.
    PutChunk(png, "IHDR", ihdr);
    PutChunk(png, "IDAT", {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
    PutChunk(png, "IEND", {});
    return png;
}

} // namespace

TEST(PngDecode, PixelFormatsBecomeDibFormats)
{
    struct Case
    {
        const char* what;
        PngPicture picture;
        std::uint16_t bitCount;
        std::uint32_t colorCount;
        // Rows are padded to a multiple of four bytes: nine 1-bit pixels need 2 bytes and take 4,
        // and three RGB pixels need 9 and take 12.
        std::uint32_t stride;
        Bytes firstRow; // the first `stride` bytes of the pixels
    };
    // In the 2-bit case 0x1B is 00 01 10 11 in binary and the top bits of 0xC0 are 11, which gives
    // the pixels 0, 1, 2, 3, 3 and then three padding bytes. A 16-bit sample keeps its high byte,
    // so 0x12 0x34 becomes 0x12. The 24-bit results have no colour table, hence a count of 0.
    const Case cases[] = {
        // Two-bit pixels have no DIB form: each widens to a byte, against a four-entry grey table.
        {"2-bit grey", {5, 1, 2, PNG_COLOR_TYPE_GRAY, {0x1B, 0xC0}}, 8, 4, 8, {0, 1, 2, 3, 3, 0, 0, 0}},
        {"1-bit grey", {9, 1, 1, PNG_COLOR_TYPE_GRAY, {0xA5, 0x80}}, 1, 2, 4, {0xA5, 0x80, 0, 0}},
        {"4-bit grey", {3, 1, 4, PNG_COLOR_TYPE_GRAY, {0x1F, 0x80}}, 4, 16, 4, {0x1F, 0x80, 0, 0}},
        {"16-bit grey cut to 8",
         {2, 1, 16, PNG_COLOR_TYPE_GRAY, {0x12, 0x34, 0xAB, 0xCD}},
         8,
         256,
         4,
         {0x12, 0xAB, 0, 0}},
        {"grey with alpha", {1, 1, 8, PNG_COLOR_TYPE_GRAY_ALPHA, {0x40, 0x00}}, 8, 256, 4, {0x40, 0, 0, 0}},
        // RGB rows come out blue first, padded to a multiple of four bytes.
        {"RGB",
         {3, 1, 8, PNG_COLOR_TYPE_RGB, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
         24,
         0,
         12,
         {3, 2, 1, 6, 5, 4, 9, 8, 7, 0, 0, 0}},
        {"RGBA drops alpha", {1, 1, 8, PNG_COLOR_TYPE_RGBA, {1, 2, 3, 0}}, 24, 0, 4, {3, 2, 1, 0}},
        {"16-bit RGB", {1, 1, 16, PNG_COLOR_TYPE_RGB, {1, 0, 2, 0, 3, 0}}, 24, 0, 4, {3, 2, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes png = EncodePng(c.picture);
        // Stops here if the encoder failed, so that its failure is not taken for one of the
        // decoder.
        ASSERT_FALSE(png.empty());
        const auto image = DecodePng(png);
        ASSERT_TRUE(image.has_value());
        EXPECT_EQ(image->width, static_cast<std::int32_t>(c.picture.width));
        EXPECT_EQ(image->bitCount, c.bitCount);
        EXPECT_EQ(image->ColorCount(), c.colorCount);
        EXPECT_EQ(image->stride, c.stride);
        // The comparison takes in the padding, so those bytes have to be zero as well.
        EXPECT_EQ(Bytes(image->pixels.begin(), image->pixels.begin() + c.stride), c.firstRow);
    }

    // The grey tables: black to white in equal steps.
    const auto twoBit = DecodePng(EncodePng(cases[0].picture));
    // The tables are checked through `cases[0]` and `cases[2]`, picked by position: a case
    // inserted ahead of them changes which picture is tested.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Entry(*twoBit, i), Grey(4, i));
    const auto fourBit = DecodePng(EncodePng(cases[2].picture));
    // Entry 1 of 16 is 1 * 255 / 15 = 17.
    EXPECT_EQ(Entry(*fourBit, 1), (Bytes{17, 17, 17, 0}));
    EXPECT_EQ(Entry(*fourBit, 15), (Bytes{255, 255, 255, 0}));
}

TEST(PngDecode, PaletteBecomesColourTable)
{
    // The byte 0x1B packs the four palette indices 0, 1, 2 and 3, which widen to one byte each
    // just as 2-bit grey does.
    PngPicture picture{4, 1, 2, PNG_COLOR_TYPE_PALETTE, {0x1B}};
    picture.palette = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}, {100, 110, 120}};
    const auto image = DecodePng(EncodePng(picture));
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->bitCount, 8);
    ASSERT_EQ(image->ColorCount(), 4u);
    // The palette holds red, green, blue and the table holds blue, green, red, zero, so {40, 50,
    // 60} turns into 60, 50, 40, 0.
    EXPECT_EQ(Entry(*image, 1), (Bytes{60, 50, 40, 0}));
    EXPECT_EQ(Bytes(image->pixels.begin(), image->pixels.begin() + 4), (Bytes{0, 1, 2, 3}));

    // The bitmap header counts no colours, so its table has all 256 entries.
    const Bytes info = image->BitmapInfo();
    ASSERT_EQ(info.size(), 40u + 256 * 4);
    EXPECT_EQ(I32(info, 4), 4);
    EXPECT_EQ(I32(info, 8), -1); // rows top-down
    EXPECT_EQ(info[14], 8);
    EXPECT_EQ(U32(info, 20), 4u); // image size: stride x height
    // Entry 3, the last one the palette supplies, starts 3 * 4 = 12 bytes past the 40-byte header.
    EXPECT_EQ(Bytes(info.begin() + 40 + 12, info.begin() + 40 + 16), (Bytes{120, 110, 100, 0}));
    // Entry 4 is the first that the palette does not fill, and it has to be zero.
    EXPECT_EQ(U32(info, 40 + 4 * 4), 0u);
}

TEST(PngDecode, ResolutionAndInterlacing)
{
    PngPicture picture{2, 2, 8, PNG_COLOR_TYPE_GRAY, {1, 2, 3, 4}};
    // 96 dots per inch divided by 0.0254 metres per inch is 3779.5, rounded up to 3780.
    EXPECT_EQ(DecodePng(EncodePng(picture))->xPelsPerMeter, 3780); // no pHYs: 96 dpi
    picture.physMetre = {{5000, 6000}};
    const auto metres = DecodePng(EncodePng(picture));
    EXPECT_EQ(metres->xPelsPerMeter, 5000);
    EXPECT_EQ(metres->yPelsPerMeter, 6000);
    picture.physMetre = {{0, 6000}}; // no horizontal value: the vertical one serves
    EXPECT_EQ(DecodePng(EncodePng(picture))->xPelsPerMeter, 6000);
    // The {0, 6000} set above is still in place; without a known unit it is ignored and the
    // default comes back.
    picture.physUnknownUnit = true;
    EXPECT_EQ(DecodePng(EncodePng(picture))->yPelsPerMeter, 3780);

    picture.physMetre.reset();
    picture.interlaced = true;
    const auto interlaced = DecodePng(EncodePng(picture));
    ASSERT_TRUE(interlaced.has_value());
    // The passes must be put back into row order: each 2-pixel row is followed by two padding
    // bytes, as it would be without interlacing.
    EXPECT_EQ(interlaced->pixels, (Bytes{1, 2, 0, 0, 3, 4, 0, 0}));
}

TEST(PngDecode, DamagedOrHugePicturesGiveNothing)
{
    const Bytes good = EncodePng({16, 16, 8, PNG_COLOR_TYPE_RGB, Bytes(16 * 16 * 3, 0x77)});
    // Proves the undamaged picture decodes, so the refusals of its altered copies below come from
    // the damage.
    ASSERT_TRUE(DecodePng(good).has_value());
    Bytes badCrc = good;
    // The signature takes 8 bytes, then IHDR has 4 of length, 4 of type and 13 of data, so its CRC
    // starts at byte 29 and this flips the second CRC byte. The size fields stay intact and only
    // the checksum disagrees.
    badCrc[30] ^= 0xFF; // inside IHDR
    struct Case
    {
        const char* what;
        Bytes png;
    };
    // At four bytes a pixel, 100000 x 100000 needs 40,000,000,000 bytes, which wraps to
    // 1,345,294,336 in 32 bits, so the size has to be worked out in a wider type. The 64 x 64
    // picture is small enough to allocate and must be refused for its missing pixels instead.
    const Case cases[] = {
        {"cut short", Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2))},
        {"signature only", Bytes(good.begin(), good.begin() + 8)},
        {"no signature", Bytes(good.begin() + 1, good.end())},
        {"damaged header", badCrc},
        // Sizes whose pixels would take far more memory than a preview may: refused before any
        // allocation, whether the product overflows 32 bits or not.
        {"100000 x 100000 RGBA", DeclaredOnly(100000, 100000, 8, PNG_COLOR_TYPE_RGBA)},
        {"1000000 x 1000000 16-bit RGBA", DeclaredOnly(1000000, 1000000, 16, PNG_COLOR_TYPE_RGBA)},
        {"beyond the decoder's limits", DeclaredOnly(0x7FFFFFFF, 0x7FFFFFFF, 8, PNG_COLOR_TYPE_RGB)},
        {"declared larger than its data", DeclaredOnly(64, 64, 8, PNG_COLOR_TYPE_GRAY)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(DecodePng(c.png).has_value());
    }
}
