// Run and paragraph properties: what a host format writes into w:rPr and w:pPr, as differences
// from the paragraph's style.
#include "export_fixture.h"

#include "export/cf_export.h"
#include "export/run_properties.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Takes the string by value, so the caller's copy keeps its line breaks. Spaces stay, as they part
// the attributes; a line break or tab inside text would go too, so tests that compare text must
// not rely on either.
std::string Flat(std::string xml)
{
    std::erase_if(xml, [](char c) { return c == '\n' || c == '\t'; });
    return xml;
}

// The first paragraph of the exported body.
std::string FirstParagraph(const ExportedPackage& package)
{
    // The body is flattened before it is searched, so the expected strings below can be written
    // without any layout between the elements.
    return ElementText(ElementText(Flat(package.Document()), "w:body"), "w:p");
}

// The w:rPr of the paragraph's first run; empty when the run has none.
std::string FirstRunProperties(const std::string& paragraph)
{
    return ElementText(ElementText(paragraph, "w:r"), "w:rPr");
}

// The w:pPr of a paragraph, with its w:pStyle and the paragraph mark's w:rPr left out.
std::string ParagraphProperties(const std::string& paragraph)
{
    // Tests that use this name their style "Normal" or have no style sheet. The style is dropped
    // only where it stands first and has exactly that name; a paragraph of another style keeps its
    // w:pStyle in the result.
    std::string pPr = ElementText(paragraph, "w:pPr");
    const std::string style = "<w:pStyle w:val=\"Normal\"/>";
    if (pPr.starts_with(style))
        pPr.erase(0, style.size());
    // The 8 is the length of the closing "</w:rPr>", so the closing tag goes as well. With the
    // mark at 10 and the closing tag at 30, 28 characters go, 10 to 37, and what follows closes
    // up.
    if (const std::size_t mark = pPr.find("<w:rPr>"); mark != std::string::npos)
        pPr.erase(mark, pPr.find("</w:rPr>") + 8 - mark);
    return pPr;
}

// Starts from the same plain format that serves as the default style in the tests, so a case names
// just the fields in which it differs, and those are the ones expected in the output.
ParaFormat Format(const std::function<void(ParaFormat&)>& change)
{
    ParaFormat format = PlainParaFormat();
    change(format);
    return format;
}

// Writes the stops from the first entry on, in the order given, and leaves the entries behind them
// as they were. The list must fit into the format's tab table, as the index is not checked.
void SetTabs(ParaFormat& format, std::initializer_list<std::pair<TabKind, std::uint16_t>> stops)
{
    int i = 0;
    for (const auto& [kind, position] : stops) {
        format.tabs[i].kind = static_cast<std::uint8_t>(kind);
        format.tabs[i].position = position;
        ++i;
    }
}

// The stops as the import leaves them: the given ones, then left stops every `width` twips after
// the last (at least 28 twips after it), up to 14 in all.
void SetCompletedTabs(ParaFormat& format, std::initializer_list<std::pair<TabKind, std::uint16_t>> stops,
                      int width)
{
    SetTabs(format, stops);
    std::size_t i = stops.size();
    // The division rounds down and the 1 moves on to the next multiple, so the first added stop
    // lies more than 28 twips after the last given one. After 2000 at width 720: 2028 / 720 is 2,
    // so 2160. After 2150: 2178 / 720 is 3, so 2880, as 2160 is too close. An empty list starts at
    // one width, not at 0.
    int next = ((i == 0 ? 0 : (format.tabs[i - 1].position + 28)) / width + 1) * width;
    // Two bounds end the filling: the size of the table and the end of the tab range. With no
    // given stops and a width of 720 the table fills first, its 14th stop at 10080.
    for (; i < std::size(format.tabs) && next < kTabListEnd; ++i, next += width) {
        format.tabs[i].kind = static_cast<std::uint8_t>(TabKind::Left);
        format.tabs[i].position = static_cast<std::uint16_t>(next);
    }
}

// Turns a flag into its bare bits, so that several can be joined with | and stored in the flags of
// a format.
constexpr std::uint16_t Flag(ParaFlag flag)
{
    return static_cast<std::uint16_t>(flag);
}
// Joins the sides, the line kind and the between switch of a border into one value, as all three
// live in the same field. An empty list gives 0, which is no border.
constexpr std::uint16_t Sides(std::initializer_list<BorderFlag> flags)
{
    std::uint16_t bits = 0;
    for (BorderFlag flag : flags)
        bits = static_cast<std::uint16_t>(bits | static_cast<std::uint16_t>(flag));
    return bits;
}

} // namespace

