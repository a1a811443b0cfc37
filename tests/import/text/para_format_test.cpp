// Paragraph properties as the host receives them: alignment and flags, indents, spacing, line
// spacing, the one border line, and the fourteen tab stops with the default ones after the
// paragraph's own.
#include "import/text/imported_document.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Letter paper with one-inch margins: 9360 twips of text.
const std::string kSection =
    "<w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/>"
    "<w:pgMar w:left=\"1440\" w:right=\"1440\" w:top=\"1440\" w:bottom=\"1440\"/></w:sectPr>";

// Even an empty string leaves a w:pPr in the paragraph, so the first case of a table tests an
// empty property group rather than a missing one. The single run "x" gives the paragraph some
// text.
std::string Paragraph(const std::string& properties)
{
    return "<w:p><w:pPr>" + properties + "</w:pPr><w:r><w:t>x</w:t></w:r></w:p>";
}

// Format indexes in a paragraph record are 1-based, so 1 is subtracted before indexing the array.
// The reference points into the block, which has to outlive it.
const ParaFormat& FirstFormat(const CFTextBlock& block)
{
    return block.ParaFormats()[block.Paragraphs().front().paraFormatIndex - 1u];
}

// Imports a one-paragraph document and returns that paragraph's format. The result is a copy
// because the ImportedDocument that holds the original dies with this call. Settings go in only
// when given, so other cases run without any settings of their own.
ParaFormat FormatOf(const std::string& properties, const std::string& settings = "")
{
    DocxBuilder docx;
    if (!settings.empty())
        docx.Settings(settings);
    docx.Body(Paragraph(properties) + kSection);
    const ImportedDocument doc(docx);
    return FirstFormat(doc.Main());
}

using Stops = std::vector<std::pair<int, int>>;

// The stops up to the list's end, {kind, position}.
Stops StopsOf(const ParaFormat& format)
{
    Stops stops;
    // A stop of the right-margin kind is kept whatever its position, because the host places it
    // and its position field says nothing about the list's end. For other kinds, a position of
    // kTabListEnd closes the list.
    for (const TabStop& stop : format.tabs) {
        if (stop.position == kTabListEnd && stop.kind != static_cast<std::uint8_t>(TabKind::RightMargin))
            break;
        stops.emplace_back(stop.kind, stop.position);
    }
    return stops;
}

// Kind 1 is a left stop, the kind the default stops have. LeftStops(720, 720, 14) gives 720, 1440
// and so on up to 10080, a full list.
Stops LeftStops(int first, int step, int count)
{
    Stops stops;
    for (int i = 0; i < count; ++i)
        stops.emplace_back(1, first + i * step);
    return stops;
}

