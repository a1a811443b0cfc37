// What a host reads, through QZ_Import, of markup that stands for the document as a reader sees it:
// tracked changes taken as accepted, alternate content replaced by the branch that the filter can
// read, positional tabs, and the base text of ruby annotations.
#include "support/docx_builder.h"
#include "support/host_conversions.h"
#include "support/host_stream_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Builds the package, converts it and parses the stream that comes back. The result is checked
// with EXPECT_EQ because a gtest ASSERT_ macro returns without a value and so cannot stand in a
// function that returns one.
hosttest::HostStream Import(const DocxBuilder& docx)
{
    const HostConversion conversion = HostImport(docx.Build());
    EXPECT_EQ(conversion.result, VK15_OK);
    // A failed conversion is not parsed. The caller gets an empty stream instead, which is why the
    // tests assert that blocks is not empty, or check the number of sections, before they index
    // into them.
    if (conversion.result != VK15_OK)
        return {};
    return hosttest::ReadHostStream(conversion.output);
}

hosttest::HostStream ImportBody(const std::string& body)
{
    DocxBuilder docx;
    docx.Body(body);
    return Import(docx);
}

// Gives the raw bytes, for tests that compare whole streams rather than what is parsed from them.
// The result code is not looked at here, so the caller has to make sure that it compares real
// output.
std::vector<std::uint8_t> StreamOf(const std::string& body)
{
    DocxBuilder docx;
    docx.Body(body);
    return HostImport(docx.Build()).output;
}

// The content goes in as raw markup, without escaping, so it may begin with a w:pPr and may hold
// change marks or alternate content as well as runs.
std::string Para(const std::string& content)
{
    return "<w:p>" + content + "</w:p>";
}

// `rows` rows of `cells` cells, each holding one paragraph with the number of its cell.
std::string Table(int rows, int cells)
{
    std::string xml = "<w:tbl>";
    for (int row = 0; row < rows; ++row) {
        xml += "<w:tr>";
        // The numbers run on from row to row: in Table(2, 2) the second row starts at 1 * 2 + 0 =
        // 2, so its cells read 2 and 3. The text of a stream thus tells which table was read.
        for (int cell = 0; cell < cells; ++cell)
            xml += "<w:tc>" + Para(TextRun(std::to_string(row * cells + cell))) + "</w:tc>";
        xml += "</w:tr>";
    }
    return xml + "</w:tbl>";
}

// Both declarations begin with a space because they are set directly after an element's name.
const std::string kW14 = " xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\"";
const std::string kWps = " xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\"";

// The declarations stand on the mc:AlternateContent element and so are in scope for its branches.
// A caller that passes its own replaces the w14 declaration rather than adding to it.
std::string Alternate(const std::string& branches, const std::string& declarations = kW14)
{
    return "<mc:AlternateContent" + declarations + ">" + branches + "</mc:AlternateContent>";
}

// `needs` is the list of namespace prefixes, separated by spaces, that Requires holds.
// `declarations` stands on the choice itself, so that a case can bind a prefix on the very element
// whose Requires uses it.
std::string Choice(const std::string& needs, const std::string& content, const std::string& declarations = "")
{
    return "<mc:Choice Requires=\"" + needs + "\"" + declarations + ">" + content + "</mc:Choice>";
}

std::string Fallback(const std::string& content)
{
    return "<mc:Fallback>" + content + "</mc:Fallback>";
}

} // namespace

// ---- Tracked changes ----

