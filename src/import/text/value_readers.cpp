/*
 * Turns attribute text into the numbers, colours and small records that the import works with. The
 * free functions at the top parse one word each, and the record readers for shading, borders and
 * widths build on them one attribute at a time. The CFImport methods at the end loop over the
 * attributes of the current element and hand each one to those readers. Parsers that return a bool
 * mostly report unreadable text with false and leave the output as it was, so a caller can preset
 * a default. Lengths come out in twips, rounded and clamped to 32 bits, and colours with red in
 * the lowest byte.
 */
#include "import/text/value_readers.h"

#include "frame/integers.h"
#include "frame/text_utils.h"
#include "import/cf_import.h"
#include "package/xml/vocabulary.h"
#include "platform/system.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// RRGGBB as read to the COLORREF that keeps red in the lowest byte.
constexpr std::uint32_t RgbToColorRef(std::uint32_t rgb)
{
    // Red and blue change places and green stays: FF8800 becomes 0x0088FF. Anything above the low
    // 24 bits is dropped.
    return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
}

// The value of a named colour that was found; false when none was.
bool FoundColor(const ColorName* found, std::uint32_t& out)
{
    if (found == nullptr)
        return false;
    out = found->value;
    return true;
}

// The first n digits, each widened to `bits` bits by multiplying it by `scale`.
bool ParseHexDigits(std::u16string_view value, std::uint32_t& out, unsigned n, unsigned bits, unsigned scale)
{
    // Only a text that is too short is refused here. A longer one is read for its first n digits
    // and the rest is never looked at.
    if (n == 0 || value.size() < n)
        return false;
    std::uint32_t v = 0;
    for (unsigned i = 0; i < n; ++i) {
        const int d = HexDigitValue(value[i]);
        if (d < 0)
            return false;
        // The scale has to suit the bit width. With 4 bits it is 1, and with 8 bits it is 17,
        // which doubles the digit: A is 10, 10 * 17 = 170 = 0xAA. The digits together must fit 32
        // bits, so n can be at most 8 at 4 bits and 4 at 8 bits.
        v = (v << bits) | static_cast<std::uint32_t>(d) * scale;
    }
    // Written only after every digit has proved good, so a failure halfway leaves the caller's
    // value alone.
    out = v;
    return true;
}

} // namespace

// ---- Numbers and on/off ----

bool ParseHex(std::u16string_view value, std::uint32_t& out, unsigned n)
{
    return ParseHexDigits(value, out, n, 4, 1);
}

// Each digit stands for a whole byte, as in three-digit colours: "F80" with n = 3 gives 0xFF8800.
bool ParseShortHex(std::u16string_view value, std::uint32_t& out, unsigned n)
{
    return ParseHexDigits(value, out, n, 8, 17);
}

// The result is true whatever the text holds, so a caller can't use it to tell a number from other
// text.
bool ReadInt(std::u16string_view value, std::int32_t& out)
{
    out = WStrToInt(value, false);
    return true;
}

std::int32_t WStrValueToInt(std::u16string_view value)
{
    return WStrToInt(value, true);
}

// An unknown word returns false and leaves out untouched. ParseOnOffDefaultTrue depends on that.
bool ParseOnOff(std::u16string_view value, bool& out)
{
    switch (FindName<OnOffValue>(value)) {
    case OnOffValue::n0:
    case OnOffValue::false_:
    case OnOffValue::off:
        out = false;
        return true;
    case OnOffValue::n1:
    case OnOffValue::on:
    case OnOffValue::true_:
        out = true;
        return true;
    default:
        return false;
    }
}

// The result of ParseOnOff is ignored on purpose: for an empty or unknown word the preset true
// survives, and only an explicit off word turns it to false.
bool ParseOnOffDefaultTrue(std::u16string_view value)
{
    bool on = true;
    ParseOnOff(value, on);
    return on;
}

// Narrower than ParseOnOff: "on" and "off" are refused here, and the comparison is exact, so
// "True" fails too.
bool ParseXmlBoolean(std::u16string_view value, bool& out)
{
    if (value == u"0" || value == u"false") {
        out = false;
        return true;
    }
    if (value == u"1" || value == u"true") {
        out = true;
        return true;
    }
    return false;
}

