// Pictures in the exported document: their media parts, relationships and DrawingML, inline and
// floating, in the main text and in headers.
#include "export/drawings/object_stream.h"
#include "export/export_fixture.h"
#include "support/object_builder.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

// The three contents differ, so a media part can be traced back to the picture it came from. They
// need not match the declared type: one test stores kGif as "png" and gets a .png part.
const Bytes kPng = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 1, 2, 3};
const Bytes kJpeg = {0xFF, 0xD8, 0xFF, 0xE0, 9, 8, 7};
const Bytes kGif = {'G', 'I', 'F', '8', '9', 'a', 0};

// Package parts are held as strings, so the expected bytes are converted as they are, zeros
// included, before the two are compared.
std::string AsText(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// Every value of an attribute in the text, in order.
std::vector<std::string> Values(const std::string& xml, const std::string& attribute)
{
    // The leading space in the pattern keeps a name from matching the tail of a longer or prefixed
    // one: "id" does not find "r:id". The attribute name goes into the regex unescaped, so it must
    // hold no special characters. Entities in the values are not decoded.
    std::vector<std::string> found;
    const std::regex pattern(" " + attribute + "=\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), pattern); it != std::sregex_iterator(); ++it)
        found.push_back((*it)[1]);
    return found;
}

// The relationship element of an id in a relationship part.
std::string Relationship(const std::string& rels, const std::string& id)
{
    // The closing quote is part of the search, so an id does not match a longer one that begins
    // with it. From the hit the search goes back to '<' and forward to '>', which returns the
    // whole tag whatever the order of its attributes. An unknown id gives an empty string.
    const std::size_t at = rels.find("Id=\"" + id + "\"");
    if (at == std::string::npos)
        return {};
    const std::size_t start = rels.rfind('<', at);
    return rels.substr(start, rels.find('>', at) - start + 1);
}

} // namespace

TEST(ExportPictures, InlinePicturesBecomeNumberedMediaParts)
{
    // The "pct" picture has no place in a package; the pictures after it keep their own places.
    const BuiltHostStream stream = OneParagraphWith(
        u"a\u0001b\u0001c\u0001d\u0001",
        {InlineItem(ObjectKind::Picture, MakePicturePayload("png", kPng)),
         InlineItem(ObjectKind::Picture, MakePicturePayload("pct", kGif)),
         InlineItem(ObjectKind::Picture, MakePicturePayload("jpeg", kJpeg), {0x300, 50, 200, 2000, 1000}),
         // Item sizes are unsigned: a width past 32767 twips stays positive.
         InlineItem(ObjectKind::Picture, MakePicturePayload("png", kGif), {0, 100, 100, 40000, 720})});
    const ExportedPackage package = ExportToMemory(stream);
    ASSERT_EQ(package.result, 0);

    EXPECT_EQ(package.Part("word/media/image0001.png"), AsText(kPng));
    EXPECT_EQ(package.Part("word/media/image0002.jpg"), AsText(kJpeg));
    EXPECT_EQ(package.Part("word/media/image0003.png"), AsText(kGif));
    // Four pictures went in and three parts come out: the skipped "pct" uses up no number, so the
    // last picture is 0003.
    EXPECT_FALSE(package.Has("word/media/image0004.png"));
    const std::string& types = package.Part("[Content_Types].xml");
    EXPECT_NE(types.find("image/jpeg"), std::string::npos);
    EXPECT_NE(types.find("image/png"), std::string::npos);

    const std::string& document = package.Document();
    EXPECT_EQ(CountElements(document, "wp:inline"), 3);
    EXPECT_EQ(CountElements(document, "wp:anchor"), 0);
    const auto ids = Values(document, "r:embed");
    ASSERT_EQ(ids.size(), 3u);
    const std::string& rels = package.Part("word/_rels/document.xml.rels");
    const char* targets[] = {"media/image0001.png", "media/image0002.jpg", "media/image0003.png"};
    // The embed ids are read in document order, so the i-th one must lead to the i-th media part.
    // This catches ids that exist but point at another picture.
    for (int i = 0; i < 3; ++i) {
        const std::string relationship = Relationship(rels, ids[i]);
        EXPECT_NE(relationship.find("relationships/image\""), std::string::npos) << relationship;
        EXPECT_NE(relationship.find(std::string("Target=\"") + targets[i] + "\""), std::string::npos)
            << relationship;
    }

    // The pictures stand where their characters do: a, picture, b, c, picture, d, picture.
    const std::string text = std::regex_replace(ElementText(document, "w:body"), std::regex("\\s+"), "");
    // The whitespace was removed from the text because '.' does not match a line break in this
    // regex grammar.
    const std::regex order("a</w:t>.*<w:drawing>.*b</w:t>.*c</w:t>.*<w:drawing>.*d</w:t>.*<w:drawing>");
    EXPECT_TRUE(std::regex_search(text, order));

    // Sizes are scaled (2000 x 50 %, 1000 x 200 %) and in EMU; the locks are written.
    // wp:extent and a:ext of each picture.
    EXPECT_EQ(Values(document, "cx")[2], std::to_string(1000 * 635));
    EXPECT_EQ(Values(document, "cy")[2], std::to_string(2000 * 635));
    // Read as a signed 16-bit number, 40000 would be -25536 and the extent negative.
    EXPECT_EQ(Values(document, "cx")[4], std::to_string(40000 * 635));
    EXPECT_NE(document.find("<a:picLocks noMove=\"1\" noResize=\"1\"/>"), std::string::npos);
    EXPECT_EQ(Values(document, "name")[0], "Image 1");
    EXPECT_EQ(Values(document, "id").size(), 6u); // docPr and cNvPr of each
}

TEST(ExportPictures, LinkedPictureHasAnExternalRelationship)
{
    // The 8-bit name has question marks where the Cyrillic letters stand, so the checks below pass
    // only if the UTF-16 name is the one exported.
    const std::u16string path = u"C:\\Bilder\\Фото.png";
    const BuiltHostStream stream = OneParagraphWith(
        u"\u0001", {InlineItem(ObjectKind::Picture, MakeLinkedPicturePayload("C:\\Bilder\\????.png", path))});
    const ExportedPackage package = ExportToMemory(stream);
    ASSERT_EQ(package.result, 0);
    const std::string& document = package.Document();
    const auto links = Values(document, "r:link");
    ASSERT_EQ(links.size(), 1u);
    // A linked picture is referred to by r:link alone; an r:embed beside it would need a media
    // part.
    EXPECT_TRUE(Values(document, "r:embed").empty());
    const std::string relationship = Relationship(package.Part("word/_rels/document.xml.rels"), links[0]);
    EXPECT_NE(relationship.find("TargetMode=\"External\""), std::string::npos) << relationship;
    EXPECT_NE(relationship.find("Target=\"file:///C:\\Bilder\\\xD0\xA4\xD0\xBE\xD1\x82\xD0\xBE.png\""),
              std::string::npos)
        << relationship;
    EXPECT_NE(document.find("descr=\"C:\\Bilder\\\xD0\xA4\xD0\xBE\xD1\x82\xD0\xBE.png\""), std::string::npos);
    // pic:cNvPr names the file part of the path.
    EXPECT_NE(document.find("name=\"\xD0\xA4\xD0\xBE\xD1\x82\xD0\xBE.png\""), std::string::npos);
    // Nothing may be stored for a link, so no entry of the package may lie in the media folder.
    for (const auto& [name, bytes] : package.parts)
        EXPECT_EQ(name.find("word/media/"), std::string::npos) << name;
}

TEST(ExportPictures, FloatingPictureIsAnchoredToItsParagraph)
{
    // The two records differ in position, wrap and flags, so that each attribute checked below has
    // to come from its own record and not from a shared default.
    FloatingGeometry left;
    left.anchorPosition = 1;
    left.x = 300;
    left.y = 200;
    left.distances[0] = 10;
    left.distances[1] = 20;
    left.wrap = 2;
    left.flags = 0x20 | 0x100;
    FloatingGeometry centred;
    centred.anchorPosition = 1;
    centred.flags = 0x8;
    const BuiltHostStream stream =
        OneParagraphWith(u"Text", {},
                         {FloatingRecord(ObjectKind::Picture, MakePicturePayload("png", kPng), left),
                          FloatingRecord(ObjectKind::Picture, MakePicturePayload("gif", kGif), centred)});
    const ExportedPackage package = ExportToMemory(stream);
    ASSERT_EQ(package.result, 0);
    const std::string& document = package.Document();
    EXPECT_EQ(CountElements(document, "wp:anchor"), 2);
    // The heights count up by one in record order. A higher value is drawn in front, so a later
    // picture covers an earlier one.
    EXPECT_EQ(Values(document, "relativeHeight"), (std::vector<std::string>{"1000000", "1000001"}));
    EXPECT_EQ(Values(document, "behindDoc"), (std::vector<std::string>{"1", "0"}));
    EXPECT_EQ(Values(document, "locked"), (std::vector<std::string>{"1", "0"}));
    EXPECT_EQ(Values(document, "distL")[0], std::to_string(10 * 635));
    // Removing the whitespace also joins tag names to their attributes, which is why the patterns
    // below read "positionHrelativeFrom" and "docPrid".
    const std::string body = std::regex_replace(ElementText(document, "w:body"), std::regex("\\s+"), "");
    // The offset adds the distance: 300 + 10 and 200 + 20 twips.
    EXPECT_NE(body.find("<wp:positionHrelativeFrom=\"column\"><wp:posOffset>196850</wp:posOffset>"),
              std::string::npos);
    EXPECT_NE(body.find("<wp:positionVrelativeFrom=\"paragraph\"><wp:posOffset>139700</wp:posOffset>"),
              std::string::npos);
    // The centred picture is placed by an alignment instead of an offset.
    EXPECT_NE(body.find("<wp:align>center</wp:align>"), std::string::npos);
    EXPECT_EQ(CountElements(document, "wp:wrapTopAndBottom"), 1);
    EXPECT_NE(body.find("<wp:wrapSquarewrapText=\"bothSides\"/>"), std::string::npos);
    EXPECT_NE(body.find("<wp:docPrid=\"1\"name=\"Image1\"/>"), std::string::npos);
    // Both stand in the paragraph, before its text.
    EXPECT_LT(body.find("<w:drawing>"), body.find("Text</w:t>"));
}

TEST(ExportPictures, FloatingRecordStaysInItsOwnBlock)
{
    // Both blocks begin a paragraph at position 1; the record of the second block belongs there.
    HostStreamBuilder host;
    // The empty paragraph closes the first block, so "First" is written as text of its own.
    host.Block().Paragraph(u"First").Paragraph(u"");
    host.Block().Paragraph(u"Second");
    host.Section();
    BuiltHostStream stream = host.Build();
    // The record is added to the second block, index 1, after the stream is built. A search by
    // position alone would also fit "First", so the block has to take part in the match.
    AddBlockObjects(stream, MainBlock(stream, 1), {},
                    {FloatingRecord(ObjectKind::Picture, MakePicturePayload("png", kPng))});
    const ExportedPackage package = ExportToMemory(stream);
    ASSERT_EQ(package.result, 0);
    const std::string body =
        std::regex_replace(ElementText(package.Document(), "w:body"), std::regex("\\s+"), "");
    ASSERT_EQ(CountElements(package.Document(), "wp:anchor"), 1);
    // The anchor must come after the first text and before the second, which places it in the
    // second block's paragraph.
    EXPECT_LT(body.find("First</w:t>"), body.find("<wp:anchor"));
    EXPECT_LT(body.find("<wp:anchor"), body.find("Second</w:t>"));
}

TEST(ExportPictures, HeaderPictureIsRelatedFromTheHeader)
{
    HostStreamBuilder host = BlockOf({u"Body\u0001"});
    host.Section().Story(SectionStory::Header).Paragraph(u"Logo \u0001");
    BuiltHostStream stream = host.Build();
    // The objects are added to a stream that is already built, and each block is looked up in the
    // stream as it stands at that call. The header gets the PNG and the body the GIF, so the
    // extensions and bytes below tell which was numbered first.
    AddBlockObjects(stream, SectionBlock(stream, 0, SectionStory::Header),
                    {InlineItem(ObjectKind::Picture, MakePicturePayload("png", kPng))});
    AddBlockObjects(stream, MainBlock(stream, 0),
                    {InlineItem(ObjectKind::Picture, MakePicturePayload("gif", kGif))});
    const ExportedPackage package = ExportToMemory(stream);
    ASSERT_EQ(package.result, 0);

    // Headers are walked first: their pictures take the first numbers.
    EXPECT_EQ(package.Part("word/media/image0001.png"), AsText(kPng));
    EXPECT_EQ(package.Part("word/media/image0002.gif"), AsText(kGif));
    const auto headerIds = Values(package.Part("word/header0001.xml"), "r:embed");
    ASSERT_EQ(headerIds.size(), 1u);
    // A relationship id counts only within the part that uses it, so the header's r:embed is
    // resolved through header0001.xml.rels. A relationship written to the document's list instead
    // would leave the header's picture without a target.
    EXPECT_NE(Relationship(package.Part("word/_rels/header0001.xml.rels"), headerIds[0])
                  .find("media/image0001.png"),
              std::string::npos);
    // The header's id must also be absent from the document's list, so the two parts may not use
    // the same id here.
    EXPECT_TRUE(Relationship(package.Part("word/_rels/document.xml.rels"), headerIds[0]).empty());
    const auto bodyIds = Values(package.Document(), "r:embed");
    ASSERT_EQ(bodyIds.size(), 1u);
    EXPECT_NE(
        Relationship(package.Part("word/_rels/document.xml.rels"), bodyIds[0]).find("media/image0002.gif"),
        std::string::npos);
}

TEST(ExportPictures, PictureDataOutsideItsPayloadFails)
{
    // The picture has 12 bytes and the offset word moves its start on by 200, past the end of the
    // payload. The reader's error must come out as the result of the whole export, and
    // ExportToMemory checks that no output is left behind.
    const BuiltHostStream stream =
        OneParagraphWith(u"\u0001", {InlineItem(ObjectKind::Picture, MakePicturePayload("png", kPng, 200))});
    EXPECT_EQ(ExportToMemory(stream).result, 9);
}

TEST(ExportPictures, ThousandsOfPicturesEachGetTheirPart)
{
    constexpr int kCount = 3000;
    // The paragraph is made of object characters only, one for each item added below, so the two
    // counts must stay equal.
    std::u16string text(kCount, u'\u0001');
    std::vector<Bytes> items;
    for (int i = 0; i < kCount; ++i)
        items.push_back(InlineItem(ObjectKind::Picture, MakePicturePayload("png", kPng)));
    const ExportedPackage package = ExportToMemory(OneParagraphWith(text, items));
    ASSERT_EQ(package.result, 0);
    // The numbers start at 1 and no picture is skipped, so the last part carries the count itself.
    EXPECT_TRUE(package.Has("word/media/image3000.png"));
    EXPECT_EQ(CountElements(package.Document(), "wp:inline"), kCount);
}
