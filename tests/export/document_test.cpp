// The main document: paragraphs, runs, text, breaks and the blocks a story is cut into.
#include "export_fixture.h"

#include "export/cf_export.h"
#include "frame/guard.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The w:body of the exported document, without the section properties at its end.
std::string BodyParagraphs(const ExportedPackage& package)
{
    // ElementText gives what stands between the tags. When no section properties are written, find
    // returns npos and substr keeps the whole body.
    std::string body = ElementText(package.Document(), "w:body");
    return body.substr(0, body.find("<w:sectPr"));
}

} // namespace

// Compares the whole part as one string, so it pins what the searches in the other tests let pass:
// the order of namespaces and attributes, the CR LF after the declaration, and the plain LF and
// tab indentation after that. Any change to the XML writer's layout shows here first.
TEST(ExportDocument, SmallDocumentIsWrittenExactly)
{
    // The style shows the text as its runs do, so that runs and paragraphs carry no properties.
    HostStreamBuilder host;
    host.Block().Paragraph(u"Tab\there & <there>").Paragraph(u"Line\u000Bbreak");
    host.Style(u"Normal");
    // The host keeps red in the lowest byte: 0x0080FF is red FF, green 80, blue 00, which the
    // document writes as FF8000.
    host.PageColour(0x0080FF);
    host.Section();
    const ExportedPackage package = ExportToMemory(host.Build());
    ASSERT_EQ(package.result, 0);
    EXPECT_EQ(
        package.Document(),
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
        "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
        " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
        " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
        " xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\""
        " xmlns:w10=\"urn:schemas-microsoft-com:office:word\">\n"
        "\t<w:background w:color=\"FF8000\"/>\n"
        "\t<w:body>\n"
        "\t\t<w:p>\n"
        "\t\t\t<w:pPr>\n"
        "\t\t\t\t<w:pStyle w:val=\"Normal\"/>\n"
        "\t\t\t</w:pPr>\n"
        "\t\t\t<w:r>\n"
        "\t\t\t\t<w:t xml:space=\"preserve\">Tab\there &amp; &lt;there&gt;</w:t>\n"
        "\t\t\t</w:r>\n"
        "\t\t</w:p>\n"
        "\t\t<w:p>\n"
        "\t\t\t<w:pPr>\n"
        "\t\t\t\t<w:pStyle w:val=\"Normal\"/>\n"
        "\t\t\t</w:pPr>\n"
        "\t\t\t<w:r>\n"
        "\t\t\t\t<w:t xml:space=\"preserve\">Line</w:t>\n"
        "\t\t\t\t<w:br w:type=\"textWrapping\"/>\n"
        "\t\t\t</w:r>\n"
        "\t\t\t<w:r>\n"
        "\t\t\t\t<w:t xml:space=\"preserve\">break</w:t>\n"
        "\t\t\t</w:r>\n"
        "\t\t</w:p>\n"
        "\t\t<w:sectPr>\n"
        "\t\t\t<w:pgSz w:w=\"12240\" w:h=\"15840\"/>\n"
        "\t\t\t<w:pgMar w:top=\"1440\" w:right=\"1800\" w:bottom=\"1440\" w:left=\"1800\" w:header=\"720\""
        " w:footer=\"720\" w:gutter=\"0\"/>\n"
        "\t\t</w:sectPr>\n"
        "\t</w:body>\n"
        "</w:document>");
}

TEST(ExportDocument, APageColourIsShownThroughTheSettings)
{
    // Readers show w:background only when the settings ask for it; without a colour there is no
    // settings part at all.
    for (const bool coloured : {true, false}) {
        // A fresh host for each pass, so that the colour of the first cannot reach the second.
        HostStreamBuilder host = BlockOf({u"Text"});
        if (coloured)
            host.PageColour(0x00FF00);
        host.Section();
        const ExportedPackage package = ExportToMemory(host.Build());
        ASSERT_EQ(package.result, 0);
        const std::string& types = package.Part("[Content_Types].xml");
        const std::string& relationships = package.Part("word/_rels/document.xml.rels");
        const std::string settingsType =
            "application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml";
        // Part, content type and relationship must be missing together; one left behind would name
        // a part that the package does not hold.
        if (!coloured) {
            EXPECT_FALSE(package.Has("word/settings.xml"));
            EXPECT_EQ(types.find(settingsType), std::string::npos);
            EXPECT_EQ(relationships.find("relationships/settings\""), std::string::npos);
            continue;
        }
        // 0x00FF00 reads the same in either byte order, so this test does not depend on the order
        // of the channels. SmallDocumentIsWrittenExactly covers that.
        EXPECT_NE(package.Document().find("<w:background w:color=\"00FF00\"/>"), std::string::npos);
        EXPECT_EQ(package.Part("word/settings.xml"),
                  "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
                  "<w:settings xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">\n"
                  "\t<w:displayBackgroundShape/>\n"
                  "</w:settings>");
        EXPECT_NE(
            types.find("<Override PartName=\"/word/settings.xml\" ContentType=\"" + settingsType + "\"/>"),
            std::string::npos)
            << types;
        EXPECT_NE(
            relationships.find("Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                               "settings\" Target=\"settings.xml\""),
            std::string::npos)
            << relationships;
    }
}

