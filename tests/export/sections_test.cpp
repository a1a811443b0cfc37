// Section properties and the header and footer parts.
#include "export_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The XML without the line breaks and tabs of its indentation.
std::string Flat(std::string xml)
{
    std::erase_if(xml, [](char c) { return c == '\n' || c == '\r' || c == '\t'; });
    return xml;
}

// The content of every w:sectPr of the document, in order.
std::vector<std::string> SectionProperties(const ExportedPackage& package)
{
    std::vector<std::string> found;
    const std::string document = Flat(package.Document());
    for (std::size_t at = document.find("<w:sectPr>"); at != std::string::npos;
         at = document.find("<w:sectPr>", at + 1)) {
        const std::size_t start = at + std::string("<w:sectPr>").size();
        found.push_back(document.substr(start, document.find("</w:sectPr>", start) - start));
    }
    return found;
}

// The relationship id that the document part's relationships give a target.
std::string RelationshipIdOf(const ExportedPackage& package, const std::string& target)
{
    const std::string& rels = package.Part("word/_rels/document.xml.rels");
    const std::size_t at = rels.find("Target=\"" + target + "\"");
    if (at == std::string::npos)
        return {};
    const std::size_t id = rels.rfind("Id=\"", at) + 4;
    return rels.substr(id, rels.find('"', id) - id);
}

} // namespace

TEST(ExportSections, PageSetUpOfASection)
{
    HostStreamBuilder host = BlockOf({u"Text"});
    host.Page(11000, 14000).Margins(1000, 1100, 1200, 1300);
    HostSection& section = host.Section();
    // The section's own height and left margin; the rest is the document's.
    section.pageHeight = 16000;
    section.margins[0] = 900;
    section.distances[static_cast<int>(SectionStory::Header)] = 400;
    section.flags |= static_cast<std::uint32_t>(SectionFlag::StartContinuous) |
                     static_cast<std::uint32_t>(SectionFlag::Landscape);
    section.Story(SectionStory::Header).Paragraph(u"Head");

    const ExportedPackage package = ExportToMemory(host.Build());
    ASSERT_EQ(package.result, 0);
    const auto sections = SectionProperties(package);
    ASSERT_EQ(sections.size(), 1u);
    const std::string id = RelationshipIdOf(package, "header0001.xml");
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(sections[0], "<w:headerReference w:type=\"default\" r:id=\"" + id +
                               "\"/>"
                               "<w:type w:val=\"continuous\"/>"
                               "<w:pgSz w:w=\"11000\" w:h=\"16000\" w:orient=\"landscape\"/>"
                               "<w:pgMar w:top=\"1100\" w:right=\"1200\" w:bottom=\"1300\" w:left=\"900\""
                               " w:header=\"400\" w:footer=\"720\" w:gutter=\"0\"/>");
}