// The host keeps red in the lowest byte and the document wants it first, so the bytes are turned
// round: 0x123456 has red 56, green 34 and blue 12 and becomes 563412. A value with bits above the
// lower 24 is no colour and is written as auto.
TEST(ExportRunProperties, ColoursAreWrittenRedGreenBlue)
{
    EXPECT_EQ(ColorToHex(0x0000FF), u"FF0000");
    EXPECT_EQ(ColorToHex(0xFF0000), u"0000FF");
    EXPECT_EQ(ColorToHex(0x123456), u"563412");
    EXPECT_EQ(ColorToHex(0x1000000), u"auto");
    EXPECT_EQ(ColorToHex(kAutoColor), u"auto");
}

// Each case exports one run under one style and compares the whole w:rPr, so a property written
// without need fails just as a missing one does.
TEST(ExportRunProperties, ARunWritesWhatDiffersFromItsParagraphStyle)
{
    struct Case
    {
        const char* what;
        HostStyle style;
        HostFont font;
        HostRun run;
        const char* rPr;
    };
    // A style left at its defaults must look the same as a default HostFont and HostRun. The first
    // case depends on this: it expects no properties at all.
    HostStyle plain;
    plain.name = u"Normal";
    // Works on a copy of the plain style, so a change made for one case does not reach the next,
    // and the name stays "Normal" as ParagraphProperties and the style sheet expect.
    const auto styleWith = [&](const std::function<void(HostStyle&)>& change) {
        HostStyle style = plain;
        change(style);
        return style;
    };
    const auto fontWith = [](const std::function<void(HostFont&)>& change) {
        HostFont font;
        change(font);
        return font;
    };
    // The kind is the host's underline number. The cases show 1, 2, 5 and 8 reaching the document
    // as single, double, words and wave, while 3 has no counterpart and becomes none, which is
    // still written because it differs from the style.
    const auto underlined = [&](std::uint8_t kind) {
        return fontWith([=](HostFont& f) { f.underline = kind; });
    };
    // In a run the fourth and fifth values are the text and background colours and the sixth is
    // the raise. Raises are divided by ten and cut toward zero: 30 gives 3, -25 gives -2.
    // Returning to the plain value under a style that differs must be written out, as off, auto,
    // none or 0, or the style would show through.
    const Case cases[] = {
        {"the style's look", plain, {}, {u"x"}, ""},
        {"bold", plain, fontWith([](HostFont& f) { f.weight = kWeightBold; }), {u"x"}, "<w:b w:val=\"on\"/>"},
        {"not bold under a bold style",
         styleWith([](HostStyle& s) { s.font.weight = kWeightBold; }),
         {},
         {u"x"},
         "<w:b w:val=\"off\"/>"},
        {"face and size",
         plain,
         {u"Courier New", -240},
         {u"x"},
         "<w:rFonts w:ascii=\"Courier New\" w:hAnsi=\"Courier New\" w:eastAsia=\"Courier New\"/>"
         "<w:sz w:val=\"24\"/>"},
        {"italic and struck",
         plain,
         fontWith([](HostFont& f) { f.italic = f.strikeOut = 1; }),
         {u"x"},
         "<w:i w:val=\"on\"/><w:strike w:val=\"on\"/>"},
        {"red text on green",
         plain,
         {},
         {u"x", 1, 0, 0x0000FF, 0x00FF00},
         "<w:color w:val=\"FF0000\"/><w:shd w:val=\"clear\" w:fill=\"00FF00\"/>"},
        {"automatic text under a blue style",
         styleWith([](HostStyle& s) { s.textColor = 0xFF0000; }),
         {},
         {u"x"},
         "<w:color w:val=\"auto\"/>"},
        {"single underline", plain, underlined(1), {u"x"}, "<w:u w:val=\"single\"/>"},
        {"double underline", plain, underlined(2), {u"x"}, "<w:u w:val=\"double\"/>"},
        {"words only", plain, underlined(5), {u"x"}, "<w:u w:val=\"words\"/>"},
        {"wave", plain, underlined(8), {u"x"}, "<w:u w:val=\"wave\"/>"},
        {"an underline the document cannot show", plain, underlined(3), {u"x"}, "<w:u w:val=\"none\"/>"},
        {"no underline under an underlined style",
         styleWith([](HostStyle& s) { s.font.underline = 1; }),
         {},
         {u"x"},
         "<w:u w:val=\"none\"/>"},
        {"raised", plain, {}, {u"x", 1, 0, kAutoTextColor, kNoBackColor, 30}, "<w:position w:val=\"3\"/>"},
        {"lowered", plain, {}, {u"x", 1, 0, kAutoTextColor, kNoBackColor, -25}, "<w:position w:val=\"-2\"/>"},
        {"on the baseline under a raised style",
         styleWith([](HostStyle& s) { s.baselineOffset = 60; }),
         {},
         {u"x"},
         "<w:position w:val=\"0\"/>"},
        {"everything at once, in the order of w:rPr",
         plain,
         fontWith([](HostFont& f) {
             f.face = u"Times New Roman";
             // Heights are negative in the host font and written as a positive w:sz in half
             // points, a tenth of the number: -300 gives 30, which is 15 points.
             f.height = -300;
             f.weight = kWeightBold;
             f.italic = f.strikeOut = 1;
             // The expected string follows the order in which the schema lists the children of
             // w:rPr, not the order of the fields set here: underline comes after the size, and
             // shading last.
             f.underline = 2;
         }),
         {u"x", 1, 0, 0x000080, 0xFFFFFF, 40},
         "<w:rFonts w:ascii=\"Times New Roman\" w:hAnsi=\"Times New Roman\" w:eastAsia=\"Times New Roman\"/>"
         "<w:b w:val=\"on\"/><w:i w:val=\"on\"/><w:strike w:val=\"on\"/><w:color w:val=\"800000\"/>"
         "<w:position w:val=\"4\"/><w:sz w:val=\"30\"/><w:u w:val=\"double\"/>"
         "<w:shd w:val=\"clear\" w:fill=\"FFFFFF\"/>"},
    };
    for (const Case& c : cases) {
        HostStreamBuilder host;
        // The stream has this one style, and the paragraph uses it without naming a number, so the
        // style is what the run is measured against.
        host.Style(c.style);
        TextBlockBuilder& block = host.Block();
        // Replaces the block's first character format, which the run and the paragraph mark then
        // share. That is why both w:rPr elements are expected to be equal below.
        block.FirstFormat(c.font);
        block.Paragraph({c.run});
        host.Section();
        const ExportedPackage package = ExportToMemory(host.Build());
        // A failed export ends the test here, since there would be no document to search; the
        // comparisons below let the remaining cases run.
        ASSERT_EQ(package.result, 0) << c.what;
        const std::string paragraph = FirstParagraph(package);
        EXPECT_EQ(FirstRunProperties(paragraph), c.rPr) << c.what << ": " << paragraph;
        // The paragraph mark shows the text's format as well.
        EXPECT_EQ(ElementText(ElementText(paragraph, "w:pPr"), "w:rPr"), c.rPr) << c.what;
    }
}

