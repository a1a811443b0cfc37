// The numbering of list paragraphs and the numbering part: which list each paragraph joins, and
// how the lists are written.
#include "export_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Lets the tests write expected XML as one unbroken string, whatever line breaks and indents the
// writer puts between elements. Spaces must stay, since they part the attributes.
std::string Flat(std::string xml)
{
    std::erase_if(xml, [](char c) { return c == '\n' || c == '\t'; });
    return xml;
}

std::string Numbering(const ExportedPackage& package)
{
    return ElementText(Flat(package.Part("word/numbering.xml")), "w:numbering");
}

// The n-th (0-based) element `name` of the text, whole; empty when there are fewer.
std::string NthElement(const std::string& xml, const std::string& name, int n)
{
    std::size_t at = 0;
    for (int i = 0; i <= n; ++i) {
        // The space behind the name makes the match exact: "w:num " does not hit w:numFmt or
        // w:numbering, and "w:abstractNum " does not hit w:abstractNumId. It also means that the
        // element must have an attribute to be found. Each round starts one character after the
        // last hit, so round i ends at the i-th element.
        at = xml.find("<" + name + " ", i == 0 ? 0 : at + 1);
        if (at == std::string::npos)
            return {};
    }
    const std::string close = "</" + name + ">";
    // The element runs to the first closing tag of its name, so this holds for elements that do
    // not nest in their own kind and have a separate closing tag.
    return xml.substr(at, xml.find(close, at) + close.size() - at);
}

// The w:numId of every list paragraph of the body, in order.
std::vector<int> NumIds(const ExportedPackage& package)
{
    const std::string body = ElementText(package.Document(), "w:body");
    std::vector<int> ids;
    const std::string key = "<w:numId w:val=\"";
    // std::atoi stops at the quote that ends the value. A paragraph without w:numId leaves no
    // entry, so indexes into the result count numbered paragraphs and not all paragraphs. A
    // w:numId of 0 is kept, as the section test needs it.
    for (std::size_t at = body.find(key); at != std::string::npos; at = body.find(key, at + 1))
        ids.push_back(std::atoi(body.c_str() + at + key.size()));
    return ids;
}

// SimpleNumber makes a level show its own number alone: level 1 then comes out as "%2." and not
// with the number of level 0 before it.
constexpr std::uint16_t kContinues =
    static_cast<std::uint16_t>(ListFlag::Continue) | static_cast<std::uint16_t>(ListFlag::SimpleNumber);
// With Restart in place of Continue, the start number of the attributes takes effect and the
// paragraph opens a new list.
constexpr std::uint16_t kRestarts =
    static_cast<std::uint16_t>(ListFlag::Restart) | static_cast<std::uint16_t>(ListFlag::SimpleNumber);

// List attributes as the import writes them: a tab after the number, a full stop behind it.
ListAttributes List(ListKind kind, std::uint16_t level = 1, std::uint16_t start = 1,
                    std::uint16_t flags = kContinues, char16_t suffixChar = u'.')
{
    // Zeroing matters for the fields not set below: prefixString stays 0, which gives no text
    // before the number.
    ListAttributes list{};
    list.listKind = static_cast<std::uint16_t>(kind);
    // Levels count from 1 here but from 0 in the XML, so listLevel 1 is expected as w:ilvl 0 and
    // listLevel 2 as w:ilvl 1.
    list.listLevel = level;
    list.suffixCode = static_cast<std::uint8_t>(ListSuffix::Tab);
    // A bullet ignores start, flags and suffixChar and leaves their fields at 0, so two bullets
    // from this helper differ by level only.
    if (kind != ListKind::Bullet) {
        list.listFlags = flags;
        list.startNumber = start;
        list.suffixChar = suffixChar;
    }
    list.bulletChar = kDefaultBulletChar;
    list.bulletSize = -1;
    return list;
}

// The indents that a list level gives its paragraphs.
ParaFormat Indented(std::uint16_t level = 1)
{
    ParaFormat format = PlainParaFormat();
    // Twentieths of a point: level 1 gives 720, half an inch, and level 2 gives 1440. The negative
    // first line of -360 is expected in the XML as a w:hanging of 360.
    format.leftIndent = static_cast<std::int16_t>(720 * level);
    format.firstLine = -360;
    return format;
}

} // namespace