namespace {

// A twip is 635 EMUs, and adding 317 before the division rounds a positive value to the nearest
// one: 317 gives 0, 318 gives 1.
std::int64_t EmuToTwipsWide(std::int64_t emu)
{
    // Adding the half would overflow at the top of the range: divide first there.
    constexpr std::int64_t kTop = std::numeric_limits<std::int64_t>::max() - 317;
    // Both branches give the same quotient, because taking away 318 and adding one whole 635
    // afterwards equals adding 317.
    return emu > kTop ? (emu - 318) / 635 + 1 : (emu + 317) / 635;
}

} // namespace

// The division is done in 64 bits and only its result is narrowed, so a huge EMU value ends at the
// 32-bit limit and does not wrap.
std::int32_t EmuToTwips(std::int64_t emu)
{
    return ClampToInt32(EmuToTwipsWide(emu));
}

// For sizes that can't be below zero: a negative EMU value becomes 0.
std::int32_t UnsignedEmuToTwips(std::int64_t emu)
{
    return std::max(EmuToTwips(emu), 0);
}

// Reads sign, digits, fraction, exponent and unit, in that order. The unit argument applies when
// the text names none, and dpi matters for pixels alone. Plain integers are converted in exact
// 64-bit arithmetic, while a fraction or an exponent switches to double. Text that has neither a
// digit nor a point after the sign gives 0. Example: "12pt" is 12 * 20 = 240 twips.
std::int32_t ParseCssLength(std::u16string_view value, std::uint32_t dpi, CssUnit unit)
{
    // The index only moves forward through the phases below, and whatever is left at the end is
    // taken as the unit text.
    std::size_t i = 0;
    bool negative = false;
    if (i < value.size() && (value[i] == u'-' || value[i] == u'+'))
        negative = value[i++] == u'-';

    // Digits beyond what a length can mean saturate: even as EMUs the cap is more twips than
    // 32 bits hold, and times the largest unit factor it stays inside 64 bits.
    constexpr std::int64_t kIntegerCap = std::int64_t{1} << 42;
    // The integer and the double are built side by side, since it isn't known until a point or an
    // exponent turns up which of the two will be used.
    std::int64_t integer = 0;
    bool integerDigits = false;
    double number = 0;
    for (; i < value.size() && value[i] >= u'0' && value[i] <= u'9'; ++i) {
        integerDigits = true;
        const int d = value[i] - u'0';
        // The cap is tested before multiplying, so the value can pass it once, up to about 4.4e13.
        // Times 144000, the factor for centimetres, that is about 6.3e18, still below the 64-bit
        // limit of about 9.2e18.
        integer = integer >= kIntegerCap ? kIntegerCap : integer * 10 + d;
        number = number * 10 + d;
    }
    bool floating = false;
    if (i < value.size() && value[i] == u'.') {
        // A point is enough to choose the double path, even with no digits before it: ".5in" is
        // 0.5 * 1440 = 720 twips.
        floating = true;
        ++i;
        double scale = 0.1;
        for (; i < value.size() && value[i] >= u'0' && value[i] <= u'9'; ++i) {
            number += (value[i] - u'0') * scale;
            scale /= 10;
        }
    } else if (!integerDigits) {
        return 0;
    }
    // An exponent: its sign counts only when a digit follows, and its digits may be missing
    // (then the unit text begins after the "e").
    if (i < value.size() && (value[i] == u'e' || value[i] == u'E')) {
        floating = true;
        ++i;
        bool expNegative = false;
        if (i + 1 < value.size() && (value[i] == u'-' || value[i] == u'+') && value[i + 1] >= u'0' &&
            value[i + 1] <= u'9')
            expNegative = value[i++] == u'-';
        // Capping the exponent keeps the int from overflowing on a long row of digits. It can
        // reach 9999 at most before it settles at 1000.
        int exponent = 0;
        for (; i < value.size() && value[i] >= u'0' && value[i] <= u'9'; ++i)
            exponent = exponent >= 1000 ? 1000 : exponent * 10 + (value[i] - u'0');
        // Zero stays zero at any exponent (no infinity times zero).
        if (number != 0)
            number *= std::pow(10.0, expNegative ? -exponent : exponent);
    }

    // A unit in the text overrides the argument, except for AsIs, where trailing text is ignored.
    // The cast needs CssUnit and VmlLengthUnit to number their units alike, so a unit added to one
    // must be added at the same place in the other.
    if (i < value.size() && unit != CssUnit::AsIs)
        unit = static_cast<CssUnit>(FindName<VmlLengthUnit>(value.substr(i)));

    std::int64_t twips = 0;
    // The sign is applied after the conversion, so a negative length rounds exactly as its
    // positive twin does.
    if (!floating) {
        const std::int64_t v = integer;
        switch (unit) {
        case CssUnit::Emu:
            twips = (v + 317) / 635;
            break;
        case CssUnit::AsIs:
            twips = v;
            break;
        case CssUnit::Cm:
            // An inch is 1440 twips and 2.54 cm, hence 144000 / 254, and 127 is half the divisor
            // for rounding. For 1 cm: (144000 + 127) / 254 = 567.
            twips = (v * 144000 + 127) / 254;
            break;
        case CssUnit::Mm:
            twips = (v * 14400 + 127) / 254;
            break;
        case CssUnit::In:
            twips = v * 1440;
            break;
        case CssUnit::Pc:
            twips = v * 240;
            break;
        case CssUnit::Pt:
            twips = v * 20;
            break;
        case CssUnit::Px:
            // A dpi of zero gives 0 and avoids a division by zero. At 96 dpi one pixel is (1440 +
            // 48) / 96 = 15 twips.
            twips = dpi == 0 ? 0 : (v * 1440 + dpi / 2) / dpi;
            break;
        default: // %, em, ex and unknown units
            twips = 0;
            break;
        }
        return ClampToInt32(negative ? -twips : twips);
    }

    // The same factors as above in floating point. Where the integer path adds half the divisor,
    // here 0.5 is added after dividing: 1.5 cm is 850.39 twips, 850.89 with the half.
    const double v = number;
    double result = 0;
    switch (unit) {
    case CssUnit::Emu:
        result = v / 635 + 0.5;
        break;
    case CssUnit::AsIs:
        result = v + 0.5;
        break;
    case CssUnit::Cm:
        result = v * 144000 / 254 + 0.5;
        break;
    case CssUnit::Mm:
        result = v * 14400 / 254 + 0.5;
        break;
    case CssUnit::In:
        result = v * 1440;
        break;
    case CssUnit::Pc:
        result = v * 240;
        break;
    case CssUnit::Pt:
        result = v * 20;
        break;
    case CssUnit::Px:
        result = dpi == 0 ? 0 : v * 1440 / dpi + 0.5;
        break;
    default:
        result = 0;
        break;
    }
    return ClampToInt32(negative ? -result : result);
}

