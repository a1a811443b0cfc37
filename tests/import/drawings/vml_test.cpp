// VML shapes, groups, shape types, text boxes and embedded objects of w:pict and w:object.
#include "drawing_fixture.h"
#include "support/host_stream_reader.h"

#include <gtest/gtest.h>

namespace {

using drawingtest::DrawingRun;
using drawingtest::PictureDocx;

std::string Pict(const std::string& content)
{
    return "<w:pict>" + content + "</w:pict>";
}

const std::string kImage1 = "<v:imagedata r:id=\"rIdImg1\" o:title=\"\"/>";
const std::string kImage2 = "<v:imagedata r:id=\"rIdImg2\" o:title=\"\"/>";
// This child makes the difference between the two placements: a shape with it floats and gets an
// anchor, while one that has nothing but a size becomes an inline item.
const std::string kSquare = "<w10:wrap type=\"square\"/>";

std::string Shape(const std::string& attributes, const std::string& children)
{
    return "<v:shape " + attributes + ">" + children + "</v:shape>";
}

TEST(Vml, ShapeWithOnlyASizeIsAnInlinePicture)
{
    DrawingRun run(PictureDocx());
    run.Run(Pict(Shape("id=\"s1\" style=\"width:100pt;height:50pt\"", kImage1)));

    EXPECT_EQ(run.Text(), u"\x01");
    ASSERT_EQ(run.InlineCount(), 1u);
    // A point is 20 twips, so 100pt by 50pt becomes 2000 by 1000.
    EXPECT_EQ(run.Inline(0).width, 2000u);
    EXPECT_EQ(run.Inline(0).height, 1000u);
    EXPECT_EQ(run.Inline(0).partName, u"/word/media/image1.png");
    // Positions count from 1, and the picture's own \x01 is the first character of the text.
    EXPECT_EQ(run.Inline(0).position, 1u);
    // Nothing of it floats.
    EXPECT_TRUE(run.Objects().empty());
    EXPECT_TRUE(run.Anchors().empty());
    EXPECT_TRUE(run.Drawings().anchoredItems.empty());
}

TEST(Vml, WrappedShapeFloats)
{
    DrawingRun run(PictureDocx());
    run.Run("<w:t>x</w:t>" +
            Pict(Shape("id=\"s1\" style=\"position:absolute;margin-left:36pt;margin-top:1in;width:100pt;"
                       "height:50pt;mso-position-horizontal-relative:page;mso-position-vertical:'top'\"",
                       kImage1 + kSquare)));

    EXPECT_EQ(run.Text(), u"x");
    EXPECT_EQ(run.InlineCount(), 0u);
    ASSERT_EQ(run.Objects().size(), 1u);
    const DrawingObject& object = run.Objects()[0];
    // Margins become the frame's corner in twips: 36pt is 720 and 1in is 1440. The right and
    // bottom edges are that corner plus the size, not the size itself.
    EXPECT_EQ(object.left, 720);
    EXPECT_EQ(object.top, 1440);
    EXPECT_EQ(object.right, 720 + 2000);
    EXPECT_EQ(object.bottom, 1440 + 1000);
    EXPECT_EQ(object.hBase, DrawingBase::Page);
    // The style value stands in single quotes, and is still read as top.
    EXPECT_EQ(object.vAlign, DrawingAlign::Start);
    EXPECT_TRUE(object.Has(DrawingFlag::WrapGiven));
    EXPECT_FALSE(object.Has(DrawingFlag::PlacedInline));
    EXPECT_EQ(object.kind, DrawingKind::Picture);
    // Items are numbered from 1, so that 0 can mean a shape without a picture.
    EXPECT_EQ(object.item, 1u);
    ASSERT_EQ(run.Anchors().size(), 1u);
    // The floating shape adds no character to the text. Its anchor stands at 2, the place after
    // the x.
    EXPECT_EQ(run.Anchors()[0].position, 2u);
}

TEST(Vml, SizesInCoordinateUnitsAndGroups)
{
    {
        // Without units a top-level shape has no size, and is dropped.
        DrawingRun run(PictureDocx());
        run.Run(Pict(Shape("style=\"width:100;height:50\"", kImage1 + kSquare)));
        EXPECT_TRUE(run.Objects().empty());
        EXPECT_TRUE(run.Anchors().empty());
        EXPECT_EQ(run.Text(), u"");
    }
    {
        // A member of a group is in the group's units: here they are twips already.
        DrawingRun run(PictureDocx());
        // The group is 100pt, or 2000 twips, wide and has 2000 units across, so the scale is 1.
        // The member's left of 10 and width of 100 give a right edge of 110.
        run.Run(Pict("<v:group style=\"width:100pt;height:100pt\" coordsize=\"2000,2000\">" +
                     Shape("style=\"left:10;width:100;height:50\"", kImage1) + "</v:group>"));
        ASSERT_EQ(run.Objects().size(), 2u);
        const DrawingObject& member = run.Objects()[1];
        EXPECT_EQ(member.level, 2u);
        EXPECT_TRUE(member.Has(DrawingFlag::Child));
        EXPECT_EQ(member.left, 10);
        EXPECT_EQ(member.right, 110);
        EXPECT_EQ(member.bottom, 50);
        ASSERT_EQ(run.Anchors().size(), 1u);
        // Object indexes count from 1 as well: the anchor names the group, and the member gets no
        // anchor of its own.
        EXPECT_EQ(run.Anchors()[0].objectIndex, 1u);
    }
}

TEST(Vml, GroupMapsItsMembersIntoTwips)
{
    DrawingRun run(PictureDocx());
    run.Run(Pict("<v:group style=\"position:absolute;margin-left:2in;width:1in;height:1in\" "
                 "coordsize=\"21600,21600\" coordorigin=\"0,0\">" +
                 Shape("style=\"position:absolute;left:10800;top:0;width:10800;height:10800\"", kImage1) +
                 // An image makes no object, and its frame in group units does not move the group.
                 "<v:image style=\"left:0;top:0;width:21600;height:21600\"/></v:group>"));
    ASSERT_EQ(run.Objects().size(), 2u);
    const DrawingObject& group = run.Objects()[0];
    const DrawingObject& member = run.Objects()[1];
    // The group spreads 21600 units over 1440 twips, 15 units to a twip. The member's left of
    // 10800 becomes 720 and its right edge, 10800 + 10800 units, becomes 1440. The result is
    // relative to the group, without its margin of 2880.
    EXPECT_EQ(member.left, 720);
    EXPECT_EQ(member.right, 1440);
    EXPECT_EQ(member.bottom, 720);
    // The group's own frame is twips already, and stays.
    EXPECT_EQ(group.left, 2880);
    EXPECT_EQ(group.right, 2880 + 1440);
    // The group's inner extent is its size alone, so the left margin that moves the frame does not
    // show up here.
    EXPECT_EQ(group.groupRight, 1440);
    EXPECT_EQ(group.groupBottom, 1440);
}

TEST(Vml, DroppedGroupsAndShapes)
{
    // The last two cases have a size and a wrap, which would otherwise make them float, so it is
    // the o:hr attribute and the shape's id that drop them. Dropping a group takes its members
    // along.
    const std::pair<const char*, std::string> cases[] = {
        {"organisation chart", "<v:group o:editas=\"orgchart\" style=\"width:1in;height:1in\">" +
                                   Shape("style=\"width:10;height:10\"", "") + "</v:group>"},
        {"group without size",
         "<v:group style=\"width:1in\">" + Shape("style=\"width:10;height:10\"", "") + "</v:group>"},
        {"empty group", "<v:group style=\"width:1in;height:1in\"/>"},
        {"horizontal rule", Shape("o:hr=\"t\" style=\"width:1in;height:1pt\"", kImage1 + kSquare)},
        {"page background", Shape("id=\"_qz_ignore\" style=\"width:1in;height:1in\"", kSquare)},
    };
    for (const auto& [name, xml] : cases) {
        SCOPED_TRACE(name);
        DrawingRun run(PictureDocx());
        run.Run(Pict(xml));
        EXPECT_TRUE(run.Objects().empty());
        EXPECT_TRUE(run.Anchors().empty());
        EXPECT_EQ(run.InlineCount(), 0u);
    }
}

TEST(Vml, TextBoxInsets)
{
    struct Case
    {
        const char* attributes;
        std::int32_t left, top, right, bottom;
    };
    // A side that is left empty or not given keeps its default of 144 or 72 twips. Points count 20
    // twips each, so 1pt to 4pt give 20 to 80. A negative inset becomes 0, and the automatic mode
    // sets all four sides to 0 even though insets are given.
    const Case cases[] = {
        {"", 144, 72, 144, 72},
        {"inset=\"0,,0\"", 0, 72, 0, 72},
        {"inset=\"1pt,2pt,3pt,4pt\"", 20, 40, 60, 80},
        {"inset=\"-1pt, 1pt\"", 0, 20, 144, 72},
        {"inset=\"1pt,1pt,1pt,1pt\" o:insetmode=\"auto\"", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        DrawingRun run(PictureDocx());
        run.Run(Pict(std::string("<v:textbox style=\"width:1in;height:1in\" ") + c.attributes +
                     "><w:txbxContent><w:p/></w:txbxContent></v:textbox>"));
        ASSERT_EQ(run.Objects().size(), 1u);
        const DrawingObject& box = run.Objects()[0];
        // A text box outside any shape makes an object of its own, with a shape type reserved for
        // it.
        EXPECT_EQ(box.shapeType, kStandaloneTextBoxShape);
        EXPECT_EQ(box.insetLeft, c.left);
        EXPECT_EQ(box.insetTop, c.top);
        EXPECT_EQ(box.insetRight, c.right);
        EXPECT_EQ(box.insetBottom, c.bottom);
        EXPECT_TRUE(box.Has(DrawingFlag::TextBoxContent));
    }
}

TEST(Vml, TextBoxContentIsCapturedUnlessThePictureTakesTheShapeOver)
{
    const std::string box =
        "<v:textbox><w:txbxContent><w:p><w:r><w:t>boxed</w:t></w:r></w:p></w:txbxContent></v:textbox>";
    {
        DrawingRun run(PictureDocx());
        // Without a picture the text box's content is kept as XML with the shape, to be read
        // later.
        run.Run(Pict(Shape("style=\"width:1in;height:1in\"", box + kSquare)));
        ASSERT_EQ(run.Objects().size(), 1u);
        const DrawingObject& shape = run.Objects()[0];
        EXPECT_TRUE(shape.Has(DrawingFlag::TextBoxContent));
        EXPECT_NE(shape.textBox.xml.find("boxed"), std::string::npos);
    }
    {
        DrawingRun run(PictureDocx());
        // The picture comes after the text box here and still wins: the shape ends as a picture,
        // with neither the flag nor any of the boxed text left.
        run.Run(Pict(Shape("style=\"width:1in;height:1in\"", box + kImage1 + kSquare)));
        ASSERT_EQ(run.Objects().size(), 1u);
        const DrawingObject& shape = run.Objects()[0];
        EXPECT_FALSE(shape.Has(DrawingFlag::TextBoxContent));
        EXPECT_TRUE(shape.textBox.xml.empty());
        EXPECT_EQ(shape.kind, DrawingKind::Picture);
    }
}

TEST(Vml, ShapeTypeMergeOrder)
{
    const std::string type =
        "<v:shapetype id=\"t1\" fillcolor=\"#ff0000\" o:spt=\"75\" strokeweight=\"2pt\"/>";
    struct Case
    {
        const char* attributes;
        std::uint32_t fill;
    };
    // Attributes are applied in the order in which they are written, so the place of type among
    // them matters. An unknown type changes nothing. Colours are held with red in the low byte:
    // #ff0000 is 0x0000FF.
    const Case cases[] = {
        // What the shape says before naming its type, the type overwrites.
        {"fillcolor=\"#00ff00\" type=\"#t1\"", 0x0000FF},
        {"type=\"#t1\" fillcolor=\"#00ff00\"", 0x00FF00},
        {"type=\"#missing\" fillcolor=\"#00ff00\"", 0x00FF00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        DrawingRun run(PictureDocx());
        run.Run(Pict(type + Shape(std::string("style=\"width:1in;height:1in\" ") + c.attributes, kSquare)));
        ASSERT_EQ(run.Objects().size(), 1u);
        EXPECT_EQ(run.Objects()[0].fillColor, c.fill);
    }
    DrawingRun run(PictureDocx());
    run.Run(Pict(type + Shape("type=\"#t1\" style=\"width:1in;height:1in\"", kSquare)));
    ASSERT_EQ(run.Objects().size(), 1u);
    // The shape names neither value itself, so both come from the type: o:spt gives 75, and a
    // stroke of 2pt is 40 twips.
    EXPECT_EQ(run.Objects()[0].shapeType, 75u);
    EXPECT_EQ(run.Objects()[0].strokeWeight, 40);
    // The frame is the shape's own.
    EXPECT_EQ(run.Objects()[0].right, 1440);
}

TEST(Vml, ShapeTypeForgetsAnItemThatItsContainerCutAway)
{
    // One run serves all three steps, because the test is about state that outlasts a container.
    // The type remembers its picture by item number, and that number can be given to another
    // picture once the first has been removed.
    DrawingRun run(PictureDocx());
    // The shape type's picture is the inline shape's, and goes with its container.
    run.Run(Pict("<v:shapetype id=\"t1\">" + kImage1 + "</v:shapetype>" +
                 Shape("type=\"#t1\" style=\"width:1in;height:1in\"", "")));
    ASSERT_EQ(run.InlineCount(), 1u);
    EXPECT_EQ(run.Inline(0).partName, u"/word/media/image1.png");
    // A floating picture takes the first place of the anchored items again.
    run.Run(Pict(Shape("style=\"width:1in;height:1in\"", kImage2 + kSquare)));
    // A later shape of that type must not show the other picture.
    run.Run(Pict(Shape("type=\"#t1\" style=\"width:1in;height:1in\"", kSquare)));
    ASSERT_EQ(run.Objects().size(), 2u);
    // The second picture now holds number 1, the number a stale type would still point to. The
    // type and the later shape must both have 0 instead.
    EXPECT_EQ(run.Objects()[0].item, 1u);
    EXPECT_EQ(run.Objects()[1].item, 0u);
    EXPECT_EQ(run.Drawings().shapeTypes.at(0).item, 0u);
}

// The embedded parts hold plain words, not storages. That is enough for tests of which entry a
// shape is bound to, since those look at part names and entry numbers.
DocxBuilder ObjectDocx()
{
    DocxBuilder docx = PictureDocx();
    const std::string ole = "application/vnd.openxmlformats-officedocument.oleObject";
    docx.Part("word/embeddings/oleObject1.bin", "first", ole);
    docx.Part("word/embeddings/oleObject2.bin", "second", ole);
    docx.MainRelationship("rIdOle1", "oleObject", "embeddings/oleObject1.bin");
    docx.MainRelationship("rIdOle2", "oleObject", "embeddings/oleObject2.bin");
    return docx;
}

// The shape comes before its OLEObject element, so the entry is not known yet when the shape is
// read. The two are tied by the ShapeID, which is the same for each call of this helper.
std::string Object(const std::string& shapeChildren, const std::string& oleRel,
                   const std::string& aspect = "Content")
{
    return "<w:object w:dxaOrig=\"1440\" w:dyaOrig=\"720\">" +
           Shape("id=\"_x0000_i1025\" type=\"#_x0000_t75\" style=\"width:1in;height:.5in\"", shapeChildren) +
           "<o:OLEObject Type=\"Embed\" ProgID=\"Package\" ShapeID=\"_x0000_i1025\" DrawAspect=\"" + aspect +
           "\" ObjectID=\"_1\" r:id=\"" + oleRel + "\"/></w:object>";
}

TEST(Vml, EmbeddedObjectsBindTheEntryOfTheirOwnContainer)
{
    DrawingRun run(ObjectDocx());
    // Shape ids start again in every part: both objects use the same one.
    run.Run(Object(kImage1, "rIdOle1") + Object(kImage2, "rIdOle2"));
    // A picture that happens to carry the same id, as one in a header would, is no object.
    run.Run(Pict(Shape("id=\"_x0000_i1025\" style=\"width:1in;height:1in\"", kImage1)));
    // Entries pile up over the containers in document order, so the second object's entry is
    // number 2 even though its shape id is the same as the first's.
    ASSERT_EQ(run->Drawings().oleEntries.size(), 2u);
    EXPECT_EQ(run->Drawings().oleEntries[1].partName, u"/word/embeddings/oleObject2.bin");
    ASSERT_EQ(run.InlineCount(), 3u);
    EXPECT_EQ(run.Inline(0).oleEntry, 1u);
    EXPECT_EQ(run.Inline(1).oleEntry, 2u);
    EXPECT_EQ(run.Inline(1).partName, u"/word/media/image2.png");
    // Binding by id alone would give this picture an entry of an earlier object. Its own container
    // has none, so it stays at 0.
    EXPECT_EQ(run.Inline(2).oleEntry, 0u);
    // A w:object leaves nothing floating.
    EXPECT_TRUE(run.Objects().empty());
    EXPECT_TRUE(run.Anchors().empty());
}

TEST(Vml, EmbeddedObjectBindsTheFirstEntryOfItsIdInItsContainerEitherWay)
{
    auto entry = [](const std::string& rel) {
        return "<o:OLEObject Type=\"Embed\" ProgID=\"Package\" ShapeID=\"s1\" DrawAspect=\"Content\" "
               "r:id=\"" +
               rel + "\"/>";
    };
    const std::string shape1 = Shape("id=\"s1\" style=\"width:1in;height:.5in\"", kImage1);
    const std::string shape2 = Shape("id=\"s1\" style=\"width:1in;height:.5in\"", kImage2);
    DrawingRun run(ObjectDocx());
    // Entries before their shape, then a shape before its entries, all of one id: each shape
    // takes the first entry of its own container.
    run.Run("<w:object>" + entry("rIdOle2") + entry("rIdOle1") + shape1 + "</w:object><w:object>" + shape2 +
            entry("rIdOle1") + entry("rIdOle2") + "</w:object>");
    // All four elements make an entry, numbered in document order: 1 and 2 in the first container,
    // 3 and 4 in the second. The shapes therefore take 1 and 3, whichever side of the shape the
    // entries stand on.
    ASSERT_EQ(run->Drawings().oleEntries.size(), 4u);
    ASSERT_EQ(run.InlineCount(), 2u);
    EXPECT_EQ(run.Inline(0).oleEntry, 1u);
    EXPECT_EQ(run.Inline(0).partName, u"/word/media/image1.png");
    EXPECT_EQ(run.Inline(1).oleEntry, 3u);
    EXPECT_EQ(run.Inline(1).partName, u"/word/media/image2.png");
}

TEST(Vml, EmbeddedObjectWithoutPreviewKeepsItsPlace)
{
    {
        // The storage is still tried; the size comes from the shape.
        DrawingRun run(ObjectDocx());
        // The relationship does not exist, so there is no picture to take a size from. The shape's
        // style gives 1in by .5in, which is 1440 by 720 twips.
        run.Run(Object("<v:imagedata r:id=\"rIdMissing\"/>", "rIdOle1"));
        ASSERT_EQ(run.InlineCount(), 1u);
        EXPECT_EQ(run.Inline(0).oleEntry, 1u);
        EXPECT_EQ(run.Inline(0).width, 1440u);
        EXPECT_EQ(run.Inline(0).height, 720u);
        EXPECT_EQ(run.Text(), u"\x01");
    }
    {
        // No object can be had either: a placeholder stands in its place.
        DrawingRun run(ObjectDocx());
        // An object shown as an icon, with no image at all, is not bound to its entry. The item
        // keeps its character in the text but has entry 0 and a fixed link name.
        run.Run(Object("", "rIdOle1", "Icon"));
        ASSERT_EQ(run.InlineCount(), 1u);
        EXPECT_EQ(run.Inline(0).oleEntry, 0u);
        EXPECT_EQ(run.Inline(0).linkName, u"Unknown Format");
    }
}

TEST(Vml, ObjectInTheTextOfATextBox)
{
    // While a text box's text is read, its shape is current and owns the text.
    DrawingRun run(ObjectDocx());
    // This sets by hand the state in which a text box's content is read: one object, numbered 1,
    // that is both current and the owner of the text, and a fresh container. The w:object then
    // opens its own container inside that state.
    run.Drawings().objects.emplace_back();
    run.Drawings().current = 1;
    run.Drawings().textBoxOwner = 1;
    run.Drawings().container = {};
    run.Run(Object(kImage1, "rIdOle1"));
    // The object's shape came and went with its container; the box is current again.
    EXPECT_EQ(run.Objects().size(), 1u);
    // If current were left on the removed shape, whatever follows in the text box would be applied
    // to an object that no longer exists.
    EXPECT_EQ(run.Drawings().current, 1u);
    ASSERT_EQ(run.InlineCount(), 1u);
    EXPECT_EQ(run.Inline(0).oleEntry, 1u);
}

TEST(Vml, HostMayAskForPreviewsOnly)
{
    DrawingRun run(ObjectDocx(), filter_options::kNoOleObjects);
    run.Run(Object(kImage1, "rIdOle1"));
    // With this option no entry is made at all, so the shape has nothing to bind and is imported
    // as the plain picture that it shows.
    EXPECT_TRUE(run->Drawings().oleEntries.empty());
    ASSERT_EQ(run.InlineCount(), 1u);
    EXPECT_EQ(run.Inline(0).oleEntry, 0u);
    EXPECT_EQ(run.Inline(0).partName, u"/word/media/image1.png");
}

TEST(Vml, EveryObjectCharacterKeepsItsItemInTheWrittenBlock)
{
    // A picture whose bytes are missing still takes its place, so the ones after it keep theirs.
    DocxBuilder docx = ObjectDocx();
    docx.Body(
        "<w:p><w:r>" + Pict(Shape("style=\"width:1in;height:1in\"", "<v:imagedata r:id=\"rIdMissing\"/>")) +
        Pict(Shape("style=\"width:1in;height:1in\"", kImage1)) + Object("", "rIdOle1") + "</w:r></w:p>");
    // This goes through the whole import and reads the written stream back, where the other tests
    // look at the state in memory.
    const hosttest::HostStream stream = hosttest::ReadHostStream(ImportToStream(docx));
    ASSERT_EQ(stream.blocks.size(), 1u);
    EXPECT_EQ(stream.blocks[0].Body(), u"\x01\x01\n");
    // The item count must equal the number of \x01 characters in the body, two of each here.
    // Characters and items correspond by order, so one too few would shift every later picture
    // onto the wrong character.
    EXPECT_EQ(stream.blocks[0].objectItemCount, 2u);
}

} // namespace
