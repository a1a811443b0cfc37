// Fonts as the host receives them: the font table's records, the normalised faces, and the
// character set that each character's font and code page give it.
#include "import/text/code_pages.h"
#include "import/text/imported_document.h"
#include "platform/system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Sets both the ASCII and the high-ANSI slot, so that plain and accented letters of one run use
// the same face. Face and text go in unescaped.
std::string RunIn(const std::string& face, const std::string& text)
{
    return "<w:r><w:rPr><w:rFonts w:ascii=\"" + face + "\" w:hAnsi=\"" + face + "\"/></w:rPr><w:t>" + text +
           "</w:t></w:r>";
}

// The format must be a reference into this block's own CharFormats(), because its address supplies
// the index of the extension.
std::u16string Face(const CFTextBlock& block, const CharFormat& format)
{
    const std::size_t index = &format - block.CharFormats().data();
    return UnitsUpToNul(block.CharFormatExtensions()[index].faceName);
}

// The character set of each character of the first paragraph, its mark excluded.
std::vector<int> Charsets(const CFTextBlock& block)
{
    std::vector<int> charsets;
    // The paragraph's end is the position of its mark, so stopping before it leaves the text
    // alone: six characters take positions 1 to 6 and the mark is at 7.
    for (std::uint32_t position = 1; position < block.Paragraphs().front().end; ++position)
        charsets.push_back(FormatAt(block, position).font.charSet);
    return charsets;
}

TEST(Fonts, FontTableRecordsAndNormalisedFaces)
{
    struct Case
    {
        const char* font; // the w:font of the font table, or its name alone
        const char* used; // the face that the run names
        std::u16string face;
        int charset;
        // The pitch is in the low bits and the family in the high four: swiss 0x20 with variable
        // pitch 2 gives 0x22, modern 0x30 with fixed pitch 1 gives 0x31.
        int pitchAndFamily;
    };
    // The charset is hexadecimal, so CC is 204. A later unreadable family or pitch leaves the
    // earlier one in place, as Mono shows. A script suffix is cut from the name and sets the
    // character set, so "Arial CE" in the table serves a run that asks for Arial. "-Regular" is
    // dropped in the same way but "-Bold" is not, which leaves Wingdings-Bold an ordinary font.
    // For Times New Roman the table's swiss family does not replace the roman one.
    const Case cases[] = {
        {"<w:font w:name=\"Grotesk\"><w:charset w:val=\"CC\"/><w:family w:val=\"swiss\"/>"
         "<w:pitch w:val=\"variable\"/></w:font>",
         "Grotesk", u"Grotesk", 204, 0x22},
        {"<w:font w:name=\"Mono\"><w:family w:val=\"modern\"/><w:pitch w:val=\"fixed\"/>"
         "<w:family w:val=\"auto\"/><w:pitch w:val=\"wobbly\"/></w:font>",
         "Mono", u"Mono", 0, 0x31},
        {"<w:font w:name=\"Unknown Set\"><w:charset w:val=\"FF\"/></w:font>", "Unknown Set", u"Unknown Set",
         0, 0},
        {"<w:font w:name=\"Old Japanese\"><w:charset w:val=\"4E\"/></w:font>", "Old Japanese",
         u"Old Japanese", 128, 0},
        {"<w:font w:name=\"Arial Cyr\"/>", "Arial Cyr", u"Arial", 204, 0},
        {"<w:font w:name=\"Arial CE\"/>", "Arial", u"Arial", 238, 0},
        {"<w:font w:name=\"Tahoma (Hebrew)\"/>", "Tahoma", u"Tahoma", 177, 0},
        {"<w:font w:name=\"MS Mincho Western\"/>", "MS Mincho", u"MS Mincho", 128, 0},
        {"<w:font w:name=\"Wingdings 2\"/>", "Wingdings 2", u"Wingdings 2", 2, 0x02},
        {"<w:font w:name=\"Wingdings3\"/>", "Wingdings3", u"Wingdings3", 2, 0x02},
        {"<w:font w:name=\"WingDings 3\"/>", "Wingdings 3", u"Wingdings 3", 2, 0x02},
        {"<w:font w:name=\"Wingdings-Regular\"/>", "Wingdings", u"Wingdings", 2, 0x02},
        {"<w:font w:name=\"Wingdings-Bold\"/>", "Wingdings-Bold", u"Wingdings-Bold", 0, 0},
        {"<w:font w:name=\"Zapf Dingbats\"/>", "ZapfDingbats", u"ZapfDingbats", 2, 0x02},
        {"<w:font w:name=\"MS LineDraw\"/>", "MS LineDraw", u"MS LineDraw", 2, 0x01},
        {"<w:font w:name=\"Bookshelf Symbol 7\"/>", "Bookshelf Symbol 7", u"Bookshelf Symbol 7", 2, 0x02},
        {"<w:font w:name=\"Times New Roman\"><w:family w:val=\"swiss\"/></w:font>", "Times New Roman",
         u"Times New Roman", 0, 0x12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.font);
        DocxBuilder docx;
        docx.FontTable(c.font);
        docx.Body("<w:p>" + RunIn(c.used, "x") + "</w:p>");
        const ImportedDocument doc(docx);
        // Must stay a reference: Face works out the index from its address.
        const CharFormat& format = FormatAt(doc.Main(), 1);
        EXPECT_EQ(Face(doc.Main(), format), c.face);
        EXPECT_EQ(format.font.charSet, c.charset);
        EXPECT_EQ(format.font.pitchAndFamily, c.pitchAndFamily);
    }
}