// A break or soft hyphen closes the run it stands in, and text after it opens the next one. Each
// case is one paragraph, compared from its properties to its last run.
TEST(ExportDocument, ControlCharacters)
{
    struct Case
    {
        const char16_t* text;
        const char* body; // the runs of the paragraph
    };
    // In the last case U+000D and U+0002 vanish without cutting the run, so "a" and "b" come out
    // together as "ab". The object anchor U+0001 leaves nothing behind but still ends the run, so
    // "c" stands in one of its own.
    const Case cases[] = {
        {u"a\u000Cb", "<w:r><w:t xml:space=\"preserve\">a</w:t><w:br w:type=\"page\"/></w:r>"
                      "<w:r><w:t xml:space=\"preserve\">b</w:t></w:r>"},
        {u"a\u000E", "<w:r><w:t xml:space=\"preserve\">a</w:t><w:br w:type=\"column\"/></w:r>"},
        // A second break has no text before it, so it gets a run of its own.
        {u"a\u000B\u000B", "<w:r><w:t xml:space=\"preserve\">a</w:t><w:br w:type=\"textWrapping\"/></w:r>"
                           "<w:r><w:br w:type=\"textWrapping\"/></w:r>"},
        {u"a\u001Eb\u001F", "<w:r><w:t xml:space=\"preserve\">a</w:t><w:softHyphen/></w:r>"
                            "<w:r><w:t xml:space=\"preserve\">b</w:t><w:softHyphen/></w:r>"},
        // Codes without a role vanish; an object anchor with no object writer behind it too.
        {u"a\u000Db\u0002\u0001c\u001D", "<w:r><w:t xml:space=\"preserve\">ab</w:t></w:r>"
                                         "<w:r><w:t xml:space=\"preserve\">c</w:t></w:r>"},
    };
    for (const Case& c : cases) {
        HostStreamBuilder host = OneBlock({c.text});
        host.Style(u"Normal"); // as the text shows: the runs carry no properties
        const ExportedPackage package = ExportToMemory(host.Build());
        ASSERT_EQ(package.result, 0);
        std::string runs = ElementText(BodyParagraphs(package), "w:p");
        // Takes out the writer's indentation so that the expected strings can stand on one line.
        // This works because no case puts a tab or line feed into its own text.
        std::erase_if(runs, [](char ch) { return ch == '\n' || ch == '\t'; });
        EXPECT_EQ(runs, std::string("<w:pPr><w:pStyle w:val=\"Normal\"/></w:pPr>") + c.body);
    }
}

TEST(ExportDocument, EveryParagraphOfEveryBlockIsWrittenWithoutStyles)
{
    // Three blocks; each but the last ends with a closing paragraph that is not written.
    HostStreamBuilder host;
    // Of this block "one" and "two" are written, of the next "three", and of the last both
    // paragraphs, since the last block has no closing paragraph: 2 + 1 + 2 = 5.
    host.Block().Paragraph(u"one").Paragraph(u"two").Paragraph(u"");
    host.Block().Paragraph(u"three").Paragraph(u"");
    host.Block().Paragraph(u"four").Paragraph(u"five");
    host.Section();
    const ExportedPackage package = ExportToMemory(host.Build());
    ASSERT_EQ(package.result, 0);
    const std::string body = BodyParagraphs(package);
    EXPECT_EQ(CountElements(body, "w:p"), 5);
    // Each search starts where the word before was found, so the loop checks the order as well as
    // the presence. After a missing word the position is npos and the later words fail too. The
    // ">" and "<" around a word make it the whole text of its element.
    std::size_t at = 0;
    for (const char* word : {"one", "two", "three", "four", "five"}) {
        at = body.find(std::string(">") + word + "<", at);
        EXPECT_NE(at, std::string::npos) << word;
    }
    // This host has no style sheet, so there is no name that a paragraph could give.
    EXPECT_EQ(CountElements(body, "w:pStyle"), 0);
}

TEST(ExportDocument, ParagraphsNameTheirStyles)
{
    HostStreamBuilder host;
    host.Style(u"Normal").Style(u"Heading");
    // ParagraphStyle applies to the paragraph added just before it. Indexes count from 1: 2 is
    // "Heading", the second style added, and 9 lies beyond the two styles, so "Body" gets
    // "Normal".
    host.Block().Paragraph(u"Title").ParagraphStyle(2).Paragraph(u"Body").ParagraphStyle(9);
    host.Section();
    const ExportedPackage package = ExportToMemory(host.Build());
    ASSERT_EQ(package.result, 0);
    const std::string body = BodyParagraphs(package);
    // A style index beyond the style sheet falls back to the first style.
    const std::size_t heading = body.find("<w:pStyle w:val=\"Heading\"/>");
    // "Title" comes first in the block, so the heading style must be found before the normal one;
    // the comparison below ties each style to its paragraph.
    const std::size_t normal = body.find("<w:pStyle w:val=\"Normal\"/>");
    EXPECT_NE(heading, std::string::npos);
    EXPECT_NE(normal, std::string::npos);
    EXPECT_LT(heading, normal);
}

