// The styles part as the host receives it: the style sheet records, what each style inherits from
// the document defaults and its bases, and the styles that paragraphs and runs of the body carry.
#include "import/styles/style_fixture.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

using namespace styletest;

namespace {

// Collects 16-bit units up to the first zero. A face name that fills the whole array has no
// terminator, and the range loop then ends at the array's bound. An unset face gives an empty
// string, which is what the test of "Strong" relies on.
std::u16string FaceOf(const hosttest::StyleEntry& style)
{
    std::u16string face;
    for (const Le16& unit : style.head.charFormatExtension.faceName) {
        if (unit == 0)
            break;
        face.push_back(static_cast<char16_t>(static_cast<std::uint16_t>(unit)));
    }
    return face;
}

// The archive with the first bytes of one entry's data inverted, so that they no longer inflate
// or match the entry's checksum.
std::vector<std::uint8_t> WithDamagedEntry(std::vector<std::uint8_t> zip, std::string_view name)
{
    // A ZIP local file header has 30 fixed bytes, and the entry name follows directly. Stepping
    // back 30 bytes from the name therefore lands on the header.
    constexpr std::size_t kLocalHeaderSize = 30;
    // Takes the first match as the name in the entry's local header; the central directory holds a
    // second copy, but it stands after all entries. The name has to be in the archive, since the
    // offsets below are computed from the match without a test for the end.
    const auto found = std::search(zip.begin(), zip.end(), name.begin(), name.end());
    const auto header = static_cast<std::size_t>(found - zip.begin()) - kLocalHeaderSize;
    // The length of the extra field is a little-endian 16-bit value at offset 28 of the header. It
    // has to be counted in, because the extra field lies between the name and the data and may
    // differ in length from the one in the central directory.
    const std::size_t extra = zip[header + 28] | static_cast<std::size_t>(zip[header + 29]) << 8;
    const std::size_t data = header + kLocalHeaderSize + name.size() + extra;
    // Inverting with 0xFF changes every one of the four bytes whatever it held, so the damage does
    // not depend on the content. The entry must have at least four bytes of data, or the loop
    // would run into what follows it.
    for (std::size_t k = 0; k < 4; ++k)
        zip[data + k] ^= 0xFF;
    return zip;
}

// Tests for the exact weight, so a style whose weight was left at 0 (a character style that does
// not set bold) counts as not bold, just like one with normal weight.
bool IsBold(const hosttest::StyleEntry& style)
{
    return style.head.charFormat.font.weight == kWeightBold;
}

TEST(StyleSheet, RecordsCarryDefaultsBasesAndOwnProperties)
{
    DocxBuilder docx;
    // w:sz counts half-points and the host's height is in twips, negative for a character height:
    // 22 half-points are 11 points, so -220. In the same way 32 gives -320 and 24 gives -240
    // below.
    docx.Styles(
        "<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Arial\"/><w:sz w:val=\"22\"/></w:rPr>"
        "</w:rPrDefault><w:pPrDefault><w:pPr><w:spacing w:after=\"120\"/></w:pPr></w:pPrDefault>"
        "</w:docDefaults>" +
        Style("paragraph", "Normal", "", " w:default=\"1\"") +
        Style("paragraph", "Heading1",
              "<w:basedOn w:val=\"Normal\"/><w:next w:val=\"Normal\"/><w:pPr><w:ind w:left=\"360\"/>"
              "<w:shd w:val=\"clear\" w:fill=\"FF0000\"/></w:pPr><w:rPr><w:b/><w:sz w:val=\"32\"/></w:rPr>") +
        Style("character", "Strong", "<w:rPr><w:b/><w:sz w:val=\"24\"/></w:rPr>") +
        Style("character", "Plain", ""));
    docx.Body(Paragraph("x"));
    const hosttest::HostStream stream = Import(docx);
    ASSERT_EQ(stream.styles.size(), 4u);
    ASSERT_TRUE(stream.settings);
    EXPECT_EQ(stream.settings->styleCount, 4);

    const HostStyleRecord& normal = stream.styles[0].head;
    EXPECT_EQ(stream.styles[0].name, u"Normal");
    // The record is 274 bytes of fixed fields plus the name with its terminator: "Normal" is 6
    // units and a zero, 7 * 2 = 14 bytes, the same 14 that nameBytes holds.
    EXPECT_EQ(normal.recordSize, 274u + 14u);
    EXPECT_EQ(normal.nameBytes, 14);
    EXPECT_EQ(normal.kind, static_cast<std::uint16_t>(StyleKind::Paragraph));
    EXPECT_EQ(normal.builtIn, 1);
    // 0 is also the id of a style that is not built in, so the id means something only together
    // with builtIn, checked in the line before.
    EXPECT_EQ(normal.builtInId, 0);
    // Style numbers count from 1, which leaves 0 free for "no base"; for the next style 0 means
    // that the style is followed by itself.
    EXPECT_EQ(normal.basedOn, 0);
    EXPECT_EQ(normal.next, 0);
    EXPECT_EQ(normal.charFormat.font.height, -220);
    EXPECT_EQ(FaceOf(stream.styles[0]), u"Arial");
    EXPECT_STREQ(normal.charFormat.faceName8, "Arial");
    EXPECT_EQ(normal.paraFormat.spaceAfter, 120);
    EXPECT_EQ(normal.paraFormatExtension.list.listKind, static_cast<std::uint16_t>(ListKind::None));

    const HostStyleRecord& heading = stream.styles[1].head;
    EXPECT_EQ(heading.builtInId, 1);
    // Normal is the first record and so has number 1, both as base and as next style.
    EXPECT_EQ(heading.basedOn, 1);
    EXPECT_EQ(heading.next, 1);
    EXPECT_TRUE(IsBold(stream.styles[1]));
    EXPECT_EQ(heading.charFormat.font.height, -320);
    EXPECT_EQ(heading.paraFormat.leftIndent, 360);
    // Heading1 sets no spacing itself: the 120 comes from the document defaults by way of Normal.
    // The left indent of 360 above is its own.
    EXPECT_EQ(heading.paraFormat.spaceAfter, 120);
    // The host has no paragraph shading: the style's runs show it.
    EXPECT_EQ(heading.backColor, 0x0000FFu);
    // The mask marks what a character style sets. A paragraph style's record is filled in
    // completely, so its mask stays 0 even though this one sets bold and size.
    EXPECT_EQ(heading.propertyMask, 0u);

    // A character style keeps only what it sets.
    const HostStyleRecord& strong = stream.styles[2].head;
    EXPECT_EQ(strong.kind, static_cast<std::uint16_t>(StyleKind::Character));
    EXPECT_EQ(strong.builtInId, 87);
    // Two bits for the two properties that the style sets, bold and size. The fields without a bit
    // are left at zero, as the checks below show, and must not be read as values.
    EXPECT_EQ(strong.propertyMask, 0x6u);
    EXPECT_EQ(strong.charFormat.font.weight, kWeightBold);
    EXPECT_EQ(strong.charFormat.font.height, -240);
    // The default face Arial is not copied in, unlike in the paragraph styles above. Filling it in
    // would make the style look as if it changed the font of its runs.
    EXPECT_EQ(FaceOf(stream.styles[2]), u"");
    EXPECT_EQ(strong.charFormat.faceName8[0], 0);
    EXPECT_EQ(strong.charFormat.font.charSet, 0);
    EXPECT_EQ(strong.charFormat.font.italic, 0);
    EXPECT_EQ(strong.charFormat.font.underline, 0);
    EXPECT_EQ(strong.baselineOffset, 0);
    EXPECT_EQ(strong.textColor, 0u);
    EXPECT_EQ(strong.backColor, 0u);

    // One that sets nothing keeps everything of the defaults.
    const HostStyleRecord& plain = stream.styles[3].head;
    // A mask of 0 goes with a complete record here, not with an empty one: height, face and colors
    // hold the defaults. Compare textColor, which is kAutoTextColor here and 0 in "Strong".
    EXPECT_EQ(plain.propertyMask, 0u);
    EXPECT_EQ(plain.builtIn, 0);
    EXPECT_EQ(plain.charFormat.font.height, -220);
    EXPECT_EQ(FaceOf(stream.styles[3]), u"Arial");
    EXPECT_EQ(plain.textColor, kAutoTextColor);
    EXPECT_EQ(plain.backColor, kNoBackColor);
}

// C sets bold, B is based on C, A on B, D on A and sets bold again. Each setting of a toggle along
// the chain inverts it, whatever order the styles come in.
TEST(StyleSheet, TogglesInvertAlongTheChainInAnyOrder)
{
    // With B silent, C turns bold on, B and A inherit it, and D turns it off. With B setting it, C
    // is on, B turns it off, A inherits that, and D turns it on again. D is therefore bold exactly
    // when bSetsBold is true.
    for (const bool bSetsBold : {false, true}) {
        std::array<std::string, 4> styles = {
            Style("paragraph", "A", "<w:basedOn w:val=\"B\"/>"),
            Style("paragraph", "B",
                  std::string("<w:basedOn w:val=\"C\"/>") + (bSetsBold ? "<w:rPr><w:b/></w:rPr>" : "")),
            Style("paragraph", "C", "<w:rPr><w:b/></w:rPr>"),
            Style("paragraph", "D", "<w:basedOn w:val=\"A\"/><w:rPr><w:b/></w:rPr>"),
        };
        // The order has to start sorted, because next_permutation goes on to the next larger one
        // and returns false after the last. That gives 4! = 24 orders, and 48 imports for both
        // values of bSetsBold.
        std::array<int, 4> order = {0, 1, 2, 3};
        do {
            std::string xml;
            for (const int k : order)
                xml += styles[static_cast<std::size_t>(k)];
            DocxBuilder docx;
            docx.Styles(xml);
            docx.Body(Paragraph("x"));
            const hosttest::HostStream stream = Import(docx);
            SCOPED_TRACE(xml);
            EXPECT_EQ(IsBold(*FindStyle(stream, u"C")), true);
            EXPECT_EQ(IsBold(*FindStyle(stream, u"B")), !bSetsBold);
            EXPECT_EQ(IsBold(*FindStyle(stream, u"A")), !bSetsBold);
            EXPECT_EQ(IsBold(*FindStyle(stream, u"D")), bSetsBold);
        } while (std::next_permutation(order.begin(), order.end()));
    }
}

TEST(StyleSheet, BasesAreResolvedAfterThePartAndCycleLinksCut)
{
    DocxBuilder docx;
    // "Fwd" and "OtherType" name bases that are defined further down, so a base cannot be looked
    // up while its style is being read. The two cycles, of one and of two styles, would keep a
    // plain walk along the bases from ending.
    docx.Styles(Style("paragraph", "Fwd", "<w:basedOn w:val=\"Later\"/>") +
                Style("paragraph", "OtherType", "<w:basedOn w:val=\"LaterChar\"/>") +
                Style("paragraph", "Self", "<w:basedOn w:val=\"Self\"/>") +
                Style("paragraph", "Missing", "<w:basedOn w:val=\"Nowhere\"/>") +
                Style("paragraph", "CycleA", "<w:basedOn w:val=\"CycleB\"/>") +
                Style("paragraph", "CycleB", "<w:basedOn w:val=\"CycleA\"/>") +
                Style("paragraph", "Later", "<w:pPr><w:ind w:left=\"500\"/></w:pPr>") +
                Style("character", "LaterChar", "<w:rPr><w:i/></w:rPr>"));
    docx.Body(Paragraph("x"));
    const hosttest::HostStream stream = Import(docx);
    // HostNumber returns 0 for a name that the sheet lacks, and 0 also stands for "no base". The
    // inherited indent of 500 in the next check proves that the link was really made.
    EXPECT_EQ(FindStyle(stream, u"Fwd")->head.basedOn, HostNumber(stream, u"Later"));
    EXPECT_EQ(FindStyle(stream, u"Fwd")->head.paraFormat.leftIndent, 500);
    // A paragraph style cannot be based on a character style, so the link is dropped although the
    // id exists. A style based on itself and one with an unknown base end up with 0 as well.
    EXPECT_EQ(FindStyle(stream, u"OtherType")->head.basedOn, 0);
    EXPECT_EQ(FindStyle(stream, u"Self")->head.basedOn, 0);
    EXPECT_EQ(FindStyle(stream, u"Missing")->head.basedOn, 0);
    // Cutting one link is enough to open the cycle: CycleA keeps its base, and CycleB becomes the
    // root of the chain.
    EXPECT_EQ(FindStyle(stream, u"CycleA")->head.basedOn, HostNumber(stream, u"CycleB"));
    EXPECT_EQ(FindStyle(stream, u"CycleB")->head.basedOn, 0);
}

TEST(StyleSheet, BodyTakesDefaultParagraphStyleStylesAndRunStyles)
{
    DocxBuilder docx;
    // Two paragraph styles are marked as default, and the later one counts: the paragraphs without
    // w:pStyle get "Second" with its indent of 720, not "First" with 100.
    docx.Styles(Style("paragraph", "First", "<w:pPr><w:ind w:left=\"100\"/></w:pPr>", " w:default=\"1\"") +
                Style("paragraph", "Second", "<w:pPr><w:ind w:left=\"720\"/></w:pPr><w:rPr><w:b/></w:rPr>",
                      " w:default=\"1\"") +
                Style("paragraph", "Other", "<w:pPr><w:ind w:left=\"1440\"/></w:pPr><w:rPr><w:b/></w:rPr>") +
                Style("character", "DefaultParagraphFont", "") +
                Style("character", "Emphasis", "<w:rPr><w:i/><w:b/></w:rPr>"));
    docx.Body(Paragraph("plain") + Paragraph("other", "<w:pStyle w:val=\"Other\"/>") +
              "<w:p><w:r><w:rPr><w:rStyle w:val=\"Emphasis\"/></w:rPr><w:t>em</w:t></w:r>"
              "<w:r><w:rPr><w:rStyle w:val=\"DefaultParagraphFont\"/></w:rPr><w:t>dpf</w:t></w:r></w:p>" +
              // Direct properties go on top of the style's; a direct w:b sets bold, it does not invert it.
              "<w:p><w:pPr><w:pStyle w:val=\"Other\"/><w:jc w:val=\"center\"/></w:pPr>"
              "<w:r><w:rPr><w:b/></w:rPr><w:t>direct</w:t></w:r></w:p>");
    const hosttest::HostStream stream = Import(docx);
    // The character style with built-in id 65 has no record of its own.
    EXPECT_EQ(FindStyle(stream, u"DefaultParagraphFont"), nullptr);
    const hosttest::Block& block = Main(stream);
    ASSERT_GE(block.paragraphs.size(), 3u);
    EXPECT_EQ(block.paragraphs[0].style, HostNumber(stream, u"Second"));
    EXPECT_EQ(FormatOf(stream, 0).leftIndent, 720);
    // The paragraph names no style and its run sets nothing, so the bold comes from the default
    // paragraph style alone.
    EXPECT_EQ(CharFormatOfRun(stream, 0).font.weight, kWeightBold);
    EXPECT_EQ(block.paragraphs[1].style, HostNumber(stream, u"Other"));
    EXPECT_EQ(FormatOf(stream, 1).leftIndent, 1440);

    // In the third paragraph (default style, bold): "em" toggles bold off and adds italic.
    bool sawEm = false;
    bool sawDpf = false;
    for (const hosttest::Run& run : block.runs) {
        // Format numbers count from 1. A 0 would wrap round in the unsigned subtraction, and at()
        // would throw instead of reading another entry.
        const LogFontHead& font = block.charFormats.at(run.format - 1u).font;
        // Compares the beginning only, because a run goes on as long as the format stays the same
        // and may take in the paragraph mark.
        if (run.text.starts_with(u"em")) {
            sawEm = true;
            EXPECT_EQ(run.style, HostNumber(stream, u"Emphasis"));
            EXPECT_EQ(font.weight, kWeightNormal);
            EXPECT_EQ(font.italic, 1);
        } else if (run.text.starts_with(u"dpf")) { // with the paragraph mark
            sawDpf = true;
            // A run without a character style of its own carries the number of its paragraph's
            // style. DefaultParagraphFont has no record to point to, so naming it has the same
            // effect as naming none.
            EXPECT_EQ(run.style, HostNumber(stream, u"Second"));
        }
    }
    // Without these flags the loop would pass unnoticed if neither text were found, since its
    // checks run only on a match.
    EXPECT_TRUE(sawEm);
    EXPECT_TRUE(sawDpf);

    ASSERT_GE(block.paragraphs.size(), 4u);
    EXPECT_EQ(block.paragraphs[3].style, HostNumber(stream, u"Other"));
    // The direct w:jc replaces just the alignment; the indent of the style must survive it.
    EXPECT_EQ(FormatOf(stream, 3).leftIndent, 1440);
    EXPECT_EQ(FormatOf(stream, 3).flags & kParaAlignMask, static_cast<std::uint16_t>(ParaFlag::AlignCenter));
    const auto direct = std::find_if(block.runs.begin(), block.runs.end(), [](const hosttest::Run& run) {
        return run.text.starts_with(u"direct");
    });
    ASSERT_NE(direct, block.runs.end());
    EXPECT_EQ(block.charFormats.at(direct->format - 1u).font.weight, kWeightBold);
}

TEST(StyleSheet, MadeUpNormalStyleTakesAFreeName)
{
    struct Case
    {
        std::string styles;
        std::u16string name;
    };
    // Table styles get no record in the sheet, yet their names count as taken. In the second case
    // "Normal" and "Normal1" are both in use, so the made-up style becomes "Normal2".
    const Case cases[] = {
        {Style("table", "Grid", ""), u"Normal"},
        {Style("table", "Normal", "") + Style("table", "Normal1", ""), u"Normal2"},
    };
    for (const Case& c : cases) {
        DocxBuilder docx;
        docx.Styles(c.styles);
        docx.Body(Paragraph("x"));
        const hosttest::HostStream stream = Import(docx);
        ASSERT_EQ(stream.styles.size(), 1u);
        EXPECT_EQ(stream.styles[0].name, c.name);
        EXPECT_EQ(stream.styles[0].head.kind, static_cast<std::uint16_t>(StyleKind::Paragraph));
        EXPECT_EQ(stream.styles[0].head.builtIn, 0);
        // The made-up style is the sheet's only record, so it has number 1, and paragraphs that
        // name no style refer to it.
        EXPECT_EQ(Main(stream).paragraphs[0].style, 1);
    }
}

TEST(StyleSheet, NextStyleBuiltInIdsAndNames)
{
    DocxBuilder docx;
    // "Grid" is a table style and cannot follow a paragraph. The default paragraph style takes its
    // place: "ToTable" gets the number of "Base", while for "Base" that would be itself, which is
    // written as 0.
    docx.Styles(Style("paragraph", "Base", "<w:next w:val=\"Grid\"/>", " w:default=\"1\"") +
                Style("paragraph", "ToSelf", "<w:next w:val=\"ToSelf\"/>") +
                Style("paragraph", "ToMissing", "<w:next w:val=\"Nowhere\"/>") +
                Style("paragraph", "ToTable", "<w:next w:val=\"Grid\"/>") + Style("table", "Grid", "") +
                Style("paragraph", "Heading1", "", " w:customStyle=\"1\"") +
                "<w:style w:type=\"paragraph\" w:styleId=\"Unnamed\"/>");
    docx.Body(Paragraph("x"));
    const hosttest::HostStream stream = Import(docx);
    EXPECT_EQ(FindStyle(stream, u"Base")->head.next, 0); // the table style stands for Base itself
    EXPECT_EQ(FindStyle(stream, u"ToSelf")->head.next, 0);
    EXPECT_EQ(FindStyle(stream, u"ToMissing")->head.next, 0);
    EXPECT_EQ(FindStyle(stream, u"ToTable")->head.next, HostNumber(stream, u"Base"));
    // The id alone would make this heading 1 with built-in id 1, as in the first test.
    // w:customStyle marks it as the user's own, so both fields stay 0.
    EXPECT_EQ(FindStyle(stream, u"Heading1")->head.builtIn, 0);
    EXPECT_EQ(FindStyle(stream, u"Heading1")->head.builtInId, 0);
    const hosttest::StyleEntry* unnamed = FindStyle(stream, u"");
    ASSERT_NE(unnamed, nullptr);
    // An empty name still has its two-byte terminator, which makes the record 274 + 2 = 276 bytes
    // long.
    EXPECT_EQ(unnamed->head.nameBytes, 2);
    EXPECT_EQ(unnamed->head.recordSize, 276u);
}

// More styles than the host's 16-bit numbers reach, in one chain of bases that deep recursion
// would not survive.
TEST(StyleSheet, HugeSheetsFitTheirSixteenBitFields)
{
    constexpr int kStyles = 70000;
    // "Base" takes number 1, so style sk has index k and number k + 1. The sk styles have no
    // w:name and are looked up by index below.
    std::string xml = Style("paragraph", "Base", "", " w:default=\"1\"");
    xml.reserve(std::size_t{kStyles} * 120);
    for (int k = 1; k <= kStyles; ++k) {
        const std::string id = "s" + std::to_string(k);
        const std::string base = k == 1 ? "Base" : "s" + std::to_string(k - 1);
        xml += "<w:style w:type=\"paragraph\" w:styleId=\"" + id + "\"><w:basedOn w:val=\"" + base +
               "\"/><w:rPr><w:b/></w:rPr></w:style>";
    }
    DocxBuilder docx;
    docx.Styles(xml);
    docx.Body(Paragraph("first", "<w:pStyle w:val=\"s3\"/>") +
              Paragraph("surplus", "<w:pStyle w:val=\"s69999\"/>"));
    const hosttest::HostStream stream = Import(docx);

    // The part has 70001 styles, but 65535 is the largest 16-bit number. The sheet is cut there,
    // and s65534 becomes its last record.
    ASSERT_EQ(stream.styles.size(), 65535u);
    EXPECT_EQ(stream.styles[0].name, u"Base");
    // Style sk is bold when k is odd: each base inverts bold once.
    EXPECT_TRUE(IsBold(stream.styles[1]));
    EXPECT_FALSE(IsBold(stream.styles[2]));
    EXPECT_TRUE(IsBold(stream.styles[65533]));
    // The last record is s65534; its base s65533 has number 65534, which still fits.
    EXPECT_EQ(stream.styles[65534].head.basedOn, 65534);
    const hosttest::Block& block = Main(stream);
    // "Base" comes first, so s3 is the fourth record.
    EXPECT_EQ(block.paragraphs[0].style, 4);
    // A style beyond the sheet is numbered as the default paragraph style.
    EXPECT_EQ(block.paragraphs[1].style, 1);
}

TEST(StyleSheet, LongNameIsCut)
{
    const std::string longName(40000, 'n');
    DocxBuilder docx;
    docx.Styles("<w:style w:type=\"character\" w:styleId=\"Long\"><w:name w:val=\"" + longName +
                "\"/></w:style>");
    docx.Body(Paragraph("x"));
    const hosttest::HostStream stream = Import(docx);
    ASSERT_EQ(stream.styles.size(), 2u); // and the made-up Normal style
    // 32766 units and the terminator make 32767 * 2 = 65534 bytes, the largest even count that 16
    // bits can hold. One more unit would wrap the length to 0.
    EXPECT_EQ(stream.styles[0].name, std::u16string(32766, u'n'));
    EXPECT_EQ(stream.styles[0].head.nameBytes, 65534);
    EXPECT_EQ(stream.styles[1].name, u"Normal");
}

// The part breaks off before its end: what came before is kept, and the bases resolved.
TEST(StyleSheet, PartThatEndsEarlyKeepsWhatWasRead)
{
    // The part is given as raw XML so that it can stop inside a tag. Its relationship is added by
    // hand below, because without it the document would not refer to the part.
    DocxBuilder docx;
    docx.Part(
        "word/styles.xml",
        std::string("<?xml version=\"1.0\"?><w:styles ") + kDocxNamespaces + ">" +
            Style("paragraph", "Early", "<w:basedOn w:val=\"Late\"/>") +
            Style("paragraph", "Late", "<w:pPr><w:ind w:left=\"240\"/></w:pPr>", " w:default=\"1\"") +
            "<w:style w:type=\"paragraph\" w:styleId=\"Broken\"><w:name w:val=\"Broken\"/><w:pPr><w:ind ",
        docx_type::Word("styles+xml"));
    docx.MainRelationship("rIdStyles", "styles", "styles.xml");
    docx.Body(Paragraph("x"));
    const hosttest::HostStream stream = Import(docx);
    ASSERT_NE(FindStyle(stream, u"Early"), nullptr);
    // "Late" is defined after "Early", so this link exists only if the bases are resolved even
    // when the parser stops with an error.
    EXPECT_EQ(FindStyle(stream, u"Early")->head.basedOn, HostNumber(stream, u"Late"));
    EXPECT_EQ(FindStyle(stream, u"Early")->head.paraFormat.leftIndent, 240);
    // The style that was open at the break keeps its record, although its end tag was never
    // reached.
    EXPECT_NE(FindStyle(stream, u"Broken"), nullptr);
    EXPECT_EQ(Main(stream).paragraphs[0].style, HostNumber(stream, u"Late"));
}

TEST(StyleSheet, WithoutStylesBlocksCarryNoStyleExtensions)
{
    DocxBuilder docx;
    docx.Body(Paragraph("x"));
    const hosttest::HostStream stream = Import(docx);
    // Without a styles part no Normal style is made up either, in contrast to a part that merely
    // lacks a paragraph style.
    EXPECT_TRUE(stream.styles.empty());
    EXPECT_FALSE(Main(stream).Has(BlockFlag::RunExtensions));
    EXPECT_FALSE(Main(stream).Has(BlockFlag::ParagraphExtensions));

    DocxBuilder styled;
    // The body is the same as above, so the flags that now appear are due to the style sheet
    // alone.
    styled.Styles(Style("paragraph", "Normal", ""));
    styled.Body(Paragraph("x"));
    const hosttest::HostStream withStyles = Import(styled);
    EXPECT_TRUE(Main(withStyles).Has(BlockFlag::RunExtensions));
    EXPECT_TRUE(Main(withStyles).Has(BlockFlag::ParagraphExtensions));

    // A styles part whose bytes cannot be had counts as none: the document is still read.
    const hosttest::HostStream damaged = ImportPackage(WithDamagedEntry(styled.Build(), "word/styles.xml"));
    EXPECT_TRUE(damaged.styles.empty());
    EXPECT_EQ(Main(damaged).paragraphs.at(0).text, u"x\n");
    EXPECT_FALSE(Main(damaged).Has(BlockFlag::RunExtensions));
    EXPECT_FALSE(Main(damaged).Has(BlockFlag::ParagraphExtensions));
}

} // namespace
