// The object payloads as the export reads them: picture types, bounded picture data, linked
// names, embedded-object archives and the blank preview.
#include "support/object_builder.h"

#include "export/drawings/payloads.h"
#include "export/drawings/shape_units.h"
#include "frame/error.h"
#include "hoststream/object_insert.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Reads the low byte first: 29 followed by 0 gives 29. The offset is not checked, so both bytes
// must lie inside the vector.
std::uint16_t U16At(const Bytes& bytes, std::size_t offset)
{
    return static_cast<std::uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

// Turns the reader's outcome into a number that one EXPECT_EQ can compare: the code of a thrown
// CFError, or 0 when the payload is accepted. An exception of another type passes through and
// fails the test.
int ErrorOf(const Bytes& payload)
{
    try {
        ReadPicturePayload(payload);
    } catch (const CFError& error) {
        return static_cast<int>(error.Code());
    }
    return 0;
}

const Bytes kFile = {'P', 'N', 'G', '!', 1, 2, 3};

} // namespace

TEST(ExportPayloads, PictureTypesByHostType)
{
    // "JPEG" and "Gif" show that letter case does not matter, and "tiff" that the extension may
    // differ from the host's type. In the rows with a null extension the content type is not
    // compared.
    const struct
    {
        const char* type;
        const char16_t* extension; // null: not exported
        ContentTypeIndex contentType;
    } cases[] = {
        {"png", u"png", ContentTypeIndex::Png},   {"JPEG", u"jpg", ContentTypeIndex::Jpeg},
        {"jpg", u"jpg", ContentTypeIndex::Jpeg},  {"tiff", u"tif", ContentTypeIndex::Tiff},
        {"bmp", u"bmp", ContentTypeIndex::XBmp},  {"wmf", u"wmf", ContentTypeIndex::Wmf},
        {"Gif", u"gif", ContentTypeIndex::Gif},   {"emf", u"emf", ContentTypeIndex::Emf},
        {"pct", nullptr, ContentTypeIndex::Pict}, {"", nullptr, ContentTypeIndex::Pict},
    };
    for (const auto& c : cases) {
        // The type field is four characters padded with zeros. "JPEG" fills it completely and
        // leaves no NUL, so the lookup has to stop at the span's length. A longer type in the
        // table would write past this array.
        char field[4] = {};
        std::memcpy(field, c.type, std::strlen(c.type));
        const PictureType* type = FindPictureType(std::span<const char, 4>(field));
        if (c.extension == nullptr) {
            EXPECT_EQ(type, nullptr) << c.type;
            continue;
        }
        // This must be an ASSERT, because the next checks dereference the pointer.
        ASSERT_NE(type, nullptr) << c.type;
        EXPECT_EQ(std::u16string_view(type->extension), c.extension) << c.type;
        EXPECT_EQ(type->contentType, c.contentType) << c.type;
    }
}

TEST(ExportPayloads, EmbeddedPictureBytesAndTheirBounds)
{
    // The payload is a named local so that it outlives the result read from it. The last check of
    // this test passes a temporary instead, and looks only at the type.
    const Bytes pngPayload = MakePicturePayload("png", kFile);
    const PicturePayload png = ReadPicturePayload(pngPayload);
    ASSERT_NE(png.type, nullptr);
    EXPECT_EQ(Bytes(png.bytes.begin(), png.bytes.end()), kFile);

    // The offset word moves the file on; bytes before the file's start or past the payload are
    // refused.
    const Bytes shiftedPayload = MakePicturePayload("png", kFile, 3);
    const PicturePayload shifted = ReadPicturePayload(shiftedPayload);
    EXPECT_EQ(Bytes(shifted.bytes.begin(), shifted.bytes.end()), Bytes(kFile.begin() + 3, kFile.end()));
    // The file has seven bytes, so -3 starts before it and 8 starts beyond its end. Ten zero bytes
    // are refused with the same code 9.
    EXPECT_EQ(ErrorOf(MakePicturePayload("png", kFile, -3)), 9);
    EXPECT_EQ(ErrorOf(MakePicturePayload("png", kFile, 8)), 9);
    EXPECT_EQ(ErrorOf(MakePicturePayload("png", kFile, -32000)), 9);
    EXPECT_EQ(ErrorOf(Bytes(10, 0)), 9);

    // A WMF loses the 22-byte placeable header in front of it; one shorter than that is refused.
    Bytes wmf = {0xD7, 0xCD, 0xC6, 0x9A};
    // The header is 22 bytes and the bits are 6, so 28 bytes go in and 6 must come out.
    wmf.resize(22, 0);
    const Bytes bits = {1, 0, 9, 0, 0, 3};
    wmf.insert(wmf.end(), bits.begin(), bits.end());
    const Bytes placeablePayload = MakePicturePayload("wmf", wmf);
    const PicturePayload placeable = ReadPicturePayload(placeablePayload);
    EXPECT_EQ(Bytes(placeable.bytes.begin(), placeable.bytes.end()), bits);
    // Exactly 22 bytes is the boundary: the header goes and an empty picture is left, without an
    // error. At 21 bytes the read throws.
    const Bytes headerOnlyPayload = MakePicturePayload("wmf", Bytes(wmf.begin(), wmf.begin() + 22));
    EXPECT_TRUE(ReadPicturePayload(headerOnlyPayload).bytes.empty());
    EXPECT_EQ(ErrorOf(MakePicturePayload("wmf", Bytes(wmf.begin(), wmf.begin() + 21))), 9);

    // An unknown type is no error: the read succeeds and the null type tells the caller that the
    // picture cannot be exported.
    EXPECT_EQ(ReadPicturePayload(MakePicturePayload("pct", kFile)).type, nullptr);
}

