// The document-property parts and the font table.
#include "export_fixture.h"

#include "export/cf_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

// Carriage returns go too, so the kind of line ending does not matter to the comparisons.
std::string Flat(std::string xml)
{
    std::erase_if(xml, [](char c) { return c == '\n' || c == '\r' || c == '\t'; });
    return xml;
}

// An exporter that has not run: its font table starts empty.
struct IdleExporter
{
    platform::MemoryHandle output = platform::kNoMemory;
    std::uint32_t size = 0;
    // The exporter gets the addresses of output and size, so both are declared before it: they are
    // then initialised first and destroyed last. A copy of this struct would still point into the
    // one it was copied from.
    CFExport exporter{platform::kNoMemory, platform::kNoFile, &output, nullptr, &size};
};

} // namespace

TEST(ExportProperties, CoreAndAppProperties)
{
    HostStreamBuilder host = OneBlock({u"Text"});
    host.Title(u"A & B");
    const ExportedPackage package = ExportToMemory(host.Build());
    ASSERT_EQ(package.result, 0);
    // The ampersand must come out escaped. The closing tag in the expected text also fixes the
    // title as the last element of the core properties.
    EXPECT_NE(
        Flat(package.Part("docProps/core.xml")).find("<dc:title>A &amp; B</dc:title></cp:coreProperties>"),
        std::string::npos);
    EXPECT_NE(package.Part("docProps/app.xml").find("<Application>QZ_DOX 15.0.110.503</Application>"),
              std::string::npos);
    const std::string& rels = package.Part("_rels/.rels");
    // Targets in this part are relative to the package root, hence the folder name. The core
    // properties have a relationship type from the package namespace, unlike the extended
    // properties below.
    EXPECT_NE(rels.find("package/2006/relationships/metadata/core-properties\" Target=\"docProps/core.xml\""),
              std::string::npos);
    EXPECT_NE(rels.find("relationships/extended-properties\" Target=\"docProps/app.xml\""),
              std::string::npos);
}

TEST(ExportProperties, TitleComesFromTheHostFirstAndMayBeEmpty)
{
    // Without any title the element is still there, empty.
    ExportedPackage package = ExportToMemory(OneBlock({u"Text"}).Build());
    ASSERT_EQ(package.result, 0);
    EXPECT_NE(package.Part("docProps/core.xml").find("<dc:title/>"), std::string::npos);

    HostStreamBuilder host = OneBlock({u"Text"});
    host.Title(u"From the stream");
    const std::u16string title = u"From the host";
    // Two bytes for each UTF-16 unit and two more for the closing zero, which the zeroed vector
    // supplies: 13 characters make 28 bytes.
    std::vector<std::uint8_t> bytes(2 * title.size() + 2);
    std::memcpy(bytes.data(), title.data(), 2 * title.size());
    const platform::MemoryHandle titleHandle = platform::MemFromBytes(bytes);
    vk15_filter_options options{};
    options.flags = VK15_OPTION_TITLE_HANDLE;
    options.titleHandle = titleHandle;
    for (auto* margin :
         {&options.leftMargin, &options.topMargin, &options.rightMargin, &options.bottomMargin})
        *margin = -1;
    options.backgroundColor = 0x80000000;
    package = ExportToMemory(host.Build(), &options);
    ASSERT_EQ(package.result, 0);
    EXPECT_NE(package.Part("docProps/core.xml").find(">From the host</dc:title>"), std::string::npos);

    // Without the flag the handle is not looked at.
    options.flags = 0;
    package = ExportToMemory(host.Build(), &options);
    // titleHandle is still set here, so the change of title comes from the cleared flag alone.
    EXPECT_NE(package.Part("docProps/core.xml").find(">From the stream</dc:title>"), std::string::npos);
    // The test keeps ownership of the handle across both exports and frees it once they are done.
    platform::MemFree(titleHandle);
}