TEST(AcceptedChanges, InsertedAndMovedTextIsReadWhatWasDeletedOrMovedAwayIsNot)
{
    // MainText ends a paragraph with a line feed, hence the one that closes each expected text. In
    // the nested case a deletion wins whichever way round the marks lie: "x" is an insertion
    // within a deletion, "y" a deletion within an insertion, and only "z", which is just inserted,
    // is left.
    const struct
    {
        const char* what;
        std::string body;
        const char16_t* text;
    } cases[] = {
        {"runs of a paragraph",
         Para(TextRun("kept ") + "<w:ins w:id=\"1\" w:author=\"a\">" + TextRun("inserted ") +
              "</w:ins><w:del w:id=\"2\" w:author=\"a\"><w:r><w:delText>gone</w:delText></w:r></w:del>"
              "<w:moveFrom w:id=\"3\" w:author=\"a\">" +
              TextRun("away") + "</w:moveFrom><w:moveTo w:id=\"4\" w:author=\"a\">" + TextRun("moved") +
              "</w:moveTo>"),
         u"kept inserted moved\n"},
        {"inside a hyperlink and a simple field",
         Para("<w:hyperlink w:anchor=\"x\"><w:ins>" + TextRun("link ") + "</w:ins></w:hyperlink>" +
              "<w:fldSimple w:instr=\"AUTHOR\"><w:moveTo>" + TextRun("me") + "</w:moveTo></w:fldSimple>"),
         u"link me\n"},
        {"whole paragraphs", "<w:ins>" + Para(TextRun("new paragraph")) + "</w:ins>" + Para(TextRun("last")),
         u"new paragraph\nlast\n"},
        {"changes inside changes",
         Para("<w:del><w:ins>" + TextRun("x") + "</w:ins></w:del><w:ins><w:del>" + TextRun("y") + "</w:del>" +
              TextRun("z") + "</w:ins>"),
         u"z\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ImportBody(c.body).MainText(), c.text);
    }
}

TEST(AcceptedChanges, InsertionsInTablesHeadersAndSectionBreaks)
{
    DocxBuilder docx;
    // AddHeader gives the relationship id, which the section properties at the end of the body
    // then name in r:id.
    const std::string header = docx.AddHeader(Para("<w:ins>" + TextRun("inserted header") + "</w:ins>"));
    // A section ends inside an inserted paragraph: both passes over the body must see it.
    docx.Body(
        "<w:ins>" +
        Para("<w:pPr><w:sectPr><w:pgSz w:w=\"10000\" w:h=\"15840\"/></w:sectPr></w:pPr>" + TextRun("first")) +
        "</w:ins><w:tbl><w:tr><w:tc>" + Para("<w:ins>" + TextRun("cell") + "</w:ins>") + "</w:tc><w:tc>" +
        Para(TextRun("two")) + "</w:tc></w:tr></w:tbl>" + Para(TextRun("after")) +
        "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"" + header + "\"/></w:sectPr>");
    const hosttest::HostStream stream = Import(docx);
    // The inserted paragraph, the inserted run in the first cell and the unmarked text come out in
    // document order, and a cell's paragraph ends with a line feed like any other.
    EXPECT_EQ(stream.MainText(), u"first\ncell\ntwo\nafter\n");
    // The break inside w:ins ends the first section, and the w:sectPr that closes the body
    // describes the second. If the break were missed, there would be one section and the width of
    // 10000 would be lost.
    ASSERT_EQ(stream.sections.size(), 2u);
    EXPECT_EQ(stream.sections[0].header.pageWidth, 10000u);
    ASSERT_FALSE(stream.blocks.empty());
    ASSERT_EQ(stream.blocks[0].rows.size(), 1u);
    // The insertion within the first cell must not change the shape of the table, which stays one
    // row of two cells.
    EXPECT_EQ(stream.blocks[0].rows[0].cells.size(), 2u);
    // The header is referred to by the last w:sectPr, so it belongs to sections[1]. The default
    // header is found at index 0 of the stories. Unlike MainText, Body gives the text without a
    // closing line feed.
    const auto& headerStory = stream.sections[1].stories[0];
    ASSERT_TRUE(headerStory.has_value());
    EXPECT_EQ(headerStory->Body(), u"inserted header");
}

TEST(AcceptedChanges, RevisionMarksInPropertiesChangeNothing)
{
    // The same document with and without the marks of changes made to properties, marks of an
    // inserted or deleted paragraph mark, of an inserted row and cell: the streams are the same.
    const auto body = [](bool marks) {
        // With marks off this gives an empty string, so both documents come from the same
        // expression and differ in nothing but the marks.
        const auto mark = [marks](const std::string& xml) { return marks ? xml : std::string(); };
        // The old properties inside the change marks differ from the current ones: centred against
        // right, bold at size 40 against italic, a page of 5000 by 5000 against 11000 by 15000.
        // Taking an old value for a current one would therefore change the stream. The w:del in
        // the second paragraph's properties marks only its paragraph mark, so "two" must stay, as
        // a paragraph of its own.
        return "<w:p><w:pPr><w:jc w:val=\"right\"/>" +
               mark("<w:pPrChange w:id=\"1\" w:author=\"a\"><w:pPr><w:jc w:val=\"center\"/><w:ind "
                    "w:left=\"720\"/></w:pPr></w:pPrChange>") +
               "<w:rPr>" + mark("<w:ins w:id=\"2\" w:author=\"a\"/>") + "<w:b/></w:rPr></w:pPr>" +
               "<w:r><w:rPr><w:i/>" +
               mark("<w:rPrChange w:id=\"3\" w:author=\"a\"><w:rPr><w:b/><w:sz "
                    "w:val=\"40\"/></w:rPr></w:rPrChange>") +
               "</w:rPr><w:t>one</w:t></w:r></w:p>" + "<w:p><w:pPr><w:rPr>" +
               mark("<w:del w:id=\"4\" w:author=\"a\"/>") + "</w:rPr></w:pPr>" + TextRun("two") + "</w:p>" +
               "<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/>" +
               mark("<w:tblPrChange w:id=\"5\" w:author=\"a\"><w:tblPr><w:jc "
                    "w:val=\"center\"/></w:tblPr></w:tblPrChange>") +
               "</w:tblPr><w:tr><w:trPr>" + mark("<w:ins w:id=\"6\" w:author=\"a\"/>") +
               "</w:trPr><w:tc><w:tcPr>" + mark("<w:cellIns w:id=\"7\" w:author=\"a\"/>") + "</w:tcPr>" +
               Para(TextRun("cell")) + "</w:tc></w:tr></w:tbl>" + Para(TextRun("end")) +
               "<w:sectPr><w:pgSz w:w=\"11000\" w:h=\"15000\"/>" +
               mark("<w:sectPrChange w:id=\"8\" w:author=\"a\"><w:sectPr><w:pgSz w:w=\"5000\" "
                    "w:h=\"5000\"/></w:sectPr></w:sectPrChange>") +
               "</w:sectPr>";
    };
    const std::vector<std::uint8_t> plain = StreamOf(body(false));
    // Without this check two failed conversions, both with empty output, would compare equal and
    // the test would pass.
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(StreamOf(body(true)), plain);
}

// ---- Alternate content ----

TEST(AlternateContent, TheFirstBranchThatTheFilterReadsStandsInItsPlace)
{
    // Here the namespaces behind v and o count as read, and the one behind w14 does not. A choice
    // is taken only if all the prefixes it needs are read, so "v w14" falls through to the
    // fallback, and a blank Requires does not count as satisfied. What decides is the namespace
    // and not the prefix: x bound to the VML namespace is taken, while v bound again to
    // urn:unknown is refused.
    const struct
    {
        const char* what;
        std::string alternate;
        const char16_t* text;
    } cases[] = {
        {"a choice that needs a namespace not read",
         Alternate(Choice("w14", TextRun("choice")) + Fallback(TextRun("fallback"))), u"fallback"},
        {"a choice that needs only namespaces read",
         Alternate(Choice("v", TextRun("choice")) + Fallback(TextRun("fallback"))), u"choice"},
        {"the first readable of two choices",
         Alternate(Choice("w14", TextRun("first")) + Choice("v o", TextRun("second")) +
                   Fallback(TextRun("fallback"))),
         u"second"},
        {"a choice that needs two namespaces, one not read",
         Alternate(Choice("v w14", TextRun("choice")) + Fallback(TextRun("fallback"))), u"fallback"},
        {"a prefix that nothing declares",
         Alternate(Choice("zz", TextRun("choice")) + Fallback(TextRun("fallback"))), u"fallback"},
        {"no prefix at all", Alternate(Choice(" ", TextRun("choice")) + Fallback(TextRun("fallback"))),
         u"fallback"},
        {"a prefix declared on the choice itself",
         Alternate(Choice("x", TextRun("choice"), " xmlns:x=\"urn:schemas-microsoft-com:vml\"") +
                   Fallback(TextRun("fallback"))),
         u"choice"},
        {"a read prefix bound again to a namespace not read",
         Alternate(Choice("v", TextRun("choice")) + Fallback(TextRun("fallback")),
                   " xmlns:v=\"urn:unknown\""),
         u"fallback"},
        {"no readable choice and no fallback", Alternate(Choice("w14", TextRun("choice"))), u""},
        {"alternate content in the branch taken",
         Alternate(
             Choice("w14", TextRun("outer choice")) +
             Fallback(Alternate(Choice("v", TextRun("inner choice")) + Fallback(TextRun("inner fallback"))))),
         u"inner choice"},
        {"what is not a branch", Alternate(TextRun("stray") + Choice("v", TextRun("choice"))), u"choice"},
        {"a branch outside alternate content", Choice("v", TextRun("loose")), u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The brackets are runs on either side of the alternate content. They show that the text
        // around it survives, and they give the cases that expect nothing something to compare: an
        // empty text must come out as "[]" and a line feed.
        EXPECT_EQ(ImportBody(Para(TextRun("[") + c.alternate + TextRun("]"))).MainText(),
                  u"[" + std::u16string(c.text) + u"]\n");
    }
}

TEST(AlternateContent, BlocksOfTheBranchTakenShapeTablesAndSections)
{
    // The choice's table of one row of three cells and its section break are not read; the
    // fallback's two rows of two cells and its section break are, in both passes over the body.
    const std::string sectionBreak =
        Para("<w:pPr><w:sectPr><w:pgSz w:w=\"9000\" w:h=\"15840\"/></w:sectPr></w:pPr>" + TextRun("break"));
    // The two branches differ in every count checked below. The choice would give one row of three
    // cells and, with its two breaks, three sections; the fallback gives two rows of two cells and
    // two sections. A pass that took the other branch, or both, would show up in the rows or in
    // the sections.
    const hosttest::HostStream stream =
        ImportBody(Alternate(Choice("w14", Table(1, 3) + sectionBreak + sectionBreak) +
                             Fallback(Table(2, 2) + sectionBreak)) +
                   Para(TextRun("last")) + "<w:sectPr/>");
    // The digits 0 to 3 are the four cells of Table(2, 2). Reading the choice as well would put 0,
    // 1, 2 and two more "break" paragraphs in front.
    EXPECT_EQ(stream.MainText(), u"0\n1\n2\n3\nbreak\nlast\n");
    ASSERT_EQ(stream.sections.size(), 2u);
    EXPECT_EQ(stream.sections[0].header.pageWidth, 9000u);
    ASSERT_FALSE(stream.blocks.empty());
    const auto& rows = stream.blocks[0].rows;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].cells.size(), 2u);
    EXPECT_EQ(rows[1].cells.size(), 2u);
}

