/*
 * Checks the tables that map fixed XML names, URIs and colour names to ids or values and back. A
 * generic round trip walks each list from 0 to kIdCount, so it covers entries added later; the
 * other tests pin sort order, exact matching, a few numeric ids and the lookups that need more
 * than a plain search. A miss shows as kNoId or an empty name, and in the colour tables as
 * nullptr.
 */
#include "package/xml/vocabulary.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every name of a list finds its own id, and no id outside the list has a name: this catches a
// duplicate, a list that the search cannot walk, and an enumerator out of step with its text.
template <typename Id> void ExpectEveryNameRoundTrips(const char* list)
{
    for (std::size_t i = 0; i < kIdCount<Id>; ++i) {
        const Id id = static_cast<Id>(i);
        const std::u16string_view name = NameOf(id);
        // The assertion leaves this helper only, so one empty name ends the walk of its list while
        // the lists after it are still checked.
        ASSERT_FALSE(name.empty()) << list << " " << i;
        EXPECT_EQ(FindName<Id>(name), id) << list << " " << i;
    }
    EXPECT_TRUE(NameOf(kNoId<Id>).empty()) << list;
    // The first value past the end must give an empty name, just as kNoId does, instead of reading
    // beyond the table.
    EXPECT_TRUE(NameOf(static_cast<Id>(kIdCount<Id>)).empty()) << list;
}

TEST(VocabularyTest, EveryNameFindsItsOwnId)
{
    ExpectEveryNameRoundTrips<ElementId>("elements");
    ExpectEveryNameRoundTrips<AttributeId>("attributes");
    ExpectEveryNameRoundTrips<RelationshipType>("relationship types");
    ExpectEveryNameRoundTrips<NamespaceId>("namespaces");
#define VK15_ROUND_TRIP(Type, LIST) ExpectEveryNameRoundTrips<Type>(#Type);
    // The list macro expands its argument for each keyword list it holds, so a list added there is
    // tested without a change here. LIST is not needed; #Type gives the name for the messages.
    VK15_KEYWORD_LISTS(VK15_ROUND_TRIP)
#undef VK15_ROUND_TRIP
}

TEST(VocabularyTest, IdsArePositionsInCodeUnitOrder)
{
    // Upper case sorts before lower case, a name before its own extensions; the list grows by
    // insertion, so only the order and the neighbours are pinned, never a number.
    const std::u16string_view ordered[] = {u"Application", u"Relationship", u"Relationships", u"b",
                                           u"bCs",         u"default",      u"inline",        u"p"};
    // Compares neighbours, so the bound is i + 1: eight names make seven pairs.
    for (std::size_t i = 0; i + 1 < std::size(ordered); ++i)
        EXPECT_LT(static_cast<int>(FindElement(ordered[i])), static_cast<int>(FindElement(ordered[i + 1])))
            << std::string(ordered[i].begin(), ordered[i].end());
    // These two checks need direct neighbours: a new element that sorts between the names, such as
    // bA between b and bCs, makes them fail although the table is still in order.
    EXPECT_EQ(static_cast<int>(FindElement(u"Relationships")),
              static_cast<int>(FindElement(u"Relationship")) + 1);
    EXPECT_EQ(static_cast<int>(FindElement(u"bCs")), static_cast<int>(FindElement(u"b")) + 1);
    // The last name of the list; an element that sorts after xfrm must take its place here.
    EXPECT_EQ(static_cast<std::size_t>(FindElement(u"xfrm")), kIdCount<ElementId> - 1);
    EXPECT_EQ(FindElement(u"b"), ElementId::b);
    // A C++ keyword cannot be an enumerator, so default_, class_ and true_ carry an underscore
    // that their text does not have. In the same way percent and z_index stand for "%" and
    // "z-index".
    EXPECT_EQ(FindElement(u"default"), ElementId::default_);
    EXPECT_EQ(ElementName(ElementId::pgSz), u"pgSz");
    EXPECT_EQ(FindAttribute(u"val"), AttributeId::val);
    EXPECT_EQ(AttributeName(AttributeId::class_), u"class");
    EXPECT_EQ(FindName<BorderStyle>(u"zigZagStitch"), static_cast<BorderStyle>(190));
    EXPECT_EQ(FindName<OnOffValue>(u"true"), OnOffValue::true_);
    EXPECT_EQ(NameOf(VmlLengthUnit::percent), u"%");
    EXPECT_EQ(NameOf(VmlStyleProperty::z_index), u"z-index");
}

TEST(VocabularyTest, LookupsAreExact)
{
    // Near misses: wrong case, a prefix left on, no text, a name cut short between b and bCs, and
    // one that runs past the last entry.
    const std::u16string_view misses[] = {u"B", u"w:b", u"", u"bC", u"xfrmx", u"aaa"};
    for (const auto name : misses)
        EXPECT_EQ(FindElement(name), kNoId<ElementId>) << std::string(name.begin(), name.end());
    // A counted key that stops inside a longer buffer.
    const std::u16string_view buffer = u"bCs";
    // The view has length 1, but the next unit in memory is C. A search that read on to the
    // terminator would see bCs and miss b.
    EXPECT_EQ(FindElement(buffer.substr(0, 1)), ElementId::b);
    EXPECT_EQ(FindElement(buffer.substr(0, 2)), kNoId<ElementId>);
}