TEST(Fonts, WithoutAFontTableTheDefaultFontServes)
{
    DocxBuilder docx;
    docx.Body("<w:p><w:r><w:t>x</w:t></w:r></w:p>");
    const ImportedDocument doc(docx);
    const CharFormat& format = FormatAt(doc.Main(), 1);
    EXPECT_EQ(Face(doc.Main(), format), u"Times New Roman");
    // Roman family 0x10 with variable pitch 2, the same value that Times New Roman has when a
    // table lists it.
    EXPECT_EQ(format.font.pitchAndFamily, 0x12);
    EXPECT_EQ(format.font.charSet, 0);
}

TEST(Fonts, EastAsianTextTakesItsSlotsFontAndCharacterSet)
{
    DocxBuilder docx;
    docx.Body("<w:p><w:r><w:rPr><w:rFonts w:ascii=\"Arial\" w:eastAsia=\"MS Mincho\"/></w:rPr>"
              "<w:t>ab\u30a2\u30a2cd</w:t></w:r></w:p>");
    const ImportedDocument doc(docx);
    const CFTextBlock& main = doc.Main();
    // Stops the test before the indexing below could run past the end. The count is a minimum
    // because the paragraph mark may have a run of its own.
    ASSERT_GE(main.Runs().size(), 3u);
    EXPECT_EQ(main.Runs()[0].length, 2);
    EXPECT_EQ(main.Runs()[1].length, 2);
    EXPECT_EQ(main.Runs()[2].length, 2);
    EXPECT_EQ(Face(main, FormatAt(main, 1)), u"Arial");
    EXPECT_EQ(Face(main, FormatAt(main, 3)), u"MS Mincho");
    EXPECT_EQ(Face(main, FormatAt(main, 5)), u"Arial");
    // 128 is the Japanese character set. It must cover the two kana alone and fall back to 0 for
    // the Latin letters after them.
    EXPECT_EQ(Charsets(main), (std::vector<int>{0, 0, 128, 128, 0, 0}));
}

TEST(Fonts, ASignedFontChoosesTheCodePageThatItsTextNeeds)
{
    // The code pages are in csb0: 0002000D sets bits 0, 2, 3 and 17, for Western, Cyrillic, Greek
    // and Japanese. Cyrillic and Greek letters each fit two of these pages, so the order of
    // preference decides.
    const std::string signature = "<w:sig w:usb0=\"E0002AFF\" w:usb1=\"C000247B\" w:usb2=\"00000009\" "
                                  "w:usb3=\"00000000\" w:csb0=\"0002000D\" w:csb1=\"00000000\"/>";
    DocxBuilder docx;
    docx.FontTable("<w:font w:name=\"Signed\">" + signature +
                   "</w:font><w:font w:name=\"Half Signed\"><w:sig w:usb0=\"00000001\"/></w:font>"
                   "<w:font w:name=\"Symbolic\"><w:charset w:val=\"02\"/></w:font>"
                   "<w:font w:name=\"Macintosh\"><w:charset w:val=\"4D\"/></w:font>");
    // One paragraph for each font, so that the checks below can reach each by its index.
    docx.Body("<w:p>" + RunIn("Signed", "a\u0416b\u00e9\u03b1") + "</w:p><w:p>" +
              RunIn("Unsigned", "a\u0416") + "</w:p><w:p>" + RunIn("Half Signed", "\u0416") + "</w:p><w:p>" +
              RunIn("Symbolic", "\u00e9") + "</w:p><w:p>" + RunIn("Macintosh", "\u00e9") + "</w:p>");
    const ImportedDocument doc(docx);
    const CFTextBlock& main = doc.Main();
    // Cyrillic in the Cyrillic page; the Latin letter after it keeps that page, the accented
    // one needs the Western page again; Greek takes the Greek page before the Japanese one.
    EXPECT_EQ(Charsets(main), (std::vector<int>{0, 204, 204, 0, 161}));
    const auto charsetOfParagraph = [&main](std::size_t paragraph) {
        // One past the start is the second character, the Cyrillic letter after the a. The
        // paragraphs checked below through start alone hold a single character.
        return static_cast<int>(FormatAt(main, main.Paragraphs()[paragraph].start + 1u).font.charSet);
    };
    EXPECT_EQ(charsetOfParagraph(1), 0); // no signature: Western
    // This signature has Unicode ranges but no code pages, so there is no Cyrillic page to choose
    // and the set stays 0.
    EXPECT_EQ(static_cast<int>(FormatAt(main, main.Paragraphs()[2].start).font.charSet), 0);
    // A symbol font keeps its set 2 even for an accented letter that the Western page holds.
    EXPECT_EQ(static_cast<int>(FormatAt(main, main.Paragraphs()[3].start).font.charSet), 2);
    EXPECT_EQ(static_cast<int>(FormatAt(main, main.Paragraphs()[4].start).font.charSet), 0);
}

