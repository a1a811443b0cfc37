// DrawingML pictures: inline ones become object characters with their items, anchored ones
// floating objects with a frame, a position and an anchor.
#include "drawing_fixture.h"
#include "support/host_stream_reader.h"

#include <gtest/gtest.h>

namespace {

using drawingtest::DrawingRun;
using drawingtest::PictureDocx;

constexpr const char* kPictureUri = "http://schemas.openxmlformats.org/drawingml/2006/picture";

// Only the uri differs between callers: the body stays a complete pic:pic with the given blip
// whatever uri is passed. A test can thus show that the uri, not the content below it, decides
// whether the blip is used. The two picLocks attributes have opposite values so that a reader that
// only looks for their presence is caught.
std::string Graphic(const std::string& blip, const std::string& uri = kPictureUri)
{
    return "<a:graphic><a:graphicData uri=\"" + uri +
           "\"><pic:pic><pic:nvPicPr><pic:cNvPr id=\"1\" name=\"p\"/><pic:cNvPicPr>"
           "<a:picLocks noMove=\"1\" noResize=\"0\"/></pic:cNvPicPr></pic:nvPicPr>"
           "<pic:blipFill>" +
           blip + "</pic:blipFill><pic:spPr/></pic:pic></a:graphicData></a:graphic>";
}

// The extent is 1270000 by 635000 EMU. At 635 EMU to a twip that is 2000 by 1000 twips, the sizes
// the tests expect. docPr stands before the graphic, so a test that replaces it can hide or link
// the picture before its blip is read.
std::string Inline(const std::string& blip, const std::string& docPr = "<wp:docPr id=\"1\" name=\"x\"/>")
{
    return "<w:drawing><wp:inline><wp:extent cx=\"1270000\" cy=\"635000\"/>" + docPr + Graphic(blip) +
           "</wp:inline></w:drawing>";
}

// The distances come first in the tag, so `attributes` must not repeat them: a duplicate attribute
// would make the XML ill-formed. 114300 EMU is 180 twips. The order of `children` is the order of
// reading, which matters for the extent and the offsets.
std::string Anchor(const std::string& attributes, const std::string& children)
{
    return "<w:drawing><wp:anchor distT=\"0\" distB=\"0\" distL=\"114300\" distR=\"114300\" " + attributes +
           ">" + children + "</wp:anchor></w:drawing>";
}

const std::string kExtent = "<wp:extent cx=\"1270000\" cy=\"635000\"/>";
// The id must be one that PictureDocx declares, here that of image1.png.
const std::string kBlip = "<a:blip r:embed=\"rIdImg1\"/>";

TEST(DrawingML, InlinePictureIsAnObjectCharacterWithItsItem)
{
    DrawingRun run(PictureDocx());
    run.Run("<w:t>a</w:t>" + Inline(kBlip));

    EXPECT_EQ(run.Text(), u"a\x01");
    ASSERT_EQ(run.InlineCount(), 1u);
    const ImportObjectItem& item = run.Inline(0);
    // Positions count from 1: the letter is at 1 and the object character at 2.
    EXPECT_EQ(item.position, 2u);
    EXPECT_EQ(item.width, 2000u);
    EXPECT_EQ(item.height, 1000u);
    EXPECT_EQ(item.partName, u"/word/media/image1.png");
    EXPECT_EQ(item.contentType, ContentTypeIndex::Png);
    // image2.png is one byte longer than image1.png, so the size also tells which part was taken.
    EXPECT_EQ(item.size, drawingtest::SmallPng().size());
    EXPECT_TRUE(item.linkName.empty());
    // a:picLocks: noMove="1" sets its lock, noResize="0" leaves the other clear.
    EXPECT_TRUE(item.Has(ItemFlag::NoMove));
    EXPECT_FALSE(item.Has(ItemFlag::NoResize));
    // An inline picture makes no drawing object.
    EXPECT_TRUE(run.Objects().empty());
    EXPECT_TRUE(run.Anchors().empty());
}

TEST(DrawingML, PictureSources)
{
    // In each case one of `part` and `link` is filled and the other empty: an item either names a
    // part of the package or carries a link name, and the placeholder is a link name too.
    struct Case
    {
        const char* blip;
        std::u16string part;
        std::u16string link;
    };
    const Case cases[] = {
        {"<a:blip r:embed=\"rIdImg1\"/>", u"/word/media/image1.png", u""},
        // Both resolve: the part's bytes win.
        {"<a:blip r:embed=\"rIdImg1\" r:link=\"rIdExt\"/>", u"/word/media/image1.png", u""},
        {"<a:blip r:link=\"rIdExt\"/>", u"", u"http://example.com/far.png"},
        // Nothing to show: the host gets a placeholder rather than nothing.
        {"<a:blip r:embed=\"rIdMissing\"/>", u"", u"Unknown Format"},
        {"<a:blip r:embed=\"rIdExt\"/>", u"", u"Unknown Format"},
        {"<a:blip r:embed=\"rIdLink\"/>", u"", u"Unknown Format"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blip);
        // A new converter for each case keeps the item under test at index 0.
        DrawingRun run(PictureDocx());
        run.Run(Inline(c.blip));
        ASSERT_EQ(run.InlineCount(), 1u);
        EXPECT_EQ(run.Inline(0).partName, c.part);
        EXPECT_EQ(run.Inline(0).linkName, c.link);
    }
}

TEST(DrawingML, JpegDeclaredAsImageJpgKeepsItsFileType)
{
    struct Case
    {
        const char* mediaType;
        ContentTypeIndex type;
        bool named; // the written picture says "jpg"
    };
    const Case cases[] = {
        {"image/jpeg", ContentTypeIndex::Jpeg, true},
        {"image/jpg", ContentTypeIndex::Jpeg, true},
        // Media types are compared exactly, as every other name of the package: the host cannot
        // name this one, and gets the "Unknown Format" placeholder instead of unnamed bytes.
        {"image/JPG", kNoId<ContentTypeIndex>, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mediaType);
        const std::string picture = Inline("<a:blip r:embed=\"rIdJpg\"/>");
        // The picture is also put in the body because ImportToStream below gets nothing but the
        // package, while DrawingRun is handed the markup directly.
        DocxBuilder docx = PictureDocx("<w:p><w:r>" + picture + "</w:r></w:p>");
        docx.Part("word/media/photo.jpg", "JFIF-bytes", c.mediaType);
        docx.MainRelationship("rIdJpg", "image", "media/photo.jpg");
        {
            DrawingRun run(docx);
            run.Run(picture);
            ASSERT_EQ(run.InlineCount(), 1u);
            EXPECT_EQ(run.Inline(0).contentType, c.type);
            // "JFIF-bytes" is 10 bytes long; the placeholder has no bytes, hence size 0.
            EXPECT_EQ(run.Inline(0).size, c.named ? 10u : 0u);
        }
        // The host names an embedded picture's format in its sub-head, right before the bytes.
        const std::vector<std::uint8_t> stream = ImportToStream(docx);
        // The explicit length 4 keeps the terminating zero of "jpg" in the string. The two zero
        // bytes after it are the reserved word that stands between the sub-head and the picture's
        // bytes.
        const std::string named = std::string("jpg\0", 4) + std::string(2, '\0') + "JFIF-bytes";
        const std::string bytes(stream.begin(), stream.end());
        EXPECT_EQ(bytes.find(named) != std::string::npos, c.named);
        // Searching for the bytes alone as well catches a picture written under a wrong or empty
        // type, which the search above would miss.
        EXPECT_EQ(bytes.find("JFIF-bytes") != std::string::npos, c.named);
    }
}

TEST(DrawingML, HiddenInlinePictureAddsNothing)
{
    DrawingRun run(PictureDocx());
    run.Run(Inline(kBlip, "<wp:docPr id=\"1\" name=\"x\" hidden=\"1\"/>"));
    // Text() drops the last paragraph mark, so an empty string means that no object character was
    // left behind either.
    EXPECT_EQ(run.Text(), u"");
    EXPECT_EQ(run.InlineCount(), 0u);
}

TEST(DrawingML, PictureLinkCoversItsObjectCharacterOnly)
{
    DrawingRun run(PictureDocx());
    run.Run(Inline(kBlip, "<wp:docPr id=\"1\" name=\"x\"><a:hlinkClick r:id=\"rIdLink\"/></wp:docPr>") +
            "<w:t>b</w:t>");
    const std::vector<StoryRun>& runs = run->Story().Runs();
    // Lengths are added up instead of counting runs, so the test does not depend on how the story
    // splits its runs. A markId of 0 means the run carries no mark.
    std::uint32_t linked = 0;
    for (const StoryRun& r : runs) {
        if (r.key.markId == 0)
            continue;
        EXPECT_EQ(r.key.markKind, static_cast<std::uint8_t>(MarkKind::Hyperlink));
        linked += r.length;
    }
    EXPECT_EQ(linked, 1u);
    // The literal is split because "\x01b" would be read as the single character 0x1B.
    EXPECT_EQ(run.Text(), u"\x01"
                          u"b");
}

TEST(DrawingML, AnchoredPictureFloatsWithFramePositionAndAnchor)
{
    DrawingRun run(PictureDocx());
    run.Run(
        "<w:t>ab</w:t>" +
        Anchor("layoutInCell=\"1\" simplePos=\"0\"",
               "<wp:simplePos x=\"0\" y=\"0\"/>"
               "<wp:positionH relativeFrom=\"leftMargin\"><wp:posOffset>635000</wp:posOffset></wp:positionH>"
               "<wp:positionV relativeFrom=\"page\"><wp:align>center</wp:align></wp:positionV>" +
                   kExtent +
                   "<wp:wrapSquare wrapText=\"bothSides\" distL=\"0\"/><wp:docPr id=\"5\" name=\"p\"/>" +
                   Graphic(kBlip)));

    ASSERT_EQ(run.Objects().size(), 1u);
    const DrawingObject& object = run.Objects()[0];
    EXPECT_EQ(object.hBase, DrawingBase::Margin);
    EXPECT_EQ(object.hAlign, DrawingAlign::Start);
    EXPECT_EQ(object.vBase, DrawingBase::Page);
    EXPECT_EQ(object.vAlign, DrawingAlign::Center);
    // The extent counts from the offset read before it.
    EXPECT_EQ(object.left, 1000);
    // The offset of 635000 EMU gives left = 1000, and the width of 2000 twips is added to it: 1000
    // + 2000 = 3000.
    EXPECT_EQ(object.right, 3000);
    // The vertical position is an alignment without an offset, so the frame starts at 0 and its
    // bottom is the bare height, 635000 / 635 = 1000.
    EXPECT_EQ(object.top, 0);
    EXPECT_EQ(object.bottom, 1000);
    EXPECT_EQ(object.distLeft, 0);    // wrapSquare's own distance
    EXPECT_EQ(object.distRight, 180); // 114300 EMU from the anchor
    EXPECT_TRUE(object.Has(DrawingFlag::LayoutInCell));
    EXPECT_FALSE(object.Has(DrawingFlag::SimplePosition));
    EXPECT_EQ(object.kind, DrawingKind::Picture);
    EXPECT_EQ(object.shapeType, kPictureFrameShape);
    // "ab" takes positions 1 and 2, so the anchor stands at 3, where the next character would go.
    EXPECT_EQ(object.anchorPosition, 3u);

    // Item numbers count from 1, so item 1 is the element at index 0 of anchoredItems. The
    // anchor's objectIndex below counts the same way.
    ASSERT_EQ(object.item, 1u);
    const ImportObjectItem& item = run.Drawings().anchoredItems.at(0);
    EXPECT_EQ(item.partName, u"/word/media/image1.png");
    EXPECT_EQ(item.position, 3u);
    ASSERT_EQ(run.Anchors().size(), 1u);
    EXPECT_EQ(run.Anchors()[0].position, 3u);
    EXPECT_EQ(run.Anchors()[0].objectIndex, 1u);
    // No object character: the picture floats.
    EXPECT_EQ(run.Text(), u"ab");
    // Zero means that no object is open. The anchor has to close its object at its end, or a later
    // anchor would be taken as lying inside it.
    EXPECT_EQ(run.Drawings().current, 0u);
}

TEST(DrawingML, OffsetsRoundHalfUpAndTruncateTowardZero)
{
    // The values agree with adding half a twip (317.5 EMU) and cutting the fraction off toward
    // zero. 318 gives 635.5 / 635, so 1, while 317 gives 634.5 / 635, so 0. Negative offsets are
    // therefore not mirrored: -635 gives -317.5 / 635, so 0, and -953 gives -635.5 / 635, so -1.
    const std::pair<const char*, std::int32_t> cases[] = {
        {"-635", 0}, {"318", 1}, {"317", 0}, {"-953", -1}, {"6350000", 10000},
    };
    for (const auto& [emu, twips] : cases) {
        SCOPED_TRACE(emu);
        DrawingRun run(PictureDocx());
        run.Run(Anchor("", std::string("<wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>") + emu +
                               "</wp:posOffset></wp:positionV>" + kExtent + Graphic(kBlip)));
        ASSERT_EQ(run.Objects().size(), 1u);
        EXPECT_EQ(run.Objects()[0].top, twips);
        EXPECT_EQ(run.Objects()[0].vBase, DrawingBase::Text);
    }
}

TEST(DrawingML, DroppedAnchors)
{
    // The flag is tested in both places and both spellings, "1" and "true". In the second case it
    // arrives only after the extent, when part of the frame has already been read.
    const std::pair<const char*, std::string> cases[] = {
        {"hidden anchor", Anchor("hidden=\"1\"", kExtent + Graphic(kBlip))},
        {"hidden docPr",
         Anchor("", kExtent + "<wp:docPr id=\"1\" name=\"x\" hidden=\"true\"/>" + Graphic(kBlip))},
    };
    for (const auto& [name, xml] : cases) {
        SCOPED_TRACE(name);
        DrawingRun run(PictureDocx());
        // The visible anchor follows in the same run, so a leftover object, item or anchor of the
        // dropped one would show in the counts or shift its index from 1.
        run.Run(xml + Anchor("hidden=\"0\"", kExtent + Graphic(kBlip)));
        // The dropped one leaves nothing; the one after it is the first object.
        ASSERT_EQ(run.Objects().size(), 1u);
        EXPECT_EQ(run.Drawings().anchoredItems.size(), 1u);
        ASSERT_EQ(run.Anchors().size(), 1u);
        EXPECT_EQ(run.Anchors()[0].objectIndex, 1u);
    }
}

TEST(DrawingML, OtherGraphicsKeepTheirFrameAndShowUnknownFormat)
{
    DrawingRun run(PictureDocx());
    // The blip would resolve to image1.png, so the placeholder expected below can only come from
    // the chart uri.
    run.Run(Anchor("", kExtent + Graphic(kBlip, "http://schemas.openxmlformats.org/drawingml/2006/chart")));
    ASSERT_EQ(run.Objects().size(), 1u);
    EXPECT_EQ(run.Objects()[0].right, 2000);
    ASSERT_EQ(run.Drawings().anchoredItems.size(), 1u);
    EXPECT_EQ(run.Drawings().anchoredItems[0].linkName, u"Unknown Format");
    EXPECT_TRUE(run.Drawings().anchoredItems[0].partName.empty());
}

TEST(DrawingML, AnchorInsideAnOpenObjectIsPassedOver)
{
    // While a text box is read, its shape is the current object.
    DrawingRun run(PictureDocx());
    // This sets up by hand the state of an open shape: one object in the list, and `current`
    // holding its number, counted from 1.
    run.Drawings().objects.emplace_back();
    run.Drawings().current = 1;
    run.Run(Anchor("", kExtent + Graphic(kBlip)) + Inline(kBlip));
    // The one object is the shape added above. The anchored picture adds none, while the inline
    // picture beside it still gets its item.
    EXPECT_EQ(run.Objects().size(), 1u);
    EXPECT_EQ(run.InlineCount(), 1u);
}

TEST(DrawingML, TallHeaderPicturesAreDropped)
{
    // 5760 twips (four inches) or taller would cover a header's page; the body keeps it.
    const std::string tall = "<wp:extent cx=\"1270000\" cy=\"3657600\"/>";
    // 3657600 EMU / 635 is exactly 5760 twips, so this picture sits on the limit itself and shows
    // that the limit is included.
    const std::string picture = "<w:p><w:r>" + Anchor("", tall + Graphic(kBlip)) + "</w:r></w:p>";
    DocxBuilder docx = PictureDocx(picture);
    DrawingRun body(docx);
    EXPECT_EQ(body.Objects().size(), 1u);

    DocxBuilder withHeader = PictureDocx();
    const std::string small = "<w:p><w:r>" + Anchor("", kExtent + Graphic(kBlip)) + "</w:r></w:p>";
    // The header has to be added before the body is set, because the body's headerReference needs
    // the relationship id returned here.
    const std::string id = withHeader.AddHeader(picture + small);
    withHeader.Body("<w:p/><w:sectPr><w:headerReference w:type=\"default\" r:id=\"" + id + "\"/></w:sectPr>");
    // The header part has the picture relationship of its own.
    DrawingRun header(withHeader);
    header->ReadHeadersFooters();
    ASSERT_EQ(header.Objects().size(), 1u);
    // The height tells which picture survived: 1000 twips is the small one, the tall one would
    // give 5760.
    EXPECT_EQ(header.Objects()[0].bottom - header.Objects()[0].top, 1000);
}

} // namespace
