// Windows metafiles: the records written, and pictures drawn into them.
#include "metafile_fixture.h"

#include "platform/metafile/metafile.h"

#include <gtest/gtest.h>

using namespace metafile_test;
using platform::WmfFunction;

namespace {

void Put32(Bytes& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A packed 24-bit DIB of 2 x 2 pixels.
Bytes SmallDib(std::int32_t height = 2)
{
    Bytes dib;
    Put32(dib, 40);
    Put32(dib, 2);
    Put32(dib, static_cast<std::uint32_t>(height));
    dib.insert(dib.end(), {1, 0, 24, 0});
    for (int i = 0; i < 6; ++i)
        Put32(dib, 0);
    for (int row = 0; row < 2; ++row)
        dib.insert(dib.end(), {1, 2, 3, 4, 5, 6, 0, 0});
    return dib;
}

// An EMF whose only drawing is the DIB, stretched to 10 x 10 at (5, 6); `padding` bytes of
// comment records make it as long as wanted.
Bytes SmallEmf(const Bytes& dib, std::size_t padding = 0)
{
    Bytes emf;
    Put32(emf, 1); // header
    Put32(emf, 88);
    for (std::int32_t v : {0, 0, 19, 29}) // bounds
        Put32(emf, static_cast<std::uint32_t>(v));
    for (int i = 0; i < 4; ++i) // frame
        Put32(emf, 0);
    Put32(emf, 0x464D4520);
    Put32(emf, 0x10000);
    const std::size_t bytesAt = emf.size();
    Put32(emf, 0); // bytes, below
    Put32(emf, 3);
    emf.resize(88, 0);

    if (padding > 0) { // EMR_GDICOMMENT
        Put32(emf, 70);
        Put32(emf, static_cast<std::uint32_t>(12 + padding));
        Put32(emf, static_cast<std::uint32_t>(padding));
        for (std::size_t i = 0; i < padding; ++i)
            emf.push_back(static_cast<std::uint8_t>(i));
    }
    Put32(emf, 81); // EMR_STRETCHDIBITS
    Put32(emf, static_cast<std::uint32_t>(80 + dib.size()));
    for (int i = 0; i < 4; ++i)
        Put32(emf, 0);
    for (std::int32_t v : {5, 6, 0, 0, 2, 2}) // dest x, y; source x, y, cx, cy
        Put32(emf, static_cast<std::uint32_t>(v));
    Put32(emf, 80);
    Put32(emf, 40);
    Put32(emf, 120);
    Put32(emf, static_cast<std::uint32_t>(dib.size() - 40));
    Put32(emf, 0);
    Put32(emf, 0x00CC0020);
    Put32(emf, 10);
    Put32(emf, 10);
    emf.insert(emf.end(), dib.begin(), dib.end());
    Put32(emf, 14); // EMR_EOF
    Put32(emf, 20);
    Put32(emf, 0);
    Put32(emf, 16);
    Put32(emf, 20);
    const auto total = static_cast<std::uint32_t>(emf.size());
    for (int i = 0; i < 4; ++i)
        emf[bytesAt + i] = static_cast<std::uint8_t>(total >> (8 * i));
    return emf;
}

} // namespace

TEST(WmfWriter, BlankPictureLayout)
{
    platform::WmfWriter writer;
    writer.SetWindowOrg(0, 0);
    writer.SetWindowExt(2540, 1270);
    writer.Rectangle(0, 0, 2540, 1270);
    const Bytes expected = {
        0x01, 0x00, 0x09, 0x00, 0x00, 0x03, 0x1D, 0x00, 0x00, 0x00, // type, header size, version, 29 words
        0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00,             // no objects, largest record 7 words
        0x05, 0x00, 0x00, 0x00, 0x0B, 0x02, 0x00, 0x00, 0x00, 0x00, // SetWindowOrg 0, 0
        0x05, 0x00, 0x00, 0x00, 0x0C, 0x02, 0xF6, 0x04, 0xEC, 0x09, // SetWindowExt (y first)
        0x07, 0x00, 0x00, 0x00, 0x1B, 0x04, 0xF6, 0x04, 0xEC, 0x09, 0x00, 0x00, 0x00, 0x00, // Rectangle
        0x03, 0x00, 0x00, 0x00, 0x00, 0x00,                                                 // end
    };
    const Bytes bits = writer.Finish();
    EXPECT_EQ(bits, expected);
    EXPECT_TRUE(platform::IsWindowsMetafile(bits));
    Bytes cut = bits;
    cut.pop_back();
    EXPECT_FALSE(platform::IsWindowsMetafile(cut));
}

TEST(WmfWriter, PlaceableChecksumAndHalftonePalette)
{
    platform::WmfPlaceableHeader header;
    header.key = platform::kPlaceableKey;
    header.right = 192;
    header.bottom = 192;
    header.unitsPerInch = 96;
    EXPECT_EQ(platform::PlaceableChecksum(header), 0x5771); // 0xCDD7 ^ 0x9AC6 ^ 0x60

    const auto palette = platform::HalftonePalette();
    EXPECT_EQ(palette[19].red, 255);
    EXPECT_EQ(palette[1].green, 13);     // 255 / 19
    EXPECT_EQ(palette[20 + 1].blue, 51); // the cube: blue fastest
    EXPECT_EQ(palette[20 + 36].red, 51); // red slowest
    EXPECT_EQ(palette[235].red + palette[235].blue, 510);
    EXPECT_EQ(palette[236].red + palette[255].green, 0);
}

TEST(PngToMetafile, DrawsThePictureWithItsPalette)
{
    PngPicture picture{3, 2, 8, PNG_COLOR_TYPE_PALETTE, {0, 1, 0, 1, 0, 1}};
    picture.palette = {{255, 0, 0}, {0, 0, 255}};
    const auto wmf = platform::PngToMetafile(EncodePng(picture));
    ASSERT_TRUE(wmf.has_value());
    ASSERT_TRUE(platform::IsWindowsMetafile(*wmf));
    // The default palette is selected back before the picture's own is deleted.
    const std::vector<WmfFunction> expected = {WmfFunction::SetStretchBltMode,
                                               WmfFunction::CreatePalette,
                                               WmfFunction::SelectPalette,
                                               WmfFunction::RealizePalette,
                                               WmfFunction::SetWindowOrg,
                                               WmfFunction::SetWindowExt,
                                               WmfFunction::StretchDib,
                                               WmfFunction::CreatePalette,
                                               WmfFunction::SelectPalette,
                                               WmfFunction::DeleteObject,
                                               WmfFunction::Eof};
    EXPECT_EQ(Functions(*wmf), expected);

    const auto records = Records(*wmf);
    // The palette has the picture's two colours.
    EXPECT_EQ(I16(*wmf, records[1].offset + 8), 2);
    EXPECT_EQ((*wmf)[records[1].offset + 14], 0); // second entry red, green, blue
    EXPECT_EQ((*wmf)[records[1].offset + 16], 255);
    // Window 3 x 2; the bitmap drawn over it from its whole source, copied.
    EXPECT_EQ(I16(*wmf, records[5].offset + 6), 2);
    EXPECT_EQ(I16(*wmf, records[5].offset + 8), 3);
    const WmfRecord& draw = records[6];
    EXPECT_EQ(U32(*wmf, draw.offset + 6), platform::kRopSourceCopy);
    EXPECT_EQ(I16(*wmf, draw.offset + 12), 2); // source height
    EXPECT_EQ(I16(*wmf, draw.offset + 14), 3); // source width
    EXPECT_EQ(I16(*wmf, draw.offset + 20), 2); // destination height
    EXPECT_EQ(I16(*wmf, draw.offset + 22), 3);
    const Bytes dib = StretchDibBytes(*wmf, draw);
    EXPECT_EQ(I32(dib, 4), 3);
    EXPECT_EQ(I32(dib, 8), -2);
    EXPECT_EQ(Bytes(dib.begin() + 40 + 1024, dib.begin() + 40 + 1024 + 8), (Bytes{0, 1, 0, 0, 1, 0, 1, 0}));
    // The largest record is the bitmap's.
    EXPECT_EQ(U32(*wmf, 12), draw.words);
    // The default palette of 20 colours takes the next object slot; the picture's slot is freed.
    EXPECT_EQ(I16(*wmf, records[7].offset + 8), 20);
    EXPECT_EQ(I16(*wmf, records[8].offset + 6), 1);
    EXPECT_EQ(I16(*wmf, records[9].offset + 6), 0);
    EXPECT_EQ(I16(*wmf, 10), 2); // objects in the table
}

TEST(PngToMetafile, TrueColourUsesTheHalftonePaletteAndHugeGivesNothing)
{
    const auto wmf = platform::PngToMetafile(EncodePng({2, 2, 8, PNG_COLOR_TYPE_RGB, Bytes(12, 0x40)}));
    ASSERT_TRUE(wmf.has_value());
    const auto records = Records(*wmf);
    ASSERT_EQ(records[1].function, WmfFunction::CreatePalette);
    EXPECT_EQ(I16(*wmf, records[1].offset + 8), 256);

    // Wider than a metafile coordinate can be.
    EXPECT_FALSE(
        platform::PngToMetafile(EncodePng({40000, 1, 1, PNG_COLOR_TYPE_GRAY, Bytes(5000, 0)})).has_value());
    EXPECT_FALSE(platform::PngToMetafile(Bytes{1, 2, 3}).has_value());
}

TEST(DibToMetafile, DrawsWholeDibAndRefusesShortOnes)
{
    const Bytes dib = SmallDib();
    const auto wmf = platform::DibToMetafile(dib);
    ASSERT_TRUE(wmf.has_value());
    const auto records = Records(*wmf);
    const std::vector<WmfFunction> expected = {WmfFunction::SetWindowOrg, WmfFunction::SetWindowExt,
                                               WmfFunction::SetStretchBltMode, WmfFunction::StretchDib,
                                               WmfFunction::Eof};
    EXPECT_EQ(Functions(*wmf), expected);
    EXPECT_EQ(StretchDibBytes(*wmf, records[3]), dib);
    // A bottom-up DIB is drawn at its height.
    const auto bottomUp = platform::DibToMetafile(SmallDib(-2));
    ASSERT_TRUE(bottomUp.has_value());
    EXPECT_EQ(I16(*bottomUp, Records(*bottomUp)[1].offset + 6), 2); // SetWindowExt, y

    Bytes zeroWidth = dib;
    zeroWidth[4] = 0;
    Bytes zeroHeight = dib;
    zeroHeight[8] = 0;
    Bytes headerPastEnd = dib;
    headerPastEnd[0] = 200;
    Bytes paletted = dib; // 8 bits per pixel: a 1024-byte table that is not there
    paletted[14] = 8;
    struct Case
    {
        const char* what;
        Bytes dib;
    };
    const Case cases[] = {
        {"short header", Bytes(dib.begin(), dib.begin() + 39)},
        {"rows cut short", Bytes(dib.begin(), dib.end() - 1)},
        {"width 0", zeroWidth},
        {"height 0", zeroHeight},
        {"header size past the end", headerPastEnd},
        {"colour table past the end", paletted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(platform::DibToMetafile(c.dib).has_value());
    }
}

TEST(EmfToWmf, CarriesTheEmfAndDrawsItsBitmaps)
{
    for (std::size_t padding : {std::size_t{0}, std::size_t{20000}}) {
        SCOPED_TRACE(padding);
        const Bytes dib = SmallDib();
        const Bytes emf = SmallEmf(dib, padding);
        const auto wmf = platform::EmfToWmfPortable(emf);
        ASSERT_TRUE(wmf.has_value());
        ASSERT_TRUE(platform::IsWindowsMetafile(*wmf));

        // The comments, in order, hold the whole EMF; each says how much is still to come.
        Bytes carried;
        std::size_t comments = 0;
        const WmfRecord* draw = nullptr;
        const auto records = Records(*wmf);
        for (const WmfRecord& r : records) {
            if (r.function == WmfFunction::StretchDib)
                draw = &r;
            if (r.function != WmfFunction::Escape)
                continue;
            ++comments;
            const std::size_t at = r.offset + 6;
            EXPECT_EQ(I16(*wmf, at), 0x000F);
            EXPECT_EQ(U32(*wmf, at + 4), 0x43464D57u);
            const std::uint32_t size = U32(*wmf, at + 4 + 22);
            EXPECT_EQ(U32(*wmf, at + 4 + 26), emf.size() - carried.size() - size);
            EXPECT_EQ(U32(*wmf, at + 4 + 30), emf.size());
            carried.insert(carried.end(), wmf->begin() + static_cast<std::ptrdiff_t>(at + 4 + 34),
                           wmf->begin() + static_cast<std::ptrdiff_t>(at + 4 + 34 + size));
        }
        EXPECT_EQ(carried, emf);
        EXPECT_EQ(comments, padding == 0 ? 1u : 3u);

        // The window is the EMF's bounds; its bitmap is drawn where the EMF drew it.
        ASSERT_NE(draw, nullptr);
        EXPECT_EQ(I16(*wmf, draw->offset + 20), 10);
        EXPECT_EQ(I16(*wmf, draw->offset + 24), 6);
        EXPECT_EQ(I16(*wmf, draw->offset + 26), 5);
        EXPECT_EQ(StretchDibBytes(*wmf, *draw), dib);
        for (const WmfRecord& r : records)
            if (r.function == WmfFunction::SetWindowExt) {
                EXPECT_EQ(I16(*wmf, r.offset + 6), 30);
                EXPECT_EQ(I16(*wmf, r.offset + 8), 20);
            }
    }
}

TEST(EmfToWmf, DamagedEmfs)
{
    const Bytes emf = SmallEmf(SmallDib());
    Bytes badSignature = emf;
    badSignature[40] = 0;
    Bytes longerThanGiven = emf;
    longerThanGiven[48] += 4;
    EXPECT_FALSE(platform::EmfToWmfPortable(badSignature).has_value());
    EXPECT_FALSE(platform::EmfToWmfPortable(longerThanGiven).has_value());
    EXPECT_FALSE(platform::EmfToWmfPortable(Bytes(emf.begin(), emf.begin() + 60)).has_value());

    // A bitmap whose bits lie outside its record is not drawn; the EMF is still carried.
    Bytes bitsOutside = emf;
    bitsOutside[88 + 56] = 0xF0;
    const auto wmf = platform::EmfToWmfPortable(bitsOutside);
    ASSERT_TRUE(wmf.has_value());
    for (WmfFunction f : Functions(*wmf))
        EXPECT_NE(f, WmfFunction::StretchDib);
    EXPECT_EQ(platform::EmfToWmf(emf), platform::EmfToWmfPortable(emf));
}