TEST(ExportDocument, RunsSplitTheTextWhereTheirFormatsChange)
{
    HostStreamBuilder host;
    TextBlockBuilder& block = host.Block();
    const std::uint16_t courier = block.AddFormat({u"Courier New", -240, 0, 0x31});
    block.EmptyRun(courier);
    // With the empty run added above, the block holds four runs, two of them without characters.
    // Only "plain " and "fixed" may come out; a higher count means that an empty run was written.
    block.Paragraph({{u"plain ", 1}, {u"", courier}, {u"fixed", courier}});
    host.Section();
    const ExportedPackage package = ExportToMemory(host.Build());
    ASSERT_EQ(package.result, 0);
    const std::string body = BodyParagraphs(package);
    // Zero-length runs change the format without writing anything.
    EXPECT_EQ(CountElements(body, "w:r"), 2);
    EXPECT_NE(body.find(">plain <"), std::string::npos);
    EXPECT_NE(body.find(">fixed<"), std::string::npos);
}

TEST(ExportDocument, TextBeyondTheLastRunKeepsItsPlace)
{
    // Runs that end before the text does: the rest is written once, in order.
    HostStreamBuilder host;
    host.Block().Paragraph(u"abc").Paragraph(u"def");
    host.Section();
    BuiltHostStream stream = host.Build();
    // The builder tells where the block starts in the stream, and the parsed block tells where its
    // runs start within the block. The sum is their place in the stream's bytes.
    CFTextBlock reader;
    reader.Parse(std::span(stream.bytes).subspan(stream.blockOffsets[0]));
    const std::size_t runs = stream.blockOffsets[0] + reader.Offset(BlockPart::Runs);
    // The first run covers "ab"; the second starts back inside it, so that the runs are used up
    // at "c" while the last run started before it.
    auto* run = reinterpret_cast<RunRecord*>(stream.bytes.data() + runs);
    // The records are changed in place through a pointer into stream.bytes, which must not grow or
    // be replaced until the last of these writes. The block needs at least two run records.
    run[0].length = 2;
    run[1].start = 2;
    run[1].length = 1;
    const ExportedPackage package = ExportToMemory(stream);
    ASSERT_EQ(package.result, 0);
    std::string text;
    const std::string body = BodyParagraphs(package);
    // Collects the content of each w:t with "|" after it, so that both the text and the places
    // where it is cut are compared. Text written twice, lost or joined to its neighbour changes
    // the result. The space in "<w:t " keeps longer names such as w:tab out.
    for (std::size_t at = body.find("<w:t "); at != std::string::npos; at = body.find("<w:t ", at + 1)) {
        const std::size_t start = body.find('>', at) + 1;
        text += body.substr(start, body.find('<', start) - start) + "|";
    }
    EXPECT_EQ(text, "ab|c|def|");
}

TEST(ExportDocument, ABlockWithoutFaceNamesDropsTheFaceOfTheBlockBefore)
{
    HostStreamBuilder host;
    // Leaves a wide face name in the walk's state, which the second block, having no extensions,
    // must clear.
    host.Block().FirstFormat({u"Courier New"}).Paragraph(u"one").Paragraph(u"");
    host.Block().FirstFormat({u"Arial"}).WithoutCharFormatExtensions().Paragraph(u"two");
    host.Section();
    const BuiltHostStream stream = host.Build();
    const platform::MemoryHandle input = platform::MemFromBytes(stream.bytes);
    platform::MemoryHandle output = platform::kNoMemory;
    std::uint32_t size = 0;
    // Drives the exporter directly instead of through ExportToMemory, because the formats that its
    // walk holds after the last block are what is checked.
    CFExport exporter(input, platform::kNoFile, &output, nullptr, &size);
    const std::uint16_t result = RunConversion([&] { exporter.Run(); });
    ASSERT_EQ(result, 0);
    const CharFormatExtension& extension = exporter.Walk().charExtension;
    // The wide name must be empty, not "Courier New", while the 8-bit name of the plain format
    // carries the second block's "Arial". If the old wide name stayed, the two names would
    // disagree about the face.
    EXPECT_EQ(extension.faceName[0], 0) << "the first block's face name is still in force";
    EXPECT_EQ(std::string(exporter.Walk().charFormat.faceName8), "Arial");
    // The exporter hands the output block over through the pointer it was given, so it is released
    // here, as is the input made above.
    platform::MemFree(output);
    platform::MemFree(input);
}
