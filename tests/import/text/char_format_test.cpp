// Character properties as the host receives them: the character format of each run (height,
// weight, italic, underline, strike-out, face) and the run's own colours and baseline offset.
#include "import/text/imported_document.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The runs go in as they stand, without escaping, so callers must pass finished w:r elements. When
// this paragraph opens the body, its first character sits at position 1 of the main block, and the
// tests count positions from there.
std::string Paragraph(const std::string& runs)
{
    return "<w:p>" + runs + "</w:p>";
}

// The face is not part of the format itself. It lies in a parallel array of extensions, found
// through the format's index.
std::u16string FaceAt(const CFTextBlock& block, std::uint32_t position)
{
    // The pointer difference is an index only because FormatAt returns a reference to an element
    // of CharFormats(); taken from a copy of the format it would be meaningless.
    const std::size_t index = &FormatAt(block, position) - block.CharFormats().data();
    return UnitsUpToNul(block.CharFormatExtensions()[index].faceName);
}

// Searches the runs for the one that covers the position. A position that no run covers gives the
// first run, so the block must hold at least one.
const RunRecord& RunAt(const CFTextBlock& block, std::uint32_t position)
{
    for (const RunRecord& run : block.Runs()) {
        // A run's range excludes its end: one with start 1 and length 2 covers positions 1 and 2,
        // and position 3 belongs to its successor.
        if (position >= run.start && position < run.start + run.length)
            return run;
    }
    return block.Runs().front();
}

TEST(CharFormat, RunPropertiesBecomeTheHostFont)
{
    struct Case
    {
        const char* properties;
        // Negative, with ten units for each half-point of w:sz: 24 half-points give -240. The -200
        // of a run without a size is 10 points.
        std::int16_t height;
        std::uint16_t weight;
        std::uint8_t italic;
        // 0 is no underline, 1 a single line, 2 a double one and 5 a line under words only.
        std::uint8_t underline;
        std::uint8_t strikeOut;
    };
    // A switch such as w:b counts as on when its value is absent or unreadable ("perhaps"); 0,
    // false and off turn it off. An unknown underline becomes a single line, whereas wave and
    // dotted, which are valid names, give none. A size of 5000 would need -50000, below what 16
    // bits hold, and ends at -32768.
    const Case cases[] = {
        {"", -200, 400, 0, 0, 0},
        {"<w:b/>", -200, 700, 0, 0, 0},
        {"<w:b w:val=\"1\"/>", -200, 700, 0, 0, 0},
        {"<w:b w:val=\"true\"/>", -200, 700, 0, 0, 0},
        {"<w:b w:val=\"on\"/>", -200, 700, 0, 0, 0},
        {"<w:b w:val=\"0\"/>", -200, 400, 0, 0, 0},
        {"<w:b w:val=\"false\"/>", -200, 400, 0, 0, 0},
        {"<w:b w:val=\"off\"/>", -200, 400, 0, 0, 0},
        {"<w:b w:val=\"perhaps\"/>", -200, 700, 0, 0, 0},
        {"<w:i/><w:sz w:val=\"24\"/>", -240, 400, 1, 0, 0},
        // Complex script takes size, bold and italic from the complex-script properties alone.
        {"<w:cs/><w:b/><w:i/><w:sz w:val=\"10\"/><w:szCs w:val=\"30\"/>", -300, 400, 0, 0, 0},
        {"<w:cs/><w:bCs/><w:iCs/>", -200, 700, 1, 0, 0},
        {"<w:bCs/><w:iCs/><w:szCs w:val=\"40\"/>", -200, 400, 0, 0, 0},
        {"<w:u w:val=\"single\"/>", -200, 400, 0, 1, 0},
        {"<w:u w:val=\"thick\"/>", -200, 400, 0, 1, 0},
        {"<w:u w:val=\"double\"/>", -200, 400, 0, 2, 0},
        {"<w:u w:val=\"words\"/>", -200, 400, 0, 5, 0},
        {"<w:u w:val=\"wave\"/>", -200, 400, 0, 0, 0},
        {"<w:u w:val=\"dotted\"/>", -200, 400, 0, 0, 0},
        {"<w:u w:val=\"none\"/>", -200, 400, 0, 0, 0},
        {"<w:u w:val=\"squiggly\"/>", -200, 400, 0, 1, 0},
        {"<w:strike/>", -200, 400, 0, 0, 1},
        {"<w:dstrike/>", -200, 400, 0, 0, 1},
        // Sizes beyond the field stop at its end instead of wrapping.
        {"<w:sz w:val=\"3276\"/>", -32760, 400, 0, 0, 0},
        {"<w:sz w:val=\"5000\"/>", -32768, 400, 0, 0, 0},
        {"<w:sz w:val=\"99999999999\"/>", -32768, 400, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.properties);
        // Each row gets its own package, so no property can carry over from the row before.
        DocxBuilder docx;
        docx.Body(Paragraph(TextRun("x", c.properties)));
        const ImportedDocument doc(docx);
        const CharFormat& format = FormatAt(doc.Main(), 1);
        EXPECT_EQ(format.font.height, c.height);
        EXPECT_EQ(format.font.weight, c.weight);
        EXPECT_EQ(format.font.italic, c.italic);
        EXPECT_EQ(format.font.underline, c.underline);
        EXPECT_EQ(format.font.strikeOut, c.strikeOut);
        EXPECT_EQ(format.font.quality, 2);
        // No row names a font, so the default face has to survive every other property, including
        // the complex-script switch.
        EXPECT_EQ(FaceAt(doc.Main(), 1), u"Times New Roman");
    }
}