// ---- Colours ----

bool ParseColor(std::u16string_view value, std::uint32_t& out)
{
    // Only this exact lower-case word is automatic, and it has to be tested first because it is
    // not hexadecimal.
    if (value == u"auto") {
        out = kAutoColor;
        return true;
    }
    return ParseHexColor(value, out);
}

// The leading # is optional. Two to five characters are read as the short form from their first
// three digits, and six or more from their first six. So "#F80" gives FF8800 and then 0x0088FF,
// while "#12" fails for want of a third digit.
bool ParseHexColor(std::u16string_view value, std::uint32_t& out)
{
    if (!value.empty() && value.front() == u'#')
        value.remove_prefix(1);
    if (value.size() <= 1)
        return false;
    std::uint32_t rgb = 0;
    const bool ok = value.size() < 6 ? ParseShortHex(value, rgb, 3) : ParseHex(value, rgb, 6);
    if (!ok)
        return false;
    out = RgbToColorRef(rgb);
    return true;
}

bool ParseColorName(std::u16string_view value, std::uint32_t& out)
{
    return FoundColor(FindPresetColor(value), out);
}

// The number returned is a position in kPresetColors, not in the list of sixteen names, and -1
// means the word is not one of the sixteen.
std::int32_t FindBasicColorName(std::u16string_view value)
{
    // The sixteen colours of HTML 4, which VML accepts by name.
    static constexpr const char16_t* const kBasicNames[] = {
        u"aqua", u"black", u"blue",   u"fuchsia", u"gray",   u"green", u"lime",  u"maroon",
        u"navy", u"olive", u"purple", u"red",     u"silver", u"teal",  u"white", u"yellow"};
    // This is a binary search, so the names above must stay in alphabetical order. It also keeps
    // out preset colours that are not among the sixteen.
    if (BSearchWStrN(value, std::span(kBasicNames)) < 0)
        return -1;
    const ColorName* found = FindPresetColor(value);
    return found == nullptr ? -1 : static_cast<std::int32_t>(found - kPresetColors);
}