// The part, its relationship and the paragraph properties have to go together. A relationship left
// behind would point to a part that the package does not have.
TEST(ExportNumbering, NoListsNoNumberingPart)
{
    HostStreamBuilder host = OneBlock({u"a", u"b"});
    host.Style(u"Normal");
    const ExportedPackage package = ExportToMemory(host.Build());
    ASSERT_EQ(package.result, 0);
    EXPECT_FALSE(package.Has("word/numbering.xml"));
    EXPECT_EQ(package.Part("word/_rels/document.xml.rels").find("numbering"), std::string::npos);
    EXPECT_EQ(package.Document().find("w:numPr"), std::string::npos);
}

// All four paragraphs have the same list attributes; just the text colour of the third differs.
// The colour belongs to the look of the bullet, so that paragraph needs another list.
TEST(ExportNumbering, BulletsShareTheirListUntilTheirLookChanges)
{
    HostStreamBuilder host;
    host.Style(u"Normal");
    TextBlockBuilder& block = host.Block();
    block.Paragraph(u"one").Format(Indented(), List(ListKind::Bullet));
    block.Paragraph(u"two").Format(Indented(), List(ListKind::Bullet));
    // Host colours keep red in the lowest byte, so 0x0000FF is red and is expected as FF0000 in
    // the XML.
    block.Paragraph({{u"red", 1, 0, 0x0000FF}}).Format(Indented(), List(ListKind::Bullet));
    block.Paragraph(u"three").Format(Indented(), List(ListKind::Bullet));
    host.Section();
    const ExportedPackage package = ExportToMemory(host.Build());
    ASSERT_EQ(package.result, 0);
    // The last paragraph goes back to list 1 and does not open a list 3: a list is looked up among
    // all those made so far, not just compared with the one before.
    EXPECT_EQ(NumIds(package), (std::vector<int>{1, 1, 2, 1}));
    EXPECT_NE(
        Flat(package.Document())
            .find("<w:pPr><w:pStyle w:val=\"Normal\"/><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/>"
                  "</w:numPr><w:ind w:left=\"720\" w:hanging=\"360\"/></w:pPr>"),
        std::string::npos);

    const std::string numbering = Numbering(package);
    // A bullet with another look gets a whole definition of its own. Numbers do it differently,
    // with an override, because they must go on counting.
    EXPECT_EQ(CountElements(numbering, "w:abstractNum"), 2);
    EXPECT_EQ(CountElements(numbering, "w:num"), 2);
    // The tab stop after the bullet stands before the indent, as w:pPr orders them.
    EXPECT_EQ(
        NthElement(numbering, "w:abstractNum", 0),
        "<w:abstractNum w:abstractNumId=\"0\"><w:multiLevelType w:val=\"singleLevel\"/><w:lvl w:ilvl=\"0\">"
        "<w:start w:val=\"1\"/><w:numFmt w:val=\"bullet\"/><w:suff w:val=\"tab\"/>"
        "<w:lvlText w:val=\"\xEF\x82\xB7\"/><w:pPr><w:tabs><w:tab w:val=\"num\" w:pos=\"720\"/></w:tabs>"
        "<w:ind w:left=\"720\" w:hanging=\"360\"/></w:pPr><w:rPr>"
        "<w:rFonts w:hint=\"default\" w:ascii=\"Symbol\" w:hAnsi=\"Symbol\" w:eastAsia=\"Symbol\"/>"
        "<w:b w:val=\"off\"/><w:i w:val=\"off\"/><w:strike w:val=\"off\"/><w:color w:val=\"auto\"/>"
        "<w:position w:val=\"0\"/><w:sz w:val=\"20\"/><w:u w:val=\"none\"/>"
        "<w:shd w:val=\"clear\" w:fill=\"auto\"/></w:rPr></w:lvl></w:abstractNum>");
    EXPECT_NE(NthElement(numbering, "w:abstractNum", 1).find("<w:color w:val=\"FF0000\"/>"),
              std::string::npos);
    // The two ids count differently: w:numId from 1, since 0 means "no list", and w:abstractNumId
    // from 0. The second list is therefore numId 2 over abstractNumId 1.
    EXPECT_EQ(NthElement(numbering, "w:num", 1),
              "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"1\"/></w:num>");
}