TEST(ExportSections, Columns)
{
    struct Case
    {
        const char* what;
        std::uint16_t count;
        bool equal;
        std::vector<std::uint32_t> widths;
        std::vector<std::uint32_t> gaps;
        const char* expected; // the w:cols element, or "" for none
    };
    const std::vector<std::uint32_t> many(50, 100);
    const Case cases[] = {
        {"one column", 1, true, {}, {}, ""},
        {"equal columns", 3, true, {}, {}, "<w:cols w:space=\"720\" w:num=\"3\" w:sep=\"1\"/>"},
        {"unequal columns",
         3,
         false,
         {2000, 3000, 4000},
         {300, 400},
         "<w:cols w:equalWidth=\"0\" w:num=\"3\" w:sep=\"1\"><w:col w:w=\"2000\" w:space=\"300\"/>"
         "<w:col w:w=\"3000\" w:space=\"400\"/><w:col w:w=\"4000\" w:space=\"0\"/></w:cols>"},
        {"unequal columns without widths",
         2,
         false,
         {},
         {},
         "<w:cols w:space=\"720\" w:num=\"2\" w:sep=\"1\"/>"},
        {"unequal columns without gaps",
         2,
         false,
         {2000, 3000},
         {},
         "<w:cols w:equalWidth=\"0\" w:num=\"2\" w:sep=\"1\"><w:col w:w=\"2000\" w:space=\"720\"/>"
         "<w:col w:w=\"3000\" w:space=\"0\"/></w:cols>"},
    };
    for (const Case& c : cases) {
        HostStreamBuilder host = BlockOf({u"Text"});
        HostSection& section = host.Section();
        section.columnCount = c.count;
        section.lineBetween = 15;
        section.columnSpacing = 720;
        if (!c.equal)
            section.flags &= ~static_cast<std::uint32_t>(SectionFlag::EqualColumns);
        section.columnWidths = c.widths;
        section.columnGaps = c.gaps;
        const ExportedPackage package = ExportToMemory(host.Build());
        ASSERT_EQ(package.result, 0) << c.what;
        const auto sections = SectionProperties(package);
        ASSERT_EQ(sections.size(), 1u);
        const std::size_t at = sections[0].find("<w:cols");
        const std::string cols = at == std::string::npos ? "" : sections[0].substr(at);
        EXPECT_EQ(cols, c.expected) << c.what;
    }

    // Beyond 45 columns the last one written takes the widths of the rest.
    HostStreamBuilder host = BlockOf({u"Text"});
    HostSection& section = host.Section();
    section.columnCount = 50;
    section.flags = 0;
    section.columnWidths = many;
    section.columnGaps.assign(49, 10);
    const ExportedPackage package = ExportToMemory(host.Build());
    ASSERT_EQ(package.result, 0);
    const std::string cols = SectionProperties(package)[0];
    EXPECT_EQ(CountElements(cols, "w:col"), 45);
    EXPECT_NE(cols.find("<w:col w:w=\"600\" w:space=\"0\"/></w:cols>"), std::string::npos);
}

TEST(ExportSections, HeadersAndFootersBecomePartsWithReferences)
{
    HostStreamBuilder host = BlockOf({u"Body"});
    HostSection& section = host.Section();
    section.Story(SectionStory::Header).Paragraph(u"Head");
    section.Story(SectionStory::FirstFooter).Paragraph(u"First foot");
    const ExportedPackage package = ExportToMemory(host.Build());
    ASSERT_EQ(package.result, 0);

    ASSERT_TRUE(package.Has("word/header0001.xml"));
    ASSERT_TRUE(package.Has("word/footer0001_first.xml"));
    EXPECT_FALSE(package.Has("word/footer0001.xml"));
    const std::string header = Flat(package.Part("word/header0001.xml"));
    EXPECT_NE(header.find("<w:hdr xmlns:w="), std::string::npos);
    EXPECT_NE(header.find("xmlns:w10="), std::string::npos);
    EXPECT_NE(header.find(">Head</w:t>"), std::string::npos);
    EXPECT_NE(Flat(package.Part("word/footer0001_first.xml")).find("<w:ftr"), std::string::npos);
    EXPECT_NE(package.Part("[Content_Types].xml")
                  .find("PartName=\"/word/footer0001_first.xml\" ContentType="
                        "\"application/vnd.openxmlformats-officedocument."
                        "wordprocessingml.footer+xml\""),
              std::string::npos);

    const std::string sectPr = SectionProperties(package).at(0);
    EXPECT_NE(sectPr.find("<w:headerReference w:type=\"default\" r:id=\"" +
                          RelationshipIdOf(package, "header0001.xml") + "\"/>"),
              std::string::npos);
    EXPECT_NE(sectPr.find("<w:footerReference w:type=\"first\" r:id=\"" +
                          RelationshipIdOf(package, "footer0001_first.xml") + "\"/>"),
              std::string::npos);
    // A first-page story asks for a different first page; the headers carry no section of their own.
    EXPECT_NE(sectPr.find("<w:titlePg/>"), std::string::npos);
    EXPECT_EQ(header.find("<w:sectPr"), std::string::npos);
}

