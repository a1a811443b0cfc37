// Replaying recorded properties: what a stream states replaces what is in force, toggles invert
// along a chain of styles, and a walk stops at the first id it does not know.
#include "import/text/char_props.h"
#include "import/text/imported_document.h"
#include "import/text/para_props.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Closes a group of attributes. Some streams also hold -1 as a value, for a keyword that was not
// recognised; which of the two is meant follows from whether an id or a value is due at that
// place.
constexpr std::int32_t kEnd = -1;

std::int32_t E(ElementId id)
{
    return static_cast<std::int32_t>(id);
}

std::int32_t A(AttributeId id)
{
    return static_cast<std::int32_t>(id);
}

// Turns a keyword enumerator into the number a recorded stream holds for it. The streams, and the
// CharProps fields they fill, use that number and not the enumerator itself.
template <typename Id> std::int32_t K(Id id)
{
    return keyword::Pos(id);
}

// With toggle set, a value of 1 inverts the flag in force, but a value of 0 still turns it off.
// This is not an exclusive or: true with 0 gives false.
TEST(PropertyReplay, ToggledRunFlagsInvertOnlyAlongStyles)
{
    struct Case
    {
        bool before;
        std::int32_t value;
        bool toggle;
        bool after;
    };
    const Case cases[] = {
        {false, 1, false, true}, {true, 1, false, true}, {true, 0, false, false},
        {false, 1, true, true},  {true, 1, true, false}, {true, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << " " << c.value << " " << c.toggle);
        CharProps chars;
        // Both flags start from the same state and receive the same value, so any difference after
        // the merge comes from the kind of property alone.
        chars.Set(CharPropFlag::Bold, c.before);
        chars.Set(CharPropFlag::DoubleStrike, c.before);
        // A simple property is two numbers, the element id and its value, with no end marker.
        const std::vector<std::int32_t> stream = {E(ElementId::b), c.value, E(ElementId::dstrike), c.value};
        chars.Merge(stream, c.toggle);
        EXPECT_EQ(chars.Has(CharPropFlag::Bold), c.after);
        // Double strike is no toggle: it takes the value whatever the source.
        EXPECT_EQ(chars.Has(CharPropFlag::DoubleStrike), c.value != 0);
    }
}

TEST(PropertyReplay, RunValuesAndTheirFallbacks)
{
    CharProps chars;
    // Two layouts take turns here. sz, position, u, vertAlign and highlight are an id and one
    // value; color, rFonts and shd are an id, pairs of attribute and value, and kEnd. A reader
    // that mixed them up would lose its place and miss the highlight at the end.
    const std::vector<std::int32_t> stream = {E(ElementId::sz),
                                              28,
                                              E(ElementId::position),
                                              -6,
                                              E(ElementId::u),
                                              -1,
                                              E(ElementId::vertAlign),
                                              7,
                                              E(ElementId::color),
                                              A(AttributeId::val),
                                              0x0000FF,
                                              A(AttributeId::themeColor),
                                              -1,
                                              kEnd,
                                              E(ElementId::rFonts),
                                              A(AttributeId::eastAsia),
                                              3,
                                              A(AttributeId::asciiTheme),
                                              2,
                                              A(AttributeId::hint),
                                              9,
                                              kEnd,
                                              E(ElementId::shd),
                                              A(AttributeId::val),
                                              40,
                                              A(AttributeId::fill),
                                              0x00FF00,
                                              kEnd,
                                              E(ElementId::highlight),
                                              0x00FFFF};
    chars.Merge(stream, false);
    EXPECT_EQ(chars.size, 28u);
    EXPECT_EQ(chars.position, -6);
    EXPECT_EQ(chars.underline, K(UnderlineType::single)); // an unknown underline is single
    // 7 is no vertical alignment, so the text stays on the baseline.
    EXPECT_EQ(chars.vertAlign, K(VertAlignRun::baseline));
    EXPECT_EQ(chars.color, 0x0000FFu);
    // The unknown theme colour falls back to none and leaves the plain colour of the same group in
    // force.
    EXPECT_EQ(chars.themeColor, K(ThemeColor::none));
    // Slot 1 is the East Asian font and slot 0 the ASCII one.
    EXPECT_EQ(chars.fonts[1], 3u);
    // A face and a theme font of the same slot are set independently.
    EXPECT_EQ(chars.fonts[0], 0u);
    EXPECT_EQ(chars.themeFonts[0], 2);
    EXPECT_EQ(chars.hint, K(FontHint::default_));
    // An unknown pattern is stored as -1, and the fill that follows it in the group is still read.
    EXPECT_EQ(chars.shading.pattern, -1);
    EXPECT_EQ(chars.shading.fill, 0x00FF00u);
    EXPECT_EQ(chars.highlight, 0x00FFFFu);
}