TEST(ExportNumbering, NumbersContinueUntilTheyRestart)
{
    // 1, 2, then a restart at level 1, then a restart at 5 at level 0.
    HostStreamBuilder host;
    host.Style(u"Normal");
    TextBlockBuilder& block = host.Block();
    block.Paragraph(u"a").Format(Indented(), List(ListKind::Decimal));
    block.Paragraph(u"b").Format(Indented(), List(ListKind::Decimal));
    block.Paragraph(u"b.1").Format(Indented(2), List(ListKind::LowerLetter, 2, 1, kRestarts));
    block.Paragraph(u"e").Format(Indented(), List(ListKind::Decimal, 1, 5, kRestarts));
    host.Section();
    const ExportedPackage package = ExportToMemory(host.Build());
    ASSERT_EQ(package.result, 0);
    // "b" continues list 1. Each of the two restarts opens a new list, even though "e" is back at
    // the level and number format of "a".
    EXPECT_EQ(NumIds(package), (std::vector<int>{1, 1, 2, 3}));

    const std::string numbering = Numbering(package);
    // An assertion that stops the test, because the lookups below need all three definitions.
    ASSERT_EQ(CountElements(numbering, "w:abstractNum"), 3);
    EXPECT_NE(NthElement(numbering, "w:abstractNum", 0)
                  .find("<w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/>"
                        "<w:suff w:val=\"tab\"/><w:lvlText w:val=\"%1.\"/>"),
              std::string::npos);
    // The list that restarts at level 1 shows level 0 as the list it leaves stood: at 2.
    const std::string second = NthElement(numbering, "w:abstractNum", 1);
    // The start value 2 is the count that "a" and "b" have reached in list 1: "a" is 1, "b" is 2.
    EXPECT_NE(second.find("<w:multiLevelType w:val=\"multilevel\"/><w:lvl w:ilvl=\"0\"><w:start w:val=\"2\"/>"
                          "<w:numFmt w:val=\"decimal\"/>"),
              std::string::npos)
        << second;
    EXPECT_NE(second.find("<w:lvl w:ilvl=\"1\"><w:start w:val=\"1\"/><w:numFmt w:val=\"lowerLetter\"/>"
                          "<w:suff w:val=\"tab\"/><w:lvlText w:val=\"%2.\"/>"),
              std::string::npos)
        << second;
    // A multilevel definition has all nine levels, 0 to 8, though the paragraphs use just one of
    // them. The single-level definition below has one.
    EXPECT_EQ(CountElements(second, "w:lvl"), 9);
    const std::string third = NthElement(numbering, "w:abstractNum", 2);
    EXPECT_NE(
        third.find("<w:multiLevelType w:val=\"singleLevel\"/><w:lvl w:ilvl=\"0\"><w:start w:val=\"5\"/>"),
        std::string::npos)
        << third;
    EXPECT_EQ(CountElements(third, "w:lvl"), 1);
}

TEST(ExportNumbering, ANumberThatLooksOtherwiseTakesAnOverrideOfItsList)
{
    // Full stops, then closing parentheses, then full stops again, all counting on.
    HostStreamBuilder host;
    host.Style(u"Normal");
    TextBlockBuilder& block = host.Block();
    block.Paragraph(u"1.").Format(Indented(), List(ListKind::Decimal));
    block.Paragraph(u"2)").Format(Indented(), List(ListKind::Decimal, 1, 1, kContinues, u')'));
    block.Paragraph(u"3)").Format(Indented(), List(ListKind::Decimal, 1, 1, kContinues, u')'));
    block.Paragraph(u"4.").Format(Indented(), List(ListKind::Decimal));
    host.Section();
    const ExportedPackage package = ExportToMemory(host.Build());
    ASSERT_EQ(package.result, 0);
    // The third paragraph finds the override of the second again, and the fourth returns to the
    // plain list.
    EXPECT_EQ(NumIds(package), (std::vector<int>{1, 2, 2, 1}));
    const std::string numbering = Numbering(package);
    // Both w:num elements rest on the same definition, and that is what lets the numbers run on as
    // 1, 2, 3, 4. With a second definition the parentheses would begin at 1 again.
    EXPECT_EQ(CountElements(numbering, "w:abstractNum"), 1);
    const std::string overridden = NthElement(numbering, "w:num", 1);
    // The w:lvl follows the w:lvlOverride tag directly. A w:startOverride between them would
    // restart the count at the change of look.
    EXPECT_NE(overridden.find("<w:abstractNumId w:val=\"0\"/><w:lvlOverride w:ilvl=\"0\"><w:lvl w:ilvl=\"0\">"
                              "<w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/><w:suff w:val=\"tab\"/>"
                              "<w:lvlText w:val=\"%1)\"/>"),
              std::string::npos)
        << overridden;
}

