// The styles part: one w:style per host style record, with its base, its following style and
// its properties as differences from the base.
#include "export_fixture.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>

namespace {

std::string Flat(std::string xml)
{
    std::erase_if(xml, [](char c) { return c == '\n' || c == '\t'; });
    return xml;
}

// The content of w:styles, flattened.
std::string Styles(const ExportedPackage& package)
{
    return ElementText(Flat(package.Part("word/styles.xml")), "w:styles");
}

// The w:style element whose w:styleId is `id`, flattened; empty when there is none.
std::string StyleById(const ExportedPackage& package, const std::string& id)
{
    const std::string styles = Styles(package);
    const std::size_t at = styles.find("w:styleId=\"" + id + "\"");
    if (at == std::string::npos)
        return {};
    const std::size_t start = styles.rfind("<w:style ", at);
    return styles.substr(start, styles.find("</w:style>", at) + 10 - start);
}

HostStyle Style(std::u16string name, const std::function<void(HostStyle&)>& change = {})
{
    HostStyle style;
    style.name = std::move(name);
    if (change)
        change(style);
    return style;
}

// The properties a style without a base writes in full, for the builder's plain style.
const std::string kFullParagraph =
    "<w:pPr><w:spacing w:before=\"0\" w:after=\"0\" w:line=\"240\" "
    "w:lineRule=\"auto\"/><w:ind w:left=\"0\" w:right=\"0\" w:firstLine=\"0\"/>"
    "<w:jc w:val=\"left\"/></w:pPr>";
const std::string kFullRun =
    "<w:rPr><w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\" w:eastAsia=\"Arial\"/>"
    "<w:b w:val=\"off\"/><w:i w:val=\"off\"/><w:strike w:val=\"off\"/>"
    "<w:color w:val=\"auto\"/><w:sz w:val=\"20\"/><w:shd w:val=\"clear\" w:fill=\"auto\"/>"
    "</w:rPr>";

} // namespace

TEST(ExportStyles, TheStyleSheetIsWrittenAsDifferences)
{
    HostStreamBuilder host;
    host.Style(u"Normal");
    host.Style(Style(u"Heading", [](HostStyle& s) {
        s.basedOn = 1;
        s.next = 1;
        s.font.weight = kWeightBold;
        s.font.height = -280;
        s.paraFormat.flags = static_cast<std::uint16_t>(ParaFlag::KeepWithNext);
        s.paraFormat.spaceBefore = 240;
    }));
    // A character style writes only what its mask names, and has no base in a paragraph style.
    host.Style(Style(u"Strong Emphasis", [](HostStyle& s) {
        s.kind = StyleKind::Character;
        s.propertyMask = static_cast<std::uint32_t>(StyleProperty::Bold) |
                         static_cast<std::uint32_t>(StyleProperty::Italic);
        s.font = {u"Courier New", -400, 0, 0x31, kWeightBold, 1};
    }));
    // Without a base in the host a paragraph style is based on the first style.
    host.Style(Style(u"Quote", [](HostStyle& s) {
        s.font.italic = 1;
        s.paraFormat.leftIndent = 720;
    }));
    host.Block().Paragraph(u"x");
    host.Section();
    const ExportedPackage package = ExportToMemory(host.Build());
    ASSERT_EQ(package.result, 0);
    EXPECT_EQ(
        Styles(package),
        "<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Arial\"/><w:sz w:val=\"24\"/></w:rPr>"
        "</w:rPrDefault></w:docDefaults><w:latentStyles/>"
        "<w:style w:type=\"paragraph\" w:styleId=\"Normal\" w:default=\"1\"><w:name w:val=\"Normal\"/>"
        "<w:next w:val=\"Normal\"/><w:qFormat/>" +
            kFullParagraph + kFullRun +
            "</w:style>"
            "<w:style w:type=\"paragraph\" w:styleId=\"Heading\"><w:name w:val=\"Heading\"/>"
            "<w:basedOn w:val=\"Normal\"/><w:next w:val=\"Normal\"/><w:qFormat/>"
            "<w:pPr><w:keepNext/><w:spacing w:before=\"240\"/></w:pPr>"
            "<w:rPr><w:b w:val=\"on\"/><w:sz w:val=\"28\"/></w:rPr></w:style>"
            "<w:style w:type=\"character\" w:styleId=\"Strong Emphasis\"><w:name w:val=\"Strong Emphasis\"/>"
            "<w:qFormat/><w:rPr><w:b w:val=\"on\"/><w:i w:val=\"on\"/></w:rPr></w:style>"
            "<w:style w:type=\"paragraph\" w:styleId=\"Quote\"><w:name w:val=\"Quote\"/>"
            "<w:basedOn w:val=\"Normal\"/><w:next w:val=\"Quote\"/><w:qFormat/>"
            "<w:pPr><w:ind w:left=\"720\"/></w:pPr><w:rPr><w:i w:val=\"on\"/></w:rPr></w:style>");
    EXPECT_NE(package.Part("word/_rels/document.xml.rels").find("Target=\"styles.xml\""), std::string::npos);
}

