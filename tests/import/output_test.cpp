/*
 * Builds small packages in memory, converts them and checks the bytes of the stream that results.
 * The layout tests convert through ImportToStream, then find the section table with
 * ReadHostStreamLayout and decode its entries with ReadSectionTable. The last two tests drive a
 * CFImport step by step instead, because they look at states a complete run does not leave behind:
 * a writer that gives up, and a finished stream that no one has collected.
 */
#include "frame/error.h"
#include "hoststream/host_stream.h"
#include "hoststream/sections.h"
#include "import/cf_import.h"
#include "platform/memory.h"
#include "run_import.h"
#include "support/docx_builder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<HostSectionEntry> Sections(const std::vector<std::uint8_t>& stream)
{
    return ReadSectionTable(ReadHostStreamLayout(stream));
}

constexpr const char* kParagraph = "<w:p><w:r><w:t>text</w:t></w:r></w:p>";

} // namespace

TEST(OutputAssembly, WritesOneEntryPerSectionWithItsColumnRecordFromVersion1500)
{
    DocxBuilder docx;
    // A w:sectPr inside a paragraph's properties closes a section there, and the one at the end of
    // the body describes the last section, so these three paragraphs make two sections.
    docx.Body(std::string(kParagraph) + "<w:p><w:pPr><w:sectPr/></w:pPr></w:p>" + kParagraph + "<w:sectPr/>");
    for (const std::uint32_t version : {1400u, 1500u}) {
        SCOPED_TRACE(version);
        const std::vector<std::uint8_t> stream = ImportToStream(docx, version);
        const HostStreamLayout layout = ReadHostStreamLayout(stream);
        // The stream ends with its last section entry: nothing is left unwritten.
        const std::vector<HostSectionEntry> entries = ReadSectionTable(layout);
        ASSERT_EQ(entries.size(), 2u);
        // An entry without headers, footers or listed columns is a 50-byte head, followed from
        // version 1500 by a 28-byte column record: 78 bytes against 50.
        const std::uint32_t entrySize = version == 1500 ? 50 + 28 : 50;
        // Two bytes precede the first entry. With two entries the stream therefore ends 2 + 2 * 78
        // = 158 bytes after the table's start for version 1500, and 2 + 2 * 50 = 102 bytes after
        // it for 1400.
        std::size_t expectedEnd = layout.sectionTable + 2;
        for (const HostSectionEntry& entry : entries) {
            EXPECT_EQ(entry.header.entrySize, entrySize);
            EXPECT_EQ(entry.header.headSize, 50u);
            EXPECT_EQ(entry.header.contentKinds, 0);
            EXPECT_EQ(entry.columns.columnCount, 1);
            expectedEnd += entrySize;
        }
        EXPECT_EQ(stream.size(), expectedEnd);
    }
}

TEST(OutputAssembly, GivesATitlePageWithoutItsOwnHeaderAnEmptyOne)
{
    DocxBuilder docx;
    const std::string header = docx.AddHeader(kParagraph);
    // The section asks for a different first page but refers to a default header alone, so the
    // first-page header has to be supplied by the writer.
    docx.Body(std::string(kParagraph) + "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"" + header +
              "\"/><w:titlePg/></w:sectPr>");
    const std::vector<std::uint8_t> stream = ImportToStream(docx);
    const std::vector<HostSectionEntry> entries = Sections(stream);
    ASSERT_EQ(entries.size(), 1u);
    const HostSectionEntry& entry = entries[0];
    EXPECT_EQ(entry.header.contentKinds, 0x1 | 0x2);
    const auto& defaultHeader = entry.blocks[static_cast<int>(SectionStory::Header)];
    const auto& firstHeader = entry.blocks[static_cast<int>(SectionStory::FirstHeader)];
    // An empty story still takes a block of its own: 246 bytes, which the entry's size has to
    // include.
    EXPECT_EQ(firstHeader.size(), 246u);
    // The head, the two header blocks and the column record add up to the whole entry, so a footer
    // block written by mistake would show up here too.
    EXPECT_EQ(entry.header.entrySize, 50 + defaultHeader.size() + 246 + 28);
    EXPECT_TRUE(entry.blocks[static_cast<int>(SectionStory::Footer)].empty());
}

