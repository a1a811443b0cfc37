// Paragraphs and runs as they reach the host: the characters that stand for breaks, tabs,
// hyphens and symbols, the marks that close paragraphs, and which formatting each run carries.
#include "import/text/imported_document.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The property group must be the first child of w:p, so it goes before the runs whatever the
// argument order. Without properties the element is left out altogether.
std::string Paragraph(const std::string& runs, const std::string& properties = "")
{
    return "<w:p>" + (properties.empty() ? "" : "<w:pPr>" + properties + "</w:pPr>") + runs + "</w:p>";
}

// Same layout as Paragraph: w:rPr goes ahead of the content, and only when there is something to
// put in it.
std::string RunOf(const std::string& content, const std::string& properties = "")
{
    return "<w:r>" + (properties.empty() ? "" : "<w:rPr>" + properties + "</w:rPr>") + content + "</w:r>";
}

// The document is a temporary, which is fine here because Text() returns a string of its own and
// not a view into the stream.
std::u16string BodyText(const std::string& body, std::uint32_t version = 1500)
{
    DocxBuilder docx;
    docx.Body(body);
    return ImportedDocument(docx, version).Text();
}

TEST(Paragraphs, MainStoryEndsWithAnEmptyFinalParagraph)
{
    DocxBuilder docx;
    docx.Body(Paragraph(RunOf("<w:t>Hello</w:t>")) + Paragraph(RunOf("<w:t>World</w:t>")));
    const ImportedDocument doc(docx);
    // The final paragraph's mark is a NUL. It is built with the count constructor, since a u""
    // literal converted to a string would end before it.
    EXPECT_EQ(ParagraphTexts(doc.Main()),
              (std::vector<std::u16string>{u"Hello\n", u"World\n", std::u16string(1, 0)}));
    // The runs cover the text before the final mark, without gaps.
    std::uint32_t next = 1;
    // Positions are 1-based. "Hello\n" and "World\n" fill 1 to 12 and the NUL is 13, so after the
    // last run next is 13, which is also the size of the text.
    for (const RunRecord& run : doc.Main().Runs()) {
        EXPECT_EQ(run.start, next);
        next = run.start + run.length;
    }
    EXPECT_EQ(next, doc.Main().Text().size());
}

// Code that takes the first paragraph or the first run, as FormatAt does with the first format,
// relies on there being one even when the body holds nothing.
TEST(Paragraphs, EmptyBodyStillHasOneParagraphAndRun)
{
    DocxBuilder docx;
    docx.Body("");
    const ImportedDocument doc(docx);
    EXPECT_EQ(doc.Text(), std::u16string(1, 0));
    EXPECT_EQ(doc.Main().Paragraphs().size(), 1u);
    EXPECT_EQ(doc.Main().Runs().size(), 1u);
}

