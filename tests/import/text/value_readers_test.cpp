/*
 * Checks the functions that turn attribute text and raw numbers into colours, flags, twips and
 * keyword positions. Several tests walk a table of inputs and expected results. Where a reader
 * reports success as a bool, the output is often set beforehand, so that a refusal is seen to
 * leave it alone. The last test covers the property setters, which store a fallback instead of
 * reporting failure.
 */
#include "import/text/char_props.h"
#include "import/text/para_props.h"
#include "import/text/value_readers.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <limits>
#include <string_view>

namespace {

TEST(ValueReaders, HexReadsExactlyTheFirstDigits)
{
    struct Case
    {
        std::u16string_view value;
        unsigned n;
        bool ok;
        std::uint32_t out;
    };
    // The count must be met in full: F with n of 2 fails although its one digit is valid, while
    // FF80 with n of 2 gives 0xFF and ignores the rest. A count of zero is a failure too, not an
    // empty success.
    const Case cases[] = {
        {u"FF80", 2, true, 0xFF},           {u"F", 2, false, 7},  {u"", 1, false, 7}, {u"1g", 2, false, 7},
        {u"abcdef01", 8, true, 0xABCDEF01}, {u"12", 0, false, 7},
    };
    for (const Case& c : cases) {
        std::uint32_t out = 7;
        EXPECT_EQ(ParseHex(c.value, out, c.n), c.ok);
        EXPECT_EQ(out, c.out);
    }
    std::uint32_t out = 0;
    ASSERT_TRUE(ParseShortHex(u"F08", out, 3));
    // Each digit is doubled, F to FF, 0 to 00 and 8 to 88, with the first digit in the highest
    // byte; red and blue are not swapped here as ParseColor does.
    EXPECT_EQ(out, 0xFF0088u);
}

TEST(ValueReaders, ColoursKeepRedInTheLowestByte)
{
    struct Case
    {
        std::u16string_view value;
        bool ok;
        std::uint32_t out;
    };
    // The text runs red, green, blue but the number holds red lowest, so FF0000 becomes 0x0000FF.
    // Three digits after # are doubled, and of eight digits only the first six count, which drops
    // the AA.
    const Case cases[] = {
        {u"auto", true, kAutoColor},
        {u"FF0000", true, 0x0000FF},
        {u"#F00", true, 0x0000FF},
        {u"12", false, 1},
        {u"#", false, 1},
        {u"00FF00AA", true, 0x00FF00},
        {u"G00000", false, 1},
        {u"0000FF", true, 0xFF0000},
    };
    for (const Case& c : cases) {
        std::uint32_t out = 1;
        EXPECT_EQ(ParseColor(c.value, out), c.ok) << std::string(c.value.begin(), c.value.end());
        EXPECT_EQ(out, c.out);
    }
}

TEST(ValueReaders, NamedColours)
{
    std::uint32_t out = 0;
    EXPECT_TRUE(ParseHighlightColor(u"darkYellow", out));
    EXPECT_EQ(out, 0x008080u);
    EXPECT_TRUE(ParseHighlightColor(u"none", out));
    EXPECT_EQ(out, kAutoColor);
    EXPECT_FALSE(ParseHighlightColor(u"Yellow", out));

    // VML takes the basic names only, a palette index after the colour, and hexadecimal.
    EXPECT_TRUE(ParseVmlColor(u"navy [3]", out));
    // Blue sits in the highest byte, so navy, with blue at 0x80, is 0x800000; the bracketed index
    // is dropped.
    EXPECT_EQ(out, 0x800000u);
    EXPECT_TRUE(ParseVmlColor(u"#00f", out));
    EXPECT_EQ(out, 0xFF0000u);
    EXPECT_FALSE(ParseVmlColor(u"aliceBlue", out));
    EXPECT_FALSE(ParseVmlColor(u" [12]", out));
    EXPECT_FALSE(ParseVmlColor(u"", out));
    EXPECT_TRUE(ParseColorName(u"aliceBlue", out));
    EXPECT_EQ(out, 0xFFF8F0u);
    EXPECT_GE(FindBasicColorName(u"teal"), 0);
    EXPECT_EQ(FindBasicColorName(u"tan"), -1);
}

TEST(ValueReaders, OnOffAndXmlBoolean)
{
    for (std::u16string_view word : {u"1", u"on", u"true"}) {
        bool out = false;
        EXPECT_TRUE(ParseOnOff(word, out));
        EXPECT_TRUE(out);
    }
    for (std::u16string_view word : {u"0", u"off", u"false"}) {
        bool out = true;
        EXPECT_TRUE(ParseOnOff(word, out));
        EXPECT_FALSE(out);
    }
    // Starts as true so that the check after the refused word shows the old value kept. It is
    // still true when ParseXmlBoolean reads 0, so the last check proves a write.
    bool out = true;
    EXPECT_FALSE(ParseOnOff(u"yes", out));
    EXPECT_TRUE(out);
    EXPECT_TRUE(ParseOnOffDefaultTrue(u"yes"));
    EXPECT_FALSE(ParseOnOffDefaultTrue(u"off"));
    EXPECT_FALSE(ParseXmlBoolean(u"on", out));
    EXPECT_FALSE(ParseXmlBoolean(u"off", out));
    EXPECT_TRUE(ParseXmlBoolean(u"0", out));
    EXPECT_FALSE(out);
}

TEST(ValueReaders, CssLengths)
{
    struct Case
    {
        std::u16string_view value;
        CssUnit unit;
        std::int32_t twips;
    };
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    // Twips are 1440 to the inch and 20 to the point, and pixels go by the resolution passed in:
    // 12px at 96 is 12 * 1440 / 96 = 180. Fractions round to the nearest, as -2cm is -1133.86 and
    // gives -1134. Relative units, unknown units and text without a number give 0, so a caller
    // cannot tell them from a true zero.
    const Case cases[] = {
        {u"1in", CssUnit::Pt, 1440},
        {u"0.5in", CssUnit::Pt, 720},
        {u"10.5pt", CssUnit::Pt, 210},
        {u"-2cm", CssUnit::Pt, -1134},
        {u"12px", CssUnit::Pt, 180},
        {u"50%", CssUnit::Pt, 0},
        {u"2em", CssUnit::Pt, 0},
        {u"3", CssUnit::Pt, 60},     // no unit: the caller's
        {u"3pc", CssUnit::AsIs, 3},  // taken as it stands whatever follows
        {u"9525", CssUnit::Emu, 15}, // (v + 317) / 635
        {u"1e1pt", CssUnit::Pt, 200},
        {u".5in", CssUnit::Pt, 720},
        {u"pt", CssUnit::Pt, 0},
        {u"5furlong", CssUnit::Pt, 0},
        // Lengths far beyond any page saturate instead of wrapping.
        {u"99999999999999999999in", CssUnit::Pt, kMax},
        {u"-99999999999in", CssUnit::Pt, kMin},
        {u"99999999999999999999cm", CssUnit::Pt, kMax},
        {u"99999999999999999999", CssUnit::Emu, kMax},
        {u"1e300in", CssUnit::Pt, kMax},
        {u"0e999in", CssUnit::Pt, 0},
        // An exponent without digits still makes the value a decimal one; its unit follows.
        {u"2e", CssUnit::Pt, 40},
        {u"2ein", CssUnit::Pt, 2880},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseCssLength(c.value, 96, c.unit), c.twips)
            << std::string(c.value.begin(), c.value.end());
    // A resolution of zero gives 0 rather than a division by zero.
    EXPECT_EQ(ParseCssLength(u"12px", 0, CssUnit::Pt), 0);
    // The unit positions are those of the vocabulary's list.
    EXPECT_EQ(static_cast<std::int32_t>(FindName<VmlLengthUnit>(u"px")),
              static_cast<std::int32_t>(CssUnit::Px));
}

TEST(ValueReaders, EmuToTwipsRoundsHalfUpAndClampsAtTheEnds)
{
    constexpr std::int64_t kMax = INT64_MAX;
    constexpr std::int64_t kMin = INT64_MIN;
    // The result is (emu + 317) / 635, cut toward zero: 317 gives 634 / 635 = 0 and 318 gives 635
    // / 635 = 1, but -635 gives -318 / 635 = 0. For the same reason 635 * INT32_MIN - 635 still
    // lands on INT32_MIN, while INT64_MIN has to be clamped. The unsigned reader turns negative
    // results into 0.
    const struct
    {
        std::int64_t emu;
        std::int32_t twips;
        std::int32_t unsignedTwips;
    } cases[] = {
        {0, 0, 0},
        {317, 0, 0},
        {318, 1, 1},
        {-635, 0, 0}, // toward zero after the half is added
        {-953, -1, 0},
        {635LL * INT32_MAX, INT32_MAX, INT32_MAX},
        {635LL * INT32_MAX + 318, INT32_MAX, INT32_MAX},
        {635LL * INT32_MIN - 635, INT32_MIN, 0},
        {kMax - 317, INT32_MAX, INT32_MAX},
        {kMax, INT32_MAX, INT32_MAX}, // the half is not added past the top
        {kMin, INT32_MIN, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.emu);
        EXPECT_EQ(EmuToTwips(c.emu), c.twips);
        EXPECT_EQ(UnsignedEmuToTwips(c.emu), c.unsignedTwips);
    }
}

TEST(ValueReaders, ShadingColourAndBlend)
{
    std::uint32_t fill = 0xFFFFFF;
    // Mixes the first colour into fill in place; half of 255 is 127.5, cut to 0x7F.
    ASSERT_TRUE(BlendShading(0x000000, fill, keyword::Pos(ShadingPattern::pct50)));
    EXPECT_EQ(fill, 0x7F7F7Fu);
    // A stripe has no share to mix by, and 38 is past the last pattern, 37.
    EXPECT_FALSE(BlendShading(0, fill, keyword::Pos(ShadingPattern::horzStripe)));
    EXPECT_FALSE(BlendShading(0, fill, 38));

    const std::uint32_t windowText = 0x000000;
    ShadingSpec s;
    s.pattern = keyword::Pos(ShadingPattern::pct25);
    s.color = 0x000000;
    s.fill = 0xFFFFFF;
    EXPECT_EQ(ShadingColor(s, kNoBackColor, windowText), 0xBFBFBFu);
    s.fill = kAutoColor; // blends on white, as a page would show it
    EXPECT_EQ(ShadingColor(s, kNoBackColor, windowText), 0xBFBFBFu);
    // A clear pattern shows the fill; with the fill still automatic, the second argument comes
    // back instead.
    s.pattern = keyword::kShadingClear;
    EXPECT_EQ(ShadingColor(s, kNoBackColor, windowText), kNoBackColor);
    s.fill = 0x123456;
    EXPECT_EQ(ShadingColor(s, kNoBackColor, windowText), 0x123456u);
    s.pattern = keyword::kShadingSolid;
    s.color = kAutoColor;
    EXPECT_EQ(ShadingColor(s, kNoBackColor, 0x010203), 0x010203u);
    // The fill is still 0x123456 here, yet with no pattern at all the background argument wins.
    s.pattern = keyword::kShadingNone;
    EXPECT_EQ(ShadingColor(s, kColorNone, windowText), kColorNone);
    s.pattern = keyword::Pos(ShadingPattern::diagCross); // no share: the fill unblended
    EXPECT_EQ(ShadingColor(s, kColorNone, windowText), 0x123456u);
}

TEST(ValueReaders, BorderWidths)
{
    struct Case
    {
        std::int32_t style;
        std::int32_t width;
        std::uint32_t twips;
    };
    // Widths are eighths of a point, so 4 is 4 * 20 / 8 = 10 twips a line; double counts that
    // twice and triple three times. A width of zero stands for 15 twips a line, giving 30 and 45.
    // Styles without a line ignore the width, a negative width gives 0 and the largest one stops
    // at 0x7FFFFFFF.
    const Case cases[] = {
        {keyword::kBorderNone, 8, 0},
        {keyword::kBorderNil, 8, 0},
        {keyword::kBorderNotGiven, 8, 0},
        {keyword::kBorderDouble, 0, 30},
        {keyword::kBorderDouble, 4, 20},
        {keyword::kBorderThick, 0, 15},
        {keyword::kBorderTriple, 0, 45},
        {keyword::kBorderTriple, 4, 30},
        {keyword::Pos(BorderStyle::single), 4, 10},
        {keyword::Pos(BorderStyle::dotted), 0, 15},
        {keyword::Pos(BorderStyle::single), std::numeric_limits<std::int32_t>::max(), 0x7FFFFFFF},
        {keyword::Pos(BorderStyle::single), -8, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BorderWidthTwips(Border{c.style, c.width, 0}), c.twips) << c.style << " " << c.width;

    BorderSet set;
    set.Init(keyword::kBorderNone);
    BorderSet other;
    other.Init(keyword::kBorderNotGiven);
    other[BorderSide::Bottom] = Border{keyword::kBorderDouble, 6, 20};
    // A side marked as not given leaves the target's own border, so the bottom changes and the top
    // does not.
    set.Merge(other);
    EXPECT_EQ(set[BorderSide::Bottom].style, keyword::kBorderDouble);
    EXPECT_EQ(set[BorderSide::Top].style, keyword::kBorderNone);
}

TEST(ValueReaders, WidthsAndKeywords)
{
    // Percentages are in fiftieths of a percent: 9000 * 2500 / 5000 = 4500. A result too large for
    // 32 bits stops at the largest value.
    EXPECT_EQ(WidthToTwips({WidthType::pct, 2500}, 9000), 4500);
    EXPECT_EQ(WidthToTwips({WidthType::pct, 2500}, 0), 0);
    EXPECT_EQ(WidthToTwips({WidthType::dxa, 300}, 0), 300);
    EXPECT_EQ(WidthToTwips({WidthType::auto_, 300}, 9000), 0);
    EXPECT_EQ(WidthToTwips({WidthType::pct, std::numeric_limits<std::int32_t>::max()}, 1 << 30),
              std::numeric_limits<std::int32_t>::max());

    EXPECT_EQ(SetPageNumberFormat(u"upperRoman"), 7u);
    EXPECT_EQ(SetPageNumberFormat(u"lowerLetter"), 2u);
    EXPECT_EQ(SetPageNumberFormat(u"numberInDash"), 1u);
    EXPECT_EQ(SetPageNumberFormat(u"bullet"), 1u);
    EXPECT_EQ(NumberFormatCode(NumberFormat::upperLetter), 3u);
    EXPECT_EQ(NumberFormatCode(kNoId<NumberFormat>), 255u);
    EXPECT_EQ(SetThemeColorIndex(-1), keyword::kThemeColorNone);
    EXPECT_EQ(SetShadingPattern(38), -1);
    EXPECT_EQ(SetShadingPattern(37), 37);
    EXPECT_TRUE(IsFixedLayout(u"fixed"));
    EXPECT_FALSE(IsFixedLayout(u"autofit"));
    EXPECT_EQ(ReadKeyword<BreakType>(u"page"), BreakType::page);
    EXPECT_EQ(ReadKeyword<BreakType>(u"Page"), kNoId<BreakType>);
}

TEST(ValueReaders, PropertySettersFallBack)
{
    CharProps c;
    c.SetUnderline(u"wavy");
    EXPECT_EQ(c.underline, keyword::kUnderlineSingle);
    c.SetVertAlign(u"up");
    EXPECT_EQ(c.vertAlign, keyword::Pos(VertAlignRun::baseline));
    c.SetThemeColorKeyword(u"accent9");
    EXPECT_EQ(c.themeColor, keyword::kThemeColorNone);
    c.SetThemeShade(u"BF");
    EXPECT_EQ(c.themeShade, 0xBF);
    // One digit is too few, and the 0xBF stored just before is replaced by -1 rather than kept.
    c.SetThemeShade(u"B");
    EXPECT_EQ(c.themeShade, -1);
    c.SetColor(u"zz");
    EXPECT_EQ(c.color, kAutoColor);
    c.SetHint(7);
    EXPECT_EQ(c.hint, keyword::Pos(FontHint::default_));
    c.SetThemeFont(FontSlot::EastAsia, u"minorEastAsia");
    EXPECT_EQ(c.themeFonts[1], keyword::Pos(ThemeFontRef::minorEastAsia));

    ParaProps p;
    p.SetJustification(u"start");
    EXPECT_EQ(p.jc, Justification::left);
    p.SetJustification(u"right");
    EXPECT_EQ(p.jc, Justification::right);
    p.SetLineRule(5);
    EXPECT_EQ(p.lineRule, LineRule::auto_);
    p.MergeTab(keyword::Pos(TabStopType::left), 720);
    ASSERT_FALSE(p.tabs.Empty());
    // Set away from its default so that Reset has something to undo.
    p.jc = Justification::both;
    p.Reset();
    EXPECT_TRUE(p.tabs.Empty());
    EXPECT_EQ(p.jc, Justification::left);
    // Reset restores defaults, not zeros: widow control is on afterwards.
    EXPECT_TRUE(p.Has(ParaPropFlag::WidowControl));
}

} // namespace