TEST(AlternateContent, PropertiesOfTheBranchTakenApply)
{
    // The alternate content stands inside w:rPr here, so its branches hold properties instead of
    // runs. The choice would make the run bold, the fallback makes it italic.
    const hosttest::HostStream stream =
        ImportBody(Para("<w:r><w:rPr>" + Alternate(Choice("w14", "<w:b/>") + Fallback("<w:i/>")) +
                        "</w:rPr><w:t>x</w:t></w:r>"));
    ASSERT_FALSE(stream.blocks.empty());
    const hosttest::Block& block = stream.blocks[0];
    ASSERT_FALSE(block.runs.empty());
    // A run's format number counts from 1, hence the - 1. A run with format 0 would make at()
    // throw rather than read outside the list.
    const LogFontHead& font = block.charFormats.at(block.runs[0].format - 1).font;
    EXPECT_EQ(font.italic, 1);
    // 400 is the normal weight. A value of 700 would mean that the bold of the refused choice was
    // applied.
    EXPECT_EQ(font.weight, 400);
}

TEST(AlternateContent, ATextBoxDrawnForNewerReadersKeepsItsTextInItsFallback)
{
    // As recent word processors write every text box: a shape of a namespace that the filter does
    // not read, and the same box in VML.
    const std::string box = "<w:txbxContent>" + Para(TextRun("boxed")) + "</w:txbxContent>";
    // Both branches hold the same text, so the text alone cannot tell whether a box was read
    // twice; the count of one text box below does that. kWps is passed because Requires names wps,
    // which the default declaration does not bind.
    const std::string alternate = Alternate(
        Choice("wps", "<w:drawing><wp:anchor><wps:wsp><wps:txbx>" + box +
                          "</wps:txbx></wps:wsp></wp:anchor></w:drawing>") +
            Fallback("<w:pict><v:shape style=\"position:absolute;width:100pt;height:50pt\"><v:textbox>" +
                     box + "</v:textbox><w10:wrap type=\"square\"/></v:shape></w:pict>"),
        kWps);
    const hosttest::HostStream stream = ImportBody(Para("<w:r>" + alternate + "</w:r>" + TextRun("text")));
    ASSERT_FALSE(stream.blocks.empty());
    // The text of the box belongs to the box alone and must not appear in the main text as well.
    EXPECT_EQ(stream.MainText(), u"text\n");
    ASSERT_EQ(stream.blocks[0].textBoxes.size(), 1u);
    EXPECT_EQ(stream.blocks[0].textBoxes[0], u"boxed");
}