TEST(CharFormat, RunColoursAndOffsets)
{
    struct Case
    {
        const char* properties;
        // Red is in the lowest byte, the reverse of the RRGGBB order in the markup: FF8000 becomes
        // 0x000080FF.
        std::uint32_t textColor;
        std::uint32_t backColor;
        // Positive raises the text and negative lowers it, in the units of the font height: a
        // w:position of -4 half-points gives -40.
        std::int16_t offset;
    };
    // The 25% blend leaves 75% of white, 255 * 0.75 = 191 or BF in each channel. A highlight
    // replaces the shading below it. Superscript and subscript shift by a quarter of the height:
    // 50 at height 200, 100 at height 400. Offsets stop at 960 either way; in the last row,
    // limiting the subscript's part to -960 before adding the 900 of w:position would give -60 and
    // fail.
    const Case cases[] = {
        {"", kAutoTextColor, kNoBackColor, 0},
        {"<w:color w:val=\"auto\"/>", kAutoTextColor, kNoBackColor, 0},
        {"<w:color w:val=\"FF8000\"/>", 0x000080FF, kNoBackColor, 0},
        {"<w:color w:val=\"nonsense\"/>", kAutoTextColor, kNoBackColor, 0},
        {"<w:highlight w:val=\"darkBlue\"/>", kAutoTextColor, 0x00800000, 0},
        {"<w:highlight w:val=\"glitter\"/>", kAutoTextColor, kNoBackColor, 0},
        // A shading pattern blends its colour into its fill: 25% black over white.
        {"<w:shd w:val=\"pct25\" w:color=\"000000\" w:fill=\"FFFFFF\"/>", kAutoTextColor, 0x00BFBFBF, 0},
        {"<w:shd w:val=\"clear\" w:fill=\"00FF00\"/><w:highlight w:val=\"red\"/>", kAutoTextColor, 0x000000FF,
         0},
        {"<w:vertAlign w:val=\"superscript\"/>", kAutoTextColor, kNoBackColor, 50},
        {"<w:vertAlign w:val=\"subscript\"/><w:sz w:val=\"40\"/>", kAutoTextColor, kNoBackColor, -100},
        {"<w:position w:val=\"-4\"/>", kAutoTextColor, kNoBackColor, -40},
        {"<w:position w:val=\"99999999999\"/>", kAutoTextColor, kNoBackColor, 960},
        {"<w:position w:val=\"90\"/><w:vertAlign w:val=\"subscript\"/><w:sz w:val=\"99999\"/>",
         kAutoTextColor, kNoBackColor, -960},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.properties);
        DocxBuilder docx;
        docx.Body(Paragraph(TextRun("x", c.properties)));
        const ImportedDocument doc(docx);
        // Colours and offset belong to the run record and not to the character format, hence the
        // lookup by run.
        const RunRecord& run = RunAt(doc.Main(), 1);
        EXPECT_EQ(run.textColor, c.textColor);
        EXPECT_EQ(run.backColor, c.backColor);
        EXPECT_EQ(run.baselineOffset, c.offset);
    }
}