// The first list is taken by value, so the append works on a copy and the caller's list stays as
// it was.
Stops Join(Stops a, const Stops& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(ParaFormat, IndentsSpacingAndLineSpacing)
{
    struct Case
    {
        const char* properties;
        // The top two bits hold the alignment: 0xC000 for both, 0x8000 for center, 0x4000 for
        // right and 0 for left, which distribute falls back to. 0x20 is widow control, on unless
        // the paragraph turns it off, and 0x02 marks an exact line height.
        std::uint16_t flags;
        // Signed, and capped at 32767. A hanging indent wider than the left indent pushes the left
        // indent out: left 0 with hanging 360 arrives as left 360 and first line -360, so the
        // first line starts at 0.
        std::int16_t left;
        // Unsigned, like the two spacing fields, so a negative value in the document arrives as 0
        // instead of wrapping to a large one.
        std::uint16_t right;
        std::int16_t firstLine;
        std::uint16_t before;
        std::uint16_t after;
        // Below 0x8000 this is a percentage of single spacing: 360 in 240ths of a line gives 360 *
        // 100 / 240 = 150. With 0x8000 set, the low 15 bits are a height in twips. A percentage
        // therefore has to stop at 0x7FFF, or it would read as a height.
        std::uint16_t line;
    };
    const Case cases[] = {
        {"", 0x20, 0, 0, 0, 0, 0, 100},
        {"<w:ind w:left=\"0\" w:hanging=\"360\"/>", 0x20, 360, 0, -360, 0, 0, 100},
        {"<w:ind w:left=\"720\" w:right=\"-5\" w:firstLine=\"200\"/>", 0x20, 720, 0, 200, 0, 0, 100},
        {"<w:spacing w:before=\"120\" w:after=\"-20\" w:line=\"360\" w:lineRule=\"auto\"/>", 0x20, 0, 0, 0,
         120, 0, 150},
        {"<w:spacing w:line=\"240\" w:lineRule=\"exact\"/>", 0x22, 0, 0, 0, 0, 0, 0x8000 | 240},
        {"<w:spacing w:line=\"300\" w:lineRule=\"atLeast\"/>", 0x20, 0, 0, 0, 0, 0, 0x8000 | 300},
        {"<w:spacing w:line=\"0\" w:lineRule=\"atLeast\"/>", 0x20, 0, 0, 0, 0, 0, 100},
        {"<w:spacing w:line=\"-280\"/>", 0x22, 0, 0, 0, 0, 0, 0x8000 | 280},
        {"<w:keepLines/><w:keepNext/><w:pageBreakBefore/><w:widowControl w:val=\"0\"/>", 0x19, 0, 0, 0, 0, 0,
         100},
        {"<w:jc w:val=\"both\"/>", 0xC020, 0, 0, 0, 0, 0, 100},
        {"<w:jc w:val=\"center\"/>", 0x8020, 0, 0, 0, 0, 0, 100},
        {"<w:jc w:val=\"right\"/>", 0x4020, 0, 0, 0, 0, 0, 100},
        {"<w:jc w:val=\"distribute\"/>", 0x20, 0, 0, 0, 0, 0, 100},
        // Values beyond their fields stop at the fields' ends.
        {"<w:ind w:left=\"99999\" w:right=\"99999\" w:hanging=\"99999\"/>", 0x20, 32767, 65535, -32768, 0, 0,
         100},
        {"<w:spacing w:before=\"70000\" w:after=\"99999\"/>", 0x20, 0, 0, 0, 65535, 65535, 100},
        {"<w:spacing w:line=\"99999\" w:lineRule=\"exact\"/>", 0x22, 0, 0, 0, 0, 0, 0xFFFF},
        {"<w:spacing w:line=\"999999\"/>", 0x20, 0, 0, 0, 0, 0, 0x7FFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.properties);
        const ParaFormat format = FormatOf(c.properties);
        EXPECT_EQ(format.flags, c.flags);
        EXPECT_EQ(format.leftIndent, c.left);
        EXPECT_EQ(format.rightIndent, c.right);
        EXPECT_EQ(format.firstLine, c.firstLine);
        EXPECT_EQ(format.spaceBefore, c.before);
        EXPECT_EQ(format.spaceAfter, c.after);
        EXPECT_EQ(format.lineSpacing, c.line);
    }
}

// Defaults merge attribute by attribute. The second paragraph's w:spacing states only w:after, so
// the line spacing of the default w:spacing must survive next to it.
TEST(ParaFormat, DirectPropertiesOverDocumentDefaults)
{
    DocxBuilder docx;
    docx.Styles("<w:docDefaults><w:pPrDefault><w:pPr><w:spacing w:after=\"200\" w:line=\"276\" "
                "w:lineRule=\"auto\"/><w:ind w:left=\"360\"/><w:jc w:val=\"right\"/></w:pPr></w:pPrDefault>"
                "</w:docDefaults>");
    docx.Body("<w:p><w:r><w:t>a</w:t></w:r></w:p>" +
              Paragraph("<w:ind w:left=\"720\"/><w:spacing w:after=\"0\"/>") + kSection);
    const ImportedDocument doc(docx);
    const CFTextBlock& main = doc.Main();
    const auto formatOf = [&main](std::size_t paragraph) {
        return main.ParaFormats()[main.Paragraphs()[paragraph].paraFormatIndex - 1u];
    };
    EXPECT_EQ(formatOf(0).leftIndent, 360);
    EXPECT_EQ(formatOf(0).spaceAfter, 200);
    // 276 * 100 / 240 = 115 percent.
    EXPECT_EQ(formatOf(0).lineSpacing, 115);
    EXPECT_EQ(formatOf(0).flags & kParaAlignMask, 0x4000);
    EXPECT_EQ(formatOf(1).leftIndent, 720);
    // A stated 0 is a value of its own and replaces the default 200; it must not be taken for "not
    // given".
    EXPECT_EQ(formatOf(1).spaceAfter, 0);
    EXPECT_EQ(formatOf(1).lineSpacing, 115);
    EXPECT_EQ(formatOf(1).flags & kParaAlignMask, 0x4000);
}

TEST(ParaFormat, OneBorderLineForTheBorderedSides)
{
    struct Case
    {
        const char* borders;
        // Bits 1, 2, 4 and 8 stand for left, right, top and bottom. 0x20 goes with the single,
        // thick and dotted lines and 0x40 with the double one. 0x80 is there for a bordered
        // paragraph, but not when it has a between border.
        std::uint16_t flags;
        // Twips, from eighths of a point: w:sz 8 is one point, so 20. A thick line counts double:
        // w:sz 12 is 30 twips and arrives as 60.
        std::uint16_t width;
        // Twips, from whole points: w:space 2 gives 40. Width and space both stop at 65535, the
        // end of the field.
        std::uint16_t space;
    };
    const Case cases[] = {
        {"<w:top w:val=\"single\" w:sz=\"4\" w:space=\"1\"/><w:bottom w:val=\"single\" w:sz=\"4\" "
         "w:space=\"1\"/>",
         0xAC, 10, 20},
        {"<w:left w:val=\"double\" w:sz=\"8\"/>", 0xC1, 20, 0},
        {"<w:right w:val=\"thick\" w:sz=\"12\"/>", 0xA2, 60, 0},
        {"<w:top w:val=\"single\" w:sz=\"4\"/><w:between w:val=\"single\" w:sz=\"4\"/>", 0x24, 10, 0},
        {"<w:top w:val=\"nil\"/><w:left w:val=\"none\" w:sz=\"8\"/>", 0, 0, 0},
        // The top side gives the line even when it comes later.
        {"<w:bottom w:val=\"double\" w:sz=\"4\"/><w:top w:val=\"dotted\" w:sz=\"16\" w:space=\"2\"/>", 0xAC,
         40, 40},
        {"<w:top w:val=\"single\" w:sz=\"99999999\" w:space=\"99999\"/>", 0xA4, 65535, 65535},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.borders);
        const ParaFormat format = FormatOf(std::string("<w:pBdr>") + c.borders + "</w:pBdr>");
        EXPECT_EQ(format.borderFlags, c.flags);
        EXPECT_EQ(format.borderWidth, c.width);
        EXPECT_EQ(format.borderSpace, c.space);
    }
}