TEST(Fonts, AnInstalledFontGivesItsSignature)
{
    platform::FontSignature signature;
    signature.unicodeRanges[0] = 0x1;
    signature.codePageRanges[0] = 0x5; // Western and Cyrillic
    // The list of installed fonts outlives this test's objects, so the face must be registered
    // before the import and removed afterwards, or later tests in the same process would find it.
    platform::AddInstalledFontForTesting(u"Installed Face", signature);
    DocxBuilder docx;
    docx.Body("<w:p>" + RunIn("Installed Face", "\u0416") + RunIn("Missing Face", "\u0416") + "</w:p>");
    const ImportedDocument doc(docx);
    // Clearing the list before the check also shows that the character sets were settled during
    // the import and are not looked up again on reading.
    platform::ClearInstalledFontsForTesting();
    // The same letter twice: the installed face offers the Cyrillic page and gives 204, the face
    // that nothing describes stays at 0.
    EXPECT_EQ(Charsets(doc.Main()), (std::vector<int>{204, 0}));
}

TEST(Fonts, LongFaceNamesKeepTheirTerminator)
{
    const std::string longFace(40, 'F');
    DocxBuilder docx;
    // Two ways to name a face, the font of a w:sym and the w:rFonts of a run, each with 40
    // letters, so both have to shorten it.
    docx.Body("<w:p><w:r><w:sym w:font=\"" + longFace + "\" w:char=\"F041\"/></w:r>" + RunIn(longFace, "x") +
              "</w:p>");
    const ImportedDocument doc(docx);
    const CFTextBlock& main = doc.Main();
    for (std::uint32_t position : {1u, 2u}) {
        SCOPED_TRACE(position);
        const std::size_t index = &FormatAt(main, position) - main.CharFormats().data();
        const CharFormatExtension& extension = main.CharFormatExtensions()[index];
        // Index 31 must hold the NUL, which leaves room for 31 of the 40 letters.
        EXPECT_EQ(extension.faceName[31], 0);
        EXPECT_EQ(Face(main, FormatAt(main, position)), std::u16string(31, u'F'));
    }
}

} // namespace

namespace {

TEST(Fonts, CoverageOfTheCodePages)
{
    // Each bit of the mask is a code page that contains the character, numbered as in a font's
    // code page ranges. Cyrillic 0x0410 gives 0x20004, bits 2 and 17; against a font offering 0x5
    // only bit 2 remains, the Cyrillic page. A mask of 0 asks for no page, as for plain Latin
    // letters and ideographs. 0x009F and 0x00A0 stand on either side of the point where coverage
    // begins, and 0xFFFF is the largest input.
    const struct
    {
        char16_t c;
        std::uint32_t mask;
    } cases[] = {
        {u'z', 0},         {0x009F, 0},       {0x00A0, 0x101FF}, {0x00E9, 0x001D3},
        {0x0410, 0x20004}, {0x03B1, 0x20008}, {0x05D0, 0x00020}, {0x0627, 0x00040},
        {0x0E01, 0x10000}, {0x0E7F, 0},       {0x2013, 0x101FF}, {0x20AC, 0x101FF},
        {0x2116, 0x20004}, {0x2122, 0x001FF}, {0x4E00, 0},       {0xFFFF, 0},
    };
    for (const auto& c : cases) {
        // The cast makes the trace show the character's code as a number, 1040 for 0x0410.
        SCOPED_TRACE(static_cast<int>(c.c));
        EXPECT_EQ(CoverageMask(c.c), c.mask);
    }
}

} // namespace
