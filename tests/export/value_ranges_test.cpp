// Whatever numbers a host stream holds, each number that the export writes lies in the range that
// the document's schemas give its attribute: unsigned host values stay unsigned, signed ones that
// an unsigned measure cannot show are clamped, and sums do not wrap.
#include "export_fixture.h"
#include "support/object_builder.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <limits>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

// Even an attribute without a schema limit must fit in 64 signed bits: a longer number makes
// from_chars report an error, so OutOfRange lists it too.
constexpr std::int64_t kNoLimit = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kUnsignedInt = 0xFFFFFFFF; // xsd:unsignedInt
// The two coordinate limits do not mirror each other, as the low one lies 12700 further from zero,
// so neither can be had by negating the other. Both need more than 32 bits.
constexpr std::int64_t kLargestCoordinate = 27273042316900;
constexpr std::int64_t kSmallestCoordinate = -27273042329600;

// The attributes of a limited range: unsigned measures of WordprocessingML (twips, eighths and
// halves of points), and the sizes, offsets, distances and ids of DrawingML. Attributes of the
// signed measures and of plain decimal numbers take any integer.
struct Range
{
    // Element and attribute are compared as written in the XML, prefix included, and both ends of
    // the range are allowed values.
    const char* element;
    const char* attribute;
    std::int64_t low;
    std::int64_t high;
};
// Each pair stands here once, and the order has no effect on the result. A pair added here must
// also turn up in at least one stream that ExtremeStream builds, because the test of extreme
// values fails for a pair that it never saw. Pairs left out on purpose, such as w:left of w:ind,
// may be negative.
constexpr Range kRanges[] = {
    {"w:pgSz", "w:w", 0, kNoLimit},
    {"w:pgSz", "w:h", 0, kNoLimit},
    {"w:pgMar", "w:right", 0, kNoLimit},
    {"w:pgMar", "w:left", 0, kNoLimit},
    {"w:pgMar", "w:header", 0, kNoLimit},
    {"w:pgMar", "w:footer", 0, kNoLimit},
    {"w:pgMar", "w:gutter", 0, kNoLimit},
    {"w:cols", "w:space", 0, kNoLimit},
    {"w:col", "w:w", 0, kNoLimit},
    {"w:col", "w:space", 0, kNoLimit},
    {"w:spacing", "w:before", 0, kNoLimit},
    {"w:spacing", "w:after", 0, kNoLimit},
    {"w:ind", "w:hanging", 0, kNoLimit},
    {"w:ind", "w:firstLine", 0, kNoLimit},
    {"w:sz", "w:val", 0, kNoLimit},
    {"w:trHeight", "w:val", 0, kNoLimit},
    {"w:gridCol", "w:w", 0, kNoLimit},
    {"w:object", "w:dxaOrig", 0, kNoLimit},
    {"w:object", "w:dyaOrig", 0, kNoLimit},
    {"wp:inline", "distT", 0, kUnsignedInt},
    {"wp:inline", "distB", 0, kUnsignedInt},
    {"wp:inline", "distL", 0, kUnsignedInt},
    {"wp:inline", "distR", 0, kUnsignedInt},
    {"wp:anchor", "distT", 0, kUnsignedInt},
    {"wp:anchor", "distB", 0, kUnsignedInt},
    {"wp:anchor", "distL", 0, kUnsignedInt},
    {"wp:anchor", "distR", 0, kUnsignedInt},
    {"wp:anchor", "relativeHeight", 0, kUnsignedInt},
    {"wp:extent", "cx", 0, kLargestCoordinate},
    {"wp:extent", "cy", 0, kLargestCoordinate},
    {"a:ext", "cx", 0, kLargestCoordinate},
    {"a:ext", "cy", 0, kLargestCoordinate},
    {"a:off", "x", kSmallestCoordinate, kLargestCoordinate},
    {"a:off", "y", kSmallestCoordinate, kLargestCoordinate},
    {"wp:simplePos", "x", kSmallestCoordinate, kLargestCoordinate},
    {"wp:simplePos", "y", kSmallestCoordinate, kLargestCoordinate},
    {"wp:docPr", "id", 0, kUnsignedInt},
    {"pic:cNvPr", "id", 0, kUnsignedInt},
};
// Every border side's width and space are unsigned.
constexpr const char* kBorderSides[] = {"w:top",     "w:left",    "w:bottom", "w:right",
                                        "w:insideH", "w:insideV", "w:between"};