bool ParseSystemColor(std::u16string_view value, std::uint32_t& out)
{
    const ColorName* found = FindSystemColor(value);
    if (found == nullptr)
        return false;
    // For a system colour the table's value is an index to ask the platform with, not a colour.
    // The platform may have no answer, and then the parse fails and out is untouched.
    const std::optional<std::uint32_t> color = platform::GetSystemColor(static_cast<int>(found->value));
    if (!color)
        return false;
    out = *color;
    return true;
}

bool ParseHighlightColor(std::u16string_view value, std::uint32_t& out)
{
    return FoundColor(FindHighlightColor(value), out);
}

// Tries hexadecimal, then the basic names, then the system colours. Hexadecimal digits need their
// # here, unlike in ParseHexColor.
bool ParseVmlColor(std::u16string_view value, std::uint32_t& out)
{
    if (value.empty())
        return false;
    // A palette index in brackets follows the colour itself.
    if (const std::size_t bracket = value.find(u'['); bracket != std::u16string_view::npos) {
        // "red [10]" is cut to "red " and then trimmed to "red". A text that holds only the
        // bracket has no colour left and fails, which also keeps the front() call below from
        // meeting an empty view.
        value = value.substr(0, bracket);
        while (!value.empty() && value.front() == u' ')
            value.remove_prefix(1);
        while (!value.empty() && value.back() == u' ')
            value.remove_suffix(1);
        if (value.empty())
            return false;
    }
    if (value.front() == u'#')
        return ParseHexColor(value, out);
    if (const std::int32_t basic = FindBasicColorName(value); basic >= 0) {
        out = kPresetColors[basic].value;
        return true;
    }
    return ParseSystemColor(value, out);
}

// ---- Keywords ----

std::uint32_t SetPageNumberFormat(std::u16string_view value)
{
    // Five formats pass through, and any other word, known or not, counts as decimal. What is
    // returned is the position in NumberFormat, not a code from the table of NumberFormatCode.
    switch (const NumberFormat format = ReadKeyword<NumberFormat>(value)) {
    case NumberFormat::decimal:
    case NumberFormat::lowerLetter:
    case NumberFormat::lowerRoman:
    case NumberFormat::upperLetter:
    case NumberFormat::upperRoman:
        return static_cast<std::uint32_t>(format);
    default:
        return static_cast<std::uint32_t>(NumberFormat::decimal);
    }
}

std::uint32_t NumberFormatCode(NumberFormat format)
{
    // The host's numbering codes, by number-format position.
    static constexpr std::uint32_t kCodes[] = {23, 0, 4, 2, 255, 57, 3, 1};
    // A format added to the enumeration without a code here stops the build. The order must match
    // too, which this check can't see.
    static_assert(std::size(kCodes) == kIdCount<NumberFormat>);
    const auto i = static_cast<std::int32_t>(format);
    // A position outside the table, such as a negative one, gets 255, the same code that position
    // 4 has.
    return i >= 0 && i < static_cast<std::int32_t>(std::size(kCodes)) ? kCodes[i] : 255;
}

bool IsFixedLayout(std::u16string_view value)
{
    return ReadKeyword<TableLayoutType>(value) == TableLayoutType::fixed;
}

std::int32_t SetThemeColorIndex(std::int32_t index)
{
    return index == -1 ? keyword::kThemeColorNone : index;
}

// A position of -1 is let through as it is, and BlendShading later refuses it. Other values
// outside the range become kShadingNone.
std::int32_t SetShadingPattern(std::int32_t index)
{
    return index >= -1 && index <= keyword::kShadingLast ? index : keyword::kShadingNone;
}

// ---- Shading, borders, widths ----

void BorderSet::Init(std::int32_t style)
{
    // Callers choose the starting style. Starting from kBorderNotGiven makes a set that Merge
    // treats as empty.
    for (Border& side : sides)
        side = Border{style, 0, 0};
}