TEST(ExportPayloads, LinkedPictureNamePrefersItsUtf16Form)
{
    // The 8-bit name is in the document's code page; widening it would garble these letters.
    const PicturePayload wide =
        ReadPicturePayload(MakeLinkedPicturePayload("C:\\?????.png", u"C:\\Фото\\ζ.png"));
    EXPECT_TRUE(wide.linked);
    EXPECT_EQ(wide.linkName, u"C:\\Фото\\ζ.png");

    // With an empty UTF-16 name the 8-bit one is used, and byte E9 becomes U+00E9.
    const PicturePayload narrow = ReadPicturePayload(MakeLinkedPicturePayload("C:\\pic\xE9.png", u""));
    EXPECT_EQ(narrow.linkName, u"C:\\pic\u00E9.png");

    Bytes cut = MakeLinkedPicturePayload("C:\\a.png", u"");
    cut.resize(cut.size() - 2);
    EXPECT_EQ(ErrorOf(cut), 9);
}

TEST(ExportPayloads, ArchiveOfAnEmbeddedObject)
{
    const Bytes storage(600, 0xAB);
    for (const ArchiveForm form : {ArchiveForm::Host, ArchiveForm::Import}) {
        const Bytes archive = ObjectArchive(storage, form);
        const auto found = ObjectArchiveStorage(archive);
        ASSERT_EQ(found.size(), storage.size());
        // Comparing addresses shows that the result is a view into the archive at offset 42, not a
        // copy, so the archive must outlive it.
        EXPECT_EQ(found.data(), archive.data() + 42);
    }

    // A refusal is an empty result, not an exception. The view points into the by-value parameter,
    // so it is tested for emptiness before the lambda returns.
    const auto refused = [](Bytes archive) { return ObjectArchiveStorage(archive).empty(); };
    Bytes archive = ObjectArchive(storage, ArchiveForm::Host);
    Bytes renamed = archive;
    renamed[10] = 'X';
    EXPECT_TRUE(refused(renamed));
    Bytes resized = archive;
    resized.push_back(0); // the first word no longer fits the payload
    EXPECT_TRUE(refused(resized));
    Bytes overlong = ObjectArchive(storage, ArchiveForm::Import);
    overlong[38] = 0xFF; // a storage longer than the archive
    EXPECT_TRUE(refused(overlong));
    // The 42 bytes in front of the storage are refused when they stand alone.
    EXPECT_TRUE(refused(Bytes(archive.begin(), archive.begin() + 42)));
}

TEST(ExportPayloads, BlankPreviewIsOneRectangle)
{
    const Bytes metafile = MakeBlankMetafile(2540, 1270);
    // Numbers are stored low byte first, and y comes before x: F6 04 is 1270 and EC 09 is 2540.
    // Each record begins with its size in 16-bit words, so the 5 of SetWindowOrg stands for 10
    // bytes. The 7 in the header is the size of the largest record, the rectangle.
    const Bytes expected = {
        1, 0, 9, 0, 0,    3, 29,   0, 0,    0, 0, 0, 7, 0, 0, 0, 0, 0, // header
        5, 0, 0, 0, 0x0B, 2, 0,    0, 0,    0,                         // SetWindowOrg 0, 0
        5, 0, 0, 0, 0x0C, 2, 0xF6, 4, 0xEC, 9,                         // SetWindowExt 2540, 1270
        7, 0, 0, 0, 0x1B, 4, 0xF6, 4, 0xEC, 9, 0, 0, 0, 0,             // Rectangle
        3, 0, 0, 0, 0,    0,                                           // end
    };
    EXPECT_EQ(metafile, expected);
    // The word at offset 6 is the file size in words: 9 + 5 + 5 + 7 + 3 = 29, or 58 bytes.
    EXPECT_EQ(U16At(metafile, 6) * 2u, metafile.size());
}

TEST(ExportPayloads, PointsInGeneralForm)
{
    // A point is 20 twips, so 567 gives 28.35. 2000000000 twips are 100000000 points, which the
    // general form writes with an exponent.
    const struct
    {
        std::int64_t twips;
        const char16_t* points;
    } cases[] = {{567, u"28.35"}, {1440, u"72"},  {10, u"0.5"},
                 {0, u"0"},       {-30, u"-1.5"}, {2000000000, u"1e+08"}};
    for (const auto& c : cases)
        EXPECT_EQ(PointsText(c.twips), c.points) << c.twips;
}