// Finds the limits of one attribute by a linear search of the table, then by the rule for border
// sides. A null result means that the attribute takes anything, text included. The pointer refers
// to static data, so callers may keep it.
const Range* RangeOf(const std::string& element, const std::string& attribute)
{
    for (const Range& range : kRanges)
        if (element == range.element && attribute == range.attribute)
            return &range;
    // Static because its address is returned. Its empty names are never compared. Border sides
    // stay out of kRanges, so no test demands that each side appears in the output.
    static constexpr Range kBorder = {"", "", 0, kNoLimit};
    // Here w:sz is an attribute, as in w:top w:sz="-8". The element w:sz, with its w:val, is found
    // in the table above.
    if (attribute == "w:sz" || attribute == "w:space")
        for (const char* side : kBorderSides)
            if (element == side)
                return &kBorder;
    return nullptr;
}

// Every limited number of a part that lies outside its range (or is no integer), one line each;
// `seen` gets each limited attribute that the part holds.
std::vector<std::string> OutOfRange(const std::string& name, const std::string& xml,
                                    std::set<std::string>* seen = nullptr)
{
    // Matches an opening or empty tag whose name has a prefix, and captures the name and the whole
    // run of attributes. Closing tags and the XML declaration do not match, since a letter or
    // digit must follow the angle bracket. The expressions are static so that they are compiled
    // once and not for each part.
    static const std::regex tag("<([A-Za-z0-9]+:[A-Za-z0-9]+)((?:\\s+[^\\s=]+=\"[^\"]*\")*)\\s*/?>");
    static const std::regex attribute("([^\\s=]+)=\"([^\"]*)\"");
    // This number is the text of an element and not an attribute, so it needs a pass of its own.
    static const std::regex offset("<wp:posOffset>([^<]*)</wp:posOffset>");
    std::vector<std::string> found;
    const auto check = [&](const std::string& where, const std::string& value, std::int64_t low,
                           std::int64_t high) {
        // The value stays 0 when nothing can be parsed, and 0 lies in all the ranges used here, so
        // the error must be tested as well as the number.
        std::int64_t number = 0;
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
        // The end test refuses trailing characters: "12pt" parses as 12 but stops two characters
        // early. An empty value fails with an error.
        if (error != std::errc() || end != value.data() + value.size() || number < low || number > high)
            found.push_back(name + ": " + where + "=\"" + value + "\"");
    };
    for (std::sregex_iterator it(xml.begin(), xml.end(), tag), end; it != end; ++it) {
        const std::string element = (*it)[1];
        // The attributes are copied into a named string because the inner iterator keeps pointing
        // into it; a temporary would be gone before the loop ends.
        const std::string attributes = (*it)[2];
        for (std::sregex_iterator a(attributes.begin(), attributes.end(), attribute), none; a != none; ++a)
            if (const Range* range = RangeOf(element, (*a)[1])) {
                const std::string where = element + " " + std::string((*a)[1]);
                check(where, (*a)[2], range->low, range->high);
                // An attribute counts as seen whether or not its value passed, since this set
                // measures what the streams reach and not what is right.
                if (seen != nullptr)
                    seen->insert(where);
            }
    }
    // Offsets are checked after all tags, so their lines come last in the result wherever they
    // stand in the XML. They are not added to the seen set.
    for (std::sregex_iterator it(xml.begin(), xml.end(), offset), end; it != end; ++it)
        check("wp:posOffset", (*it)[1], std::numeric_limits<std::int32_t>::min(),
              std::numeric_limits<std::int32_t>::max());
    return found;
}

// Host values at and beyond the edges of their fields, and a few ordinary ones.
class ExtremeValues
{
public:
    // The seed alone decides the sequence of draws, so a failure reported with its seed can be
    // repeated in the same build.
    explicit ExtremeValues(std::uint32_t seed) : random_(seed) {}