void BorderSet::Merge(const BorderSet& other)
{
    // A side is taken over whole, with style, width and space together, or not at all. A side that
    // explicitly says "none" counts as given and so replaces an inherited border.
    for (int i = 0; i < kBorderSideCount; ++i) {
        if (other.sides[i].style != keyword::kBorderNotGiven)
            sides[i] = other.sides[i];
    }
}

// Mixes color into fill in place. When the pattern has no share to mix, it returns false with fill
// unchanged, and the caller decides what to show.
bool BlendShading(std::uint32_t color, std::uint32_t& fill, std::int32_t pattern)
{
    if (pattern < 0 || pattern > keyword::kShadingLast)
        return false;
    // The foreground's share of each pattern, in thousandths, by pattern position.
    static_assert(kIdCount<ShadingPattern> == keyword::kShadingLast + 1);
    // The array's size is fixed by kShadingLast, so an entry left out would silently become 0 and
    // turn off the blend for the last pattern.
    static constexpr std::uint16_t kShare[keyword::kShadingLast + 1] = {
        0,   0,   0,   0,   0,   0,   100, 125, 150, 200, 250, 300,  350, 375, 400, 450, 50, 500, 550,
        600, 625, 650, 700, 750, 800, 850, 875, 900, 950, 0,   1000, 0,   0,   0,   0,   0,  0,   0};
    const std::uint32_t p = kShare[pattern];
    if (p == 0)
        return false;
    std::uint32_t blended = 0;
    // Each of the three colour bytes is mixed separately and rounded down. With a share of 250,
    // black over white gives 255 * 750 / 1000 = 191 per byte.
    for (int shift = 0; shift <= 16; shift += 8) {
        const std::uint32_t f = (fill >> shift) & 0xFF;
        const std::uint32_t c = (color >> shift) & 0xFF;
        blended |= ((f * (1000 - p) + c * p) / 1000) << shift;
    }
    fill = blended;
    return true;
}

std::uint32_t ShadingColor(const ShadingSpec& shading, std::uint32_t none, std::uint32_t windowText)
{
    // An automatic foreground takes the window-text colour, which the caller passes in.
    const std::uint32_t color = shading.color == kAutoColor ? windowText : shading.color;
    std::uint32_t fill = shading.fill;
    switch (shading.pattern) {
    case keyword::kShadingNone:
        return none;
    case keyword::kShadingClear:
    case keyword::kShadingNil:
        return fill == kAutoColor ? none : fill;
    case keyword::kShadingSolid:
        return color;
    default:
        break;
    }
    // The fill is remembered before white stands in for an automatic one. If the pattern turns out
    // not to blend, the answer must be none and not that white.
    const std::uint32_t unblended = fill;
    if (fill == kAutoColor)
        fill = kColorWhite;
    if (BlendShading(color, fill, shading.pattern))
        return fill;
    return unblended == kAutoColor ? none : unblended;
}

std::uint32_t BorderWidthTwips(const Border& border)
{
    // Widths are eighths of a point; a line style draws one, two or three of them.
    const std::int64_t w = border.width;
    // A negative width draws nothing; an extreme one stops at the largest width.
    const auto twips = [w](std::int64_t perEighth) {
        // The arithmetic is 64-bit because an extreme width times 60 would not fit 32 bits. Adding
        // 4 rounds to the nearest twip: a width of 4 in a single line is (4 * 20 + 4) / 8 = 10.
        return static_cast<std::uint32_t>(std::max<std::int32_t>(ClampToInt32((w * perEighth + 4) / 8), 0));
    };
    // A style that draws a line but has no width gets a default: 15 twips for a single or thick
    // line, 30 for a double and 45 for a triple.
    switch (border.style) {
    case keyword::kBorderNotGiven:
    case -1:
    case keyword::kBorderNil:
    case keyword::kBorderNone:
        return 0;
    case keyword::kBorderDouble:
        return w == 0 ? 30 : twips(40);
    case keyword::kBorderThick:
        return w == 0 ? 15 : twips(40);
    case keyword::kBorderTriple:
        return w == 0 ? 45 : twips(60);
    default:
        return w == 0 ? 15 : twips(20);
    }
}