TEST(VocabularyTest, RelationshipTypesNeedTheExactSchemaBase)
{
    EXPECT_EQ(
        RelTypeFromUri(u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument"),
        RelationshipType::officeDocument);
    EXPECT_EQ(static_cast<int>(RelationshipType::officeDocument), 42);
    EXPECT_EQ(RelTypeFromUri(
                  u"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties"),
              RelationshipType::packageCoreProperties);
    // An unknown last segment, the base cut short, a change of case in scheme or path, and another
    // host: each must miss, because nothing is normalised before the comparison.
    const std::u16string_view misses[] = {
        u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/nothing",
        u"http://schemas.openxmlformats.org/",
        u"http://schemas.openxmlformats.org",
        u"Http://schemas.openxmlformats.org/officeDocument/2006/relationships/image",
        u"http://schemas.openxmlformats.org/officedocument/2006/relationships/image",
        u"http://example.org/officeDocument/2006/relationships/image",
    };
    for (const auto uri : misses)
        EXPECT_EQ(RelTypeFromUri(uri), kNoId<RelationshipType>) << std::string(uri.begin(), uri.end());
    EXPECT_EQ(RelationshipTypeUri(RelationshipType::styles),
              u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles");
}

TEST(VocabularyTest, ContentTypesAndFixedPartNames)
{
    EXPECT_EQ(FindContentType(u"application/xml"), ContentTypeIndex::Xml);
    EXPECT_EQ(FindContentType(u"image/x-wmf"), ContentTypeIndex::Wmf);
    EXPECT_EQ(static_cast<int>(ContentTypeIndex::DocumentMain), 18);
    // Fixed part names are indexed, never found as content types.
    EXPECT_EQ(ContentTypeName(ContentTypeIndex::StylesPart), u"/word/styles.xml");
    // The part name has an index in the same enum, yet a search by text must not return it.
    EXPECT_EQ(FindContentType(u"/word/styles.xml"), kNoId<ContentTypeIndex>);
    EXPECT_EQ(FindContentType(u"/docProps/app.xml"), kNoId<ContentTypeIndex>);
}

TEST(VocabularyTest, NamespacesWithAndWithoutPrefixes)
{
    const auto mc = FindNamespace(u"http://schemas.openxmlformats.org/markup-compatibility/2006");
    EXPECT_EQ(mc, NamespaceId::MarkupCompatibility);
    EXPECT_EQ(static_cast<int>(mc), 6);
    EXPECT_TRUE(NamespacePrefix(mc).empty());
    EXPECT_EQ(FindNamespace(u"http://schemas.openxmlformats.org/wordprocessingml/2006/main"),
              NamespaceId::WordMain);
    EXPECT_EQ(NamespacePrefix(NamespaceId::WordMain), u"w");
    EXPECT_EQ(NamespacePrefix(NamespaceId::Vml), u"v");
    // Counts the namespaces that have a prefix; adding one with a prefix means raising the 16
    // below.
    int prefixed = 0;
    for (std::size_t i = 0; i < kIdCount<NamespaceId>; ++i)
        prefixed += NamespacePrefix(static_cast<NamespaceId>(i)).empty() ? 0 : 1;
    EXPECT_EQ(prefixed, 16);
}

TEST(VocabularyTest, ColourTables)
{
    struct Case
    {
        const ColorName* (*find)(std::u16string_view);
        std::u16string_view name;
        // Highlight and preset colours are packed with blue in the high byte: aliceBlue, F0F8FF in
        // RGB order, is expected as 0xFFF8F0. System colours hold a small number instead, and
        // scrollBar has 0, so a miss can be told only by the null pointer.
        std::uint32_t value;
    };
    const Case cases[] = {
        {FindHighlightColor, u"darkYellow", 0x008080}, {FindHighlightColor, u"none", kNoHighlightColor},
        {FindPresetColor, u"aliceBlue", 0xFFF8F0},     {FindPresetColor, u"yellowGreen", 0x32CD9A},
        {FindPresetColor, u"dkSeaGreen", 0x8BBC8F},    {FindPresetColor, u"ltGoldenrodYellow", 0x78FAFA},
        {FindPresetColor, u"medVioletRed", 0x8515C7},  {FindSystemColor, u"3dDkShadow", 21},
        {FindSystemColor, u"windowText", 8},           {FindSystemColor, u"scrollBar", 0},
    };
    for (const Case& c : cases) {
        const ColorName* found = c.find(c.name);
        // Must be an assertion that stops the test, since the next line dereferences the result.
        ASSERT_NE(found, nullptr) << std::string(c.name.begin(), c.name.end());
        EXPECT_EQ(found->value, c.value) << std::string(c.name.begin(), c.name.end());
    }
    // Case counts here too, and one finder does not fall back on another's table.
    EXPECT_EQ(FindPresetColor(u"Black"), nullptr);
    EXPECT_EQ(FindHighlightColor(u"darkSeaGreen"), nullptr);
}

} // namespace