// An unknown id does not tell whether one value or a whole group follows, so there is no way to
// find the next property. What came before it stays applied and the rest is ignored.
TEST(PropertyReplay, AnUnknownIdEndsTheWalk)
{
    const struct
    {
        const char* what;
        // Each stream opens with a size of 30, which must arrive. The first three go on with bold
        // after the bad id, which must not. The last one ends where the value of an attribute is
        // due.
        std::vector<std::int32_t> stream;
    } cases[] = {
        {"element", {E(ElementId::sz), 30, E(ElementId::p), 1, E(ElementId::b), 1}},
        {"attribute",
         {E(ElementId::sz), 30, E(ElementId::color), A(AttributeId::w), 5, kEnd, E(ElementId::b), 1}},
        {"a value that is no id", {E(ElementId::sz), 30, 0x7FFFFFFF, E(ElementId::b), 1}},
        {"a stream cut inside a group", {E(ElementId::sz), 30, E(ElementId::color), A(AttributeId::val)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CharProps chars;
        chars.Merge(c.stream, false);
        EXPECT_EQ(chars.size, 30u);
        EXPECT_FALSE(chars.Has(CharPropFlag::Bold));
        // In the two cases that break off inside the colour group, no half-read colour may be left
        // behind.
        EXPECT_EQ(chars.color, kAutoColor);
    }
}

TEST(PropertyReplay, ParagraphValues)
{
    ParaProps para;
    // The -1 for jc stands where a value is due, so it is an unknown alignment, which becomes
    // left, and not the end of a group.
    const std::vector<std::int32_t> stream = {E(ElementId::keepNext),
                                              1,
                                              E(ElementId::widowControl),
                                              0,
                                              E(ElementId::jc),
                                              -1,
                                              E(ElementId::numId),
                                              4,
                                              E(ElementId::ilvl),
                                              2,
                                              E(ElementId::ind),
                                              A(AttributeId::left),
                                              720,
                                              A(AttributeId::hanging),
                                              360,
                                              kEnd,
                                              E(ElementId::spacing),
                                              A(AttributeId::line),
                                              360,
                                              A(AttributeId::lineRule),
                                              K(LineRule::exact),
                                              A(AttributeId::beforeAutospacing),
                                              1,
                                              kEnd};
    para.Merge(stream);
    EXPECT_TRUE(para.Has(ParaPropFlag::KeepNext));
    EXPECT_FALSE(para.Has(ParaPropFlag::WidowControl));
    EXPECT_EQ(para.jc, Justification::left);
    EXPECT_EQ(para.numId, 4u);
    EXPECT_EQ(para.ilvl, 2u);
    EXPECT_EQ(para.leftIndent, 720);
    // A hanging indent is stored as a negative first-line indent, so the first line starts at 720
    // - 360 = 360.
    EXPECT_EQ(para.firstLine, -360);
    EXPECT_EQ(para.line, 360);
    EXPECT_EQ(para.lineRule, LineRule::exact);
    EXPECT_TRUE(para.Has(ParaPropFlag::BeforeAutospacing));
}

TEST(PropertyReplay, ParagraphBordersPassOverTableSides)
{
    ParaProps para;
    // A border in force before the merge, there to show that a side named in the stream is
    // replaced whole. The stream gives left only a size of 6, so the old single style must go and
    // must not be combined with the new size.
    para.borders[BorderSide::Left] = Border{K(BorderStyle::single), 8, 0};
    // Groups nest here: every side has its own kEnd, and one more closes pBdr, which is why two of
    // them stand together after the left side. The inside borders belong to tables and are not
    // stored, but their attributes must still be read past, or the walk would take them for sides.
    const std::vector<std::int32_t> stream = {E(ElementId::pBdr),
                                              E(ElementId::insideH),
                                              A(AttributeId::val),
                                              K(BorderStyle::single),
                                              kEnd,
                                              E(ElementId::top),
                                              A(AttributeId::val),
                                              K(BorderStyle::double_),
                                              A(AttributeId::sz),
                                              4,
                                              A(AttributeId::space),
                                              20,
                                              kEnd,
                                              E(ElementId::insideV),
                                              A(AttributeId::val),
                                              K(BorderStyle::single),
                                              kEnd,
                                              E(ElementId::bottom),
                                              A(AttributeId::val),
                                              -1,
                                              kEnd,
                                              E(ElementId::left),
                                              A(AttributeId::sz),
                                              6,
                                              kEnd,
                                              kEnd,
                                              E(ElementId::jc),
                                              K(Justification::center)};
    para.Merge(stream);
    EXPECT_EQ(para.borders[BorderSide::Top], (Border{K(BorderStyle::double_), 4, 20}));
    // An unknown style has no border; a side without a style has none either.
    EXPECT_EQ(para.borders[BorderSide::Bottom].style, keyword::kBorderNone);
    EXPECT_EQ(para.borders[BorderSide::Left], (Border{keyword::kBorderNone, 6, 0}));
    // InsideH has a slot in the array, so a value stored there by mistake would show.
    EXPECT_EQ(para.borders[BorderSide::InsideH].style, keyword::kBorderNone);
    // The walk went on after the borders.
    EXPECT_EQ(para.jc, Justification::center);
}

TEST(PropertyReplay, TabStopsStaySortedAndClearRemovesOne)
{
    ParaProps para;
    const std::int32_t left = K(TabStopType::left);
    const std::int32_t center = K(TabStopType::center);
    const std::int32_t clear = K(TabStopType::clear);
    // A complete stream for one tab stop, so each call of Merge below makes a single change.
    const auto tab = [](std::int32_t kind, std::int32_t position) {
        return std::vector<std::int32_t>{
            E(ElementId::tab), A(AttributeId::val), kind, A(AttributeId::pos), position, kEnd};
    };
    // The second entry for 2000 replaces the left stop with a centered one, clear removes 720, and
    // clearing 999 finds nothing to remove. The bar tab, the stop at 0 and the unknown kind add no
    // stop, which leaves 1440 and 2000.
    for (const auto& entry :
         {tab(left, 2000), tab(left, 720), tab(center, 2000), tab(left, 1440), tab(clear, 720),
          tab(clear, 999), tab(K(TabStopType::bar), 3000), tab(left, 0), tab(-1, 4000)})
        para.Merge(entry);
    const std::vector<TabEntry> tabs = para.tabs.List();
    ASSERT_EQ(tabs.size(), 2u);
    EXPECT_EQ(tabs[0].position, 1440);
    EXPECT_EQ(tabs[0].kind, TabStopType::left);
    EXPECT_EQ(tabs[1].position, 2000);
    EXPECT_EQ(tabs[1].kind, TabStopType::center);
}

// Many stops in one stream, in every order, with replacements and clears: the stream gives the
// stops that applying each change on its own gives, also over stops shared with a template.
TEST(PropertyReplay, ManyTabStopsInOneStreamAsIfMergedOneByOne)
{
    const std::int32_t kinds[] = {K(TabStopType::left), K(TabStopType::center), K(TabStopType::clear),
                                  K(TabStopType::right), K(TabStopType::bar)};
    for (const std::uint32_t seed : {1u, 7u, 12345u}) {
        SCOPED_TRACE(seed);
        // The reference result: it gets each change through MergeTab on its own, while the other
        // two get all changes in one Merge.
        ParaProps expected;
        for (const std::int32_t position : {100, 900, 1500})
            expected.MergeTab(K(TabStopType::decimal), position);
        // The copies are taken after the three decimal stops are in and before the first change,
        // so all of them start from the same list.
        ParaProps merged = expected;
        ParaProps shared = expected;
        // Freezing comes before the copy, so that sharing starts out on the template's stops and
        // its merge has to leave them alone.
        shared.tabs.Freeze();
        ParaProps sharing = shared;
        std::vector<std::int32_t> stream;
        std::uint32_t state = seed;
        for (int i = 0; i < 3000; ++i) {
            // Unsigned arithmetic wraps by definition, so a seed gives the same sequence on every
            // platform and a failure can be repeated from the traced seed.
            state = state * 1103515245u + 12345u;
            // The low bits of such a generator repeat after a few steps, so kind and position are
            // taken from higher ones.
            const std::int32_t kind = kinds[(state >> 8) % std::size(kinds)];
            // Descending on the whole, with repeats, so that most changes land between stops.
            const std::int32_t position = 2000 - i / 2 + static_cast<std::int32_t>((state >> 16) % 40);
            expected.MergeTab(kind, position);
            // The position stands before the kind here, the reverse of the test above; a group's
            // attributes may come in either order.
            stream.insert(stream.end(), {E(ElementId::tab), A(AttributeId::pos), position,
                                         A(AttributeId::val), kind, kEnd});
        }
        merged.Merge(stream);
        sharing.Merge(stream);
        const std::vector<TabEntry> want = expected.tabs.List();
        for (const ParaProps* props : {&merged, &sharing}) {
            const std::vector<TabEntry> got = props->tabs.List();
            // Stops the test when the sizes differ, because the loop below indexes both lists by
            // the expected size.
            ASSERT_EQ(got.size(), want.size());
            for (std::size_t k = 0; k < want.size(); ++k) {
                EXPECT_EQ(got[k].position, want[k].position);
                EXPECT_EQ(got[k].kind, want[k].kind);
            }
        }
        // The template keeps its stops.
        EXPECT_EQ(shared.tabs.List().size(), 3u);
    }
}

} // namespace

namespace {

// Styles reach the host through their recorded properties: a border group with table sides,
// and a character style whose bold toggles the paragraph style's off again.
TEST(PropertyReplay, StylePropertiesReachTheHostFormats)
{
    DocxBuilder docx;
    docx.Styles("<w:style w:type=\"paragraph\" w:styleId=\"Boxed\"><w:name w:val=\"Boxed\"/><w:pPr><w:pBdr>"
                "<w:insideH w:val=\"single\" w:sz=\"4\"/><w:top w:val=\"single\" w:sz=\"8\"/></w:pBdr>"
                "<w:jc w:val=\"center\"/></w:pPr><w:rPr><w:b/></w:rPr></w:style>"
                "<w:style w:type=\"character\" w:styleId=\"Strong\"><w:name w:val=\"Strong\"/>"
                "<w:rPr><w:b/></w:rPr></w:style>");
    // Run a has only the paragraph style's bold. In run b the character style states bold again
    // and toggles it off. Run c states bold directly as well, which sets it whatever the styles
    // gave.
    docx.Body("<w:p><w:pPr><w:pStyle w:val=\"Boxed\"/></w:pPr><w:r><w:t>a</w:t></w:r>"
              "<w:r><w:rPr><w:rStyle w:val=\"Strong\"/></w:rPr><w:t>b</w:t></w:r>"
              "<w:r><w:rPr><w:rStyle w:val=\"Strong\"/><w:b/></w:rPr><w:t>c</w:t></w:r></w:p>");
    const ImportedDocument doc(docx);
    const CFTextBlock& main = doc.Main();
    const ParaFormat& format = main.ParaFormats()[main.Paragraphs().front().paraFormatIndex - 1u];
    // Only the top side counts, as a single line; w:insideH leaves no trace. Its width would be
    // 10, while the top side's w:sz of 8 gives the 20 expected below.
    EXPECT_EQ(format.borderFlags, 0xA4);
    EXPECT_EQ(format.borderWidth, 20);
    EXPECT_EQ(format.flags & kParaAlignMask, 0x8000);
    EXPECT_EQ(FormatAt(main, 1).font.weight, 700);
    EXPECT_EQ(FormatAt(main, 2).font.weight, 400);
    EXPECT_EQ(FormatAt(main, 3).font.weight, 700);
}

} // namespace
