// The property stream: what the recorders write for a style's properties, and compacted streams
// that have the same effect as the streams they stand for, alone and inherited.
#include "import/run_import.h"
#include "import/styles/property_stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Element and attribute ids are separate enum types but stand side by side in one stream of 32-bit
// tokens, so both are cast to the token type. The two overloads let the expected streams below be
// written the same way for either.
constexpr std::int32_t Id(ElementId id)
{
    return static_cast<std::int32_t>(id);
}
constexpr std::int32_t Id(AttributeId id)
{
    return static_cast<std::int32_t>(id);
}

// A whole import whose converter is kept, so that its style records can be looked at. The
// package outlives the converter, which holds its input until it is destroyed.
struct KeptImport
{
    explicit KeptImport(const std::string& styles) : package(Build(styles), kPlatformHandles)
    {
        // One variable serves both directions: it goes in holding 1500, and after Run it holds a
        // handle that is freed below. It must therefore not be read as the number again once Run
        // has returned.
        std::uint32_t word = 1500;
        import =
            std::make_unique<CFImport>(package.MemoryHandle(), platform::kNoFile, nullptr, &word, nullptr, 0);
        import->Run();
        // This releases only what Run handed back. The converter itself stays alive in the member,
        // so Style can still read its records.
        platform::MemFree(word);
    }
    // Static because the constructor calls it in its initialiser list, before any member exists.
    static std::vector<std::uint8_t> Build(const std::string& styles)
    {
        DocxBuilder docx;
        docx.Styles(styles);
        docx.Body("<w:p/>");
        return docx.Build();
    }
    // The result of StyleAt is dereferenced unchecked, so the id must name a style in the XML
    // given to the constructor. The reference should not be used after this KeptImport is gone.
    const StyleRecord& Style(std::u16string_view id) const
    {
        return *import->StyleAt(import->FindStyleById(id));
    }

    // Members are destroyed in reverse order of declaration, so the converter goes before the
    // package it reads from. Swapping these two lines would break that.
    HostPackage package;
    std::unique_ptr<CFImport> import;
};

TEST(PropertyStream, RecordersWriteWhatIsPresent)
{
    const KeptImport kept(
        "<w:style w:type=\"paragraph\" w:styleId=\"P\"><w:rPr><w:b/><w:sz w:val=\"24\"/><w:shd/></w:rPr>"
        "<w:pPr><w:pBdr><w:top w:val=\"single\" w:sz=\"4\" w:space=\"0\"/></w:pBdr></w:pPr></w:style>"
        "<w:style w:type=\"character\" w:styleId=\"C\"><w:rPr><w:sz w:val=\"0\"/><w:color w:val=\"FF0000\"/>"
        "<w:rFonts w:hAnsi=\"Arial\"/></w:rPr></w:style>"
        "<w:style w:type=\"table\" w:styleId=\"T\"><w:tblPr><w:tblInd w:w=\"108\" w:type=\"dxa\"/></w:tblPr>"
        "<w:tblStylePr "
        "w:type=\"firstRow\"><w:rPr><w:i/></w:rPr><w:trPr><w:cantSplit/></w:trPr></w:tblStylePr>"
        "<w:tblStylePr w:type=\"lastRow\"><w:tcPr/></w:tblStylePr><w:tblStylePr "
        "w:type=\"diagonal\"><w:rPr><w:b/>"
        "</w:rPr></w:tblStylePr></w:style>");
    const StyleRecord& paragraph = kept.Style(u"P");
    // An on/off element without a value is written as 1, and a size as its number. The w:shd has
    // no attributes and leaves no tokens.
    EXPECT_EQ(paragraph.rPrTokens, (PropertyTokens{Id(ElementId::b), 1, Id(ElementId::sz), 24}));
    // A group is an element id, then attribute id and value pairs or nested groups, then an end
    // mark. Here the first end mark closes top and the second closes pBdr. The zero space is kept.
    EXPECT_EQ(paragraph.pPrTokens,
              (PropertyTokens{Id(ElementId::pBdr), Id(ElementId::top), Id(AttributeId::val),
                              keyword::Pos(BorderStyle::single), Id(AttributeId::sz), 4,
                              Id(AttributeId::space), 0, kStreamGroupEnd, kStreamGroupEnd}));
    EXPECT_EQ(paragraph.propertyMask, 0x6u);

    // A zero size records nothing; a colour and a font other than ascii are not what the mask
    // counts as fonts.
    const StyleRecord& character = kept.Style(u"C");
    EXPECT_EQ(character.propertyMask, 0x80u);

    const StyleRecord& table = kept.Style(u"T");
    // Assert rather than expect, because the checks below dereference the table part.
    ASSERT_TRUE(table.table);
    EXPECT_EQ(table.table->tblPr,
              (PropertyTokens{Id(ElementId::tblInd), Id(AttributeId::w), 108, Id(AttributeId::type),
                              keyword::Pos(WidthType::dxa), kStreamGroupEnd}));
    // The index passed to Condition is not the bit number in the masks: 1 << 5 would be 0x20,
    // while the masks below hold 0x800 for this condition.
    constexpr int kFirstRow = 5;
    // One condition keeps a separate stream for each kind: the w:i from its rPr is found under
    // Character, the w:cantSplit from its trPr under Row.
    EXPECT_EQ(table.table->Condition(kFirstRow, TableTokenKind::Character),
              (PropertyTokens{Id(ElementId::i), 1}));
    EXPECT_EQ(table.table->Condition(kFirstRow, TableTokenKind::Row),
              (PropertyTokens{Id(ElementId::cantSplit), 1}));
    // Only conditions with tokens count; an unknown condition is skipped whole.
    EXPECT_EQ(table.table->kindMasks[static_cast<int>(TableTokenKind::Character)], 0x800u);
    EXPECT_EQ(table.table->conditionMask, 0x800u);
    EXPECT_EQ(table.propertyMask, 0x8u);
}

