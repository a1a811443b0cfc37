// What a picture or embedded object becomes in the written block when its part is not of the
// expected kind: a compound file declared as the application's own file type is still the object,
// and a picture of a format the host cannot name is the "Unknown Format" placeholder rather than
// bytes without a type.
#include "../run_import.h"

#include "hoststream/host_stream.h"
#include "hoststream/object_records.h"
#include "hoststream/text_block.h"
#include "platform/ole/compound_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "IHDR-and-some-more-bytes";

// The main story's first block, parsed in a stream that the test keeps.
struct FirstBlock
{
    Bytes stream;
    CFTextBlock block;

    explicit FirstBlock(const DocxBuilder& docx) : stream(ImportToStream(docx))
    {
        block.Parse(ReadHostStreamLayout(stream).FirstBlock());
    }
};

// An object item as "embedded <type> <bytes>", "linked <name>" or "object <stream>:<size> ...".
std::string Describe(const ObjectItemList::Entry& item)
{
    const std::span<const std::uint8_t> payload = item.payload;
    if (item.head.kind == static_cast<std::uint32_t>(ObjectKind::OleObject)) {
        CQzobjItem archive{};
        std::memcpy(&archive, payload.data(), sizeof(archive));
        // The streams of its storage, by name and size.
        const auto storage =
            platform::CompoundFile::Read(payload.subspan(sizeof(archive), archive.storageSize));
        if (!storage)
            return "object that does not read";
        std::string streams = "object";
        for (const platform::CompoundEntryId id : storage->Root().children) {
            const platform::CompoundEntry& entry = storage->Entry(id);
            streams += " " + std::string(entry.name.begin(), entry.name.end()) + ":" +
                       std::to_string(entry.data.size());
        }
        return streams;
    }
    PictureSubHead sub{};
    std::memcpy(&sub, payload.data(), sizeof(sub));
    const auto rest = payload.subspan(sizeof(sub));
    if (sub.linkNameLength != 0)
        return "linked " + std::string(rest.begin(), rest.begin() + sub.linkNameLength);
    // The embedded bytes follow a reserved word.
    return "embedded " + std::string(sub.fileType) + " " + std::string(rest.begin() + 2, rest.end());
}

std::vector<std::string> DescribeItems(const DocxBuilder& docx)
{
    const FirstBlock imported(docx);
    std::vector<std::string> items;
    for (const auto& item : imported.block.ObjectItems())
        items.push_back(Describe(item));
    return items;
}

// ---- Embedded objects ----

std::string Storage(std::u16string_view stream)
{
    platform::CompoundFile file;
    file.SetStream(platform::kCompoundRoot, stream, Bytes(700, 0x5A));
    const Bytes bytes = file.Write();
    return std::string(bytes.begin(), bytes.end());
}

std::string EmbeddedObject(const std::string& progId)
{
    return "<w:p><w:r><w:object w:dxaOrig=\"1440\" w:dyaOrig=\"720\">"
           "<v:shape id=\"obj\" style=\"width:72pt;height:36pt\"><v:imagedata r:id=\"rIdImg\"/></v:shape>"
           "<o:OLEObject Type=\"Embed\" ProgID=\"" +
           progId +
           "\" ShapeID=\"obj\" DrawAspect=\"Content\" ObjectID=\"_1\" r:id=\"rIdObj\"/>"
           "</w:object></w:r></w:p>";
}

TEST(KeptObjects, ACompoundFileIsTheObjectWhateverItsPartIsDeclaredAs)
{
    struct Case
    {
        const char* part;
        const char* contentType;
        std::string bytes;
        std::string expected;
    };
    const std::string workbook = Storage(u"Workbook");
    const std::string document = Storage(u"WordDocument");
    // A package is no compound file: the object is its preview picture.
    const std::string package = "PK\x03\x04" + std::string(800, 'z');
    const Case cases[] = {
        {"embeddings/Book1.xls", "application/vnd.ms-excel", workbook, "object Workbook:700"},
        {"embeddings/Doc1.doc", "application/msword", document, "object WordDocument:700"},
        {"embeddings/Book2.xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
         package, "embedded png " + kPng},
    };
    for (const Case& c : cases) {
        DocxBuilder docx;
        docx.Body(EmbeddedObject("Excel.Sheet.8"));
        docx.Part("word/media/image1.png", kPng, "image/png");
        docx.Part(std::string("word/") + c.part, c.bytes, c.contentType);
        docx.MainRelationship("rIdImg", "image", "media/image1.png");
        docx.MainRelationship("rIdObj", "oleObject", c.part);
        EXPECT_EQ(DescribeItems(docx), std::vector<std::string>{c.expected}) << c.part;
    }
}