TEST(ExportSections, SectionAcrossBlocksKeepsItsHeaderAndPageNumbers)
{
    // Section 1 holds "A"; section 2 begins with "B" and goes on into the second block.
    HostStreamBuilder host;
    host.Block().Paragraph(u"A").Paragraph(u"B").Paragraph(u"").SectionRef(1, 1, 2).SectionRef(2, 3, 5);
    host.Block().Paragraph(u"C").SectionRef(2, 1, 2);
    host.Section();
    HostSection& second = host.Section();
    second.Story(SectionStory::Header)
        .Paragraph(u"Page")
        .Mark(1, MarkKind::PageNumber, PageNumberMarkValue(3, 5));
    const ExportedPackage package = ExportToMemory(host.Build());
    ASSERT_EQ(package.result, 0);

    const std::string document = Flat(package.Document());
    const auto sections = SectionProperties(package);
    ASSERT_EQ(sections.size(), 2u);
    // The first ends in the paragraph that holds "A", the second closes the body.
    const std::size_t a = document.find(">A</w:t>");
    const std::size_t b = document.find(">B</w:t>");
    const std::size_t first = document.find("<w:sectPr>");
    EXPECT_LT(document.rfind("<w:p>", a), first);
    EXPECT_LT(first, a);
    EXPECT_LT(a, b);
    EXPECT_EQ(sections[0].find("Reference"), std::string::npos);
    EXPECT_NE(document.find("</w:p><w:sectPr><w:headerReference"), std::string::npos);
    EXPECT_NE(sections[1].find("r:id=\"" + RelationshipIdOf(package, "header0002.xml") + "\""),
              std::string::npos);
    EXPECT_NE(sections[1].find("<w:pgNumType w:start=\"5\"/>"), std::string::npos);
}

TEST(ExportSections, AReferenceThatNamesTheSectionBeforeItAgainBeginsASection)
{
    // Within one block, "A" and "B" both refer to section 1 and "C" to section 2: three sections,
    // the second with the first's page and no header of its own (the document's own sections
    // inherit it). The next block's first reference goes on with the section the block before
    // ended with.
    HostStreamBuilder host;
    host.Block()
        .Paragraph(u"A")
        .Paragraph(u"B")
        .Paragraph(u"C")
        .Paragraph(u"")
        .SectionRef(1, 1, 2)
        .SectionRef(1, 3, 4)
        .SectionRef(2, 5, 7);
    host.Block().Paragraph(u"D").SectionRef(2, 1, 2);
    HostSection& first = host.Section();
    first.pageWidth = 10000;
    first.Story(SectionStory::Header).Paragraph(u"one");
    host.Section().Story(SectionStory::Header).Paragraph(u"two");
    const ExportedPackage package = ExportToMemory(host.Build());
    ASSERT_EQ(package.result, 0);

    const std::string document = Flat(package.Document());
    const auto sections = SectionProperties(package);
    ASSERT_EQ(sections.size(), 3u);
    // Each stands in the properties of the paragraph that ends it, the last one closes the body.
    std::vector<std::size_t> order;
    for (const char* text :
         {"<w:sectPr>", ">A</w:t>", "<w:sectPr>", ">B</w:t>", ">C</w:t>", ">D</w:t>", "<w:sectPr>"})
        order.push_back(document.find(text, order.empty() ? 0 : order.back() + 1));
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()) && order.back() != std::string::npos);
    EXPECT_NE(sections[0].find("r:id=\"" + RelationshipIdOf(package, "header0001.xml") + "\""),
              std::string::npos);
    EXPECT_EQ(sections[1].find("Reference"), std::string::npos) << sections[1];
    EXPECT_NE(sections[1].find("<w:pgSz w:w=\"10000\""), std::string::npos) << sections[1];
    EXPECT_NE(sections[2].find("r:id=\"" + RelationshipIdOf(package, "header0003.xml") + "\""),
              std::string::npos);
    EXPECT_NE(package.Part("word/header0003.xml").find(">two<"), std::string::npos);
}

