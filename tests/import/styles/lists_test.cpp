// Lists as the host receives them: each list paragraph's list attributes (kind, level, number,
// restart or continue, what stands before and after the number, bullets), as the numbering part
// and the paragraphs' w:numPr give them.
#include "import/styles/style_fixture.h"

#include <string>
#include <vector>

using namespace styletest;

namespace {

constexpr std::uint16_t kRestart = static_cast<std::uint16_t>(ListFlag::Restart);
constexpr std::uint16_t kContinue = static_cast<std::uint16_t>(ListFlag::Continue);
constexpr std::uint16_t kSimple = static_cast<std::uint16_t>(ListFlag::SimpleNumber);
constexpr std::uint16_t kCompound = static_cast<std::uint16_t>(ListFlag::CompoundNumber);

const std::string kDecimalLevels = Level(0, "decimal", "%1.") + Level(1, "decimal", "%2.");

// Paragraphs of one list at the given levels.
std::string ListParagraphs(const std::vector<std::pair<int, int>>& numIdAndLevel)
{
    std::string body;
    for (const auto& [numId, ilvl] : numIdAndLevel)
        body += Paragraph("item", NumPr(numId, ilvl));
    return body;
}

hosttest::HostStream ImportList(const std::string& numbering, const std::string& body,
                                std::uint32_t version = 1500)
{
    DocxBuilder docx;
    docx.Numbering(numbering);
    docx.Body(body);
    return Import(docx, version);
}

struct Numbered
{
    std::uint16_t start;
    std::uint16_t flags;
};

std::vector<Numbered> NumbersOf(const hosttest::HostStream& stream, std::size_t count)
{
    std::vector<Numbered> numbers;
    for (std::size_t k = 0; k < count; ++k) {
        const std::optional<ListAttributes> list = ListOf(stream, k);
        numbers.push_back(list ? Numbered{list->startNumber, list->listFlags} : Numbered{0, 0});
    }
    return numbers;
}

void ExpectNumbers(const hosttest::HostStream& stream, const std::vector<Numbered>& expected)
{
    const std::vector<Numbered> got = NumbersOf(stream, expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
        EXPECT_EQ(got[k].start, expected[k].start) << "paragraph " << k;
        EXPECT_EQ(got[k].flags, expected[k].flags) << "paragraph " << k;
    }
}

std::u16string StringOf(const hosttest::HostStream& stream, std::uint16_t number)
{
    const std::vector<std::u16string>& strings = Main(stream).strings;
    return number == 0 || number > strings.size() ? std::u16string() : strings[number - 1u];
}

// Levels 0, 0, 1, 1, 0, 1: runs continue from their first number until level 0 was used after
// the last level-1 paragraph, whose counter then restarted.
TEST(Lists, RunsContinueAndDeeperLevelsRestart)
{
    const hosttest::HostStream stream =
        ImportList(AbstractNum(0, kDecimalLevels) + Num(1, 0),
                   ListParagraphs({{1, 0}, {1, 0}, {1, 1}, {1, 1}, {1, 0}, {1, 1}}));
    ExpectNumbers(stream, {{1, kContinue | kSimple},
                           {1, kContinue | kSimple},
                           {1, kContinue | kSimple},
                           {1, kContinue | kSimple},
                           {1, kContinue | kSimple},
                           {1, kRestart | kSimple}});
    const ListAttributes list = *ListOf(stream, 2);
    EXPECT_EQ(list.listKind, static_cast<std::uint16_t>(ListKind::Decimal));
    EXPECT_EQ(list.listLevel, 2);
    EXPECT_EQ(list.suffixCode, static_cast<std::uint8_t>(ListSuffix::Tab));
    EXPECT_EQ(list.suffixChar, u'.');
    EXPECT_EQ(list.prefixChar, 0);
    EXPECT_TRUE(Main(stream).Has(BlockFlag::ParaFormatExtensions));
    EXPECT_EQ(Main(stream).paragraphs[0].text, u"item\n");
}

TEST(Lists, NumbersFollowUsesOverridesAndLists)
{
    const std::string numbering =
        AbstractNum(0, kDecimalLevels) + AbstractNum(1, kDecimalLevels) + Num(1, 0) +
        Num(2, 0, "<w:lvlOverride w:ilvl=\"0\"><w:startOverride w:val=\"5\"/></w:lvlOverride>") + Num(3, 0) +
        Num(4, 1);
    struct Case
    {
        const char* what;
        std::vector<std::pair<int, int>> paragraphs;
        std::vector<Numbered> expected;
    };
    const Case cases[] = {
        // The level above a first use at level 1 is implied: it counts on from 1.
        {"implied level", {{1, 1}, {1, 0}}, {{1, kContinue | kSimple}, {2, kContinue | kSimple}}},
        {"start override on first use",
         {{2, 0}, {2, 0}, {2, 0}},
         {{5, kRestart | kSimple}, {5, kContinue | kSimple}, {5, kContinue | kSimple}}},
        {"instances share their definition's counters",
         {{1, 0}, {3, 0}, {1, 0}},
         {{1, kContinue | kSimple}, {1, kContinue | kSimple}, {1, kContinue | kSimple}}},
        {"another list at the same depth restarts",
         {{1, 0}, {4, 0}},
         {{1, kContinue | kSimple}, {1, kRestart | kSimple}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectNumbers(ImportList(numbering, ListParagraphs(c.paragraphs)), c.expected);
    }
}

TEST(Lists, TextAroundTheNumber)
{
    struct Case
    {
        std::string level;
        char16_t prefixChar;
        char16_t suffixChar;
        std::u16string prefixString;
        std::u16string suffixString;
    };
    const Case cases[] = {
        {Level(0, "decimal", "(%1)"), u'(', u')', u"", u""},
        {Level(0, "decimal", "Word %1:"), 0, u':', u"Word ", u""},
        {Level(0, "lowerLetter", "%1.)"), 0, 0, u"", u".)"},
        // A deeper level's number is taken out of the text.
        {Level(0, "decimal", "%1%2-"), 0, u'-', u"", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.level));
        const hosttest::HostStream stream =
            ImportList(AbstractNum(0, c.level) + Num(1, 0), ListParagraphs({{1, 0}}));
        const std::optional<ListAttributes> list = ListOf(stream, 0);
        ASSERT_TRUE(list);
        EXPECT_EQ(list->prefixChar, c.prefixChar);
        EXPECT_EQ(list->suffixChar, c.suffixChar);
        EXPECT_EQ(StringOf(stream, list->prefixString), c.prefixString);
        EXPECT_EQ(StringOf(stream, list->suffixString), c.suffixString);
    }
}

TEST(Lists, LevelsWithoutANumber)
{
    // No own placeholder: no number, and what would follow it is the paragraph's text.
    const hosttest::HostStream noNumber =
        ImportList(AbstractNum(0, Level(0, "decimal", "%2)")) + Num(1, 0), ListParagraphs({{1, 0}}));
    EXPECT_FALSE(ListOf(noNumber, 0));
    EXPECT_EQ(Main(noNumber).paragraphs[0].text, u"\titem\n");

    // The format "none" puts the level's text before the paragraph's own.
    const hosttest::HostStream none =
        ImportList(AbstractNum(0, Level(0, "none", "Article")) + Num(1, 0), ListParagraphs({{1, 0}, {1, 0}}));
    EXPECT_FALSE(ListOf(none, 0));
    EXPECT_EQ(Main(none).paragraphs[0].text, u"Article\titem\n");
    EXPECT_EQ(Main(none).paragraphs[1].text, u"Article\titem\n");

    // Unknown list, level out of range, instance without definition: plain paragraphs.
    const hosttest::HostStream unknown = ImportList(AbstractNum(0, kDecimalLevels) + Num(1, 0) + Num(2, 7),
                                                    ListParagraphs({{9, 0}, {1, 9}, {2, 0}}));
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_FALSE(ListOf(unknown, k));
        EXPECT_EQ(Main(unknown).paragraphs[k].text, u"item\n");
    }
}

TEST(Lists, CompoundNumbersAndHostVersions)
{
    const std::string numbering =
        AbstractNum(0, Level(0, "decimal", "%1.") + Level(1, "decimal", "%1.%2.")) + Num(1, 0);
    const std::string body = ListParagraphs({{1, 0}, {1, 1}});
    const hosttest::HostStream current = ImportList(numbering, body);
    ExpectNumbers(current, {{1, kContinue | kCompound}, {1, kContinue | kCompound}});
    // The host shows "1." before the second level's own number, whose full stop it already
    // ends with: the second level adds no prefix of its own.
    const ListAttributes second = *ListOf(current, 1);
    EXPECT_EQ(second.prefixChar, 0);
    EXPECT_EQ(second.suffixChar, u'.');

    // The older host shows neither compound numbers nor strings.
    const hosttest::HostStream older =
        ImportList(numbering + AbstractNum(1, Level(0, "decimal", "Word %1")) + Num(2, 1),
                   body + ListParagraphs({{2, 0}}), 1400);
    ExpectNumbers(older, {{1, kContinue}, {1, kContinue}, {1, kRestart}});
    EXPECT_EQ(ListOf(older, 2)->prefixString, 0);
    EXPECT_EQ(ListOf(older, 2)->prefixChar, u' ');
}

// A compound level whose parent is the level just numbered in another list keeps only what its
// own text adds after that number; a paragraph naming a list that does not exist in between
// forgets that parent.
TEST(Lists, CompoundPrefixAgainstAnotherListsLevel)
{
    const std::string numbering = AbstractNum(0, Level(0, "decimal", "%1.")) +
                                  AbstractNum(1, Level(0, "decimal", "%1") + Level(1, "decimal", "%1.%2")) +
                                  Num(1, 0) + Num(2, 1);
    struct Case
    {
        std::vector<std::pair<int, int>> paragraphs;
        char16_t prefixChar;
    };
    const Case cases[] = {
        {{{1, 0}, {2, 1}}, 0},            // the other list's "." already ends its number
        {{{1, 0}, {9, 0}, {2, 1}}, u'.'}, // no parent: the level's own prefix
    };
    for (const Case& c : cases) {
        const hosttest::HostStream stream = ImportList(numbering, ListParagraphs(c.paragraphs));
        const std::optional<ListAttributes> list = ListOf(stream, c.paragraphs.size() - 1);
        ASSERT_TRUE(list);
        EXPECT_EQ(list->prefixChar, c.prefixChar) << c.paragraphs.size() << " paragraphs";
        EXPECT_NE(list->listFlags & kCompound, 0);
    }
}

TEST(Lists, Bullets)
{
    struct Case
    {
        std::string text; // UTF-8
        std::string font;
        std::string size; // of the level, half-points; empty for the paragraph's own
        std::uint8_t bulletChar;
        std::int16_t bulletSize;
    };
    const Case cases[] = {
        {"\xEF\x82\xB7", "Symbol", "", 0xB7, -1},   // U+F0B7 in Symbol
        {"\xE2\x80\xA2", "Arial", "", 0xB7, -1},    // U+2022 has a Symbol code
        {"o", "Courier New", "16", 'o', 160},       // a smaller bullet than the text
        {"\xE2\x82\xAC", "Arial", "16", 0xA0, 160}, // the euro sign is 0xA0 in Symbol
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.font);
        const std::string rPr = "<w:rPr><w:rFonts w:ascii=\"" + c.font + "\" w:hAnsi=\"" + c.font + "\"/>" +
                                (c.size.empty() ? "" : "<w:sz w:val=\"" + c.size + "\"/>") + "</w:rPr>";
        const hosttest::HostStream stream =
            ImportList(AbstractNum(0, Level(0, "bullet", c.text, rPr)) + Num(1, 0), ListParagraphs({{1, 0}}));
        const std::optional<ListAttributes> list = ListOf(stream, 0);
        ASSERT_TRUE(list);
        EXPECT_EQ(list->listKind, static_cast<std::uint16_t>(ListKind::Bullet));
        EXPECT_EQ(list->bulletChar, c.bulletChar);
        EXPECT_EQ(list->bulletSize, c.bulletSize);
        // The level's font chooses the bullet only: the paragraph's text keeps its own.
        EXPECT_EQ(CharFormatOfRun(stream, 0).font.height, -200);
    }
}