// ---- Positional tabs and ruby ----

TEST(ReaderText, APositionalTabIsATab)
{
    DocxBuilder docx;
    // The alignment and the leader have no counterpart in what is expected: the element comes out
    // as a plain tab character, in the body and in the footer alike.
    const std::string ptab =
        "<w:r><w:ptab w:relativeTo=\"margin\" w:alignment=\"right\" w:leader=\"none\"/></w:r>";
    const std::string footer = docx.AddFooter(Para(TextRun("everything") + ptab + TextRun("Page ")));
    docx.Body(Para(TextRun("a") + ptab + TextRun("b")) +
              "<w:sectPr><w:footerReference w:type=\"default\" r:id=\"" + footer + "\"/></w:sectPr>");
    const hosttest::HostStream stream = Import(docx);
    EXPECT_EQ(stream.MainText(), u"a\tb\n");
    ASSERT_EQ(stream.sections.size(), 1u);
    // The default footer is found at index 2 of the stories, where the default header has index 0.
    const auto& footerStory = stream.sections[0].stories[2];
    ASSERT_TRUE(footerStory.has_value());
    EXPECT_EQ(footerStory->Body(), u"everything\tPage ");
}

TEST(ReaderText, RubyKeepsItsBaseTextAsRunsOfTheirOwn)
{
    // The annotation (w:rt) is not the document's text; the base's runs start from the paragraph
    // as any run does, and the holding run's own text after the ruby keeps its properties.
    const std::string ruby = "<w:ruby><w:rubyPr><w:hps w:val=\"11\"/></w:rubyPr><w:rt>" + TextRun("above") +
                             "</w:rt><w:rubyBase>" + TextRun("base", "<w:i/>") +
                             "<w:bookmarkStart w:id=\"1\" w:name=\"b\"/><w:ins>" + TextRun("+") +
                             "</w:ins></w:rubyBase></w:ruby>";
    // The ruby sits inside a bold run that goes on with "!" after it. The base holds an italic
    // run, then a bookmark and an inserted run, neither of which may cut the base short.
    const hosttest::HostStream stream =
        ImportBody(Para(TextRun("[") + "<w:r><w:rPr><w:b/></w:rPr>" + ruby + "<w:t>!</w:t></w:r>"));
    EXPECT_EQ(stream.MainText(), u"[base+!\n");
    ASSERT_FALSE(stream.blocks.empty());
    const hosttest::Block& block = stream.blocks[0];
    // Positions in the runs count from 1, although the text itself is indexed from 0. In "[base+!"
    // the bracket is at 1, "base" at 2 to 5, "+" at 6 and "!" at 7. A run covers start up to, but
    // not including, start + length.
    const auto fontAt = [&block](std::size_t position) -> LogFontHead {
        for (const hosttest::Run& run : block.runs) {
            if (position >= run.start && position < std::size_t{run.start} + run.length)
                return block.charFormats.at(run.format - 1).font;
        }
        // A position that no run covers is reported as a failure, and a default font is returned
        // so that the remaining checks still run.
        ADD_FAILURE() << "no run at " << position;
        return {};
    };
    EXPECT_EQ(fontAt(2).italic, 1); // "base"
    // The normal weight shows that the bold of the run holding the ruby does not reach the base
    // text.
    EXPECT_EQ(fontAt(2).weight, 400);
    EXPECT_EQ(fontAt(6).italic, 0);   // "+"
    EXPECT_EQ(fontAt(7).weight, 700); // "!"
}

