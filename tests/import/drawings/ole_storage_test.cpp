// Embedded objects joined with their previews: the storage that the host receives caches the
// shape's picture as a metafile, or is the object as it stands when there is no usable picture.
#include "drawing_fixture.h"

#include "import/drawings/ole_storage.h"
#include "platform/metafile/metafile.h"
#include "platform/metafile/wmf_writer.h"
#include "platform/ole/compound_file.h"
#include "platform/ole/ole_pres.h"

#include <gtest/gtest.h>

#include <png.h>

#include <algorithm>
#include <cstring>

using namespace drawingtest;

namespace {

using Bytes = std::vector<std::uint8_t>;

std::string Text(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// The tests recognise this object again by two marks: the 0x2A in the root's class id and the 3000
// bytes of the native stream. Change either here and the checks after a preview was added must
// change with it.
Bytes ObjectStorage()
{
    platform::CompoundFile file;
    file.Root().classId[0] = 0x2A;
    file.SetStream(platform::kCompoundRoot, u"\u0001Ole10Native", Bytes(3000, 0x11));
    file.SetStream(platform::kCompoundRoot, u"\u0001CompObj", Bytes(60, 0x22));
    return file.Write();
}

Bytes BlankWmf()
{
    platform::WmfWriter writer;
    writer.SetWindowOrg(0, 0);
    writer.SetWindowExt(100, 50);
    writer.Rectangle(0, 0, 100, 50);
    return writer.Finish();
}

// The header goes in front of the bytes unchanged, with the same 100 by 50 frame that BlankWmf
// draws. An empty metafile is allowed and gives the bare header, which is how the preview test
// fills an item's placeable bytes.
Bytes WithPlaceableHeader(const Bytes& wmf)
{
    platform::WmfPlaceableHeader header;
    header.key = platform::kPlaceableKey;
    header.right = 100;
    header.bottom = 50;
    header.unitsPerInch = 1440;
    // The checksum is computed from the other header fields, so it has to come after they are all
    // set.
    header.checksum = platform::PlaceableChecksum(header);
    Bytes out(sizeof(header) + wmf.size());
    std::memcpy(out.data(), &header, sizeof(header));
    std::copy(wmf.begin(), wmf.end(), out.begin() + sizeof(header));
    return out;
}

// libpng hands over the file in several pieces, so the callback appends. The io pointer is the
// vector that TinyPng registers with png_set_write_fn.
void WriteToVector(png_structp png, png_bytep data, png_size_t size)
{
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}

Bytes TinyPng()
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, WriteToVector, nullptr);
    png_set_IHDR(png, info, 2, 1, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // One row of two RGB pixels at 8 bits a channel takes 2 * 3 = 6 bytes.
    std::uint8_t row[6] = {1, 2, 3, 4, 5, 6};
    png_write_row(png, row);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A package with the object and one preview of each kind.
DocxBuilder ObjectDocx(const Bytes& object)
{
    DocxBuilder docx;
    docx.Body("<w:p/>");
    docx.Part("word/embeddings/oleObject1.bin", Text(object),
              "application/vnd.openxmlformats-officedocument.oleObject");
    docx.Part("word/media/image1.png", Text(TinyPng()), "image/png");
    docx.Part("word/media/image2.wmf", Text(WithPlaceableHeader(BlankWmf())), "image/x-wmf");
    docx.Part("word/media/image3.wmf", Text(BlankWmf()), "image/x-wmf");
    docx.Part("word/media/image4.png", "\x89PNG\r\n\x1a\n broken", "image/png");
    docx.Part("word/media/image5.jpeg", "jpeg bytes", "image/jpeg");
    // The cut leaves the compound file's header with its valid signature but no sector behind it.
    docx.Part("word/embeddings/small.bin", Text(object).substr(0, 512));
    // At 4000 bytes this part is well beyond 512, so its length alone does not set it apart from a
    // storage; its content does.
    docx.Part("word/embeddings/plain.bin", std::string(4000, 'x'));
    return docx;
}

// The frame is 1440 by 720 twips, one inch by half an inch. The size need not match the part's
// real length, but zero stands for a preview without bytes. Entries are numbered from 1, so
// oleEntry 1 is the one that Open adds.
ImportObjectItem PreviewItem(std::string part, ContentTypeIndex type, std::uint32_t size)
{
    ImportObjectItem item;
    item.partName = std::u16string(part.begin(), part.end());
    item.contentType = type;
    item.size = size;
    item.width = 1440;
    item.height = 720;
    item.oleEntry = 1;
    return item;
}

// Valid once BuildOleStorage has succeeded, because item.size then holds the length of the storage
// in item.data and no longer the size given to PreviewItem.
Bytes ItemBytes(const ImportObjectItem& item)
{
    return Bytes(item.data.Data(), item.data.Data() + item.size);
}

class OleStorageTest : public ::testing::Test
{
protected:
    // Each call replaces the whole run, so the new entry is always number 1 however often a test
    // opens. References taken from Import() before the call are dead after it.
    void Open(const Bytes& object, std::string objectPart = "/word/embeddings/oleObject1.bin")
    {
        run_ = std::make_unique<DrawingRun>(ObjectDocx(object));
        OleObjectEntry entry;
        entry.partName = std::u16string(objectPart.begin(), objectPart.end());
        (*run_)->Drawings().oleEntries.push_back(entry);
    }
    CFImport& Import() { return run_->Import(); }

    std::unique_ptr<DrawingRun> run_;
};

} // namespace

TEST(OlePreview, ExtentsAndPreviewConversion)
{
    // An inch is 1440 twips or 2540 hundredths of a millimetre, and the conversion rounds to
    // nearest: (1440 * 254 + 72) / 144 gives 2540.
    EXPECT_EQ(TwipsToHimetric(1440), 2540);
    EXPECT_EQ(TwipsToHimetric(720), 1270);
    EXPECT_EQ(TwipsToHimetric(1), 2); // (254 + 72) / 144

    const Bytes wmf = BlankWmf();
    // The last argument tells whether a placeable header was seen in front of the metafile. When
    // it was, the header is stripped and the bare metafile comes back.
    EXPECT_EQ(PreviewMetafile(ContentTypeIndex::Wmf, WithPlaceableHeader(wmf), true), wmf);
    EXPECT_EQ(PreviewMetafile(ContentTypeIndex::Wmf, wmf, false), wmf);
    // A header the item did not see is not skipped, and the bytes then are no metafile.
    EXPECT_FALSE(PreviewMetafile(ContentTypeIndex::Wmf, WithPlaceableHeader(wmf), false).has_value());
    EXPECT_EQ(PreviewMetafile(ContentTypeIndex::Png, TinyPng(), false), platform::PngToMetafile(TinyPng()));
    // The declared type decides, not the bytes: this PNG would decode, yet as a JPEG it yields no
    // metafile.
    EXPECT_FALSE(PreviewMetafile(ContentTypeIndex::Jpeg, TinyPng(), false).has_value());
    EXPECT_FALSE(PreviewMetafile(ContentTypeIndex::Emf, Bytes(100, 0), false).has_value());
}

TEST_F(OleStorageTest, PreviewIsCachedInTheObjectsStorage)
{
    const Bytes object = ObjectStorage();
    Open(object);
    struct Case
    {
        const char* part;
        ContentTypeIndex type;
        bool placeable;
        Bytes expected; // the presentation's metafile bits
    };
    const Case cases[] = {
        {"/word/media/image1.png", ContentTypeIndex::Png, false, *platform::PngToMetafile(TinyPng())},
        {"/word/media/image2.wmf", ContentTypeIndex::Wmf, true, BlankWmf()},
        {"/word/media/image3.wmf", ContentTypeIndex::Wmf, false, BlankWmf()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        ImportObjectItem item = PreviewItem(c.part, c.type, 10);
        if (c.placeable) {
            // The item carries the header apart from the part's bytes. Without this copy the
            // second case would look like a metafile with unknown bytes in front, and no preview
            // would be cached.
            const Bytes header = WithPlaceableHeader({});
            std::copy(header.begin(), header.end(), item.placeable.begin());
        }
        const std::uint32_t result = Import().BuildOleStorage(item);
        EXPECT_EQ(item.kind, ItemKind::OleStorage);
        // The returned count is 58 more than the storage itself, and the same difference holds
        // when the object goes without a preview.
        EXPECT_EQ(result, item.size + 58);
        const auto storage = platform::CompoundFile::Read(ItemBytes(item));
        ASSERT_TRUE(storage.has_value());
        const auto presentations = platform::CachedPresentations(*storage, platform::kCompoundRoot, 20);
        ASSERT_EQ(presentations.size(), 1u);
        EXPECT_EQ(presentations[0].format, platform::ClipboardFormat::MetafilePict);
        EXPECT_EQ(presentations[0].aspect, platform::DrawAspect::Content);
        // The item's 1440 by 720 twips arrive in hundredths of a millimetre, as TwipsToHimetric
        // gives them.
        EXPECT_EQ(presentations[0].width, 2540);
        EXPECT_EQ(presentations[0].height, 1270);
        EXPECT_EQ(Bytes(presentations[0].data.begin(), presentations[0].data.end()), c.expected);
        // The object's own streams and class id are all still there.
        EXPECT_EQ(storage->Root().classId[0], 0x2A);
        EXPECT_EQ(storage->StreamData(platform::kCompoundRoot, u"\u0001Ole10Native")->size(), 3000u);
    }
}

TEST_F(OleStorageTest, WithoutUsablePreviewTheObjectGoesAsItIs)
{
    const Bytes object = ObjectStorage();
    Open(object);
    const ImportObjectItem cases[] = {
        PreviewItem("/word/media/image4.png", ContentTypeIndex::Png, 10),   // does not decode
        PreviewItem("/word/media/image5.jpeg", ContentTypeIndex::Jpeg, 10), // not a metafile type
        PreviewItem("/word/media/image1.png", ContentTypeIndex::Png, 0),    // no size
        PreviewItem("/word/media/missing.png", ContentTypeIndex::Png, 10),
    };
    // The loop takes a copy because BuildOleStorage rewrites the item's kind, size and data.
    for (ImportObjectItem item : cases) {
        SCOPED_TRACE(std::string(item.partName.begin(), item.partName.end()));
        EXPECT_EQ(Import().BuildOleStorage(item), object.size() + 58);
        EXPECT_EQ(item.kind, ItemKind::OleStorage);
        // Byte for byte the embedded part: with nothing to add, the storage is not written anew.
        EXPECT_EQ(ItemBytes(item), object);
    }
}

TEST_F(OleStorageTest, NoObjectLeavesThePicture)
{
    Bytes damaged = ObjectStorage();
    // The format keeps the sector size as a power of two at offset 30, so 12 asks for 4096 bytes.
    // The signature at the front stays intact, and the failure comes from opening the storage.
    damaged[30] = 12; // a sector size that the version does not have: no storage can be opened
    struct Case
    {
        const char* what;
        Bytes object;
        std::string part;
        // Zero means that the picture belongs to no object.
        std::uint32_t oleEntry;
    };
    const Case cases[] = {
        {"no entry", ObjectStorage(), "/word/embeddings/oleObject1.bin", 0},
        {"part missing", ObjectStorage(), "/word/embeddings/none.bin", 1},
        {"compound file of exactly 512 bytes", ObjectStorage(), "/word/embeddings/small.bin", 1},
        {"not a compound file", ObjectStorage(), "/word/embeddings/plain.bin", 1},
        {"storage that cannot be opened, with a preview", damaged, "/word/embeddings/oleObject1.bin", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open(c.object, c.part);
        ImportObjectItem item = PreviewItem("/word/media/image1.png", ContentTypeIndex::Png, 10);
        item.oleEntry = c.oleEntry;
        // A result of 0 says that no storage was built. The item must then be untouched, still a
        // picture of size 10, so that the caller can go on with it as an ordinary picture.
        EXPECT_EQ(Import().BuildOleStorage(item), 0u);
        EXPECT_EQ(item.kind, ItemKind::Picture);
        EXPECT_EQ(item.size, 10u);
    }
}