TEST(ExportNumbering, CompoundNumbersShowTheLevelsAbove)
{
    // CompoundNumber replaces SimpleNumber, so the text of a level is put after the texts of the
    // levels above it.
    constexpr std::uint16_t kCompound =
        static_cast<std::uint16_t>(ListFlag::Continue) | static_cast<std::uint16_t>(ListFlag::CompoundNumber);
    HostStreamBuilder host;
    host.Style(u"Normal");
    TextBlockBuilder& block = host.Block();
    // Level 1 has a text before its number from the block's string list: "(" and ")".
    ListAttributes second = List(ListKind::Decimal, 2, 1, kCompound, u')');
    // Entries of the string list count from 1, so 2 picks "(" from the list below; 0 stands for no
    // text.
    second.prefixString = 2;
    block.Strings({u"unused", u"("});
    block.Paragraph(u"1.").Format(Indented(), List(ListKind::Decimal, 1, 1, kCompound));
    block.Paragraph(u"1.(1)").Format(Indented(2), second);
    host.Section();
    const ExportedPackage package = ExportToMemory(host.Build());
    ASSERT_EQ(package.result, 0);
    // Going down a level with Continue stays in the same list, so level 1 can show the running
    // number of level 0.
    EXPECT_EQ(NumIds(package), (std::vector<int>{1, 1}));
    const std::string numbering = Numbering(package);
    // The text of level 1 is made of that of level 0, "%1.", then the prefix "(", its own "%2" and
    // the suffix ")". With both counts at 1 the paragraph shows "1.(1)".
    EXPECT_NE(numbering.find("<w:lvl w:ilvl=\"1\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/>"
                             "<w:suff w:val=\"tab\"/><w:lvlText w:val=\"%1.(%2)\"/>"),
              std::string::npos)
        << numbering;
}

TEST(ExportNumbering, AListStyleHasAListOfItsOwn)
{
    // The body paragraph has the style's very list attributes, yet gets a list of its own.
    HostStreamBuilder host;
    host.Style(u"Normal");
    HostStyle style;
    style.name = u"List Bullet";
    style.paraFormat = Indented();
    style.list = List(ListKind::Bullet);
    host.Style(style);
    // Styles count from 1 in the order they were added: "Normal" is 1 and "List Bullet" is 2.
    host.Block().Paragraph(u"item").ParagraphStyle(2).Format(Indented(), List(ListKind::Bullet));
    host.Section();
    const ExportedPackage package = ExportToMemory(host.Build());
    ASSERT_EQ(package.result, 0);
    const std::string styles = Flat(package.Part("word/styles.xml"));
    EXPECT_NE(styles.find("<w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr>"
                          "<w:ind w:left=\"720\" w:hanging=\"360\"/></w:pPr>"),
              std::string::npos)
        << styles;
    // List 1 is taken by the style, so the body's first list is 2.
    EXPECT_EQ(NumIds(package), (std::vector<int>{2}));
    const std::string numbering = Numbering(package);
    // w:pStyle ties a list level to its style. It stands in the definition made for the style and
    // must not appear in the body's, although the two look the same.
    EXPECT_NE(NthElement(numbering, "w:abstractNum", 0).find("<w:pStyle w:val=\"List Bullet\"/>"),
              std::string::npos);
    EXPECT_EQ(NthElement(numbering, "w:abstractNum", 1).find("w:pStyle"), std::string::npos);
}