    std::uint32_t U32()
    {
        // Most of these values stand in pairs on both sides of a signed or unsigned limit of 16 or
        // 32 bits. 0x90000000 is 2415919104 unsigned but -1879048192 when read as signed.
        static constexpr std::uint32_t kEdges[] = {0,          1,          567,        0x7FFF,
                                                   0x8000,     0xFFFF,     0x10000,    0x7FFFFFFF,
                                                   0x80000000, 0x90000000, 0xFFFFFFFE, 0xFFFFFFFF};
        // About a third of the draws are any 32-bit number and the rest come from the edges.
        return random_() % 3 == 0 ? static_cast<std::uint32_t>(random_())
                                  : kEdges[random_() % std::size(kEdges)];
    }
    // Takes the low or the high half of a 32-bit draw, because each half keeps different edges:
    // 0x80000000 gives 0 from its low half and 0x8000 from its high half.
    std::uint16_t U16() { return static_cast<std::uint16_t>(random_() % 2 == 0 ? U32() : U32() >> 16); }
    // Reads the same bits as signed, so 0x8000 becomes -32768 and 0xFFFF becomes -1.
    std::int16_t I16() { return static_cast<std::int16_t>(U16()); }
    std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
    // True about once in the given number of draws, which must not be 0 because it is a divisor.
    bool Chance(std::uint32_t in) { return random_() % in == 0; }

private:
    std::mt19937 random_;
};

// Starts from the plain format, so a field that is not drawn here keeps its plain value.
ParaFormat ExtremeFormat(ExtremeValues& values)
{
    ParaFormat format = PlainParaFormat();
    format.flags = values.U16();
    format.leftIndent = values.I16();
    format.rightIndent = values.U16();
    format.firstLine = values.I16();
    format.spaceBefore = values.U16();
    format.spaceAfter = values.U16();
    format.lineSpacing = values.U16();
    format.borderFlags = values.U16();
    format.borderWidth = values.U16();
    format.borderSpace = values.U16();
    for (int i = 0; i < 3; ++i) {
        // Kinds stay within 1 to 5, and the remainder keeps each position below kTabListEnd, so no
        // drawn tab can equal that value.
        format.tabs[i].kind = static_cast<std::uint8_t>(1 + values.U16() % 5);
        format.tabs[i].position = static_cast<std::uint16_t>(values.U16() % kTabListEnd);
    }
    return format;
}

HostFont ExtremeFont(ExtremeValues& values)
{
    HostFont font;
    font.height = values.I16();
    font.weight = values.U16();
    return font;
}

// Borders and row height are drawn unsigned and insets signed, so only the insets can be negative.
CellFormat ExtremeCellFormat(ExtremeValues& values)
{
    CellFormat format = PlainCellFormat();
    format.leftBorder = values.U16();
    format.topBorder = values.U16();
    format.rightBorder = values.U16();
    format.bottomBorder = values.U16();
    format.leftInset = values.I16();
    format.topInset = values.I16();
    format.rightInset = values.I16();
    format.bottomInset = values.I16();
    format.rowHeight = values.U16();
    return format;
}