// With no style sheet there is nothing to measure against, so values that a plain style would hide
// are written out, even those that are off or zero.
TEST(ExportRunProperties, WithoutStylesEveryPropertyIsWritten)
{
    HostStreamBuilder host;
    host.Block().Paragraph(u"x");
    host.Section();
    const ExportedPackage package = ExportToMemory(host.Build());
    ASSERT_EQ(package.result, 0);
    const std::string paragraph = FirstParagraph(package);
    // Underline and raise do not appear even here: a run without them leaves them out. A size of
    // 20 is 10 points.
    EXPECT_EQ(FirstRunProperties(paragraph),
              "<w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\" w:eastAsia=\"Arial\"/><w:b w:val=\"off\"/>"
              "<w:i w:val=\"off\"/><w:strike w:val=\"off\"/><w:color w:val=\"auto\"/><w:sz w:val=\"20\"/>"
              "<w:shd w:val=\"clear\" w:fill=\"auto\"/>");
    // The same holds for the paragraph: spacing, indents and alignment are written, while plain
    // keep flags, borders and tab stops are left out. A line of 240 with the rule auto is single
    // spacing, as that rule counts in 240ths of a line.
    EXPECT_EQ(ParagraphProperties(paragraph), "<w:spacing w:before=\"0\" w:after=\"0\" w:line=\"240\" "
                                              "w:lineRule=\"auto\"/><w:ind w:left=\"0\" w:right=\"0\" "
                                              "w:firstLine=\"0\"/><w:jc w:val=\"left\"/>");
}