// The paragraph's own stops come first, then a left stop at the left indent, in its sorted place,
// then default stops at multiples of the default width until the list holds fourteen. With own
// stops at 2000 and 4000, the defaults start at 4320, the first multiple of 720 past 4000, and
// twelve of them fit.
TEST(ParaFormat, TabStopsAndTheDefaultStopsAfterThem)
{
    // With this setting a hanging indent makes no stop at the left indent. For left 1800 and
    // hanging 360 the first line starts at 1440, so the defaults begin at the next multiple, 2160,
    // and 1800 is missing from the list.
    const std::string noHangingStop = "<w:compat><w:noTabHangInd/></w:compat>";
    const struct
    {
        std::string properties;
        // Kinds are the host's numbers: 1 left, 2 right, 3 center, 4 decimal, 5 right margin. A
        // bar tab yields no stop, and a num tab becomes a left one.
        Stops stops;
        // Has a default so that most rows can leave it out.
        std::string settings = "";
    } cases[] = {
        {"", LeftStops(720, 720, 14)},
        {"<w:tabs><w:tab w:val=\"center\" w:pos=\"4000\"/><w:tab w:val=\"left\" w:pos=\"2000\"/></w:tabs>",
         Join({{1, 2000}, {3, 4000}}, LeftStops(4320, 720, 12))},
        {"<w:tabs><w:tab w:val=\"left\" w:pos=\"720\"/><w:tab w:val=\"clear\" w:pos=\"720\"/>"
         "<w:tab w:val=\"decimal\" w:pos=\"1000\"/><w:tab w:val=\"bar\" w:pos=\"1200\"/>"
         "<w:tab w:val=\"num\" w:pos=\"1300\"/></w:tabs>",
         Join({{4, 1000}, {1, 1300}}, LeftStops(1440, 720, 12))},
        // Stops out of order, then changed again within the same list.
        {"<w:tabs><w:tab w:val=\"left\" w:pos=\"3000\"/><w:tab w:val=\"left\" w:pos=\"2000\"/>"
         "<w:tab w:val=\"left\" w:pos=\"1000\"/><w:tab w:val=\"clear\" w:pos=\"2000\"/>"
         "<w:tab w:val=\"center\" w:pos=\"1000\"/></w:tabs>",
         Join({{3, 1000}, {1, 3000}}, LeftStops(3600, 720, 12))},
        // A right stop at the right margin is placed there by the host; nothing follows it.
        {"<w:tabs><w:tab w:val=\"right\" w:pos=\"9357\"/><w:tab w:val=\"left\" w:pos=\"9800\"/></w:tabs>",
         {{5, 0}}},
        {"<w:tabs><w:tab w:val=\"right\" w:pos=\"9000\"/></w:tabs>",
         Join({{2, 9000}}, LeftStops(9360, 720, 13))},
        {"<w:ind w:left=\"720\"/>", LeftStops(720, 720, 14)},
        {"<w:ind w:left=\"1000\"/><w:tabs><w:tab w:val=\"left\" w:pos=\"500\"/></w:tabs>",
         Join({{1, 500}, {1, 1000}}, LeftStops(1440, 720, 12))},
        {"<w:ind w:left=\"1800\" w:hanging=\"360\"/>", Join({{1, 1800}}, LeftStops(2160, 720, 13))},
        {"<w:ind w:left=\"1800\" w:hanging=\"360\"/>", LeftStops(2160, 720, 14), noHangingStop},
        {"<w:ind w:left=\"1080\" w:hanging=\"720\"/>", LeftStops(720, 720, 14), noHangingStop},
        {"", LeftStops(1000, 1000, 14), "<w:defaultTabStop w:val=\"1000\"/>"},
        // Stops beyond the host's range stop at its end.
        {"<w:tabs><w:tab w:val=\"left\" w:pos=\"99999\"/></w:tabs>", {}},
        {"<w:tabs><w:tab w:val=\"left\" w:pos=\"-5\"/></w:tabs>", LeftStops(720, 720, 14)},
        // A default width of 0 makes no default stops at all.
        {"", {}, "<w:defaultTabStop w:val=\"0\"/>"},
        {"<w:ind w:left=\"720\"/>", {{1, 720}}, "<w:defaultTabStop w:val=\"0\"/>"},
        {"<w:ind w:left=\"1440\" w:hanging=\"720\"/>", {}, "<w:defaultTabStop w:val=\"0\"/>" + noHangingStop},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.properties + " " + c.settings);
        const ParaFormat format = FormatOf(c.properties, c.settings);
        EXPECT_EQ(StopsOf(format), c.stops);
        // Unused stops end the list.
        for (std::size_t i = c.stops.size(); i < kTabStopCount; ++i) {
            // StopsOf leaves at the first end entry, so a stray stop behind it would go unnoticed
            // there. This loop checks the rest of the array, entry by entry.
            EXPECT_EQ(format.tabs[i].kind, 1);
            EXPECT_EQ(format.tabs[i].position, kTabListEnd);
        }
    }
}