TEST(Lists, LegalNumberingWithoutValueIsOn)
{
    const auto kindOf = [](const std::string& isLgl) {
        const hosttest::HostStream stream = ImportList(
            AbstractNum(0, Level(0, "upperRoman", "%1.", isLgl)) + Num(1, 0), ListParagraphs({{1, 0}}));
        return static_cast<ListKind>(static_cast<std::uint16_t>(ListOf(stream, 0)->listKind));
    };
    EXPECT_EQ(kindOf(""), ListKind::UpperRoman);
    EXPECT_EQ(kindOf("<w:isLgl/>"), ListKind::Decimal);
    EXPECT_EQ(kindOf("<w:isLgl w:val=\"1\"/>"), ListKind::Decimal);
    EXPECT_EQ(kindOf("<w:isLgl w:val=\"0\"/>"), ListKind::UpperRoman);
}

// Numbers beyond the 16-bit field stop at its largest value; counting on from the largest
// 32-bit start stays there.
TEST(Lists, OversizedNumbersAreClamped)
{
    for (const char* start : {"70000", "2147483647", "99999999999"}) {
        SCOPED_TRACE(start);
        const std::string level = "<w:lvl w:ilvl=\"0\"><w:start w:val=\"" + std::string(start) +
                                  "\"/><w:numFmt w:val=\"decimal\"/><w:lvlText w:val=\"%1\"/></w:lvl>";
        const hosttest::HostStream stream =
            ImportList(AbstractNum(0, level) + Num(1, 0), ListParagraphs({{1, 0}, {1, 0}, {1, 0}}));
        for (std::size_t k = 0; k < 3; ++k)
            EXPECT_EQ(ListOf(stream, k)->startNumber, 65535);
    }
}