TEST(Runs, CharactersWithAFixedRole)
{
    struct Case
    {
        const char* content;
        // The text of the run alone; the paragraph mark and the final NUL are added in the
        // comparison.
        std::u16string text;
        // The host version the stream is written for. A column break becomes 0x0E at 1500 but
        // leaves no character at 1400.
        std::uint32_t version = 1500;
    };
    const Case cases[] = {
        {"<w:t>a</w:t><w:tab/><w:t>b</w:t>", u"a\tb"},
        {"<w:br/>", u"\x0B"},
        {"<w:br w:type=\"textWrapping\" w:clear=\"all\"/>", u"\x0B"},
        {"<w:br w:type=\"page\"/>", u"\x0C"},
        {"<w:br w:type=\"column\"/>", u"\x0E"},
        {"<w:t>a</w:t><w:br w:type=\"column\"/>", u"a", 1400},
        {"<w:t>a</w:t><w:br w:type=\"line\"/>", u"a"},
        {"<w:cr/>", u"\x0B"},
        {"<w:softHyphen/>", u"\x1F"},
        {"<w:noBreakHyphen/>", u"-"},
        // The document's own paragraph marks are dropped; a carriage return is kept.
        {"<w:t>a&#10;b&#13;</w:t>", u"ab\r"},
        {"<w:t xml:space=\"preserve\"> x </w:t>", u" x "},
        {"<w:rPr><w:caps/></w:rPr><w:t>caps \u00e9</w:t>", u"CAPS \u00c9"},
        {"<w:rPr><w:caps w:val=\"off\"/></w:rPr><w:t>low</w:t>", u"low"},
        {"<w:delText>gone</w:delText><w:t>kept</w:t>", u"kept"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        EXPECT_EQ(BodyText(Paragraph(std::string("<w:r>") + c.content + "</w:r>"), c.version),
                  c.text + u"\n" + std::u16string(1, 0));
    }
}

// Inserted text counts as text and deleted text does not. Containers are looked through to their
// runs, but a content control's properties are not content: the "x" inside w:sdtPr must not show
// up, while the "d" inside w:sdtContent must.
TEST(Runs, ContainersAndTrackedChangesInsideAParagraph)
{
    const std::string body = Paragraph(
        RunOf("<w:t>a</w:t>") + "<w:ins>" + RunOf("<w:t>inserted</w:t>") + "</w:ins>" + "<w:del>" +
        RunOf("<w:delText>deleted</w:delText>") + "</w:del>" + "<w:customXml><w:customXmlPr/>" +
        RunOf("<w:t>b</w:t>") + "</w:customXml>" + "<w:smartTag><w:smartTagPr/>" + RunOf("<w:t>c</w:t>") +
        "</w:smartTag>" + "<w:sdt><w:sdtPr>" + RunOf("<w:t>x</w:t>") + "</w:sdtPr><w:sdtContent>" +
        RunOf("<w:t>d</w:t>") + "</w:sdtContent></w:sdt>" + "<w:hyperlink>" + RunOf("<w:t>e</w:t>") +
        "</w:hyperlink>" + "<w:proofErr w:type=\"spellStart\"/><w:bookmarkStart w:id=\"0\" w:name=\"m\"/>" +
        RunOf("<w:t>f</w:t>"));
    EXPECT_EQ(BodyText(body), u"ainsertedbcdef\n" + std::u16string(1, 0));
}

TEST(Runs, SymbolsAreRunsOfTheirOwnInTheSymbolFont)
{
    DocxBuilder docx;
    // Codes from F000 up lose that offset, so F041 arrives as 0x41, "A", and F080 as 0x80, which
    // is the euro sign in Windows-1252. The symbol with code 41 and the one without a font leave
    // nothing, so the five characters left are x, A, y, the euro sign and C.
    docx.Body(Paragraph(RunOf("<w:t>x</w:t><w:sym w:font=\"Symbol\" w:char=\"F041\"/><w:t>y</w:t>") +
                        RunOf("<w:sym w:font=\"Symbol\" w:char=\"F080\"/>") +
                        RunOf("<w:sym w:font=\"Symbol\" w:char=\"41\"/>") +
                        RunOf("<w:sym w:char=\"F042\"/>") +
                        // The symbol's font wins over a theme font of the run.
                        RunOf("<w:sym w:font=\"Symbol\" w:char=\"F043\"/>",
                              "<w:rFonts w:asciiTheme=\"minorHAnsi\" w:hAnsiTheme=\"minorHAnsi\"/>")));
    const ImportedDocument doc(docx);
    EXPECT_EQ(doc.Text(), u"xAy\u20ACC\n" + std::u16string(1, 0));
    const CFTextBlock& main = doc.Main();
    ASSERT_GE(main.Runs().size(), 3u);
    const auto face = [&](std::uint32_t position) {
        // FormatAt returns a reference into the CharFormats array, so the distance from its start
        // is the format's 0-based index. The extension with the face name sits at the same index
        // in a parallel array.
        const std::uint32_t index = &FormatAt(main, position) - main.CharFormats().data();
        std::u16string name;
        // The name sits in a fixed-length array and ends at the first zero unit.
        for (const Le16& unit : main.CharFormatExtensions()[index].faceName) {
            if (unit == 0)
                break;
            name.push_back(unit);
        }
        return name;
    };
    EXPECT_EQ(face(2), u"Symbol");
    EXPECT_EQ(face(4), u"Symbol");
    EXPECT_EQ(face(5), u"Symbol");
    // The letters on both sides of the first symbol share its w:r element, so these two checks
    // show that the symbol font does not leak into the rest of the run.
    EXPECT_NE(face(1), u"Symbol");
    EXPECT_NE(face(3), u"Symbol");
}

// Caps change the run's letters, never a symbol: the symbol font's lower-case code is another glyph
// than its upper-case one.
TEST(Runs, SymbolsInACapsRunKeepTheirCase)
{
    DocxBuilder docx;
    // F061 and F06C are the codes of "a" and "l" once F000 is taken off. They stay lower case
    // between the two letters that caps turn into "A" and "B".
    docx.Body(Paragraph(RunOf("<w:t>a</w:t><w:sym w:font=\"Symbol\" w:char=\"F061\"/>"
                              "<w:sym w:font=\"Wingdings\" w:char=\"F06C\"/><w:t>b</w:t>",
                              "<w:caps/>")));
    EXPECT_EQ(ImportedDocument(docx).Text(), u"AalB\n" + std::u16string(1, 0));
}

TEST(Runs, HiddenTextAddsNothing)
{
    const std::string hidden = RunOf("<w:t>secret</w:t>", "<w:vanish/>");
    // A paragraph that holds only hidden text disappears; one whose hidden run is not the last
    // keeps its other text.
    EXPECT_EQ(
        BodyText(Paragraph(RunOf("<w:t>a</w:t>")) + Paragraph(hidden) + Paragraph(RunOf("<w:t>b</w:t>"))),
        u"a\nb\n" + std::u16string(1, 0));
    EXPECT_EQ(BodyText(Paragraph(hidden + RunOf("<w:t>shown</w:t>"))), u"shown\n" + std::u16string(1, 0));
    // A vanish element with the value 0 is an explicit "not hidden"; its mere presence must not
    // hide the text.
    EXPECT_EQ(BodyText(Paragraph(RunOf("<w:t>shown</w:t>", "<w:vanish w:val=\"0\"/>"))),
              u"shown\n" + std::u16string(1, 0));
}

TEST(Runs, EqualFormattingMakesOneRunAndMarkPropertiesStayOnTheMark)
{
    DocxBuilder docx;
    docx.Body(
        Paragraph(RunOf("<w:t>one</w:t>") + RunOf("<w:t>two</w:t>") + RunOf("<w:t>bold</w:t>", "<w:b/>"),
                  "<w:rPr><w:b/><w:sz w:val=\"40\"/></w:rPr>"));
    const ImportedDocument doc(docx);
    const CFTextBlock& main = doc.Main();
    // Stops the test on a mismatch, because the positions below count on this text: 1 to 6
    // "onetwo", 7 to 10 "bold", 11 the mark.
    ASSERT_EQ(doc.Text(), u"onetwobold\n" + std::u16string(1, 0));
    EXPECT_EQ(main.Runs()[0].start, 1);
    EXPECT_EQ(main.Runs()[0].length, 6);
    EXPECT_EQ(FormatAt(main, 1).font.weight, 400);
    // Heights are negative twips: -200 is the 10-point default, and the mark's w:sz of 40
    // half-points is 20 points, -400.
    EXPECT_EQ(FormatAt(main, 1).font.height, -200);
    EXPECT_EQ(FormatAt(main, 7).font.weight, 700);
    EXPECT_EQ(FormatAt(main, 7).font.height, -200);
    // The paragraph mark alone takes the w:rPr of w:pPr.
    EXPECT_EQ(FormatAt(main, 11).font.weight, 700);
    // The bold run has weight 700 too, so it is the height that shows the mark has a format of its
    // own.
    EXPECT_EQ(FormatAt(main, 11).font.height, -400);
}

TEST(Runs, ParagraphShadingBecomesTheRunsBackground)
{
    DocxBuilder docx;
    docx.Body(Paragraph(RunOf("<w:t>a</w:t>") + RunOf("<w:t>b</w:t>", "<w:highlight w:val=\"yellow\"/>"),
                        "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"FF0000\"/>") +
              Paragraph(RunOf("<w:t>c</w:t>")));
    const ImportedDocument doc(docx);
    const std::span<const RunRecord> runs = doc.Main().Runs();
    ASSERT_GE(runs.size(), 3u);
    // The host keeps red in the low byte, so the document's FF0000 turns into 0x0000FF, and
    // yellow, FFFF00, into 0x00FFFF.
    EXPECT_EQ(runs[0].backColor, 0x0000FFu);
    EXPECT_EQ(runs[1].backColor, 0x00FFFFu); // the highlight wins
    // The last run belongs to the second paragraph, which has no shading, so the first one's must
    // not carry over.
    EXPECT_EQ(runs.back().backColor, kNoBackColor);
    EXPECT_EQ(runs[0].textColor, kAutoTextColor);
}

TEST(Runs, RaisedAndLoweredText)
{
    DocxBuilder docx;
    docx.Body(
        Paragraph(RunOf("<w:t>a</w:t>",
                        "<w:position w:val=\"3\"/><w:vertAlign w:val=\"superscript\"/><w:sz w:val=\"24\"/>") +
                  RunOf("<w:t>b</w:t>", "<w:position w:val=\"200\"/>") +
                  RunOf("<w:t>c</w:t>", "<w:position w:val=\"-200\"/>")));
    const ImportedDocument doc(docx);
    const std::span<const RunRecord> runs = doc.Main().Runs();
    ASSERT_GE(runs.size(), 3u);
    // Twips: a position of 3 half-points is 30, and superscript adds a quarter of the font height,
    // which is 240 for a w:sz of 24. The two add up to 90.
    EXPECT_EQ(runs[0].baselineOffset, 30 + 240 / 4);
    // 200 half-points would be 2000 twips; the offset is held between -960 and 960.
    EXPECT_EQ(runs[1].baselineOffset, 960);
    EXPECT_EQ(runs[2].baselineOffset, -960);
}

} // namespace