TEST(ExportSections, PageNumbersFromTheFirstPageNumberMark)
{
    // Styles 4 to 7 are letters and Roman numerals; decimal (3) and unknown styles write no w:fmt.
    struct Case
    {
        std::uint16_t style;
        std::uint16_t start;
        const char* expected; // the w:pgNumType, or "" for none
    };
    const Case cases[] = {
        {3, 1, ""},
        {3, 5, "<w:pgNumType w:start=\"5\"/>"},
        {3, 0, "<w:pgNumType w:start=\"0\"/>"},
        {1, 0, "<w:pgNumType w:start=\"1\"/>"},
        {7, 1, "<w:pgNumType w:fmt=\"lowerRoman\"/>"},
        {6, 0, "<w:pgNumType w:fmt=\"upperRoman\" w:start=\"1\"/>"},
        {5, 3, "<w:pgNumType w:fmt=\"upperLetter\" w:start=\"3\"/>"},
        {4, 1, "<w:pgNumType w:fmt=\"lowerLetter\"/>"},
    };
    for (const Case& c : cases) {
        HostStreamBuilder host = BlockOf({u"Body"});
        host.Section()
            .Story(SectionStory::Footer)
            .Paragraph(u"Page")
            .Mark(1, MarkKind::Bookmark, 0, u"mark")
            .Mark(2, MarkKind::PageNumber, PageNumberMarkValue(c.style, c.start))
            .Mark(3, MarkKind::PageNumber, PageNumberMarkValue(3, 9));
        const ExportedPackage package = ExportToMemory(host.Build());
        ASSERT_EQ(package.result, 0);
        const std::string sectPr = SectionProperties(package).at(0);
        const std::size_t at = sectPr.find("<w:pgNumType");
        EXPECT_EQ(at == std::string::npos ? "" : sectPr.substr(at, sectPr.find("/>", at) + 2 - at),
                  c.expected)
            << c.style << "/" << c.start;
    }
}

TEST(ExportSections, APageNumberStyleFromOneStoryAndAStartFromAnother)
{
    // The header's Roman numerals run on (start 1); the footer's mark gives the start.
    HostStreamBuilder host = BlockOf({u"Body"});
    HostSection& section = host.Section();
    section.Story(SectionStory::Header)
        .Paragraph(u"Page")
        .Mark(1, MarkKind::PageNumber, PageNumberMarkValue(7, 1));
    section.Story(SectionStory::Footer)
        .Paragraph(u"Page")
        .Mark(1, MarkKind::PageNumber, PageNumberMarkValue(3, 4));
    const ExportedPackage package = ExportToMemory(host.Build());
    ASSERT_EQ(package.result, 0);
    EXPECT_NE(SectionProperties(package).at(0).find("<w:pgNumType w:fmt=\"lowerRoman\" w:start=\"4\"/>"),
              std::string::npos)
        << SectionProperties(package).at(0);
}

TEST(ExportSections, StreamsWithOneSectionWriteItWithItsStories)
{
    // Below 1500 the references are not read, and a stream without references has one section:
    // either way the first entry's page set-up and stories apply to the whole text.
    for (const std::uint16_t version : {std::uint16_t{1400}, std::uint16_t{1500}}) {
        HostStreamBuilder host;
        host.Version(version);
        TextBlockBuilder& block = host.Block().Paragraph(u"A").Paragraph(u"B");
        if (version == 1400)
            block.SectionRef(1, 1, 2).SectionRef(2, 3, 4);
        HostSection& first = host.Section();
        first.pageWidth = 9000;
        first.Story(SectionStory::Footer).Paragraph(u"Foot");
        host.Section().pageWidth = 7000;
        const ExportedPackage package = ExportToMemory(host.Build());
        ASSERT_EQ(package.result, 0) << version;
        const auto sections = SectionProperties(package);
        ASSERT_EQ(sections.size(), 1u) << version;
        EXPECT_NE(sections[0].find("<w:footerReference w:type=\"default\""), std::string::npos);
        EXPECT_NE(sections[0].find("<w:pgSz w:w=\"9000\""), std::string::npos);
        EXPECT_NE(Flat(package.Document()).find("</w:p><w:sectPr>"), std::string::npos)
            << "not at the body's end";
    }
}