// ---- Text boxes of any VML shape ----

TEST(ReaderText, ATextBoxInAnyVmlShapeKeepsItsText)
{
    const std::string box =
        "<v:textbox><w:txbxContent>" + Para(TextRun("boxed")) + "</w:txbxContent></v:textbox>";
    // Begins with a space because it is added directly after an element's name or its last
    // attribute.
    const std::string frame =
        " style=\"position:absolute;margin-left:10pt;margin-top:10pt;width:100pt;height:50pt\"";
    // The shapes differ in element name and the box inside stays the same. In the two group cases
    // the inner size is in the group's own units: 1000 of 2000 across and 500 of 1000 down, which
    // is half of the group's 100pt by 50pt.
    const struct
    {
        const char* what;
        std::string pict;
    } cases[] = {
        {"an oval", "<v:oval" + frame + ">" + box + "</v:oval>"},
        {"a rounded rectangle", "<v:roundrect arcsize=\"10923f\"" + frame + ">" + box + "</v:roundrect>"},
        {"a line", "<v:line from=\"0,0\" to=\"100pt,50pt\"" + frame + ">" + box + "</v:line>"},
        {"a polyline", "<v:polyline points=\"0,0,10,10\"" + frame + ">" + box + "</v:polyline>"},
        {"a rectangle in a group",
         "<v:group" + frame +
             " coordsize=\"2000,1000\"><v:rect style=\"position:absolute;width:1000;height:500\">" + box +
             "</v:rect></v:group>"},
        {"an oval in a group",
         "<v:group" + frame +
             " coordsize=\"2000,1000\"><v:oval style=\"position:absolute;width:1000;height:500\">" + box +
             "</v:oval></v:group>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const hosttest::HostStream stream = ImportBody(
            Para("<w:r><w:pict>" + c.pict + "<w10:wrap type=\"square\"/></w:pict></w:r>" + TextRun("text")));
        ASSERT_FALSE(stream.blocks.empty());
        EXPECT_EQ(stream.MainText(), u"text\n");
        // Exactly one box, so a shape within a group is not counted once for itself and again for
        // the group.
        ASSERT_EQ(stream.blocks[0].textBoxes.size(), 1u);
        EXPECT_EQ(stream.blocks[0].textBoxes[0], u"boxed");
    }
}