// Covers the paragraph side with the same method: the style's format, the paragraph's format, and
// the exact w:pPr expected from their difference. A string that is too long fails too.
TEST(ExportParagraphProperties, AParagraphWritesWhatDiffersFromItsStyle)
{
    struct Case
    {
        const char* what;
        ParaFormat style;
        ParaFormat paragraph;
        const char* pPr;
    };
    const ParaFormat plain = PlainParaFormat();
    const Case cases[] = {
        {"the style's format", plain, plain, ""},
        {"kept together, with the next, after a page break", plain, Format([](ParaFormat& f) {
             // The flags are given in another order than the output has them. The document order
             // is keepNext, keepLines, pageBreakBefore, whatever the bits are.
             f.flags =
                 Flag(ParaFlag::KeepLines) | Flag(ParaFlag::KeepWithNext) | Flag(ParaFlag::PageBreakBefore);
         }),
         "<w:keepNext/><w:keepLines/><w:pageBreakBefore/>"},
        {"not kept with the next under a style that is",
         Format([](ParaFormat& f) { f.flags = Flag(ParaFlag::KeepWithNext); }), plain,
         "<w:keepNext w:val=\"off\"/>"},
        // Any of the three widow-control bits counts.
        {"widow control", plain, Format([](ParaFormat& f) { f.flags = 0x40; }),
         "<w:widowControl w:val=\"on\"/>"},
        {"no widow control under a style with it", Format([](ParaFormat& f) { f.flags = 0x20; }), plain,
         "<w:widowControl w:val=\"off\"/>"},
        {"one and a half lines", plain, Format([](ParaFormat& f) { f.lineSpacing = 150; }),
         "<w:spacing w:line=\"360\" w:lineRule=\"auto\"/>"},
        {"exactly 12 points", plain, Format([](ParaFormat& f) {
             // kLineSpacingTwips marks the rest of the value as a distance; 240 twips are 12
             // points. Without the mark the value is a percentage, as in the case before: 150
             // percent of 240 is 360.
             f.lineSpacing = kLineSpacingTwips | 240;
             // For a distance this flag picks the rule: exact with it, atLeast without it, as the
             // next case shows with the same 240.
             f.flags = Flag(ParaFlag::ExactLineSpacing);
         }),
         "<w:spacing w:line=\"240\" w:lineRule=\"exact\"/>"},
        {"at least 12 points", plain, Format([](ParaFormat& f) { f.lineSpacing = kLineSpacingTwips | 240; }),
         "<w:spacing w:line=\"240\" w:lineRule=\"atLeast\"/>"},
        {"only the line rule differs", Format([](ParaFormat& f) {
             // Style and paragraph have the same distance and differ in the flag alone. Line and
             // rule are written as a pair, so the unchanged 240 appears again beside the new rule.
             f.lineSpacing = kLineSpacingTwips | 240;
             f.flags = Flag(ParaFlag::ExactLineSpacing);
         }),
         Format([](ParaFormat& f) { f.lineSpacing = kLineSpacingTwips | 240; }),
         "<w:spacing w:line=\"240\" w:lineRule=\"atLeast\"/>"},
        // The exact flag counts as part of the line spacing even where a percentage ignores it.
        {"only the exact flag differs", plain,
         Format([](ParaFormat& f) { f.flags = Flag(ParaFlag::ExactLineSpacing); }),
         "<w:spacing w:line=\"240\" w:lineRule=\"auto\"/>"},
        {"spacing beyond 32767 twips stays unsigned", plain, Format([](ParaFormat& f) {
             // Read as a signed 16-bit number, 40000 would come out as -25536. The line spacing
             // equals the style's and is therefore missing from the same element.
             f.spaceBefore = 40000;
             f.spaceAfter = 120;
         }),
         "<w:spacing w:before=\"40000\" w:after=\"120\"/>"},
        {"hanging indent", plain, Format([](ParaFormat& f) {
             f.leftIndent = 720;
             // A negative first line turns into w:hanging with its sign removed; a positive one,
             // as in the next case, goes into w:firstLine. The two attributes are never expected
             // together.
             f.firstLine = -360;
         }),
         "<w:ind w:left=\"720\" w:hanging=\"360\"/>"},
        {"first line and right indent", plain, Format([](ParaFormat& f) {
             f.firstLine = 240;
             f.rightIndent = 100;
         }),
         "<w:ind w:right=\"100\" w:firstLine=\"240\"/>"},
        {"justified", plain, Format([](ParaFormat& f) { f.flags = Flag(ParaFlag::AlignJustify); }),
         "<w:jc w:val=\"both\"/>"},
        {"left under a centred style", Format([](ParaFormat& f) { f.flags = Flag(ParaFlag::AlignCenter); }),
         plain, "<w:jc w:val=\"left\"/>"},
        {"top and bottom borders", plain, Format([](ParaFormat& f) {
             f.borderFlags = Sides({BorderFlag::Top, BorderFlag::Bottom, BorderFlag::Single});
             // Border widths are twips here and eighths of a point in the document: 20 twips are
             // one point, so 8. The space goes into whole points, and 30 twips, a point and a
             // half, round up to 2.
             f.borderWidth = 20;
             f.borderSpace = 30;
         }),
         "<w:pBdr><w:top w:val=\"single\" w:sz=\"8\" w:space=\"2\"/><w:left w:val=\"none\"/>"
         "<w:bottom w:val=\"single\" w:sz=\"8\" w:space=\"2\"/><w:right w:val=\"none\"/>"
         "<w:between w:val=\"single\" w:sz=\"8\" w:space=\"2\"/></w:pBdr>"},
        {"a wide double border on the left, none between", plain, Format([](ParaFormat& f) {
             // NoBetween drops the w:between element. Without it, as in the case above, the line
             // between paragraphs takes the look of the other sides.
             f.borderFlags = Sides({BorderFlag::Left, BorderFlag::Double, BorderFlag::NoBetween});
             // 300 twips are 15 points or 120 eighths, more than the document allows, so the width
             // is held at 96.
             f.borderWidth = 300;
         }),
         "<w:pBdr><w:top w:val=\"none\"/><w:left w:val=\"double\" w:sz=\"96\" w:space=\"0\"/>"
         "<w:bottom w:val=\"none\"/><w:right w:val=\"none\"/></w:pBdr>"},
        {"a border only wider than the style's", Format([](ParaFormat& f) {
             f.borderFlags = Sides({BorderFlag::Left, BorderFlag::Single, BorderFlag::NoBetween});
             f.borderWidth = 20;
         }),
         Format([](ParaFormat& f) {
             f.borderFlags = Sides({BorderFlag::Left, BorderFlag::Single, BorderFlag::NoBetween});
             // One changed width brings the whole w:pBdr back, including the sides that have no
             // line: borders are compared and written as a unit. 40 twips give 16 eighths.
             f.borderWidth = 40;
         }),
         "<w:pBdr><w:top w:val=\"none\"/><w:left w:val=\"single\" w:sz=\"16\" w:space=\"0\"/>"
         "<w:bottom w:val=\"none\"/><w:right w:val=\"none\"/></w:pBdr>"},
        {"no border under a bordered style", Format([](ParaFormat& f) {
             // The style draws a line between paragraphs too, as it lacks NoBetween. A plain
             // paragraph must therefore cancel that line with nil, besides setting the four sides
             // to none.
             f.borderFlags = Sides({BorderFlag::Top, BorderFlag::Single});
             f.borderWidth = 20;
         }),
         plain,
         "<w:pBdr><w:top w:val=\"none\"/><w:left w:val=\"none\"/><w:bottom w:val=\"none\"/>"
         "<w:right w:val=\"none\"/><w:between w:val=\"nil\"/></w:pBdr>"},
        {"tab stops against the style's", Format([](ParaFormat& f) {
             SetTabs(f, {{TabKind::Left, 720}, {TabKind::Right, 5000}});
         }),
         Format([](ParaFormat& f) {
             // The stop at 720 is in both lists and is not repeated. 2000 and 3000 are new and
             // written; 5000 exists in the style alone, so it has to be cleared or the paragraph
             // would inherit it.
             SetTabs(f, {{TabKind::Left, 720}, {TabKind::Center, 2000}, {TabKind::Decimal, 3000}});
         }),
         "<w:tabs><w:tab w:val=\"center\" w:pos=\"2000\"/><w:tab w:val=\"decimal\" w:pos=\"3000\"/>"
         "<w:tab w:val=\"clear\" w:pos=\"5000\"/></w:tabs>"},
        // Readers place left stops every 720 twips after the last stop named, as the import does.
        {"the stops that complete a list are the reader's", plain, Format([](ParaFormat& f) {
             // The filled list goes on at 2160, 2880 and so on, just where a reader puts its own
             // stops after 2000, so naming the centre stop is enough.
             SetCompletedTabs(f, {{TabKind::Center, 2000}}, 720);
         }),
         "<w:tabs><w:tab w:val=\"center\" w:pos=\"2000\"/></w:tabs>"},
        {"a list of default stops alone writes none", plain,
         Format([](ParaFormat& f) { SetCompletedTabs(f, {}, 720); }), ""},
        // The import continues 28 twips or more after a stop; a reader at the next multiple of 720.
        {"a default stop close after a named one stays", plain, Format([](ParaFormat& f) {
             // After 2150 a reader would stop at 2160, but the list holds 2880 next, so 2880 must
             // be named. From there a reader goes on at 3600, as the list does, and the rest can
             // be left out.
             SetCompletedTabs(f, {{TabKind::Left, 2150}}, 720);
         }),
         "<w:tabs><w:tab w:val=\"left\" w:pos=\"2150\"/><w:tab w:val=\"left\" w:pos=\"2880\"/></w:tabs>"},
        {"stops every 1134 twips are the document's own", plain,
         Format([](ParaFormat& f) { SetCompletedTabs(f, {}, 1134); }),
         "<w:tabs><w:tab w:val=\"left\" w:pos=\"1134\"/><w:tab w:val=\"left\" w:pos=\"2268\"/>"
         "<w:tab w:val=\"left\" w:pos=\"3402\"/><w:tab w:val=\"left\" w:pos=\"4536\"/>"
         "<w:tab w:val=\"left\" w:pos=\"5670\"/><w:tab w:val=\"left\" w:pos=\"6804\"/>"
         "<w:tab w:val=\"left\" w:pos=\"7938\"/><w:tab w:val=\"left\" w:pos=\"9072\"/>"
         "<w:tab w:val=\"left\" w:pos=\"10206\"/><w:tab w:val=\"left\" w:pos=\"11340\"/>"
         "<w:tab w:val=\"left\" w:pos=\"12474\"/><w:tab w:val=\"left\" w:pos=\"13608\"/>"
         "<w:tab w:val=\"left\" w:pos=\"14742\"/><w:tab w:val=\"left\" w:pos=\"15876\"/></w:tabs>"},
        // Both lists lose their reader's stops: the style's stop is cleared, its defaults are not,
        // nor is a default stop of the paragraph that the style names as its own.
        {"a paragraph without the stop of its style", Format([](ParaFormat& f) {
             // The style's list is 3000, 3600, 4320 and on; the paragraph's is 720, 1440 and on.
             // Without the reader's stops the style keeps 3000 and the paragraph keeps none, which
             // leaves one stop to clear.
             SetCompletedTabs(f, {{TabKind::Left, 3000}}, 720);
         }),
         Format([](ParaFormat& f) { SetCompletedTabs(f, {}, 720); }),
         "<w:tabs><w:tab w:val=\"clear\" w:pos=\"3000\"/></w:tabs>"},
        {"a paragraph without a default-placed stop of its style", Format([](ParaFormat& f) {
             // 1440 is in both lists, but the style has no 720 before it, so there it counts as a
             // stop of its own. In the paragraph it follows 720 and is just one of the reader's,
             // hence the clear.
             SetCompletedTabs(f, {{TabKind::Left, 1440}}, 720);
         }),
         Format([](ParaFormat& f) { SetCompletedTabs(f, {}, 720); }),
         "<w:tabs><w:tab w:val=\"clear\" w:pos=\"1440\"/></w:tabs>"},
        {"a paragraph that adds a stop to its style's", Format([](ParaFormat& f) {
             SetCompletedTabs(f, {{TabKind::Right, 1000}}, 720);
         }),
         Format([](ParaFormat& f) {
             // The stops behind 4000 start at 4320 and those behind the style's 1000 at 1440. Both
             // tails are a reader's, so the lists differ by the decimal stop alone.
             SetCompletedTabs(f, {{TabKind::Right, 1000}, {TabKind::Decimal, 4000}}, 720);
         }),
         "<w:tabs><w:tab w:val=\"decimal\" w:pos=\"4000\"/></w:tabs>"},
        // 12240 twips of page less 1800 on each side; nothing after that stop is written.
        {"a right tab at the right margin", plain, Format([](ParaFormat& f) {
             // The position 0 is not used: the kind alone puts the stop at the text width. The
             // stop at 3000 is dropped because it comes later in the list, although its position
             // is smaller.
             SetTabs(f, {{TabKind::RightMargin, 0}, {TabKind::Left, 3000}});
         }),
         "<w:tabs><w:tab w:val=\"right\" w:pos=\"8640\"/></w:tabs>"},
        {"the order of w:pPr", plain, Format([](ParaFormat& f) {
             f.flags = Flag(ParaFlag::KeepWithNext) | Flag(ParaFlag::AlignRight);
             // No width is set for this border, and the expected element has no w:sz at all rather
             // than one of 0.
             f.borderFlags = Sides({BorderFlag::Right, BorderFlag::Single, BorderFlag::NoBetween});
             SetTabs(f, {{TabKind::Center, 1000}});
             f.spaceAfter = 60;
             // The fields are set out of order on purpose of the case: the result must run
             // keepNext, borders, tabs, spacing, indents, alignment, since the schema fixes that
             // sequence.
             f.leftIndent = 100;
         }),
         "<w:keepNext/><w:pBdr><w:top w:val=\"none\"/><w:left w:val=\"none\"/><w:bottom w:val=\"none\"/>"
         "<w:right w:val=\"single\" w:space=\"0\"/></w:pBdr><w:tabs><w:tab w:val=\"center\" w:pos=\"1000\"/>"
         "</w:tabs><w:spacing w:after=\"60\"/><w:ind w:left=\"100\"/><w:jc w:val=\"right\"/>"},
    };
    for (const Case& c : cases) {
        HostStyle style;
        style.name = u"Normal";
        style.paraFormat = c.style;
        HostStreamBuilder host;
        host.Style(style);
        // Format applies to the paragraph just added. The style gets its own format above, so the
        // two sides of the comparison stay apart.
        host.Block().Paragraph(u"x").Format(c.paragraph);
        host.Section();
        const ExportedPackage package = ExportToMemory(host.Build());
        ASSERT_EQ(package.result, 0) << c.what;
        EXPECT_EQ(ParagraphProperties(FirstParagraph(package)), c.pPr) << c.what;
    }
}