// A w:shd reads the same whether the run states it or the document defaults record it.
TEST(CharFormat, ShadingReadsTheSameDirectAndFromTheDefaults)
{
    struct Case
    {
        const char* shading;
        bool shaded; // gives the run a background
    };
    // A solid pattern needs no fill, since its own colour covers the background. An unreadable
    // fill, or an unknown pattern even with a good fill, leaves the run without a background,
    // while unreadable theme attributes do not discard a shading whose plain colours can be read.
    const Case cases[] = {
        {"<w:shd w:val=\"pct25\" w:color=\"000000\" w:fill=\"FFFFFF\"/>", true},
        {"<w:shd w:val=\"pct50\" w:color=\"auto\" w:fill=\"00FF00\"/>", true},
        {"<w:shd w:val=\"solid\" w:color=\"FF0000\"/>", true},
        {"<w:shd w:val=\"clear\" w:fill=\"nonsense\"/>", false},
        {"<w:shd w:val=\"nonsense\" w:fill=\"0000FF\"/>", false},
        {"<w:shd w:val=\"clear\" w:fill=\"808080\" w:themeFill=\"accent1\" w:themeFillShade=\"BF\"/>", true},
        {"<w:shd w:val=\"pct10\" w:color=\"000000\" w:themeColor=\"nonsense\" w:themeShade=\"zz\" "
         "w:themeTint=\"80\" w:fill=\"FFFF00\" w:themeFillTint=\"33\"/>",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shading);
        DocxBuilder direct;
        direct.Body(Paragraph(TextRun("x", c.shading)));
        DocxBuilder defaults;
        // The same element moves into the default run properties, and the run below states
        // nothing, so any background it has must come from the defaults.
        defaults.Styles(std::string("<w:docDefaults><w:rPrDefault><w:rPr>") + c.shading +
                        "</w:rPr></w:rPrDefault></w:docDefaults>");
        defaults.Body(Paragraph(TextRun("x")));
        const ImportedDocument fromDirect(direct);
        const ImportedDocument fromDefaults(defaults);
        // Checked apart from the comparison below, which would also hold if both imports lost the
        // shading.
        EXPECT_EQ(RunAt(fromDirect.Main(), 1).backColor != kNoBackColor, c.shaded);
        EXPECT_EQ(RunAt(fromDirect.Main(), 1).backColor, RunAt(fromDefaults.Main(), 1).backColor);
    }
}