TEST(ExportProperties, FontTableBeginsWithTheDefaultFontsAndAddsTheDocuments)
{
    HostStreamBuilder host;
    TextBlockBuilder& block = host.Block();
    // Matches the default "Arial" in spite of the lower case, so it adds no entry. The default's
    // spelling stays, and so does its character set 0, which 238 does not replace.
    block.AddFormat({u"arial", -200, 238, 0x22});
    // The low bits give the pitch and the high four bits the family: 0x31 is fixed and modern, and
    // 0x42 below is variable and script.
    block.AddFormat({u"Courier New", -200, 0, 0x31});
    block.Paragraph(u"Text").Paragraph(u"");
    // A block without face names in its extensions: the 8-bit names count.
    host.Block().FirstFormat({u"Verdana", -200, 0, 0x42}).WithoutCharFormatExtensions().Paragraph(u"More");
    host.Section();
    const ExportedPackage package = ExportToMemory(host.Build());
    ASSERT_EQ(package.result, 0);
    const std::string fonts = Flat(package.Part("word/fontTable.xml"));
    // Order counts here: the three default fonts first, though the document uses neither Times New
    // Roman nor Symbol, then the document's own fonts in the order they are met.
    EXPECT_EQ(ElementText(fonts, "w:fonts"),
              "<w:font w:name=\"Arial\"><w:charset w:val=\"00\"/><w:family w:val=\"swiss\"/>"
              "<w:pitch w:val=\"variable\"/></w:font>"
              "<w:font w:name=\"Times New Roman\"><w:charset w:val=\"00\"/><w:family w:val=\"roman\"/>"
              "<w:pitch w:val=\"variable\"/></w:font>"
              "<w:font w:name=\"Symbol\"><w:charset w:val=\"02\"/><w:family w:val=\"roman\"/>"
              "<w:pitch w:val=\"variable\"/></w:font>"
              "<w:font w:name=\"Courier New\"><w:charset w:val=\"00\"/><w:family w:val=\"modern\"/>"
              "<w:pitch w:val=\"fixed\"/></w:font>"
              "<w:font w:name=\"Verdana\"><w:charset w:val=\"00\"/><w:family w:val=\"script\"/>"
              "<w:pitch w:val=\"variable\"/></w:font>");
    // This target is relative to the word folder, where the document part lies, so it has no
    // folder name.
    EXPECT_NE(package.Part("word/_rels/document.xml.rels")
                  .find("relationships/fontTable\" Target=\"fontTable.xml\""),
              std::string::npos);
}

TEST(ExportProperties, FontMetAgainMayTakeTheNewCharacterSet)
{
    // The stored set comes in with the first AddFontByName call and the candidate with the second;
    // expected is what the entry holds afterwards.
    struct Case
    {
        std::uint8_t stored;
        std::uint8_t candidate;
        std::uint8_t expected;
    };
    const Case cases[] = {
        {0, 1, 1},     {128, 2, 2},     // the default and symbol sets always win
        {0, 128, 128}, {238, 0, 0},     // the ANSI and East Asian sets win over others
        {1, 0, 1},     {136, 129, 136}, // but not over the default, symbol and East Asian sets
        {0, 238, 0},   {177, 238, 177}, // any other set never wins
    };
    for (const Case& c : cases) {
        // A fresh exporter for each row, or the face would already be in the table with the
        // outcome of the row before.
        IdleExporter idle;
        EXPECT_EQ(idle.exporter.AddFontByName(u"Face", 0x22, c.stored), 1u);
        // Gives the number of the existing entry and not a new one. The family differs as well,
        // 0x12 against 0x22, to show that a second meeting can change the character set but not
        // the family.
        EXPECT_EQ(idle.exporter.AddFontByName(u"FACE", 0x12, c.candidate), 1u) << "names match without case";
        ASSERT_EQ(idle.exporter.Fonts().fonts.size(), 1u);
        EXPECT_EQ(idle.exporter.Fonts().fonts[0].font.charSet, c.expected)
            << int(c.stored) << "/" << int(c.candidate);
        EXPECT_EQ(idle.exporter.Fonts().fonts[0].font.pitchAndFamily, 0x22)
            << "the first entry's family stays";
    }
}

TEST(ExportProperties, EmptyFaceNamesAddNoFont)
{
    IdleExporter idle;
    CharFormat format{};
    // The five characters are copied without a closing zero; the zeroed format provides it.
    std::memcpy(format.faceName8, "Arial", 5);
    CharFormatExtension extension{};
    // An extension that is present decides alone: its empty name gives no font, and the 8-bit name
    // is not used in its stead. The result 0 means no font, since entries count from 1.
    EXPECT_EQ(idle.exporter.AddHostFont(format, &extension), 0u);
    EXPECT_EQ(idle.exporter.AddFontByName(u"", 0, 0), 0u);
    EXPECT_TRUE(idle.exporter.Fonts().fonts.empty());
    // Without an extension the 8-bit name is the face.
    EXPECT_EQ(idle.exporter.AddHostFont(format, nullptr), 1u);
    EXPECT_EQ(idle.exporter.Fonts().fonts[0].FaceName(), u"Arial");
}