// ---- Compaction ----

// Random entries of the kinds the recorders write, with an occasional id that no merge knows.
class StreamMaker
{
public:
    // The same seed gives the same streams again, so the seed printed by a failing check is enough
    // to reproduce it. Adding or reordering draws changes what every seed produces.
    explicit StreamMaker(unsigned seed) : random_(seed) {}

    PropertyTokens Run(int entries)
    {
        static constexpr ElementId kSimple[] = {
            ElementId::b,          ElementId::bCs,    ElementId::i,         ElementId::caps,
            ElementId::strike,     ElementId::vanish, ElementId::cs,        ElementId::dstrike,
            ElementId::specVanish, ElementId::sz,     ElementId::szCs,      ElementId::position,
            ElementId::highlight,  ElementId::u,      ElementId::vertAlign,
        };
        PropertyTokens out;
        for (int n = 0; n < entries; ++n) {
            switch (Pick(5)) {
            case 0:
            case 1:
            case 2: {
                const ElementId element = kSimple[Pick(std::size(kSimple))];
                // On/off elements take 0 or 1, the others take -3 to 36, so zero and negative
                // values occur too. An on/off element added to kSimple must be added here as well,
                // or it is given values outside 0 and 1.
                const bool onOff = element == ElementId::b || element == ElementId::bCs ||
                                   element == ElementId::i || element == ElementId::caps ||
                                   element == ElementId::strike || element == ElementId::vanish ||
                                   element == ElementId::cs || element == ElementId::dstrike ||
                                   element == ElementId::specVanish;
                out.insert(out.end(), {Id(element), onOff ? Pick(2) : Pick(40) - 3});
                break;
            }
            case 3:
                Pairs(
                    out, ElementId::rFonts,
                    {AttributeId::ascii, AttributeId::eastAsia, AttributeId::asciiTheme, AttributeId::hint});
                break;
            default:
                if (Pick(12) == 0)
                    out.push_back(Id(ElementId::lang)); // no merge handles it: the walk stops
                else
                    Pairs(out, Pick(2) == 0 ? ElementId::color : ElementId::shd,
                          {AttributeId::val, AttributeId::themeColor, AttributeId::themeShade});
                break;
            }
        }
        return out;
    }