TEST(CharFormat, EachCharacterTakesTheFontOfItsSlot)
{
    DocxBuilder docx;
    // The text takes positions 1 to 5 and the z position 6. Each slot names a different face, so a
    // character put in the wrong slot shows up by its font.
    docx.Body(Paragraph(
        TextRun("a\u00e9\u4e2d\u0627b",
                "<w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Georgia\" w:eastAsia=\"SimSun\" w:cs=\"Tahoma\"/>") +
        TextRun("z", "<w:rFonts w:cs=\"Tahoma\"/><w:cs/>")));
    const ImportedDocument doc(docx);
    const CFTextBlock& main = doc.Main();
    EXPECT_EQ(FaceAt(main, 1), u"Arial");
    EXPECT_EQ(FaceAt(main, 2), u"Georgia");
    EXPECT_EQ(FaceAt(main, 3), u"SimSun");
    // Arabic outside complex-script text is written in the ASCII slot's font.
    EXPECT_EQ(FaceAt(main, 4), u"Arial");
    EXPECT_EQ(FaceAt(main, 5), u"Arial");
    // With w:cs set, even a Latin letter takes the complex-script face.
    EXPECT_EQ(FaceAt(main, 6), u"Tahoma");
    // The Arabic letter and b resolve to the same format and must share a run; splitting them by
    // script would make seven.
    EXPECT_EQ(main.Runs().size(), 6u); // a; é; 中; the Arabic letter with b; z; the mark
}

TEST(CharFormat, AThemeFontWinsOverTheSlotsFace)
{
    DocxBuilder docx;
    docx.Part("word/theme/theme1.xml",
              "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:themeElements>"
              "<a:fontScheme name=\"x\"><a:majorFont><a:latin typeface=\"Cambria\"/></a:majorFont>"
              "<a:minorFont><a:latin typeface=\"Calibri\"/></a:minorFont></a:fontScheme>"
              "</a:themeElements></a:theme>",
              "application/vnd.openxmlformats-officedocument.theme+xml");
    // XML gives the order of attributes no meaning, but the result here depends on it: the first
    // two runs hold the same kinds of attribute in opposite order. Sorting them would break the
    // test.
    docx.Body(Paragraph(TextRun("a", "<w:rFonts w:ascii=\"Arial\" w:asciiTheme=\"minorHAnsi\"/>") +
                        TextRun("b", "<w:rFonts w:asciiTheme=\"majorHAnsi\" w:ascii=\"Arial\"/>") +
                        TextRun("c", "<w:rFonts w:asciiTheme=\"majorAscii\"/>")));
    const ImportedDocument doc(docx);
    EXPECT_EQ(FaceAt(doc.Main(), 1), u"Calibri");
    // A face after the theme attribute clears the theme font.
    EXPECT_EQ(FaceAt(doc.Main(), 2), u"Arial");
    EXPECT_EQ(FaceAt(doc.Main(), 3), u"Cambria");
}

TEST(CharFormat, DirectPropertiesOverDocumentDefaults)
{
    DocxBuilder docx;
    docx.Styles("<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Arial\"/><w:b/><w:sz w:val=\"28\"/>"
                "<w:color w:val=\"0000FF\"/></w:rPr></w:rPrDefault></w:docDefaults>");
    // The second run overrides bold, size and face but not the colour, so one run shows both
    // replacement and inheritance.
    docx.Body(
        Paragraph(TextRun("a") +
                  TextRun("b", "<w:b w:val=\"0\"/><w:sz w:val=\"16\"/><w:rFonts w:ascii=\"Georgia\"/>")));
    const ImportedDocument doc(docx);
    const CFTextBlock& main = doc.Main();
    EXPECT_EQ(FormatAt(main, 1).font.weight, 700);
    EXPECT_EQ(FormatAt(main, 1).font.height, -280);
    EXPECT_EQ(FaceAt(main, 1), u"Arial");
    EXPECT_EQ(RunAt(main, 1).textColor, 0x00FF0000u);
    // An explicit 0 has to switch off the inherited bold; treating it as an absent property would
    // leave 700.
    EXPECT_EQ(FormatAt(main, 2).font.weight, 400);
    EXPECT_EQ(FormatAt(main, 2).font.height, -160);
    EXPECT_EQ(FaceAt(main, 2), u"Georgia");
    EXPECT_EQ(RunAt(main, 2).textColor, 0x00FF0000u);
}

} // namespace