TEST(ExportParagraphProperties, ARightMarginTabStandsAtTheTextWidthWithOrWithoutStyles)
{
    // A stream without a style sheet (as the import makes for a package without a styles part)
    // has no paragraph style: the stop still stands at the text width, and those after it go. A
    // style's own right-margin stop belongs to no text and is not written.
    const ParaFormat tabs = Format([](ParaFormat& f) {
        // The same list serves as the paragraph's format and, in the second round, as the style's,
        // so any difference in the output comes from how the right-margin stop is treated.
        SetTabs(f, {{TabKind::Left, 500}, {TabKind::RightMargin, 0}, {TabKind::Left, 3000}});
    });
    const std::string written =
        "<w:tabs><w:tab w:val=\"left\" w:pos=\"500\"/><w:tab w:val=\"right\" w:pos=\"7000\"/></w:tabs>";
    for (const bool styles : {false, true}) {
        HostStreamBuilder host;
        if (styles) {
            HostStyle style;
            style.name = u"Normal";
            style.paraFormat = tabs;
            host.Style(style);
        }
        // A page 10000 wide with side margins of 1000 and 2000 leaves 7000 twips for text, which
        // is where the right tab must stand.
        host.Page(10000, 15000).Margins(1000, 1000, 2000, 1000);
        host.Block().Paragraph(u"x").Format(tabs);
        host.Section();
        const ExportedPackage package = ExportToMemory(host.Build());
        ASSERT_EQ(package.result, 0);
        const std::string paragraph = FirstParagraph(package);
        if (!styles) {
            // Without a style the spacing is written too and follows the tabs. Searching for both
            // together proves that the list ends at 7000 and that the stop at 3000 is gone.
            EXPECT_NE(paragraph.find(written + "<w:spacing"), std::string::npos) << paragraph;
            continue;
        }
        // Measured against the style, whose list ends before its right-margin stop.
        EXPECT_NE(paragraph.find("<w:tabs><w:tab w:val=\"right\" w:pos=\"7000\"/></w:tabs>"),
                  std::string::npos)
            << paragraph;
        const std::string& styleSheet = package.Part("word/styles.xml");
        EXPECT_NE(styleSheet.find("<w:tab w:val=\"left\" w:pos=\"500\"/>"), std::string::npos);
        // The whole style sheet is searched, so a right tab at whatever position would fail the
        // test; the left stop at 500 shows that the style's list was written at all.
        EXPECT_EQ(styleSheet.find("w:val=\"right\""), std::string::npos) << styleSheet;
    }
}