// A stream of a paragraph style, two sections, formatted text, a list item, a table row, and a
// picture, a text box and an embedded object both inline and floating, every number of them drawn from the
// edges.
BuiltHostStream ExtremeStream(ExtremeValues& values)
{
    // The order matters: text and sections go into the builder, Build turns them into a stream,
    // and the objects are then added to that finished stream.
    HostStreamBuilder host;
    host.Page(values.U32(), values.U32());
    host.Margins(values.I16(), values.I16(), values.I16(), values.I16());
    HostStyle style;
    style.name = u"Normal";
    style.font = ExtremeFont(values);
    style.baselineOffset = values.I16();
    style.paraFormat = ExtremeFormat(values);
    host.Style(style);

    TextBlockBuilder& block = host.Block();
    const std::uint16_t font = block.AddFormat(ExtremeFont(values));
    block.Paragraph({{u"a\t\u0001b", font, 0, kAutoTextColor, kNoBackColor, values.I16()}})
        .Format(ExtremeFormat(values));
    ListAttributes list = NoList();
    list.listKind = static_cast<std::uint16_t>(ListKind::Decimal);
    // The remainder plus one keeps the level within 1 to 9.
    list.listLevel = static_cast<std::uint16_t>(1 + values.U16() % 9);
    list.startNumber = values.U16();
    list.bulletSize = values.I16();
    block.Paragraph(u"item").Format(ExtremeFormat(values), list);
    const std::uint16_t cellFormat = block.AddCellFormat(ExtremeCellFormat(values));
    const std::int32_t left = values.I32();
    const std::int32_t width = values.I32();
    // The second cell starts where the first one ends. The sum is made unsigned because signed
    // overflow is undefined: a left of 0x7FFFFFFF and a width of 1 give 0x80000000, which is then
    // read as the lowest negative number.
    block.TableRow({block.Cell(u"c1", left, width, cellFormat),
                    block.Cell(u"c2",
                               static_cast<std::int32_t>(static_cast<std::uint32_t>(left) +
                                                         static_cast<std::uint32_t>(width)),
                               values.I32(), cellFormat)});
    block.Paragraph(u"\u0001\u0001").Paragraph(u"end");
    // Read only after the last paragraph is added, since the second section reference must reach
    // the end of the text.
    const std::uint16_t end = block.FinalPosition();
    block.SectionRef(1, 1, 3).SectionRef(2, 4, end);

    // Makes two sections, as many as the references above name.
    for (int s = 0; s < 2; ++s) {
        HostSection& section = host.Section();
        section.pageWidth = values.U32();
        section.pageHeight = values.U32();
        for (auto& margin : section.margins)
            margin = values.U16();
        for (auto& distance : section.distances)
            distance = values.I16();
        section.flags = values.Chance(2) ? static_cast<std::uint32_t>(SectionFlag::EqualColumns) : 0;
        if (values.Chance(2))
            section.flags |= static_cast<std::uint32_t>(SectionFlag::Landscape);
        // Gives 0 to 59 columns, which covers a section without columns as well as counts above
        // 45, where the surplus columns are merged.
        section.columnCount = static_cast<std::uint16_t>(values.U16() % 60);
        section.columnSpacing = values.U32();
        // About two thirds of the sections with columns get explicit widths; the others keep a
        // count with empty lists.
        if (section.columnCount != 0 && values.Chance(3) == false) {
            for (std::uint16_t c = 0; c < section.columnCount; ++c)
                section.columnWidths.push_back(values.U32());
            // Starts at 1 because a gap lies between two columns: 3 columns have 3 widths and 2
            // gaps.
            for (std::uint16_t c = 1; c < section.columnCount; ++c)
                section.columnGaps.push_back(values.U32());
        }
    }
    BuiltHostStream stream = host.Build();

    const auto png = std::vector<std::uint8_t>{0x89, 'P', 'N', 'G'};
    // The trailing underscore is needed because inline is a keyword. All three inline items share
    // this one geometry.
    InlineGeometry inline_;
    inline_.scaleX = values.U16();
    inline_.scaleY = values.U16();
    inline_.width = values.U16();
    inline_.height = values.U16();
    FloatingGeometry floating;
    floating.x = values.I32();
    floating.y = values.I32();
    floating.width = values.U32();
    floating.height = values.U32();
    floating.scaleX = values.U16();
    floating.scaleY = values.U16();
    for (auto& distance : floating.distances)
        distance = values.U16();
    // The content of a text box is a complete host stream, so it gets its own builder.
    HostStreamBuilder nested;
    nested.Block().Paragraph(u"in a box");
    // Values in braces are drawn from left to right, so the order of these four is fixed.
    const std::int16_t insets[4] = {values.I16(), values.I16(), values.I16(), values.I16()};
    const Bytes frame = FramePayload(nested.Build(), insets, values.U32(), values.U16());
    const Bytes object = ObjectArchive(SmallCompoundFile(u"CONTENTS", png), ArchiveForm::Host);
    // The box differs from the other floating objects only in its horizontal position and width.
    FloatingGeometry box = floating;
    box.x = values.I32();
    box.width = values.U32();
    AddBlockObjects(stream, MainBlock(stream, 0),
                    {InlineItem(ObjectKind::Picture, MakePicturePayload("png", png), inline_),
                     InlineItem(ObjectKind::TextBox, frame, inline_),
                     InlineItem(ObjectKind::OleObject, object, inline_)},
                    {FloatingRecord(ObjectKind::Picture, MakePicturePayload("png", png), floating),
                     FloatingRecord(ObjectKind::TextBox, frame, box),
                     FloatingRecord(ObjectKind::OleObject, object, floating)});
    return stream;
}

} // namespace