TEST(ExportSections, OnlyAParagraphWithContentButNoPendingTextGetsAFurtherOne)
{
    // A section that ends after a break gets a further paragraph for its properties; an empty
    // paragraph carries them itself, so that a round trip does not add a paragraph each time.
    struct Case
    {
        const char* what;
        const char16_t* ending; // the paragraph that ends section 1
        bool lastSection;
        int paragraphs;
    };
    const Case cases[] = {
        {"an empty paragraph before another section", u"", false, 3},
        {"an empty final paragraph", u"", true, 2},
        {"a paragraph ending in a line break", u"x\x0B", false, 4},
        {"a final paragraph ending in a line break", u"x\x0B", true, 3},
    };
    for (const Case& c : cases) {
        HostStreamBuilder host;
        TextBlockBuilder& block = host.Block();
        block.FirstFormat({u"Arial", -240});
        block.Paragraph(u"A").Paragraph(c.ending);
        const std::uint16_t end = static_cast<std::uint16_t>(2 + std::u16string_view(c.ending).size() + 1);
        if (c.lastSection) {
            block.SectionRef(1, 1, end);
        } else {
            block.Paragraph(u"B").SectionRef(1, 1, end).SectionRef(2, end + 1, end + 2);
            host.Section();
        }
        host.Section();
        const ExportedPackage package = ExportToMemory(host.Build());
        ASSERT_EQ(package.result, 0) << c.what;
        const std::string body = ElementText(Flat(package.Document()), "w:body");
        EXPECT_EQ(CountElements(body, "w:p"), c.paragraphs) << c.what << ": " << body;
        EXPECT_EQ(CountElements(body, "w:sectPr"), c.lastSection ? 1 : 2) << c.what;
        if (!c.lastSection) {
            // The second paragraph element (or its further one) holds the first section.
            const std::size_t firstSection = body.find("<w:sectPr>");
            EXPECT_LT(firstSection, body.rfind("<w:p>")) << c.what << ": the section comes before \"B\"";
        }
    }
}

TEST(ExportSections, AParagraphWithTextCarriesTheSectionItEnds)
{
    HostStreamBuilder host;
    host.Block().Paragraph(u"A").Paragraph(u"B").SectionRef(1, 1, 2).SectionRef(2, 3, 4);
    host.Style(u"Normal"); // as the text shows: the paragraph mark carries no properties
    host.Section();
    host.Section();
    const ExportedPackage package = ExportToMemory(host.Build());
    ASSERT_EQ(package.result, 0);
    const std::string body = ElementText(Flat(package.Document()), "w:body");
    EXPECT_EQ(body.find("<w:p><w:pPr><w:pStyle w:val=\"Normal\"/><w:sectPr>"), 0u) << body;
    EXPECT_EQ(CountElements(body, "w:p"), 2);
    EXPECT_EQ(CountElements(body, "w:sectPr"), 2);
}

TEST(ExportSections, HeaderPartsAreNumberedByRecord)
{
    HostStreamBuilder host;
    host.Block().Paragraph(u"A").Paragraph(u"B").SectionRef(1, 1, 2).SectionRef(2, 3, 4);
    host.Section().Story(SectionStory::Header).Paragraph(u"one");
    host.Section().Story(SectionStory::Header).Paragraph(u"two");
    const ExportedPackage package = ExportToMemory(host.Build());
    ASSERT_EQ(package.result, 0);
    EXPECT_NE(package.Part("word/header0001.xml").find(">one<"), std::string::npos);
    EXPECT_NE(package.Part("word/header0002.xml").find(">two<"), std::string::npos);
}