// An object without a preview passes its storage on as it stands, so a storage that does not read
// must not reach the host: the export would refuse the whole stream.
TEST(KeptObjects, AStorageThatDoesNotReadIsThePlaceholderWithoutAPreview)
{
    const std::string sound = Storage(u"Workbook");
    std::string damaged = sound;
    // The sector size of the header made impossible.
    damaged[30] = 0x7F;
    const std::pair<std::string, std::string> cases[] = {
        {sound, "object Workbook:700"},
        {damaged, "linked Unknown Format"},
    };
    for (const auto& [bytes, expected] : cases) {
        DocxBuilder docx;
        docx.Body("<w:p><w:r><w:object w:dxaOrig=\"1440\" w:dyaOrig=\"720\"><v:shape id=\"obj\" "
                  "style=\"width:72pt;height:36pt\"/><o:OLEObject Type=\"Embed\" ProgID=\"Excel.Sheet.8\" "
                  "ShapeID=\"obj\" DrawAspect=\"Content\" ObjectID=\"_1\" "
                  "r:id=\"rIdObj\"/></w:object></w:r></w:p>");
        docx.Part("word/embeddings/oleObject1.bin", bytes,
                  "application/vnd.openxmlformats-officedocument.oleObject");
        docx.MainRelationship("rIdObj", "oleObject", "embeddings/oleObject1.bin");
        EXPECT_EQ(DescribeItems(docx), std::vector<std::string>{expected}) << expected;
    }
}

// ---- Pictures ----

std::string Graphic(const std::string& blip)
{
    return "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
           "<pic:pic><pic:blipFill>" +
           blip + "</pic:blipFill></pic:pic></a:graphicData></a:graphic>";
}

std::string Inline(const std::string& graphic)
{
    return "<w:p><w:r><w:drawing><wp:inline><wp:extent cx=\"914400\" cy=\"457200\"/>"
           "<wp:docPr id=\"1\" name=\"p\"/>" +
           graphic + "</wp:inline></w:drawing></w:r></w:p>";
}

TEST(KeptPictures, APictureTheHostCannotNameIsThePlaceholder)
{
    struct Case
    {
        const char* name;
        std::string body;
        std::string expected;
    };
    const std::string unknown = "linked Unknown Format";
    const Case cases[] = {
        {"png", Inline(Graphic("<a:blip r:embed=\"rIdPng\"/>")), "embedded png " + kPng},
        {"bmp", Inline(Graphic("<a:blip r:embed=\"rIdBmp\"/>")), unknown},
        {"bmp in VML",
         "<w:p><w:r><w:pict><v:shape style=\"width:72pt;height:36pt\"><v:imagedata r:id=\"rIdBmp\"/>"
         "</v:shape></w:pict></w:r></w:p>",
         unknown},
        // A link given beside it is kept, whichever attribute comes first.
        {"bmp and link", Inline(Graphic("<a:blip r:embed=\"rIdBmp\" r:link=\"rIdFar\"/>")),
         "linked http://example.com/far.png"},
        {"link and bmp", Inline(Graphic("<a:blip r:link=\"rIdFar\" r:embed=\"rIdBmp\"/>")),
         "linked http://example.com/far.png"},
        {"chart",
         Inline(
             "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\">"
             "<c:chart xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" r:id=\"rIdChart\"/>"
             "</a:graphicData></a:graphic>"),
         unknown},
        // The picture of the blip itself wins over another format offered in an extension.
        {"svg extension",
         Inline(Graphic(
             "<a:blip r:embed=\"rIdPng\"><a:extLst><a:ext uri=\"{96DAC541-7B7A-43D3-8B79-37D633B846F1}\">"
             "<asvg:svgBlip xmlns:asvg=\"http://schemas.microsoft.com/office/drawing/2016/SVG/main\" "
             "r:embed=\"rIdSvg\"/></a:ext></a:extLst></a:blip>")),
         "embedded png " + kPng},
    };
    for (const Case& c : cases) {
        DocxBuilder docx;
        docx.Body(c.body);
        docx.Part("word/media/image1.png", kPng, "image/png");
        docx.Part("word/media/image2.bmp", "BM" + std::string(60, '\0'), "image/bmp");
        docx.Part("word/media/image3.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>", "image/svg+xml");
        docx.MainRelationship("rIdPng", "image", "media/image1.png");
        docx.MainRelationship("rIdBmp", "image", "media/image2.bmp");
        docx.MainRelationship("rIdSvg", "image", "media/image3.svg");
        docx.MainRelationship("rIdFar", "image", "http://example.com/far.png", true);
        EXPECT_EQ(DescribeItems(docx), std::vector<std::string>{c.expected}) << c.name;
    }
}

} // namespace
