// Pictures, embedded objects and text boxes as the host stream carries them: object items in the
// line, floating object records, and the nested stream of a text box.
#include "../run_import.h"

#include "hoststream/host_stream.h"
#include "hoststream/object_insert.h"
#include "hoststream/text_block.h"
#include "platform/ole/compound_file.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <climits>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

const std::string kPictureBytes = "PNGDATA!";

std::string Graphic(const std::string& relationship)
{
    return "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
           "<pic:pic><pic:blipFill><a:blip r:embed=\"" +
           relationship + "\"/></pic:blipFill></pic:pic></a:graphicData></a:graphic>";
}

// An inline picture of width x height twips.
std::string InlinePicture(const std::string& relationship, int width = 1440, int height = 720)
{
    return "<w:r><w:drawing><wp:inline><wp:extent cx=\"" + std::to_string(width * 635) + "\" cy=\"" +
           std::to_string(height * 635) + "\"/><wp:docPr id=\"1\" name=\"p\"/>" + Graphic(relationship) +
           "</wp:inline></w:drawing></w:r>";
}

// A floating picture of 2000 x 1000 twips; `position` holds the wp:positionH and wp:positionV.
std::string FloatingPicture(const std::string& position, const std::string& relationship = "rIdImg")
{
    return "<w:r><w:drawing><wp:anchor distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\" simplePos=\"0\" "
           "relativeHeight=\"1\" behindDoc=\"0\" locked=\"0\" layoutInCell=\"1\" allowOverlap=\"1\">"
           "<wp:simplePos x=\"0\" y=\"0\"/>" +
           position +
           "<wp:extent cx=\"1270000\" cy=\"635000\"/><wp:wrapSquare wrapText=\"bothSides\"/>"
           "<wp:docPr id=\"2\" name=\"f\"/>" +
           Graphic(relationship) + "</wp:anchor></w:drawing></w:r>";
}

std::string VerticalPageOffset(int twips)
{
    return "<wp:positionH relativeFrom=\"column\"><wp:posOffset>0</wp:posOffset></wp:positionH>"
           "<wp:positionV relativeFrom=\"page\"><wp:posOffset>" +
           std::to_string(twips * 635) + "</wp:posOffset></wp:positionV>";
}

// Letter paper with a left margin of 1800.
const char* const kSection =
    "<w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/>"
    "<w:pgMar w:top=\"1440\" w:right=\"1800\" w:bottom=\"1440\" w:left=\"1800\"/></w:sectPr>";

DocxBuilder PictureDocx(const std::string& body)
{
    DocxBuilder docx;
    docx.Body(body + kSection);
    docx.Part("word/media/image1.png", kPictureBytes, "image/png");
    docx.MainRelationship("rIdImg", "image", "media/image1.png");
    return docx;
}

// An entry of a block: its head and its payload, as the stream holds them.
template <typename Head> Bytes EntryBytes(const typename EntryList<Head>::Entry& entry)
{
    Bytes bytes(reinterpret_cast<const std::uint8_t*>(&entry.head),
                reinterpret_cast<const std::uint8_t*>(&entry.head) + sizeof(Head));
    bytes.insert(bytes.end(), entry.payload.begin(), entry.payload.end());
    return bytes;
}

// The main story's first block, parsed in a stream that the test keeps.
struct ImportedBlock
{
    Bytes stream;
    CFTextBlock block;

    explicit ImportedBlock(const DocxBuilder& docx, std::uint32_t hostWindow = 0)
    {
        stream = hostWindow == 0 ? ImportToStream(docx) : ImportWithWindow(docx, hostWindow);
        block.Parse(ReadHostStreamLayout(stream).FirstBlock());
    }

    std::vector<Bytes> Items() const
    {
        std::vector<Bytes> items;
        for (const auto& entry : block.ObjectItems())
            items.push_back(EntryBytes<ObjectItemHead>(entry));
        return items;
    }
    std::vector<Bytes> Records() const
    {
        std::vector<Bytes> records;
        for (const auto& entry : block.ObjectRecords())
            records.push_back(EntryBytes<ObjectRecord>(entry));
        return records;
    }
    std::vector<const ObjectRecord*> RecordHeads() const
    {
        std::vector<const ObjectRecord*> heads;
        for (const auto& entry : block.ObjectRecords())
            heads.push_back(&entry.head);
        return heads;
    }