// A paragraph style that names a list: the style sheet's record carries the list attributes, and
// the body's counters start afresh.
TEST(Lists, ListStylesAndLevelIndents)
{
    const std::string numbering =
        AbstractNum(0,
                    Level(0, "decimal", "%1.", "<w:pPr><w:ind w:left=\"720\" w:hanging=\"360\"/></w:pPr>")) +
        Num(1, 0);
    DocxBuilder docx;
    docx.Numbering(numbering);
    docx.Styles(
        Style("paragraph", "Normal", "", " w:default=\"1\"") +
        Style("paragraph", "ListPara", "<w:basedOn w:val=\"Normal\"/><w:pPr>" + NumPr(1, 0) + "</w:pPr>"));
    docx.Body(Paragraph("one", "<w:pStyle w:val=\"ListPara\"/>") +
              Paragraph("two", "<w:pStyle w:val=\"ListPara\"/>"));
    const hosttest::HostStream stream = Import(docx);

    const hosttest::StyleEntry* style = FindStyle(stream, u"ListPara");
    ASSERT_NE(style, nullptr);
    const ListAttributes& styleList = style->head.paraFormatExtension.list;
    EXPECT_EQ(styleList.listKind, static_cast<std::uint16_t>(ListKind::Decimal));
    EXPECT_EQ(styleList.listFlags, kContinue | kSimple);
    EXPECT_EQ(styleList.startNumber, 1);
    EXPECT_EQ(style->head.paraFormat.leftIndent, 720);
    EXPECT_EQ(style->head.paraFormat.firstLine, -360);

    ExpectNumbers(stream, {{1, kContinue | kSimple}, {1, kContinue | kSimple}});
    EXPECT_EQ(FormatOf(stream, 0).leftIndent, 720);
    EXPECT_EQ(FormatOf(stream, 0).firstLine, -360);
    EXPECT_EQ(Main(stream).paragraphs[0].style, HostNumber(stream, u"ListPara"));
}