TEST(ExportStyles, NoStyleRecordsNoStylesPart)
{
    const ExportedPackage package = ExportToMemory(OneBlock({u"x"}).Build());
    ASSERT_EQ(package.result, 0);
    EXPECT_FALSE(package.Has("word/styles.xml"));
    EXPECT_EQ(package.Part("word/_rels/document.xml.rels").find("styles"), std::string::npos);
}

TEST(ExportStyles, AStyleOfAnUnknownKindFailsTheExport)
{
    HostStreamBuilder host = OneBlock({u"x"});
    host.Style(u"Normal").Style(Style(u"Table", [](HostStyle& s) { s.kind = static_cast<StyleKind>(3); }));
    EXPECT_EQ(ExportToMemory(host.Build()).result, 9);
}

TEST(ExportStyles, AnImpliedBaseThatClosesALoopIsDropped)
{
    // Normal is based on Heading; Heading names no base, which would make it Normal's. It keeps no
    // base and is written in full; Normal is measured against Heading, which comes after it.
    HostStreamBuilder host = OneBlock({u"x"});
    host.Style(Style(u"Normal", [](HostStyle& s) { s.basedOn = 2; }));
    host.Style(Style(u"Heading", [](HostStyle& s) {
        s.paraFormat.flags = static_cast<std::uint16_t>(ParaFlag::KeepWithNext) |
                             static_cast<std::uint16_t>(ParaFlag::AlignCenter);
    }));
    host.Style(Style(u"Body"));
    const ExportedPackage package = ExportToMemory(host.Build());
    ASSERT_EQ(package.result, 0);
    EXPECT_EQ(StyleById(package, "Normal"),
              "<w:style w:type=\"paragraph\" w:styleId=\"Normal\" w:default=\"1\"><w:name w:val=\"Normal\"/>"
              "<w:basedOn w:val=\"Heading\"/><w:next w:val=\"Normal\"/><w:qFormat/>"
              "<w:pPr><w:keepNext w:val=\"off\"/><w:jc w:val=\"left\"/></w:pPr></w:style>");
    const std::string heading = StyleById(package, "Heading");
    EXPECT_EQ(heading.find("w:basedOn"), std::string::npos) << heading;
    EXPECT_NE(heading.find("<w:keepNext/><w:spacing w:before=\"0\""), std::string::npos) << heading;
    EXPECT_NE(heading.find(kFullRun), std::string::npos) << heading;
    // A style whose implied base closes no loop keeps it.
    EXPECT_NE(StyleById(package, "Body").find("<w:basedOn w:val=\"Normal\"/>"), std::string::npos);
}

TEST(ExportStyles, ABaseOfTheSameNameIsNamedByItsIdAndALoopOfBasesIsCut)
{
    // A heading based on another of the same name inherits its bold 14 pt: its properties are
    // written as differences from that base, so the document must name it.
    HostStreamBuilder host = OneBlock({u"x"});
    host.Style(u"Normal");
    const auto heading = [](HostStyle& s) {
        s.basedOn = 1;
        s.font.weight = kWeightBold;
        s.font.height = -280;
    };
    host.Style(Style(u"heading 1", heading));
    host.Style(Style(u"heading 1", [&](HostStyle& s) {
        heading(s);
        s.basedOn = 2;
    }));
    // Two styles based on each other: the one that closes the loop keeps no base and is written
    // in full.
    host.Style(Style(u"Loop", [](HostStyle& s) { s.basedOn = 5; }));
    host.Style(Style(u"Loop", [](HostStyle& s) { s.basedOn = 4; }));
    const ExportedPackage package = ExportToMemory(host.Build());
    ASSERT_EQ(package.result, 0);
    EXPECT_EQ(StyleById(package, "heading 1_1"),
              "<w:style w:type=\"paragraph\" w:styleId=\"heading 1_1\"><w:name w:val=\"heading 1\"/>"
              "<w:basedOn w:val=\"heading 1\"/><w:next w:val=\"heading 1_1\"/><w:qFormat/></w:style>");
    EXPECT_NE(StyleById(package, "Loop").find("<w:basedOn w:val=\"Loop_1\"/>"), std::string::npos);
    const std::string closing = StyleById(package, "Loop_1");
    EXPECT_EQ(closing.find("w:basedOn"), std::string::npos) << closing;
    EXPECT_NE(closing.find(kFullParagraph + kFullRun), std::string::npos) << closing;
}