    static Bytes ImportWithWindow(const DocxBuilder& docx, std::uint32_t window)
    {
        HostPackage package(docx.Build(), kPlatformHandles);
        vk15_filter_options options{};
        options.hostVersion = 1500;
        options.backgroundColor = 0x80000000;
        options.hostWindow = window;
        std::uint32_t word = 1500;
        CFImport(package.MemoryHandle(), platform::kNoFile, nullptr, &word, &options, 0).Run();
        return TakeHostStream(word);
    }
};

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

Bytes Ascii(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// The payload of an embedded PNG of the test's eight bytes, worked out by hand.
const Bytes kPngPayload = Concat({
    {0x00, 0x00, 0xDC, 0x00}, // reserved, tag 220
    {0x22, 0x00, 0x00, 0x00}, // payload size 34
    {0x64, 0x00, 0x00, 0x00}, // scale x 100, reserved
    {0x00, 0x00, 0x00, 0x00}, // reserved
    {0x00, 0x00, 0x00, 0x00}, // no link name, reserved
    {'p', 'n', 'g', 0x00},    // file type
    {0x00, 0x00},             // the word before the bytes
    Ascii(kPictureBytes),
});

TEST(PictureItems, AnInlinePictureIsOneItemCarryingItsBytesWhole)
{
    const ImportedBlock imported(PictureDocx("<w:p>" + InlinePicture("rIdImg") + "</w:p>"));
    const Bytes head = {
        0x00, 0x80, 0x00, 0x00, // picture
        0x00, 0x00,             // no locks
        0x64, 0x00, 0x64, 0x00, // scales 100
        0xA0, 0x05, 0xD0, 0x02, // 1440 x 720 twips
        0x00, 0x00,             // reserved
        0x22, 0x00, 0x00, 0x00, // payload size 34
    };
    ASSERT_EQ(imported.Items().size(), 1u);
    EXPECT_EQ(imported.Items()[0], Concat({head, kPngPayload}));
    EXPECT_EQ(imported.block.Text().substr(0, 1), u"\x01");
}

TEST(PictureItems, APictureWithoutSourceStillHasItsItem)
{
    // The middle picture names no relationship: it is the link "Unknown Format", and the
    // pictures after it keep their own items.
    const ImportedBlock imported(PictureDocx("<w:p>" + InlinePicture("rIdImg") +
                                             InlinePicture("rIdNone", 100, 100) +
                                             InlinePicture("rIdImg", 200, 200) + "</w:p>"));
    const auto items = imported.Items();
    ASSERT_EQ(items.size(), 3u);
    const Bytes unknown(items[1].begin() + 20, items[1].end());
    const Bytes expected = Concat({
        {0x00, 0x00, 0xDC, 0x00, 0x5E, 0x00, 0x00, 0x00}, // tag, payload size 94
        {0x64, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
        {0x0E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, // 14 bytes of name, no file type
        Ascii("Unknown Format"),
        {0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x1E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
        {'U', 0,   'n', 0,   'k', 0,   'n', 0,   'o', 0,   'w', 0,   'n', 0, ' ',
         0,   'F', 0,   'o', 0,   'r', 0,   'm', 0,   'a', 0,   't', 0,   0, 0},
        Bytes(12, 0),
    });
    EXPECT_EQ(unknown, expected);
    EXPECT_EQ(Bytes(items[2].begin() + 20, items[2].end()), kPngPayload);
    EXPECT_EQ(items[2][10], 200) << "the last picture keeps its own size";
}

TEST(PictureItems, AMetafileWithoutPlaceableHeaderGetsOne)
{
    // A placeable header: key, handle 0, box 0 0 100 50, 1440 units per inch, reserved, checksum.
    Bytes placeable = {0xD7, 0xCD, 0xC6, 0x9A, 0, 0, 0, 0, 0, 0, 100, 0, 50, 0, 0xA0, 0x05, 0, 0, 0, 0};
    std::uint16_t checksum = 0;
    for (std::size_t i = 0; i < placeable.size(); i += 2)
        checksum ^= static_cast<std::uint16_t>(placeable[i] | (placeable[i + 1] << 8));
    placeable.push_back(static_cast<std::uint8_t>(checksum & 0xFF));
    placeable.push_back(static_cast<std::uint8_t>(checksum >> 8));
    const std::string records = std::string("\x01\x00\x09\x00\x00\x03", 6) + std::string(12, '\0');

    struct Case
    {
        std::string file;
        Bytes expectedLead; // what stands between the sub-head's word and the file's bytes
    };
    // The synthesised box is 0 0 192 192 at 96 units per inch.
    const Bytes synthesised = {0xD7, 0xCD, 0xC6, 0x9A, 0, 0, 0, 0, 0, 0,    192,
                               0,    192,  0,    96,   0, 0, 0, 0, 0, 0x71, 0x57};
    const Case cases[] = {
        {records, synthesised},
        {std::string(placeable.begin(), placeable.end()) + records, {}},
    };
    for (const auto& c : cases) {
        DocxBuilder docx;
        docx.Body("<w:p>" + InlinePicture("rIdWmf") + "</w:p>");
        docx.Part("word/media/image1.wmf", c.file, "image/x-wmf");
        docx.MainRelationship("rIdWmf", "image", "media/image1.wmf");
        const ImportedBlock imported(docx);
        const auto items = imported.Items();
        ASSERT_EQ(items.size(), 1u);
        const Bytes& item = items[0];
        const Bytes payload(item.begin() + 20, item.end());
        EXPECT_EQ(payload.size(), 24 + 2 + c.expectedLead.size() + c.file.size());
        EXPECT_EQ(Bytes(payload.begin() + 20, payload.begin() + 24), Ascii(std::string("wmf\0", 4)));
        EXPECT_EQ(Bytes(payload.begin() + 26, payload.end()), Concat({c.expectedLead, Ascii(c.file)}));
    }
}

TEST(FloatingObjects, APictureRecordAgainstTheRightEdgeOfThePage)
{
    const ImportedBlock imported(PictureDocx(
        "<w:p><w:r><w:t>Hello</w:t></w:r></w:p><w:p><w:r><w:t>x</w:t></w:r>" +
        FloatingPicture(
            "<wp:positionH relativeFrom=\"page\"><wp:align>right</wp:align></wp:positionH>"
            "<wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>0</wp:posOffset></wp:positionV>") +
        "</w:p>"));
    // x = 0 - 2000 - 0 - 1800 + 12240 - 0, from the text column's left edge; anchored at the start
    // of the second paragraph.
    const Bytes head = {
        0x00, 0x00, 0x00, 0x00,                         // reserved
        0x00, 0x80,                                     // picture
        0x03, 0x00,                                     // floating, wrapped around
        0x07, 0x00,                                     // anchor position 7
        0xF8, 0x20, 0x00, 0x00,                         // x 8440
        0x00, 0x00, 0x00, 0x00,                         // y 0
        0xD0, 0x07, 0x00, 0x00,                         // width 2000
        0xE8, 0x03, 0x00, 0x00,                         // height 1000
        0x64, 0x00, 0x64, 0x00,                         // scales
        0x00, 0x00,                                     // no placement, no locks
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // wrap distances
    };
    Bytes expected = head;
    expected.resize(56, 0);
    expected.insert(expected.end(), {0x22, 0x00, 0x00, 0x00});
    expected = Concat({expected, kPngPayload});
    ASSERT_EQ(imported.Records().size(), 1u);
    EXPECT_EQ(imported.Records()[0], expected);
    EXPECT_TRUE(imported.block.Has(BlockFlag::ObjectRecords));
    EXPECT_EQ(imported.block.ObjectItems().Count(), 0u);
}

TEST(FloatingObjects, OffsetsAtTheEndsOfTheEmuRangeStayOnTheirSide)
{
    // Offsets from the page beyond what 32 bits of twips hold: far right and far up, not
    // wrapped round to the other side.
    for (const char* far : {"9223372036854775807", "9223372036854775500", "4611686018427387904"}) {
        SCOPED_TRACE(far);
        const std::string position = std::string("<wp:positionH relativeFrom=\"page\"><wp:posOffset>") + far +
                                     "</wp:posOffset></wp:positionH><wp:positionV relativeFrom=\"page\">"
                                     "<wp:posOffset>-" +
                                     far + "</wp:posOffset></wp:positionV>";
        const ImportedBlock imported(PictureDocx("<w:p>" + FloatingPicture(position) + "</w:p>" + kSection));
        const auto heads = imported.RecordHeads();
        ASSERT_EQ(heads.size(), 1u);
        // x counts from the text column, 1800 in from the page's edge.
        EXPECT_EQ(heads[0]->x, INT32_MAX - 1800);
        EXPECT_LE(heads[0]->y, 0);
    }
}

TEST(FloatingObjects, ObjectsOfOneParagraphKeepTheirVerticalOrder)
{
    // Offsets against the page of 1440 and 2880, in either order: the higher one stands at the
    // paragraph's top and the other 1440 below it.
    const std::string first = FloatingPicture(VerticalPageOffset(1440));
    const std::string second = FloatingPicture(VerticalPageOffset(2880));
    struct Case
    {
        std::string body;
        std::vector<std::int32_t> ys;
    };
    const Case cases[] = {
        {"<w:p>" + first + second + "</w:p>", {0, 1440}},
        {"<w:p>" + second + first + "</w:p>", {1440, 0}},
        // In paragraphs of their own each stands at its paragraph's top.
        {"<w:p>" + first + "</w:p><w:p>" + second + "</w:p>", {0, 0}},
    };
    for (const auto& c : cases) {
        const ImportedBlock imported(PictureDocx(c.body));
        std::vector<std::int32_t> ys;
        for (const ObjectRecord* record : imported.RecordHeads())
            ys.push_back(record->y);
        EXPECT_EQ(ys, c.ys) << c.body.size();
    }
}

TEST(FloatingObjects, APictureCentredInItsCell)
{
    // A cell of 4000 twips with insets of 100: the inner width is 3800, the picture 2000 wide.
    const std::string body =
        "<w:tbl><w:tblPr><w:tblW w:w=\"4000\" w:type=\"dxa\"/><w:tblCellMar><w:left w:w=\"100\" "
        "w:type=\"dxa\"/>"
        "<w:right w:w=\"100\" w:type=\"dxa\"/></w:tblCellMar></w:tblPr><w:tblGrid><w:gridCol "
        "w:w=\"4000\"/></w:tblGrid>"
        "<w:tr><w:tc><w:tcPr><w:tcW w:w=\"4000\" w:type=\"dxa\"/></w:tcPr><w:p><w:r><w:t>a</w:t></w:r>" +
        FloatingPicture(
            "<wp:positionH relativeFrom=\"margin\"><wp:align>center</wp:align></wp:positionH>"
            "<wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>0</wp:posOffset></wp:positionV>") +
        "</w:p></w:tc></w:tr></w:tbl><w:p/>";
    const ImportedBlock imported(PictureDocx(body));
    ASSERT_EQ(imported.RecordHeads().size(), 1u);
    EXPECT_EQ(imported.RecordHeads()[0]->x, (3800 - 2000) / 2);
}

TEST(FloatingObjects, AGroupIsWrittenAsItsMembers)
{
    // A group at 1440, 720 whose coordinates are twips; its members at 0, 0 and 1440, 720 of it.
    const std::string member = "<v:shape style=\"position:absolute;left:%;top:%;width:1440;height:720\">"
                               "<v:imagedata r:id=\"rIdImg\"/></v:shape>";
    auto at = [&](const char* left, const char* top) {
        std::string shape = member;
        shape.replace(shape.find('%'), 1, left);
        shape.replace(shape.find('%'), 1, top);
        return shape;
    };
    const ImportedBlock imported(PictureDocx(
        "<w:p><w:r><w:pict><v:group id=\"g\" style=\"position:absolute;margin-left:72pt;margin-top:36pt;"
        "width:144pt;height:72pt\" coordorigin=\"0,0\" coordsize=\"2880,1440\">" +
        at("0", "0") + at("1440", "720") + "<w10:wrap type=\"square\"/></v:group></w:pict></w:r></w:p>"));
    std::vector<std::pair<std::int32_t, std::int32_t>> places;
    for (const ObjectRecord* record : imported.RecordHeads()) {
        places.emplace_back(record->x, record->y);
        EXPECT_EQ(record->width, 1440u);
        EXPECT_EQ(record->height, 720u);
    }
    // The first member takes the group's wrapping: its left distance is the group's 180.
    EXPECT_EQ(places, (std::vector<std::pair<std::int32_t, std::int32_t>>{{1440 - 180, 720}, {2880, 1440}}));
}

// Runs `body` on a thread of 1 MiB of stack, the size of a Windows thread's: the host calls the
// filter on a thread of its own.
template <typename Body> void OnSmallStack(Body body)
{
    struct Call
    {
        Body* body;
        std::exception_ptr failure;
    } call{&body, nullptr};
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, std::size_t{1} << 20), 0);
    pthread_t thread;
    const auto run = [](void* argument) -> void* {
        auto& c = *static_cast<Call*>(argument);
        try {
            (*c.body)();
        } catch (...) {
            c.failure = std::current_exception();
        }
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, run, &call), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    if (call.failure)
        std::rethrow_exception(call.failure);
}

TEST(FloatingObjects, GroupsNestedDeeplyArePlacedOnASmallStack)
{
    // Groups in one another, each in twips at the place of its parent, around one picture: the
    // picture stands where the outermost group does, however deep they nest.
    const std::string group = "<v:group style=\"position:absolute;left:0;top:0;width:1440;height:720\" "
                              "coordorigin=\"0,0\" coordsize=\"1440,720\">";
    for (const int depth : {1, 3, 20000}) {
        SCOPED_TRACE(depth);
        std::string inner;
        for (int level = 1; level < depth; ++level)
            inner += group;
        inner += "<v:shape style=\"position:absolute;left:0;top:0;width:1440;height:720\">"
                 "<v:imagedata r:id=\"rIdImg\"/></v:shape>";
        for (int level = 1; level < depth; ++level)
            inner += "</v:group>";
        const std::string body = "<w:p><w:r><w:pict><v:group style=\"position:absolute;margin-left:72pt;"
                                 "margin-top:36pt;width:72pt;height:36pt\" coordorigin=\"0,0\" "
                                 "coordsize=\"1440,720\">" +
                                 inner + "<w10:wrap type=\"square\"/></v:group></w:pict></w:r></w:p>";
        std::vector<std::pair<std::int32_t, std::int32_t>> places;
        OnSmallStack([&] {
            const ImportedBlock imported(PictureDocx(body));
            for (const ObjectRecord* record : imported.RecordHeads())
                places.emplace_back(record->x, record->y);
        });
        EXPECT_EQ(places, (std::vector<std::pair<std::int32_t, std::int32_t>>{{1440 - 180, 720}}));
    }
}

// ---- Embedded objects ----

// A compound file with one stream, larger than the 512 bytes that an object must exceed.
std::string SmallStorage(char fill)
{
    platform::CompoundFile file;
    file.SetStream(platform::kCompoundRoot, u"Contents",
                   std::vector<std::uint8_t>(700, static_cast<std::uint8_t>(fill)));
    const auto bytes = file.Write();
    return std::string(bytes.begin(), bytes.end());
}

std::string EmbeddedObject(int number)
{
    const std::string n = std::to_string(number);
    return "<w:r><w:object w:dxaOrig=\"1440\" w:dyaOrig=\"720\"><v:shape id=\"ole" + n +
           "\" style=\"width:72pt;height:36pt\"><v:imagedata r:id=\"rIdImg\"/></v:shape>"
           "<o:OLEObject Type=\"Embed\" ProgID=\"Package\" ShapeID=\"ole" +
           n + "\" DrawAspect=\"Content\" ObjectID=\"_" + n + "\" r:id=\"rIdOle" + n +
           "\"/></w:object></w:r>";
}

TEST(EmbeddedObjects, EachObjectIsAnArchiveNumberedInWritingOrder)
{
    DocxBuilder docx = PictureDocx("<w:p>" + EmbeddedObject(1) + EmbeddedObject(2) + "</w:p>");
    const std::string storages[] = {SmallStorage('a'), SmallStorage('b')};
    for (int i = 0; i < 2; ++i) {
        const std::string name = "embeddings/oleObject" + std::to_string(i + 1) + ".bin";
        docx.Part("word/" + name, storages[i], "application/vnd.openxmlformats-officedocument.oleObject");
        docx.MainRelationship("rIdOle" + std::to_string(i + 1), "oleObject", name);
    }
    const ImportedBlock imported(docx);
    const auto items = imported.Items();
    ASSERT_EQ(items.size(), 2u);
    for (std::uint32_t i = 0; i < 2; ++i) {
        const Bytes& item = items[i];
        const auto& head = *reinterpret_cast<const ObjectItemHead*>(item.data());
        EXPECT_EQ(head.kind, 0x8001u);
        EXPECT_EQ(head.flags, 0x4000);
        // The preview's picture cannot be drawn, so the storage is the object's own file.
        const Bytes storage(storages[i].begin(), storages[i].end());
        const auto s = static_cast<std::uint32_t>(storage.size());
        ASSERT_EQ(head.payloadSize, s + 58);
        Bytes archive = {
            0,    0,    0,    0,    // s + 42, below
            0xFF, 0xFF, 0x00, 0x00, // marker
            0x0A, 0x00,             // class name length
            'C',  'Q',  'z',  'o',  'b',  'j',  'I', 't', 'e', 'm', 0x00, 0x01, 0x00, 0x00, //
            0,    0,    0,    0,                                  // the object's number, below
            0x01, 0x00, 0x00, 0x00,                               //
            0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0,   0,   0,   0, // s, below
        };
        auto put32 = [&](std::size_t at, std::uint32_t v) {
            for (int b = 0; b < 4; ++b)
                archive[at + static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(v >> (8 * b));
        };
        put32(0, s + 42);
        put32(24, i + 1);
        put32(38, s);
        // Two reserved words and the size in pixels at 120 dpi: 1440 x 720 twips is 120 x 60.
        const Bytes trailer = {0, 0, 0, 0, 0, 0, 0, 0, 120, 0, 0, 0, 60, 0, 0, 0};
        EXPECT_EQ(Bytes(item.begin() + 20, item.end()), Concat({archive, storage, trailer})) << i;
        EXPECT_EQ(ObjectArchiveStorage({item.data() + 20, item.size() - 20}).size(), s);
    }
}

TEST(EmbeddedObjects, AnObjectWithoutPreviewKeepsItsItem)
{
    // No preview picture: a storage that can be read is still the object; one that cannot is the
    // link "Unknown Format". Either way the object character after it keeps its own item.
    std::string noPreview = EmbeddedObject(1);
    const std::string preview = "<v:imagedata r:id=\"rIdImg\"/>";
    noPreview.erase(noPreview.find(preview), preview.size());
    struct Case
    {
        std::string storage;
        std::uint32_t kind;
    };
    const Case cases[] = {{SmallStorage('a'), 0x8001}, {std::string(100, 'x'), 0x8000}};
    for (const auto& c : cases) {
        DocxBuilder docx = PictureDocx("<w:p>" + noPreview + InlinePicture("rIdImg") + "</w:p>");
        docx.Part("word/embeddings/oleObject1.bin", c.storage,
                  "application/vnd.openxmlformats-officedocument.oleObject");
        docx.MainRelationship("rIdOle1", "oleObject", "embeddings/oleObject1.bin");
        const ImportedBlock imported(docx);
        const auto items = imported.Items();
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(reinterpret_cast<const ObjectItemHead*>(items[0].data())->kind, c.kind);
        if (c.kind == 0x8000) {
            EXPECT_EQ(Bytes(items[0].begin() + 44, items[0].begin() + 58), Ascii("Unknown Format"));
        }
        EXPECT_EQ(Bytes(items[1].begin() + 20, items[1].end()), kPngPayload);
    }
}

// ---- Text boxes ----

// A VML text box of 2880 x 1440 twips whose text is `text`.
std::string TextBox(const std::string& text,
                    const std::string& style = "position:absolute;margin-left:0;"
                                               "margin-top:0;width:144pt;height:72pt")
{
    return "<w:r><w:pict><v:shape id=\"tb\" type=\"#_x0000_t202\" style=\"" + style +
           "\"><v:textbox><w:txbxContent><w:p><w:r><w:t>" + text +
           "</w:t></w:r></w:p></w:txbxContent></v:textbox><w10:wrap "
           "type=\"square\"/></v:shape></w:pict></w:r>";
}

// The text box record of the block, and the nested stream it carries.
struct TextBoxRecord
{
    ObjectRecord head{};
    Bytes stream;
};

TextBoxRecord FirstTextBox(const ImportedBlock& imported)
{
    for (const auto& entry : imported.block.ObjectRecords()) {
        if (entry.head.kind == static_cast<std::uint16_t>(ObjectKind::TextBox))
            return {entry.head, Bytes(entry.payload.begin(), entry.payload.end())};
    }
    ADD_FAILURE() << "no text box";
    return {};
}

TEST(TextBoxes, ATextBoxCarriesItsStoryAsANestedStream)
{
    const ImportedBlock imported(PictureDocx("<w:p>" + TextBox("Inside") + "</w:p>"));
    const TextBoxRecord box = FirstTextBox(imported);
    ASSERT_FALSE(box.stream.empty());
    EXPECT_EQ(box.head.payloadSize, box.stream.size());
    EXPECT_EQ(box.head.flags, 0) << "no locks and no placement";

    const HostStreamLayout layout = ReadHostStreamLayout(box.stream);
    EXPECT_EQ(layout.version, 1500);
    EXPECT_EQ(layout.blockCount, 1);
    CFTextBlock story;
    story.Parse(layout.FirstBlock());
    EXPECT_EQ(story.Text().substr(0, 6), u"Inside");
    // The box's insets stand for the margins; without a fill there is no page colour.
    const auto& settings = *reinterpret_cast<const DocumentSettingsHead*>(layout.SettingsRecord().data());
    EXPECT_EQ(settings.margins[0], 144);
    EXPECT_EQ(settings.margins[1], 72);
    EXPECT_EQ(settings.margins[2], 144);
    EXPECT_EQ(settings.margins[3], 72);
    EXPECT_EQ(settings.pageColour, kNoPageColour);
    EXPECT_EQ(settings.borderWidth, 15);
    EXPECT_EQ(settings.pageWidth, 0u);
    // Ends with the empty section table.
    EXPECT_EQ(box.stream[box.stream.size() - 2], 0);
    EXPECT_EQ(box.stream[box.stream.size() - 1], 0);
}

TEST(TextBoxes, ATextBoxInTheLineBecomesAnItemAtItsPlace)
{
    // Without w10:wrap and at 0, 0 the box stands in the line, between "ab" and "cd".
    std::string box = TextBox("Inside");
    box.erase(box.find("<w10:wrap"), std::string("<w10:wrap type=\"square\"/>").size());
    const ImportedBlock imported(
        PictureDocx("<w:p><w:r><w:t>ab</w:t></w:r>" + box + "<w:r><w:t>cd</w:t></w:r></w:p>"));
    EXPECT_EQ(imported.block.Text().substr(0, 5), u"ab\x01"
                                                  u"cd");
    EXPECT_EQ(imported.block.ObjectRecords().Count(), 0u);
    const auto items = imported.Items();
    ASSERT_EQ(items.size(), 1u);
    const auto& head = *reinterpret_cast<const ObjectItemHead*>(items[0].data());
    EXPECT_EQ(head.kind, 0x8007u);
    EXPECT_EQ(head.flags, 0);
    EXPECT_EQ(head.width, 2895);
    const Bytes stream(items[0].begin() + 20, items[0].end());
    ASSERT_EQ(stream.size(), head.payloadSize);
    CFTextBlock story;
    story.Parse(ReadHostStreamLayout(stream).FirstBlock());
    EXPECT_EQ(story.Text().substr(0, 6), u"Inside");
}

TEST(TextBoxes, TwoBoxesInTheLineAtOnePlaceKeepTheirOrder)
{
    // Both boxes stand before "cd": their object characters and items come in document order.
    auto inLine = [](const std::string& text) {
        std::string box = TextBox(text);
        box.erase(box.find("<w10:wrap"), std::string("<w10:wrap type=\"square\"/>").size());
        return box;
    };
    const ImportedBlock imported(PictureDocx("<w:p><w:r><w:t>ab</w:t></w:r>" + inLine("First") +
                                             inLine("Second") + "<w:r><w:t>cd</w:t></w:r></w:p>"));
    EXPECT_EQ(imported.block.Text().substr(0, 6), u"ab\x01\x01"
                                                  u"cd");
    const auto items = imported.Items();
    ASSERT_EQ(items.size(), 2u);
    std::vector<std::u16string> texts;
    for (const Bytes& item : items) {
        const Bytes stream(item.begin() + 20, item.end());
        CFTextBlock story;
        story.Parse(ReadHostStreamLayout(stream).FirstBlock());
        const std::u16string_view text = story.Text();
        texts.emplace_back(text.substr(0, text.find_first_of(std::u16string_view(u"\n\0", 2))));
    }
    EXPECT_EQ(texts, (std::vector<std::u16string>{u"First", u"Second"}));
}

// A host window that measures every text box as needing `needed` twips.
struct MeasuringWindow
{
    platform::WindowRect needed;
    platform::WindowPoint minimum;
    std::intptr_t answer = 1;
    std::vector<std::uint32_t> messages;
    std::vector<std::size_t> streamSizes;

    static int IsWindow(void*, std::uint32_t window) { return window == 77 ? 1 : 0; }
    static std::intptr_t Send(void* context, std::uint32_t, std::uint32_t message, std::uintptr_t wParam,
                              std::intptr_t lParam)
    {
        auto& self = *static_cast<MeasuringWindow*>(context);
        self.messages.push_back(message);
        if (message == platform::kMeasureTextBoxMessage) {
            self.streamSizes.push_back(platform::MemSize(static_cast<platform::MemoryHandle>(wParam)));
            *reinterpret_cast<platform::WindowRect*>(lParam) = self.needed;
            return self.answer;
        }
        reinterpret_cast<platform::MinMaxInfo*>(lParam)->minTrackSize = self.minimum;
        return 0;
    }
};

class TextBoxMeasuring : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::SetWindowHandler({&MeasuringWindow::IsWindow, &MeasuringWindow::Send, &window_});
    }
    void TearDown() override { platform::SetWindowHandler({}); }

    MeasuringWindow window_;
};

TEST_F(TextBoxMeasuring, ABoxGrowsToTheTextThatTheHostMeasures)
{
    // The box is 2880 x 1440 and takes in half its border of 15 on each side: 2895 x 1455. Its
    // insets are 144 and 72, and its slack twice the border, so its text may take 2577 x 1281.
    // The host asks for 3000 x 1000.
    window_.needed = {0, 0, 3000, 1000};
    const ImportedBlock imported(PictureDocx("<w:p>" + TextBox("Wide") + "</w:p>"), 77);
    const TextBoxRecord box = FirstTextBox(imported);
    EXPECT_EQ(window_.messages, (std::vector<std::uint32_t>{platform::kMeasureTextBoxMessage,
                                                            platform::kGetMinMaxInfoMessage}));
    ASSERT_EQ(window_.streamSizes.size(), 1u);
    EXPECT_EQ(window_.streamSizes[0], box.stream.size()) << "the host sees the nested stream";
    // Wider by the shortfall and one twip; the right wrap distance of 180 gives way, to 0.
    EXPECT_EQ(box.head.width, 2895u + (3000 - 2577 + 1));
    EXPECT_EQ(box.head.rightDistance, 0);
    EXPECT_EQ(box.head.height, 1455u) << "the height was enough";
}

TEST_F(TextBoxMeasuring, TheHostsAnswerAndItsMinimumSizeDecide)
{
    // The box of the test above: its text may take 2577 x 1281 twips. The minimum track size is
    // in pixels at 120 dpi, one pixel added: 299 x 99 pixels are 3600 x 1200 twips.
    struct Case
    {
        const char* name;
        std::intptr_t answer;
        platform::WindowRect needed;
        platform::WindowPoint minimum;
        std::uint32_t width;
        std::uint32_t height;
        std::size_t messages;
    };
    const Case cases[] = {
        {"low word 0: not measured", 0x10000, {0, 0, 9000, 9000}, {}, 2895, 1455, 1},
        {"the minimum size wins over the rectangle", 1, {0, 0, 9000, 9000}, {299, 99}, 2895 + 1024, 1455, 2},
        {"a minimum with a coordinate 0 is not used", 1, {0, 0, 3000, 1000}, {0, 99}, 2895 + 424, 1455, 2},
        {"a height exactly the room still grows by one", 1, {0, 0, 100, 1281}, {}, 2895, 1456, 2},
    };
    for (const auto& c : cases) {
        window_.answer = c.answer;
        window_.needed = c.needed;
        window_.minimum = c.minimum;
        window_.messages.clear();
        const ImportedBlock imported(PictureDocx("<w:p>" + TextBox("Wide") + "</w:p>"), 77);
        const TextBoxRecord box = FirstTextBox(imported);
        EXPECT_EQ(box.head.width, c.width) << c.name;
        EXPECT_EQ(box.head.height, c.height) << c.name;
        EXPECT_EQ(window_.messages.size(), c.messages) << c.name;
    }
}

TEST_F(TextBoxMeasuring, WithoutAWindowABoxKeepsItsSizeUnlessItsInsetsDoNotFit)
{
    {
        const ImportedBlock imported(PictureDocx("<w:p>" + TextBox("Wide") + "</w:p>"));
        const TextBoxRecord box = FirstTextBox(imported);
        EXPECT_EQ(box.head.width, 2895u) << "its border only";
        EXPECT_EQ(box.head.height, 1455u);
        EXPECT_EQ(box.head.rightDistance, 180);
    }
    // 100 x 100 twips, 115 x 115 with its border: the insets and the slack of 30 need 318 x 174.
    const ImportedBlock imported(PictureDocx(
        "<w:p>" + TextBox("Tiny", "position:absolute;margin-left:0;margin-top:0;width:5pt;height:5pt") +
        "</w:p>"));
    const TextBoxRecord box = FirstTextBox(imported);
    EXPECT_EQ(box.head.width, 318u);
    EXPECT_EQ(box.head.height, 174u);
    EXPECT_EQ(box.head.rightDistance, 0);
    EXPECT_TRUE(window_.messages.empty());
}

} // namespace