TEST(ParaFormat, AtMostFourteenStopsAndTheIndentStopTakesItsPlace)
{
    std::string tabs = "<w:tabs>";
    // Sixteen stops, two more than the list can hold. Those at 1500 and 1600 are lost, and no
    // default stop finds room.
    for (int i = 1; i <= 16; ++i)
        tabs += "<w:tab w:val=\"left\" w:pos=\"" + std::to_string(i * 100) + "\"/>";
    tabs += "</w:tabs>";
    EXPECT_EQ(StopsOf(FormatOf(tabs)), LeftStops(100, 100, 14));
    // The stop at the left indent goes in order; the last stop makes room for it.
    EXPECT_EQ(StopsOf(FormatOf("<w:ind w:left=\"250\"/>" + tabs)),
              Join({{1, 100}, {1, 200}, {1, 250}}, LeftStops(300, 100, 11)));
    // When every stop lies left of the indent there is no room for it.
    EXPECT_EQ(StopsOf(FormatOf("<w:ind w:left=\"5000\"/>" + tabs)), LeftStops(100, 100, 14));
}

TEST(ParaFormat, HeaderStopsBeyondTheMarginAreDrawnBack)
{
    DocxBuilder docx;
    // The header has to be added before the body is written, since the body's w:headerReference
    // needs the id returned here.
    const std::string header = docx.AddHeader(
        "<w:p><w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"100\"/>"
        "<w:tab w:val=\"left\" w:pos=\"9500\"/><w:tab w:val=\"left\" w:pos=\"9600\"/></w:tabs></w:pPr>"
        "<w:r><w:t>h</w:t></w:r></w:p>");
    docx.Body("<w:p><w:r><w:t>x</w:t></w:r></w:p><w:sectPr><w:headerReference w:type=\"default\" r:id=\"" +
              header +
              "\"/><w:pgSz w:w=\"12240\" w:h=\"15840\"/>"
              "<w:pgMar w:left=\"1440\" w:right=\"1440\" w:top=\"1440\" w:bottom=\"1440\"/></w:sectPr>");
    // Not const, because Story() parses the header on request and keeps the block in the document.
    ImportedDocument doc(docx);
    const CFTextBlock* story = doc.Story(0, SectionStory::Header);
    // An assertion that stops the test, because the next step dereferences the pointer.
    ASSERT_NE(story, nullptr);
    // The text is 9360 twips wide. The stop at 9500 moves to 9359, one twip inside the margin,
    // while the one at 9600 keeps its place. The default stops go on from 10080, the first
    // multiple of 720 past 9600.
    EXPECT_EQ(StopsOf(FirstFormat(*story)),
              Join({{1, 100}, {1, 9359}, {1, 9600}}, LeftStops(10080, 720, 11)));
}

} // namespace