TEST(ReaderText, AShapeReadForItsTextBoxAloneLeavesNothingWithoutOne)
{
    // An oval filled with a picture is not drawn: the picture of the shape beside it stays the
    // container's inline object.
    DocxBuilder docx;
    // The bytes are not a real PNG image. The test looks only at how many objects the block
    // reports, not at a picture.
    docx.Part("word/media/image1.png", "PNGDATA!", "image/png");
    docx.MainRelationship("rIdImg", "image", "media/image1.png");
    docx.Body(Para(
        "<w:r><w:pict><v:shape style=\"width:100pt;height:50pt\"><v:imagedata r:id=\"rIdImg\"/></v:shape>"
        "<v:oval style=\"position:absolute;width:100pt;height:50pt\"><v:fill r:id=\"rIdImg\" "
        "type=\"frame\"/><v:imagedata r:id=\"rIdImg\"/></v:oval></w:pict></w:r>"));
    const hosttest::HostStream stream = Import(docx);
    ASSERT_FALSE(stream.blocks.empty());
    // The character U+0001 stands in the text for the inline object. One such character is
    // expected, for the v:shape; the oval names the same picture twice and must add nothing to the
    // text or to the two counts below.
    EXPECT_EQ(stream.MainText(), u"\x01\n");
    EXPECT_EQ(stream.blocks[0].objectItemCount, 1u);
    EXPECT_EQ(stream.blocks[0].objectRecordCount, 0u);
}