TEST(ExportParagraphProperties, TheParagraphThatCarriesASectionKeepsTheOrderOfItsMarkProperties)
{
    // A bold centred paragraph that ends in a line break (1-3) ends section 1; its section break
    // gets a paragraph of its own, whose mark is bold and has the size of the text before it. It
    // names the style it is measured against: without it the centring would be lost.
    HostStreamBuilder host;
    // Styles are numbered from 1 in the order they are added, so this one is 1 and the centred one
    // is 2, the number given to ParagraphStyle below.
    host.Style(u"Normal");
    HostStyle centred;
    centred.name = u"Centred";
    centred.paraFormat.flags = Flag(ParaFlag::AlignCenter);
    host.Style(centred);
    TextBlockBuilder& block = host.Block();
    const std::uint16_t bold = block.AddFormat({u"Arial", -200, 0, 0x22, kWeightBold});
    // Positions count from 1 and include the paragraph end: A, the line break and the end are 1 to
    // 3, B and its end 4 and 5. The section references must match these numbers.
    block.Paragraph(u"A\u000B", bold)
        .ParagraphStyle(2)
        .Format(centred.paraFormat)
        .Paragraph(u"B")
        .SectionRef(1, 1, 3)
        .SectionRef(2, 4, 5);
    host.Section();
    host.Section();
    const ExportedPackage package = ExportToMemory(host.Build());
    ASSERT_EQ(package.result, 0);
    // Beginning the search with the end of the previous paragraph proves that the break has a
    // paragraph of its own. Within it the style must come first, then the mark's properties, then
    // w:sectPr.
    EXPECT_NE(Flat(package.Document())
                  .find("</w:p><w:p><w:pPr><w:pStyle w:val=\"Centred\"/><w:rPr><w:b w:val=\"on\"/>"
                        "<w:sz w:val=\"20\"/></w:rPr><w:sectPr>"),
              std::string::npos)
        << Flat(package.Document());
}