// The numbering part breaks off inside its last definition: what was read is kept, the open level
// is finished and the instances are linked to their definitions.
TEST(Lists, PartThatEndsEarlyKeepsItsLists)
{
    DocxBuilder docx;
    docx.Part("word/numbering.xml",
              std::string("<?xml version=\"1.0\"?><w:numbering ") + kDocxNamespaces + ">" + Num(1, 0) +
                  Num(2, 1) + AbstractNum(0, kDecimalLevels) +
                  "<w:abstractNum w:abstractNumId=\"1\"><w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"upperLetter\"/>"
                  "<w:lvlText w:val=\"%1)\"/><w:lvl",
              docx_type::Word("numbering+xml"));
    docx.Body(ListParagraphs({{1, 0}, {2, 0}}));
    const hosttest::HostStream stream = Import(docx);
    ExpectNumbers(stream, {{1, kContinue | kSimple}, {1, kContinue | kSimple}});
    const std::optional<ListAttributes> letters = ListOf(stream, 1);
    ASSERT_TRUE(letters);
    EXPECT_EQ(letters->listKind, static_cast<std::uint16_t>(ListKind::UpperLetter));
    EXPECT_EQ(letters->suffixChar, u')');
}

} // namespace

// A list paragraph that holds only hidden text is dropped; the plain paragraph after it is no list
// item, and its stops left of its indent stay, as they do outside a list.
TEST(Lists, DroppedListParagraphLeavesNothingBehind)
{
    const std::string hidden =
        "<w:p><w:pPr>" + NumPr(1, 0) + "</w:pPr><w:r><w:rPr><w:vanish/></w:rPr><w:t>gone</w:t></w:r></w:p>";
    const std::string plain =
        Paragraph("plain", "<w:tabs><w:tab w:val=\"left\" w:pos=\"360\"/></w:tabs><w:ind w:left=\"720\"/>");
    const hosttest::HostStream stream =
        ImportList(AbstractNum(0, kDecimalLevels) + Num(1, 0), hidden + plain);
    ASSERT_EQ(Main(stream).paragraphs[0].text, u"plain\n");
    EXPECT_FALSE(ListOf(stream, 0));
    EXPECT_EQ(FormatOf(stream, 0).tabs[0].position, 360);
}