// ---- Paragraph shading over a style's ----

TEST(ReaderText, AParagraphsOwnShadingReplacesItsStylesOnTheRuns)
{
    DocxBuilder docx;
    // Red paragraphs; the second style also gives its runs a yellow shading of their own.
    docx.Styles(
        "<w:style w:type=\"paragraph\" w:styleId=\"Red\"><w:name w:val=\"Red\"/><w:pPr><w:shd "
        "w:val=\"clear\" w:color=\"auto\" w:fill=\"FF0000\"/></w:pPr></w:style>"
        "<w:style w:type=\"paragraph\" w:styleId=\"RedYellow\"><w:name w:val=\"RedYellow\"/><w:pPr><w:shd "
        "w:val=\"clear\" w:color=\"auto\" w:fill=\"FF0000\"/></w:pPr><w:rPr><w:shd w:val=\"clear\" "
        "w:color=\"auto\" w:fill=\"FFFF00\"/></w:rPr></w:style>"
        "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/><w:pPr>"
        "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"0000FF\"/></w:pPr></w:style>");
    // A fill of auto is an explicit "no shading", which is not the same as leaving w:shd out: it
    // has to override the style, whereas a paragraph without the element takes the style's colour.
    const std::string none = "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"auto\"/>";
    const std::string green = "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"00FF00\"/>";
    const auto para = [](const std::string& properties) {
        return "<w:p><w:pPr>" + properties + "</w:pPr>" + TextRun("x") + "</w:p>";
    };
    // Seven paragraphs, each an "x" and its line feed. With positions counted from 1, the nth "x"
    // is at 2n - 1, which gives the odd positions 1 to 13 checked below. The fifth and sixth name
    // no style and so fall under Normal, the default, with its blue.
    docx.Body(para("<w:pStyle w:val=\"Red\"/>") + para("<w:pStyle w:val=\"Red\"/>" + none) +
              para("<w:pStyle w:val=\"Red\"/>" + green) + para("<w:pStyle w:val=\"RedYellow\"/>" + none) +
              para(none) + para("") + para("<w:pStyle w:val=\"Red\"/><w:shd w:val=\"nil\"/>"));
    const hosttest::HostStream stream = Import(docx);
    ASSERT_FALSE(stream.blocks.empty());
    const hosttest::Block& block = stream.blocks[0];
    // The shading is looked up on the runs, because that is where the colour of a paragraph or of
    // its style is expected to arrive.
    const auto backAt = [&block](std::size_t position) -> std::uint32_t {
        for (const hosttest::Run& run : block.runs) {
            if (position >= run.start && position < std::size_t{run.start} + run.length)
                return run.backColor;
        }
        ADD_FAILURE() << "no run at " << position;
        return 0;
    };
    // The expected values have red in the lowest byte, the reverse of the markup's order: FF0000
    // becomes 0x0000FF and FFFF00 becomes 0x00FFFF. Green reads the same both ways, so only the
    // other colours would reveal swapped bytes.
    EXPECT_EQ(backAt(1), 0x0000FFu) << "the style's red";
    EXPECT_EQ(backAt(3), kNoBackColor) << "no shading of the paragraph's own";
    EXPECT_EQ(backAt(5), 0x00FF00u) << "the paragraph's green";
    // The paragraph's "no shading" takes away the red that the style gives the paragraph, but not
    // the yellow that the same style gives its runs.
    EXPECT_EQ(backAt(7), 0x00FFFFu) << "the runs' own yellow stays";
    EXPECT_EQ(backAt(9), kNoBackColor) << "over the default paragraph style";
    EXPECT_EQ(backAt(11), 0xFF0000u) << "the default paragraph style's blue";
    // This w:shd has no fill attribute at all; the value nil alone must be enough to override the
    // style's red.
    EXPECT_EQ(backAt(13), kNoBackColor) << "a bare nil is no shading either";
}