TEST(ExportNumbering, TheParagraphThatOnlyCarriesASectionIsNoListItem)
{
    // "a" ends in a line break (1-2) and ends section 1, so its section gets a paragraph of its
    // own. That paragraph leaves the style's list: numbered, it would show a number of its own
    // and move every number after it.
    HostStreamBuilder host;
    host.Style(u"Normal");
    HostStyle style;
    style.name = u"List Number";
    style.paraFormat = Indented();
    style.list = List(ListKind::Decimal);
    host.Style(style);
    // Positions count from 1 and include paragraph ends: "a" is 1, the line break 2, the paragraph
    // end 3, "b" 4 and its end 5. Section 1 thus covers 1 to 3 and section 2 covers 4 to 5.
    host.Block()
        .Paragraph(u"a\u000B")
        .ParagraphStyle(2)
        .Format(Indented(), List(ListKind::Decimal))
        .Paragraph(u"b")
        .ParagraphStyle(2)
        .Format(Indented(), List(ListKind::Decimal))
        .SectionRef(1, 1, 3)
        .SectionRef(2, 4, 5);
    host.Section();
    host.Section();
    const ExportedPackage package = ExportToMemory(host.Build());
    ASSERT_EQ(package.result, 0);
    // The 0 in the middle is the added paragraph: w:numId 0 takes it out of the list it would
    // inherit from its style. "a" and "b" share list 2, as list 1 belongs to the style.
    EXPECT_EQ(NumIds(package), (std::vector<int>{2, 0, 2})) << package.Document();
}

TEST(ExportNumbering, ManyListsAreFoundAgainWithoutSearching)
{
    // Lists that differ in colour or in the text behind the number: each is made once and
    // found again for every later paragraph that looks the same.
    constexpr int kLooks = 2000;
    // Five rounds through the 2000 looks for each kind of list. Comparing each paragraph with the
    // lists one by one could take some 2000 steps for each of 20000 paragraphs; that would show in
    // the running time, not in an expectation.
    constexpr int kParagraphs = 10000;
    HostStreamBuilder host;
    host.Style(u"Normal");
    TextBlockBuilder& block = host.Block();
    for (int i = 0; i < kParagraphs; ++i) {
        const auto look = static_cast<std::uint32_t>(i % kLooks);
        block.Paragraph({{u"b", 1, 0, look}}).Format(Indented(), List(ListKind::Bullet));
    }
    for (int i = 0; i < kParagraphs; ++i) {
        // The suffixes run from U+4E00 to U+55CF: 2000 different characters, none of which needs
        // escaping in XML.
        const auto suffix = static_cast<char16_t>(0x4E00 + i % kLooks);
        block.Paragraph(u"n").Format(Indented(), List(ListKind::Decimal, 1, 1, kContinues, suffix));
    }
    host.Section();
    const ExportedPackage package = ExportToMemory(host.Build());
    ASSERT_EQ(package.result, 0);
    const std::vector<int> ids = NumIds(package);
    ASSERT_EQ(ids.size(), 2u * kParagraphs);
    // Bullet lists 1 to 2000; then one numbered list with an override for every other suffix.
    EXPECT_EQ(ids[kLooks - 1], kLooks);
    EXPECT_EQ(ids[kLooks], 1);
    EXPECT_EQ(ids[kParagraphs], kLooks + 1);
    EXPECT_EQ(ids[kParagraphs + kLooks], kLooks + 1);
    // The first suffix uses the numbered list itself, 2001, and the other 1999 take overrides 2002
    // to 4000. The last paragraph has the last suffix, hence 4000.
    EXPECT_EQ(ids.back(), 2 * kLooks);
    const std::string numbering = Numbering(package);
    // 2000 bullet definitions and a single numbered one, since overrides add a w:num but no
    // definition.
    EXPECT_EQ(CountElements(numbering, "w:abstractNum"), kLooks + 1);
    EXPECT_EQ(CountElements(numbering, "w:num"), 2 * kLooks);
}