TEST(ExportStyles, RepeatedAndEmptyNamesGetIdsOfTheirOwn)
{
    // Record 3 repeats the name of record 1 and is based on record 2; record 4 has no name.
    HostStreamBuilder host;
    host.Style(u"Normal");
    host.Style(Style(u"Body", [](HostStyle& s) { s.basedOn = 1; }));
    host.Style(Style(u"Normal", [](HostStyle& s) {
        s.basedOn = 2;
        s.next = 4;
    }));
    host.Style(Style(u"", [](HostStyle& s) { s.basedOn = 3; }));
    // A repeated name based on the record of that name names it by its id.
    host.Style(Style(u"Body", [](HostStyle& s) { s.basedOn = 2; }));
    host.Block().Paragraph(u"a").ParagraphStyle(3).Paragraph(u"b").ParagraphStyle(4);
    host.Section();
    const ExportedPackage package = ExportToMemory(host.Build());
    ASSERT_EQ(package.result, 0);

    const std::string repeated = StyleById(package, "Normal_1");
    EXPECT_NE(
        repeated.find("<w:name w:val=\"Normal\"/><w:basedOn w:val=\"Body\"/><w:next w:val=\"Style1\"/>"),
        std::string::npos)
        << repeated;
    const std::string unnamed = StyleById(package, "Style1");
    EXPECT_NE(unnamed.find("<w:name w:val=\"\"/><w:basedOn w:val=\"Normal_1\"/><w:next w:val=\"Style1\"/>"),
              std::string::npos)
        << unnamed;
    const std::string body = StyleById(package, "Body_1");
    EXPECT_NE(body.find("<w:name w:val=\"Body\"/><w:basedOn w:val=\"Body\"/><w:next w:val=\"Body_1\"/>"),
              std::string::npos)
        << body;
    EXPECT_EQ(CountElements(Styles(package), "w:style"), 5);

    const std::string document = Flat(package.Document());
    EXPECT_NE(document.find("<w:pStyle w:val=\"Normal_1\"/>"), std::string::npos);
    EXPECT_NE(document.find("<w:pStyle w:val=\"Style1\"/>"), std::string::npos);

    // A made-up id never takes a name that a later record has.
    HostStreamBuilder taken = OneBlock({u"x"});
    taken.Style(u"Normal").Style(u"Normal").Style(u"Normal_1");
    const ExportedPackage second = ExportToMemory(taken.Build());
    ASSERT_EQ(second.result, 0);
    EXPECT_NE(StyleById(second, "Normal_2"), "");
    EXPECT_NE(StyleById(second, "Normal_1").find("<w:name w:val=\"Normal_1\"/>"), std::string::npos);
}

// A style's name is the NUL-terminated text after its record's fixed part, however far the record's
// name length reaches: a length that undercounts neither cuts nor loses the name.
TEST(ExportStyles, TheNameRunsToItsNulWithinTheRecord)
{
    for (const std::uint16_t nameBytes : {0, 4, 20}) {
        SCOPED_TRACE(nameBytes);
        HostStreamBuilder host = OneBlock({u"x"});
        host.Style(u"Normal").Style(u"MyHeading");
        BuiltHostStream built = host.Build();
        // The second record follows the first, which holds "Normal" and its NUL.
        const auto& head =
            *reinterpret_cast<const DocumentSettingsHead*>(built.bytes.data() + built.settingsOffset + 8);
        const std::size_t second = built.settingsOffset + 8 + head.headLength + head.titleBytes +
                                   head.pathBytes + sizeof(HostStyleRecord) + 14;
        const Le16 length(nameBytes);
        std::memcpy(built.bytes.data() + second + offsetof(HostStyleRecord, nameBytes), &length, 2);
        const ExportedPackage package = ExportToMemory(built);
        ASSERT_EQ(package.result, 0);
        EXPECT_NE(StyleById(package, "MyHeading").find("<w:name w:val=\"MyHeading\"/>"), std::string::npos)
            << Styles(package);
    }
}