TEST(OutputAssembly, WritesColumnLayouts)
{
    DocxBuilder equal;
    equal.Body(std::string(kParagraph) +
               "<w:sectPr><w:cols w:num=\"3\" w:space=\"500\" w:sep=\"1\"/></w:sectPr>");
    const std::vector<std::uint8_t> threeStream = ImportToStream(equal);
    const HostSectionEntry three = Sections(threeStream).at(0);
    EXPECT_EQ(three.columns.columnCount, 3);
    EXPECT_EQ(three.columns.columnSpacing, 500u);
    EXPECT_EQ(three.columns.lineBetween, 15);
    // The same 0x20 bit is expected clear for the unequal columns below, so it tells the two
    // layouts apart.
    EXPECT_NE(three.header.sectionFlags & 0x20, 0u);
    EXPECT_EQ(three.header.entrySize, 50u + 28u);

    DocxBuilder unequal;
    unequal.Body(
        std::string(kParagraph) +
        "<w:sectPr><w:cols w:equalWidth=\"0\"><w:col w:w=\"3000\" w:space=\"400\"/><w:col w:w=\"5000\"/>"
        "</w:cols></w:sectPr>");
    const std::vector<std::uint8_t> twoStream = ImportToStream(unequal);
    const HostSectionEntry two = Sections(twoStream).at(0);
    EXPECT_EQ(two.header.contentKinds, 0x1000 | 0x2000);
    // Two listed columns add 12 bytes to the plain 78, making 90. The equal columns above add
    // none, since a count and one spacing describe them.
    EXPECT_EQ(two.header.entrySize, 50u + 28u + 12u);
    EXPECT_EQ(two.header.sectionFlags & 0x20, 0u);
    EXPECT_EQ(two.ColumnWidth(0), 3000u);
    EXPECT_EQ(two.ColumnWidth(1), 5000u);
    EXPECT_EQ(two.ColumnGap(0), 400u);

    // Version 1400 has no column record at all.
    const std::vector<std::uint8_t> old = ImportToStream(unequal, 1400);
    EXPECT_EQ(Sections(old).at(0).header.entrySize, 50u);
}

TEST(OutputAssembly, RefusesCountsThatTheStreamCannotHold)
{
    DocxBuilder docx;
    docx.Body(kParagraph);
    HostPackage package(docx.Build(), kPlatformHandles);
    std::uint32_t word = 1500;
    CFImport import(package.MemoryHandle(), platform::kNoFile, nullptr, &word, nullptr, 0);
    import.PrepareImport();
    import.MainBlocks().resize(0x10000);
    try {
        import.WriteOutput();
        // FAIL returns from the test and throws nothing, so the handler below cannot hide it.
        FAIL() << "65536 blocks were written";
    } catch (const CFError& error) {
        EXPECT_EQ(error.Result(), FilterResult::General);
    }
    // A refused write must not leave a partly built stream that a caller could pick up.
    EXPECT_EQ(import.OutputHandle(), platform::kNoMemory);
}

TEST(OutputAssembly, FreesAStreamThatWasNeverHandedOut)
{
    DocxBuilder docx;
    docx.Body(kParagraph);
    HostPackage package(docx.Build(), kPlatformHandles);
    std::uint32_t word = 1500;
    platform::MemoryHandle stream = platform::kNoMemory;
    {
        // The inner scope ends the converter's life while the handle's value is kept outside, so
        // the handle can be tested after the destructor has run.
        CFImport import(package.MemoryHandle(), platform::kNoFile, nullptr, &word, nullptr, 0);
        import.PrepareImport();
        import.ReadMainDocument(ImportPhase::Prepass);
        import.ReadMainDocument(ImportPhase::MainPass);
        import.WriteOutput();
        stream = import.OutputHandle();
        ASSERT_TRUE(platform::MemIsValid(stream));
    }
    EXPECT_FALSE(platform::MemIsValid(stream));
    // Run was not called, so the word still holds the version passed in. After a complete run it
    // holds the stream's handle instead, and the caller then has to free it.
    EXPECT_EQ(word, 1500u) << "only a finished run writes the version word";
}