    // The paragraph counterpart of Run. Two of the six cases make tab stops, so that several stops
    // often meet in one stream.
    PropertyTokens Para(int entries)
    {
        static constexpr ElementId kSimple[] = {ElementId::keepNext, ElementId::widowControl, ElementId::jc,
                                                ElementId::numId, ElementId::ilvl};
        static constexpr ElementId kSides[] = {ElementId::top, ElementId::bottom, ElementId::between,
                                               ElementId::insideH};
        PropertyTokens out;
        for (int n = 0; n < entries; ++n) {
            switch (Pick(6)) {
            case 0:
                out.insert(out.end(), {Id(kSimple[Pick(std::size(kSimple))]), Pick(12) - 1});
                break;
            case 1:
                Pairs(out, ElementId::ind, {AttributeId::left, AttributeId::hanging, AttributeId::firstLine});
                break;
            case 2:
                Pairs(out, ElementId::spacing,
                      {AttributeId::before, AttributeId::line, AttributeId::lineRule});
                break;
            case 3:
            case 4: {
                // Stops at a few positions, so that later ones replace and clear earlier ones.
                const std::int32_t kinds[] = {
                    keyword::Pos(TabStopType::left), keyword::Pos(TabStopType::right),
                    keyword::Pos(TabStopType::clear), keyword::Pos(TabStopType::bar), -1};
                // Positions are 0, 360, 720, 1080 or 1440. The test's starting stops at 360 and
                // 1080 are among them, so a stream can also replace or clear a stop that was there
                // before it.
                out.insert(out.end(), {Id(ElementId::tab), Id(AttributeId::pos), 360 * Pick(5),
                                       Id(AttributeId::val), kinds[Pick(std::size(kinds))], kStreamGroupEnd});
                break;
            }
            default:
                out.push_back(Id(ElementId::pBdr));
                // Counting down from 0, 1 or 2 to zero writes one to three sides. The same side
                // may come twice within one pBdr.
                for (int side = Pick(3); side >= 0; --side)
                    Pairs(out, kSides[Pick(std::size(kSides))],
                          {AttributeId::val, AttributeId::sz, AttributeId::space});
                out.push_back(kStreamGroupEnd);
                break;
            }
        }
        return out;
    }

private:
    // n must not be zero. The plain remainder keeps draws the same with any standard library,
    // which the standard's distributions do not promise.
    std::int32_t Pick(std::size_t n) { return static_cast<std::int32_t>(random_() % n); }
    // Each attribute is present about half the time, with a value from -1 to 7. When none is
    // drawn, the group is just the element and its end mark.
    void Pairs(PropertyTokens& out, ElementId element, std::initializer_list<AttributeId> attributes)
    {
        out.push_back(Id(element));
        for (const AttributeId attribute : attributes)
            if (Pick(2) == 0)
                out.insert(out.end(), {Id(attribute), Pick(9) - 1});
        out.push_back(kStreamGroupEnd);
    }

    std::mt19937 random_;
};

bool SameChars(const CharProps& a, const CharProps& b)
{
    // Comparing bytes is sound only without padding, whose content is undefined. A field that
    // changes the size stops the build here, so that this is looked at again.
    static_assert(sizeof(CharProps) == 30 * 4);
    return std::memcmp(&a, &b, sizeof(CharProps)) == 0;
}

// Compared member by member, since the stops are reached through List. A field added to ParaProps
// goes unchecked until it is added here. Stops must agree in order as well as in content.
bool SameParas(const ParaProps& a, const ParaProps& b)
{
    const std::vector<TabEntry> aTabs = a.tabs.List();
    const std::vector<TabEntry> bTabs = b.tabs.List();
    if (aTabs.size() != bTabs.size())
        return false;
    for (std::size_t k = 0; k < aTabs.size(); ++k)
        if (aTabs[k].kind != bTabs[k].kind || aTabs[k].position != bTabs[k].position)
            return false;
    return a.leftIndent == b.leftIndent && a.firstLine == b.firstLine && a.rightIndent == b.rightIndent &&
           a.jc == b.jc && a.numId == b.numId && a.ilvl == b.ilvl && a.borders == b.borders &&
           a.shading == b.shading && a.spaceBefore == b.spaceBefore && a.spaceAfter == b.spaceAfter &&
           a.line == b.line && a.lineRule == b.lineRule && a.flags == b.flags;
}

PropertyTokens Joined(const PropertyTokens& a, const PropertyTokens& b)
{
    PropertyTokens joined = a;
    joined.insert(joined.end(), b.begin(), b.end());
    return joined;
}