// The base is the width that a percentage refers to, and the other types ignore it.
std::int32_t WidthToTwips(const WidthPair& width, std::int32_t base)
{
    if (width.value == 0)
        return 0;
    switch (width.type) {
    case WidthType::dxa:
        return width.value;
    case WidthType::pct:
        // Percentages are stored in fiftieths of a percent, so 5000 is the whole base: 2500 of a
        // base of 9000 is 4500 twips. Half the divisor is added for rounding, and the product is
        // taken in 64 bits.
        return base == 0 ? 0 : ClampToInt32((std::int64_t{width.value} * base + 2500) / 5000);
    default:
        return 0;
    }
}

// ---- Record readers ----

namespace {

// How the word of a w:shd attribute reads.
enum class ShadingWord : std::uint8_t
{
    Pattern,
    Colour,
    ThemeColour,
    ThemeByte,
};

// The attributes of w:shd: how each one's word reads, and the field that its stream value sets.
struct ShadingAttribute
{
    AttributeId attribute;
    ShadingWord word;
    void (*set)(ShadingSpec&, std::int32_t);
};

// Both ShadingStreamValue and SetShadingField look attributes up here, so one new row teaches
// reading and storing together.
constexpr ShadingAttribute kShadingAttributes[] = {
    {AttributeId::val, ShadingWord::Pattern,
     [](ShadingSpec& s, std::int32_t v) { s.pattern = SetShadingPattern(v); }},
    {AttributeId::color, ShadingWord::Colour,
     [](ShadingSpec& s, std::int32_t v) { s.color = static_cast<std::uint32_t>(v); }},
    {AttributeId::fill, ShadingWord::Colour,
     [](ShadingSpec& s, std::int32_t v) { s.fill = static_cast<std::uint32_t>(v); }},
    {AttributeId::themeColor, ShadingWord::ThemeColour,
     [](ShadingSpec& s, std::int32_t v) { s.themeColor = SetThemeColorIndex(v); }},
    {AttributeId::themeFill, ShadingWord::ThemeColour,
     [](ShadingSpec& s, std::int32_t v) { s.themeFill = SetThemeColorIndex(v); }},
    {AttributeId::themeShade, ShadingWord::ThemeByte,
     [](ShadingSpec& s, std::int32_t v) { s.themeShade = v; }},
    {AttributeId::themeTint, ShadingWord::ThemeByte, [](ShadingSpec& s, std::int32_t v) { s.themeTint = v; }},
    {AttributeId::themeFillShade, ShadingWord::ThemeByte,
     [](ShadingSpec& s, std::int32_t v) { s.themeFillShade = v; }},
    {AttributeId::themeFillTint, ShadingWord::ThemeByte,
     [](ShadingSpec& s, std::int32_t v) { s.themeFillTint = v; }},
};

const ShadingAttribute* FindShadingAttribute(AttributeId attribute)
{
    for (const ShadingAttribute& entry : kShadingAttributes)
        if (entry.attribute == attribute)
            return &entry;
    return nullptr;
}

} // namespace

// First half of reading a shading attribute: the word becomes one plain integer that
// SetShadingField can store later. False means that the attribute is not one of w:shd's in the
// table. A bad word still returns true with a fallback value.
bool ShadingStreamValue(AttributeId attribute, std::u16string_view value, std::int32_t& out)
{
    const ShadingAttribute* entry = FindShadingAttribute(attribute);
    if (entry == nullptr)
        return false;
    switch (entry->word) {
    case ShadingWord::Pattern:
        out = KeywordOf<ShadingPattern>(value);
        break;
    case ShadingWord::Colour: {
        // Preset to automatic, because ParseColor leaves it alone when the word is no colour.
        std::uint32_t colour = kAutoColor;
        ParseColor(value, colour);
        out = static_cast<std::int32_t>(colour);
        break;
    }
    case ShadingWord::ThemeColour:
        out = KeywordOf<ThemeColor>(value);
        break;
    case ShadingWord::ThemeByte: {
        std::uint32_t v = 0;
        // The first two hexadecimal digits count, so "BF" is 191. With fewer than two digits or a
        // bad one the result is -1, which no real byte can be.
        out = ParseHex(value, v, 2) ? static_cast<std::int32_t>(v) : -1;
        break;
    }
    }
    return true;
}

