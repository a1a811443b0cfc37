// Tables in damaged or hostile blocks: records that cannot stand in the text are refused, records
// that overlap are written once, nesting has a limit, and cells that never open never close.
#include "export/export_fixture.h"

#include "export/tables/table_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One block of `count` one-letter paragraphs with one section; paragraph i (0-based) takes
// positions 2i + 1 (its letter) and 2i + 2 (its mark).
struct LetterDocument
{
    HostStreamBuilder host;
    TextBlockBuilder& block;
    std::uint16_t plain = 0;

    explicit LetterDocument(int count) : block(host.Block())
    {
        host.Style(u"Normal");
        host.Section();
        plain = block.AddCellFormat(PlainCellFormat());
        for (int i = 0; i < count; ++i)
            block.Paragraph(u"x");
    }
    // A cell over paragraphs first..last.
    HostCell Cell(int first, int last, std::int32_t left = 0, std::int32_t width = 1000) const
    {
        return {static_cast<std::uint16_t>(2 * first + 1), static_cast<std::uint16_t>(2 * last + 2), left,
                width, plain};
    }
    ExportedPackage Export() const { return ExportToMemory(host.Build()); }
};

} // namespace

TEST(ExportTableFaults, RecordsThatCannotStandInTheTextFail)
{
    struct Case
    {
        const char* name;
        std::vector<HostCell> cells;
        std::uint16_t rows;
    };
    LetterDocument probe(4);
    HostCell noFormat = probe.Cell(0, 0);
    noFormat.format = 0;
    HostCell missingFormat = probe.Cell(0, 0);
    missingFormat.format = 2;
    HostCell backwards = probe.Cell(1, 1);
    std::swap(backwards.start, backwards.end);
    const std::vector<Case> cases = {
        {"cell format 0", {noFormat}, 1},
        {"cell format beyond the block's", {missingFormat}, 1},
        {"a row of no cells", {}, 1},
        {"no rows", {}, 0},
        {"a cell that ends before it starts", {probe.Cell(0, 0), backwards}, 1},
        {"cells that run backwards", {probe.Cell(2, 3), probe.Cell(0, 1)}, 1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        LetterDocument doc(4);
        doc.block.TableRow(test.cells, test.rows);
        EXPECT_EQ(doc.Export().result, 9);
    }
}

TEST(ExportTableFaults, OverlappingRecordsAreUsedOnce)
{
    // Two records on every level that overlap each other and both hold the whole next level: a
    // tree that took the next level into both would double it on each of the 24 levels.
    constexpr int kLevels = 24;
    constexpr int kParagraphs = 2 * kLevels + 2;
    LetterDocument doc(kParagraphs);
    for (int level = 0; level < kLevels; ++level) {
        doc.block.TableRow({doc.Cell(level, kParagraphs - 1 - level)});
        doc.block.TableRow({doc.Cell(level + 1, kParagraphs - level)});
    }
    const ExportedPackage package = doc.Export();
    ASSERT_EQ(package.result, 0);
    EXPECT_LE(CountElements(package.Document(), "w:tbl"), 2 * kLevels);
    EXPECT_EQ(CountElements(package.Document(), "w:t"), kParagraphs);
}

TEST(ExportTableFaults, NestingHasALimit)
{
    // Each table is the first content of the cell of the one around it and ends one paragraph
    // before that cell does.
    for (const std::uint32_t depth : {kMaxExportTableDepth, kMaxExportTableDepth + 1}) {
        SCOPED_TRACE(depth);
        const int paragraphs = static_cast<int>(depth) + 1;
        LetterDocument doc(paragraphs);
        for (std::uint32_t level = 0; level < depth; ++level)
            doc.block.TableRow({doc.Cell(0, paragraphs - 1 - static_cast<int>(level))});
        const ExportedPackage package = doc.Export();
        if (depth > kMaxExportTableDepth) {
            EXPECT_EQ(package.result, 9);
            continue;
        }
        ASSERT_EQ(package.result, 0);
        EXPECT_EQ(CountElements(package.Document(), "w:tbl"), static_cast<int>(depth));
        EXPECT_EQ(CountElements(package.Document(), "w:t"), paragraphs);
    }
}

TEST(ExportTableFaults, CellsThatNeverOpenNeverClose)
{
    // The second cell begins inside a paragraph, where no cell can open: its end closes nothing,
    // and the text after the table stays in the body.
    HostStreamBuilder host;
    host.Style(u"Normal");
    host.Section();
    TextBlockBuilder& block = host.Block();
    const std::uint16_t plain = block.AddCellFormat(PlainCellFormat());
    const HostCell a = block.Cell(u"A", 0, 1000, plain);
    HostCell b = block.Cell(u"BC", 1000, 1000, plain);
    ++b.start;
    block.TableRow({a, b});
    block.Paragraph(u"After");
    const ExportedPackage package = ExportToMemory(host.Build());
    ASSERT_EQ(package.result, 0);
    const std::string body = ElementText(package.Document(), "w:body");
    EXPECT_EQ(CountElements(body, "w:tc"), 1);
    const std::size_t tableEnd = body.find("</w:tbl>");
    ASSERT_NE(tableEnd, std::string::npos);
    EXPECT_NE(body.find(">After<", tableEnd), std::string::npos);
    EXPECT_NE(body.find("<w:sectPr", tableEnd), std::string::npos);
}