// A compacted stream merges as its source does, with and without toggling, and a base's
// compacted stream followed by a style's own merges as both sources in a row.
TEST(PropertyStream, CompactedStreamsHaveTheSameEffect)
{
    CharProps startChars;
    // Starting with bold on makes an inversion visible: one toggled w:b turns it off, two leave it
    // on.
    startChars.Set(CharPropFlag::Bold, true);
    ParaProps startPara;
    startPara.MergeTab(keyword::Pos(TabStopType::left), 360);
    startPara.MergeTab(keyword::Pos(TabStopType::center), 1080);
    startPara.tabs.Freeze(); // as a style's are, so that merges change what it shares
    for (unsigned seed = 1; seed <= 400; ++seed) {
        StreamMaker maker(seed);
        // Lengths run from 1 to 9 here and from 1 to 5 for own. As 9 and 5 have no common factor,
        // the 400 seeds cover all 45 pairs of lengths.
        const PropertyTokens base = maker.Run(1 + static_cast<int>(seed % 9));
        const PropertyTokens own = maker.Run(1 + static_cast<int>(seed % 5));
        PropertyTokens compacted;
        CompactCharTokens(base, compacted);
        PropertyTokens inherited;
        // The input is already partly compacted, as when a style builds on its base's compacted
        // stream. If the base holds an id that stops the walk, its compacted form must stop it
        // too, or entries of own would wrongly take effect.
        CompactCharTokens(Joined(compacted, own), inherited);
        // The compactor is not told which mode will follow, so one compacted stream has to serve
        // both.
        for (const bool toggle : {true, false}) {
            CharProps expected = startChars;
            expected.Merge(base, toggle);
            CharProps got = startChars;
            got.Merge(compacted, toggle);
            EXPECT_TRUE(SameChars(expected, got)) << "run stream, seed " << seed;
            expected = startChars;
            expected.Merge(Joined(base, own), toggle);
            got = startChars;
            got.Merge(inherited, toggle);
            EXPECT_TRUE(SameChars(expected, got)) << "inherited run stream, seed " << seed;
        }

        const PropertyTokens paraBase = maker.Para(1 + static_cast<int>(seed % 9));
        const PropertyTokens paraOwn = maker.Para(1 + static_cast<int>(seed % 4));
        // Both output vectors still hold run tokens from above, so the test relies on the
        // compactor replacing their contents, not appending.
        CompactParaTokens(paraBase, compacted);
        CompactParaTokens(Joined(compacted, paraOwn), inherited);
        ParaProps expected = startPara;
        expected.Merge(Joined(paraBase, paraOwn));
        ParaProps got = startPara;
        got.Merge(inherited);
        EXPECT_TRUE(SameParas(expected, got)) << "paragraph stream, seed " << seed;
    }
}

TEST(PropertyStream, CompactionKeepsEachPropertyOnce)
{
    PropertyTokens chain;
    for (int k = 0; k < 1000; ++k)
        chain.insert(chain.end(), {Id(ElementId::b), 1, Id(ElementId::sz), k});
    PropertyTokens run;
    // A single w:b of 1 would invert once when toggling, and none would lose the value when not.
    // Two of them cancel out in the first case and set bold in the second.
    CompactCharTokens(chain, run);
    // Bold inverted an even number of times, yet last set; and the last size.
    EXPECT_EQ(run, (PropertyTokens{Id(ElementId::b), 1, Id(ElementId::b), 1, Id(ElementId::sz), 999}));

    // Stops at one position, replaced and cleared in turn: the last entry decides.
    PropertyTokens stops;
    for (int k = 0; k < 1000; ++k)
        stops.insert(stops.end(),
                     {Id(ElementId::tab), Id(AttributeId::pos), 720, Id(AttributeId::val),
                      keyword::Pos(k % 2 == 0 ? TabStopType::left : TabStopType::clear), kStreamGroupEnd});
    PropertyTokens para;
    CompactParaTokens(stops, para);
    // The last k is 999, which is odd, so the final entry is a clear. It is kept although no stop
    // remains in this stream, because it must still remove a stop at 720 inherited from elsewhere.
    EXPECT_EQ(para, (PropertyTokens{Id(ElementId::tab), Id(AttributeId::pos), 720, Id(AttributeId::val),
                                    keyword::Pos(TabStopType::clear), kStreamGroupEnd}));
}

} // namespace