// Checks the checker, so that a silent OutOfRange cannot make the next test pass. The values left
// out of the expected list are 15840, the 0 that is exactly the lower limit, the word "single" and
// the -5 of w:ind, whose attribute has no range. The offset 2147483648 is one above the largest
// signed 32-bit number.
TEST(ExportValueRanges, TheRangeTableCatchesWhatItShould)
{
    const std::string xml = "<w:pgSz w:w=\"-1879048192\" w:h=\"15840\"/><w:col w:w=\"0\" w:space=\"x\"/>"
                            "<w:top w:val=\"single\" w:sz=\"-8\"/><w:ind w:left=\"-5\"/>"
                            "<wp:posOffset>2147483648</wp:posOffset>";
    EXPECT_EQ(OutOfRange("part", xml),
              (std::vector<std::string>{"part: w:pgSz w:w=\"-1879048192\"", "part: w:col w:space=\"x\"",
                                        "part: w:top w:sz=\"-8\"", "part: wp:posOffset=\"2147483648\""}));
}

TEST(ExportValueRanges, ExtremeHostValuesGiveNumbersWithinTheirRanges)
{
    int exported = 0;
    // Collected over all seeds, so an attribute has to occur in just one of the 150 streams.
    std::set<std::string> seen;
    for (std::uint32_t seed = 1; seed <= 150; ++seed) {
        ExtremeValues values(seed);
        const ExportedPackage package = ExportToMemory(ExtremeStream(values));
        // A failed export has no numbers to check here; it still fails the test, through the count
        // after the loop.
        if (package.result != 0)
            continue;
        ++exported;
        for (const auto& [name, xml] : package.parts)
            if (name.ends_with(".xml"))
                for (const std::string& fault : OutOfRange(name, xml, &seen))
                    ADD_FAILURE() << "seed " << seed << ": " << fault;
    }
    // Numbers alone never make a stream unreadable, and the streams reach every limited attribute.
    EXPECT_EQ(exported, 150);
    // The key must be put together just as OutOfRange does it, element, space, attribute, or
    // nothing would be found.
    for (const Range& range : kRanges)
        EXPECT_EQ(seen.count(std::string(range.element) + " " + range.attribute), 1u)
            << range.element << " " << range.attribute;
}

TEST(ExportValueRanges, UnsignedPageValuesAndMergedColumnsAreWrittenAsTheyAdd)
{
    // The page width of the host is unsigned; the 45th column takes the widths of the rest, which
    // together pass 32 bits.
    HostStreamBuilder host = BlockOf({u"x"});
    HostSection& section = host.Section();
    // Read as signed this width would be -1879048192; the expected text is the unsigned
    // 2415919104.
    section.pageWidth = 0x90000000;
    // Clears EqualColumns, so that the explicit widths below are the ones used.
    section.flags = 0;
    // Clamped to 0 in the output; taken as unsigned it would give 65520.
    section.margins[0] = 0xFFF0; // -16 as the host's signed left margin
    section.columnCount = 50;
    // Columns 1 to 44 keep their own width of 1073741824. The 45th takes columns 45 to 50, so 6
    // times 1073741824, or 6442450944; in 32 bits that sum would wrap to 2147483648. The gaps
    // between the merged columns are not part of it.
    section.columnWidths.assign(50, 0x40000000);
    section.columnGaps.assign(49, 0xF0000000);
    const ExportedPackage package = ExportToMemory(host.Build());
    ASSERT_EQ(package.result, 0);
    const std::string& document = package.Document();
    EXPECT_NE(document.find("<w:pgSz w:w=\"2415919104\""), std::string::npos);
    EXPECT_NE(document.find("w:left=\"0\""), std::string::npos);
    EXPECT_NE(document.find("<w:col w:w=\"1073741824\" w:space=\"4026531840\"/>"), std::string::npos);
    // 6 widths of 2^30.
    EXPECT_NE(document.find("<w:col w:w=\"6442450944\" w:space=\"0\"/>"), std::string::npos) << document;
}