TEST(ExportParagraphProperties, DefaultTabStops)
{
    // No stream and no output are given, as nothing is exported: the test reads the values that
    // the constructor and SetDefaultTabs leave behind.
    CFExport exporter(platform::kNoMemory, platform::kNoFile, nullptr, nullptr, nullptr);
    const auto positions = [&] {
        std::vector<int> list;
        for (const TabStop& stop : exporter.DocumentValues().defaultTabs) {
            EXPECT_EQ(stop.kind, static_cast<std::uint8_t>(TabKind::Left));
            list.push_back(stop.position);
        }
        return list;
    };
    // The export starts with stops every 1134 twips.
    EXPECT_EQ(exporter.DocumentValues().defaultTabWidth, 1134u);
    // The last of the 14 stops is 14 times 1134, or 15876, so the table is filled to its end.
    EXPECT_EQ(positions().back(), 15876);

    exporter.SetDefaultTabs(3000);
    EXPECT_EQ(exporter.DocumentValues().defaultTabWidth, 3000u);
    // Ten multiples of 3000 fit. The eleventh would be 33000, beyond the largest position of
    // 32767, so the last four entries are held at that limit and the list keeps its length of 14.
    EXPECT_EQ(positions(), (std::vector<int>{3000, 6000, 9000, 12000, 15000, 18000, 21000, 24000, 27000,
                                             30000, 32767, 32767, 32767, 32767}));
    // A width of 0 would never move forward, and 40000 is past the limit with its first stop. Both
    // are stored as width 0 with all entries at 32767.
    for (const std::uint32_t width : {0u, 40000u}) {
        exporter.SetDefaultTabs(width);
        EXPECT_EQ(exporter.DocumentValues().defaultTabWidth, 0u) << width;
        EXPECT_EQ(positions(), std::vector<int>(14, 32767)) << width;
    }
}