bool SetShadingField(ShadingSpec& shading, AttributeId attribute, std::int32_t value)
{
    const ShadingAttribute* entry = FindShadingAttribute(attribute);
    if (entry == nullptr)
        return false;
    // The setters for pattern and theme colours also normalise the integer, so a value that wasn't
    // found is replaced at this point and not while reading the word.
    entry->set(shading, value);
    return true;
}

void ReadShadingAttribute(ShadingSpec& shading, AttributeId attribute, std::u16string_view value)
{
    std::int32_t stream = 0;
    if (ShadingStreamValue(attribute, value, stream))
        SetShadingField(shading, attribute, stream);
}

void ReadBorderAttribute(Border& border, AttributeId attribute, std::u16string_view value)
{
    switch (attribute) {
    case AttributeId::val: {
        const BorderStyle style = ReadKeyword<BorderStyle>(value);
        // An unknown style becomes "none" and not "not given", so the side still overrides an
        // inherited one in Merge.
        border.style = IsValidId(style) ? keyword::Pos(style) : keyword::kBorderNone;
        break;
    }
    case AttributeId::sz:
        // Kept in eighths of a point as written. BorderWidthTwips converts it, because the result
        // depends on the line style.
        border.width = WStrToInt(value, false);
        break;
    case AttributeId::space:
        // Points to twips.
        border.space = ClampToInt32(std::int64_t{WStrToInt(value, false)} * 20);
        break;
    default:
        break;
    }
}

void ReadWidthAttribute(WidthPair& width, AttributeId attribute, std::u16string_view value)
{
    switch (attribute) {
    case AttributeId::type: {
        // An unknown type resets the whole pair, including a value read before it.
        const WidthType type = ReadKeyword<WidthType>(value);
        if (IsValidId(type))
            width.type = type;
        else
            width = BeginWidth();
        break;
    }
    case AttributeId::w:
        width.value = WStrToInt(value, true);
        break;
    default:
        break;
    }
}

// ---- The importer's record readers ----

void CFImport::ReadShading(ShadingSpec& shading)
{
    // The record is not reset first, so attributes that are absent keep what a style or the
    // defaults gave. The two flags are needed because attributes may come in any order, and the
    // decision about "nil" has to wait for the last one.
    bool nil = false;
    bool fillGiven = false;
    while (NextAttribute()) {
        const AttributeId attribute = Attribute();
        ReadShadingAttribute(shading, attribute, AttributeValue());
        if (attribute == AttributeId::val)
            nil = shading.pattern == keyword::kShadingNil;
        else if (attribute == AttributeId::fill || attribute == AttributeId::themeFill)
            fillGiven = true;
    }
    // "nil" is no shading at all: a fill that a style or the defaults gave goes with it.
    if (nil && !fillGiven)
        shading.fill = kAutoColor;
}

void CFImport::ReadBorder(Border& border)
{
    // Starts afresh, unlike ReadShading: nothing of the border's earlier content remains, even if
    // the element has no attributes.
    border = BeginBorder();
    while (NextAttribute())
        ReadBorderAttribute(border, Attribute(), AttributeValue());
}

void CFImport::ReadWidth(WidthPair& width)
{
    width = BeginWidth();
    while (NextAttribute())
        ReadWidthAttribute(width, Attribute(), AttributeValue());
}

void CFImport::ReadWidthTwips(std::int32_t& out)
{
    WidthPair width;
    ReadWidth(width);
    // For places that can only use an absolute width: a percentage or any other type counts as 0.
    out = width.type == WidthType::dxa ? width.value : 0;
}

void CFImport::ReadFramePr()
{
    ParaProps& para = text_.para;
    // The frame is begun before the attributes are read, so that the setters below work on the new
    // frame. Only the horizontal anchor, position and alignment are taken, and other attributes
    // are passed over.
    para.BeginFrame();
    while (NextAttribute()) {
        switch (Attribute()) {
        case AttributeId::hAnchor:
            para.SetFrameAnchor(AttributeValue());
            break;
        case AttributeId::x:
            para.SetFrameX(AttributeValue());
            break;
        case AttributeId::xAlign:
            para.SetFrameXAlign(AttributeValue());
            break;
        default:
            break;
        }
    }
}
