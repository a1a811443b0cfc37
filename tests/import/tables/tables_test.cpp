// Tables as the host receives them: rows of cells with text ranges, edges, widths and formats.
#include "import/run_import.h"
#include "support/host_stream_reader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

using namespace hosttest;

namespace {

// A paragraph with a single run. The text goes in as written, so it must not contain characters
// that XML would need escaped.
std::string P(const std::string& text)
{
    return "<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>";
}

// The content has to bring its own paragraphs, so that a test can also build a cell with a nested
// table. w:tcPr is left out altogether when there are no properties.
std::string Tc(const std::string& content, const std::string& props = "")
{
    return "<w:tc>" + (props.empty() ? "" : "<w:tcPr>" + props + "</w:tcPr>") + content + "</w:tc>";
}

std::string Table(const std::string& rows, const std::string& grid, const std::string& props = "")
{
    return "<w:tbl><w:tblPr>" + props + "</w:tblPr><w:tblGrid>" + grid + "</w:tblGrid>" + rows + "</w:tbl>";
}

// Widths are in twips. The grid fixes the column edges, from which the expected lefts and widths
// in the tests follow.
std::string Grid(int columns, int width)
{
    std::string out;
    for (int i = 0; i < columns; ++i)
        out += "<w:gridCol w:w=\"" + std::to_string(width) + "\"/>";
    return out;
}

// Checks with EXPECT rather than ASSERT, because an ASSERT returns without a value and cannot
// stand in a function that returns one. If no block arrives, the empty Block lets the caller's own
// checks fail instead of reading past the vector.
Block ImportBody(const std::string& body)
{
    DocxBuilder docx;
    docx.Body(body);
    HostStream stream = ReadHostStream(ImportToStream(docx));
    EXPECT_FALSE(stream.blocks.empty());
    return stream.blocks.empty() ? Block{} : stream.blocks.front();
}

// Cell ranges count from 1 and include their end, hence the - 1 and + 1: a first cell "a" with its
// paragraph mark has start 1 and end 2, which gives substr(0, 2), "a\n".
std::u16string CellText(const Block& block, const hosttest::Cell& cell)
{
    return block.text.substr(cell.start - 1u, cell.end - cell.start + 1u);
}

} // namespace

TEST(Tables, RowsCellsEdgesAndSharedFormats)
{
    const Block block = ImportBody(
        Table("<w:tr>" + Tc(P("a")) + Tc(P("b")) + "</w:tr><w:tr>" + Tc(P("c")) + Tc(P("d")) + "</w:tr>",
              Grid(2, 2000)) +
        P("after"));
    ASSERT_EQ(block.rows.size(), 2u);
    for (const Row& row : block.rows) {
        ASSERT_EQ(row.cells.size(), 2u);
        EXPECT_EQ(row.rows, 1);
        // Default margins of 108 move the table left by the first cell's margin, then back.
        EXPECT_EQ(row.cells[0].left, 0);
        EXPECT_EQ(row.cells[0].width, 2000);
        EXPECT_EQ(row.cells[1].left, 2000);
        EXPECT_EQ(row.cells[0].format, row.cells[1].format);
    }
    EXPECT_EQ(CellText(block, block.rows[0].cells[0]), u"a\n");
    EXPECT_EQ(CellText(block, block.rows[1].cells[1]), u"d\n");
    // All four cells look alike, so they share a single format entry. Formats are stored once and
    // referred to by number.
    ASSERT_EQ(block.cellFormats.size(), 1u);
    EXPECT_EQ(block.cellFormats[0].leftInset, 108);
    EXPECT_EQ(block.cellFormats[0].backColor, kNoBackColor);
}

TEST(Tables, CellPropertiesStayInTheirCellAndRowPropertiesInTheirRow)
{
    const Block block = ImportBody(
        Table("<w:tr><w:trPr><w:trHeight w:val=\"400\" w:hRule=\"exact\"/><w:cantSplit/></w:trPr>" +
                  Tc(P("a"), "<w:shd w:val=\"clear\" w:fill=\"FF0000\"/><w:vAlign w:val=\"center\"/>") +
                  Tc(P("b")) + "</w:tr><w:tr>" + Tc(P("c")) + Tc(P("d")) + "</w:tr>",
              Grid(2, 1000)) +
        P("x"));
    ASSERT_EQ(block.rows.size(), 2u);
    const CellFormat& shaded = block.cellFormats.at(block.rows[0].cells[0].format - 1u);
    // The host's color has red in its lowest byte, so the RGB value FF0000 turns into 0x000000FF.
    EXPECT_EQ(shaded.backColor, 0x000000FFu);
    EXPECT_EQ(shaded.vertAlign, static_cast<std::uint8_t>(CellVertAlign::Center));
    EXPECT_EQ(shaded.rowHeight, 400);
    EXPECT_EQ(shaded.rowBreak, static_cast<std::uint8_t>(RowBreak::Forbidden));
    const CellFormat& plain = block.cellFormats.at(block.rows[0].cells[1].format - 1u);
    EXPECT_EQ(plain.backColor, kNoBackColor);
    // Height and break rule belong to the row but are stored in the format of each of its cells.
    // The neighbor therefore has the 400 too, without the shading.
    EXPECT_EQ(plain.rowHeight, 400);
    const CellFormat& nextRow = block.cellFormats.at(block.rows[1].cells[0].format - 1u);
    // 0 means automatic height. It shows that the w:trPr of the first row does not carry over to
    // the next one.
    EXPECT_EQ(nextRow.rowHeight, 0);
    EXPECT_EQ(nextRow.rowBreak, static_cast<std::uint8_t>(RowBreak::Allowed));
}

TEST(Tables, CellEdgesFollowTheGridTheRowAndTheFirstCellMargin)
{
    struct Case
    {
        const char* name;
        std::string body;
        std::size_t row; // the host row looked at
        std::vector<std::int32_t> lefts, widths;
    };
    const std::string cols = "<w:gridCol w:w=\"100\"/><w:gridCol w:w=\"200\"/><w:gridCol w:w=\"300\"/>";
    // Lies inside a cell of the last case. Its w:jc is not left, so the indent of 200 must have no
    // effect on the expected left edge of 0.
    const std::string nested = Table("<w:tr>" + Tc(P("in")) + "</w:tr>", Grid(1, 1000),
                                     "<w:jc w:val=\"both\"/><w:tblInd w:w=\"200\" w:type=\"dxa\"/>");
    // In the first case the grid is 600 wide and the table 500: 100 becomes 83, 200 becomes 167,
    // and the last column takes the remaining 250. In the border case w:sz 16 is in eighths of a
    // point, so 2 points or 40 twips; half of that raises the margin from 0 to 20, and the left
    // edge is 500 - 20 = 480.
    const Case cases[] = {
        {"a grid wider than the table shrinks with rounding, the rest off the last column",
         Table("<w:tr>" + Tc(P("a")) + Tc(P("b")) + Tc(P("c")) + "</w:tr>", cols,
               "<w:tblW w:w=\"500\" w:type=\"dxa\"/>"),
         0,
         {0, 83, 250},
         {83, 167, 250}},
        // Columns skipped beyond the grid count as none, and each cell keeps its own span: the row
        // is no wider than the table.
        {"columns skipped beyond the grid leave the first cell its span",
         Table("<w:tr><w:trPr><w:gridBefore w:val=\"3\"/></w:trPr>" + Tc(P("a")) + "</w:tr>", Grid(2, 1000)),
         0,
         {0},
         {1000}},
        {"columns skipped beyond the grid before two cells",
         Table("<w:tr><w:trPr><w:gridBefore w:val=\"3\"/></w:trPr>" + Tc(P("a")) + Tc(P("b")) + "</w:tr>",
               Grid(2, 2000)),
         0,
         {0, 2000},
         {2000, 2000}},
        {"a first cell margin below half the table's left border is raised to it",
         Table("<w:tr>" + Tc(P("a")) + "</w:tr>", Grid(1, 1000),
               "<w:tblInd w:w=\"500\" w:type=\"dxa\"/><w:tblBorders><w:left w:val=\"single\" "
               "w:sz=\"16\"/></w:tblBorders><w:tblCellMar><w:left w:w=\"0\" w:type=\"dxa\"/></w:tblCellMar>"),
         0,
         {480},
         {1000}},
        {"a row that is not left-aligned ignores w:tblInd",
         Table("<w:tr>" + Tc(P("out") + nested + "<w:p/>") + "</w:tr>", Grid(1, 4000)),
         1,
         {0},
         {1000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Block block = ImportBody(c.body + P("x"));
        // The nested case looks at row 1, since a nested table's rows come after the outer row.
        // The check has to stop the test before the index is used.
        ASSERT_GT(block.rows.size(), c.row);
        std::vector<std::int32_t> lefts, widths;
        for (const hosttest::Cell& cell : block.rows[c.row].cells) {
            lefts.push_back(cell.left);
            widths.push_back(cell.width);
        }
        EXPECT_EQ(lefts, c.lefts);
        EXPECT_EQ(widths, c.widths);
    }
}

TEST(Tables, CellMarginsOfACellStartFromTheRowAndAnUnknownHeightRuleIsAutomatic)
{
    DocxBuilder docx;
    // The style sets a left cell margin of 300 and a height of 500 with an unknown rule. The first
    // cell has a w:tcMar of its own with just the top side, the second has none.
    docx.Styles("<w:style w:type=\"table\" w:styleId=\"T\"><w:name w:val=\"T\"/>"
                "<w:trPr><w:trHeight w:val=\"500\" w:hRule=\"bogus\"/></w:trPr>"
                "<w:tcPr><w:tcMar><w:left w:w=\"300\" w:type=\"dxa\"/></w:tcMar></w:tcPr></w:style>");
    docx.Body(Table("<w:tr>" + Tc(P("a"), "<w:tcMar><w:top w:w=\"50\" w:type=\"dxa\"/></w:tcMar>") +
                        Tc(P("b")) + "</w:tr>",
                    Grid(2, 1000), "<w:tblStyle w:val=\"T\"/>") +
              P("x"));
    const HostStream stream = ReadHostStream(ImportToStream(docx));
    ASSERT_FALSE(stream.blocks.empty());
    const Block& block = stream.blocks.front();
    ASSERT_EQ(block.rows.size(), 1u);
    ASSERT_EQ(block.rows[0].cells.size(), 2u);
    const auto& own = block.cellFormats.at(block.rows[0].cells[0].format - 1u);
    const auto& styled = block.cellFormats.at(block.rows[0].cells[1].format - 1u);
    // A w:tcMar fills the sides it leaves out from the row, not from the style's cell margins.
    EXPECT_EQ(own.topInset, 50);
    // 108 is the default margin that applies to the row. The 300 of the style reaches only the
    // second cell, because the first cell's own w:tcMar replaces the style's as a whole.
    EXPECT_EQ(own.leftInset, 108);
    EXPECT_EQ(styled.leftInset, 300);
    // Since the rule is taken as automatic, the 500 is dropped too and the height is written as 0.
    EXPECT_EQ(own.rowHeight, 0);
}

TEST(Tables, HorizontalMergeJoinsCellsAndDropsTheContinuedText)
{
    const Block block = ImportBody(Table("<w:tr>" + Tc(P("a"), "<w:hMerge w:val=\"restart\"/>") +
                                             Tc(P("gone"), "<w:hMerge/>") + Tc(P("c")) + "</w:tr>",
                                         Grid(3, 1000)) +
                                   P("x"));
    ASSERT_EQ(block.rows.size(), 1u);
    ASSERT_EQ(block.rows[0].cells.size(), 2u);
    // The first cell takes over the column of the continued one, 1000 + 1000, and the third cell
    // keeps its place at 2000. The row is left with two cells instead of three.
    EXPECT_EQ(block.rows[0].cells[0].width, 2000);
    EXPECT_EQ(block.rows[0].cells[1].left, 2000);
    EXPECT_EQ(block.text.find(u"gone"), std::u16string::npos);
    EXPECT_EQ(CellText(block, block.rows[0].cells[1]), u"c\n");
}

TEST(Tables, NestedTableFollowsItsRowAndLosesTheEmptyParagraphAfterIt)
{
    const std::string inner = Table("<w:tr>" + Tc(P("in")) + "</w:tr>", Grid(1, 1000));
    const Block block =
        ImportBody(Table("<w:tr>" + Tc(P("out") + inner + "<w:p/>") + "</w:tr>", Grid(1, 3000)) + P("x"));
    ASSERT_EQ(block.rows.size(), 2u);
    const hosttest::Cell& outer = block.rows[0].cells.at(0);
    const hosttest::Cell& nested = block.rows[1].cells.at(0);
    // The range of the outer cell encloses the nested cell's text, so "in" belongs to both. No
    // mark follows it: the empty paragraph that has to close the cell in the file is gone.
    EXPECT_EQ(CellText(block, outer), u"out\nin\n");
    EXPECT_EQ(CellText(block, nested), u"in\n");
    // A nested table has the width of its holder less the two default margins of 108, here 3000 -
    // 216 = 2784, and must not be wider.
    EXPECT_LE(nested.width, 3000 - 2 * 108);
}

// A nested table of several cells in a cell with no room for them is no reason to refuse the
// document: its cells keep only the width of their borders (at least a twip), side by side.
TEST(Tables, NestedCellsWithoutRoomKeepTheirBordersWidth)
{
    // w:sz 8 is one point or 20 twips. With w:insideV every cell has a border on both sides, which
    // makes 2 * 20 = 40 the least width of a cell.
    const std::string borders =
        "<w:tblBorders><w:left w:val=\"single\" w:sz=\"8\"/><w:right w:val=\"single\" "
        "w:sz=\"8\"/><w:insideV w:val=\"single\" w:sz=\"8\"/></w:tblBorders>";
    struct Case
    {
        const char* name;
        std::string tableProps;
        int holderWidth;
        std::vector<std::int32_t> widths;
    };
    // A holder of 200 is already too narrow, as its two margins of 108 need 216. The holder of 100
    // is smaller than even one margin, so the room left is clearly negative and must not turn into
    // a negative cell width.
    const Case cases[] = {
        {"borders of 20 twips a side", borders, 200, {40, 40, 40}},
        {"no borders", "", 200, {1, 1, 1}},
        {"a cell narrower than its margins", borders, 100, {40, 40, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string inner =
            Table("<w:tr>" + Tc(P("a")) + Tc(P("b")) + Tc(P("c")) + "</w:tr>", Grid(3, 1000), c.tableProps);
        const Block block =
            ImportBody(Table("<w:tr>" + Tc(inner + P("after")) + "</w:tr>", Grid(1, c.holderWidth)) + P("x"));
        ASSERT_EQ(block.rows.size(), 2u);
        ASSERT_EQ(block.rows[1].cells.size(), 3u);
        std::vector<std::int32_t> widths;
        for (const hosttest::Cell& cell : block.rows[1].cells) {
            widths.push_back(cell.width);
            // The widths within a case are all equal, so the cell at index k has to start k *
            // widths[0] after the first. The size less one is that index, because the width was
            // added just before.
            EXPECT_EQ(cell.left, block.rows[1].cells[0].left +
                                     static_cast<std::int32_t>(widths.size() - 1) * c.widths[0]);
        }
        EXPECT_EQ(widths, c.widths);
        // Text must survive in the last cell too, even where the cell is one twip wide.
        EXPECT_EQ(CellText(block, block.rows[1].cells[2]), u"c\n");
    }
}

TEST(Tables, VerticalMergeBecomesOneRowWithAStripTable)
{
    const Block block =
        ImportBody(Table("<w:tr>" + Tc(P("m"), "<w:vMerge w:val=\"restart\"/>") + Tc(P("r1")) +
                             "</w:tr><w:tr>" + Tc(P("gone"), "<w:vMerge/>") + Tc(P("r2")) + "</w:tr>",
                         Grid(2, 1500)) +
                   P("x"));
    EXPECT_EQ(block.text.find(u"gone"), std::u16string::npos);
    // The merged row, then the strip of the second column as a table of two rows.
    ASSERT_EQ(block.rows.size(), 3u);
    // The merged cell stays a normal cell. Beside it stands one strip cell that holds the texts of
    // both rows, and the two strip rows that follow divide the same text again.
    ASSERT_EQ(block.rows[0].cells.size(), 2u);
    EXPECT_EQ(CellText(block, block.rows[0].cells[0]), u"m\n");
    EXPECT_EQ(CellText(block, block.rows[0].cells[1]), u"r1\nr2\n");
    EXPECT_EQ(CellText(block, block.rows[1].cells.at(0)), u"r1\n");
    EXPECT_EQ(CellText(block, block.rows[2].cells.at(0)), u"r2\n");
}

// A later row of a merge that reaches past the strips (or starts before an unmerged first strip)
// still belongs to it: the outer strips widen, and the narrower rows fill them only in part.
TEST(Tables, AMergeTakesARowWiderThanItsStrips)
{
    struct Case
    {
        const char* name;
        std::string rows;
        std::vector<std::int32_t> widths; // of the merged row's cells
    };
    // "restart" begins a merge, and a w:vMerge without a value continues the one above it.
    const std::string restart = "<w:vMerge w:val=\"restart\"/>";
    const std::string span2 = "<w:gridSpan w:val=\"2\"/>";
    // On the right, r1 fills the second column (1000) and r2 the second and third (1000 + 500), so
    // the strip grows to 1500. The left case mirrors this with the narrow column first.
    const Case cases[] = {
        {"wider on the right",
         "<w:tr><w:trPr><w:gridAfter w:val=\"1\"/></w:trPr>" + Tc(P("m"), restart) + Tc(P("r1")) +
             "</w:tr><w:tr>" + Tc(P("gone"), "<w:vMerge/>") + Tc(P("r2"), span2) + "</w:tr>",
         {1000, 1500}},
        {"wider on the left",
         "<w:tr><w:trPr><w:gridBefore w:val=\"1\"/></w:trPr>" + Tc(P("r1")) + Tc(P("m"), restart) +
             "</w:tr><w:tr>" + Tc(P("r2"), span2) + Tc(P("gone"), "<w:vMerge/>") + "</w:tr>",
         {1500, 1000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first expected width tells the two cases apart: the narrow column of 500 has to lie
        // on the side where the second row reaches further.
        const std::string grid = c.widths[0] == 1000 ? "<w:gridCol w:w=\"1000\"/><w:gridCol w:w=\"1000\"/>"
                                                       "<w:gridCol w:w=\"500\"/>"
                                                     : "<w:gridCol w:w=\"500\"/><w:gridCol w:w=\"1000\"/>"
                                                       "<w:gridCol w:w=\"1000\"/>";
        const Block block = ImportBody(Table(c.rows, grid) + P("x"));
        EXPECT_EQ(block.text.find(u"gone"), std::u16string::npos);
        // The merged row, then the other strip as a table of two rows.
        ASSERT_EQ(block.rows.size(), 3u);
        std::vector<std::int32_t> widths;
        for (const hosttest::Cell& cell : block.rows[0].cells)
            widths.push_back(cell.width);
        EXPECT_EQ(widths, c.widths);
        EXPECT_EQ(CellText(block, block.rows[1].cells.at(0)), u"r1\n");
        EXPECT_EQ(CellText(block, block.rows[2].cells.at(0)), u"r2\n");
    }
}

TEST(Tables, EachOfSeveralMergeGroupsKeepsItsOwnText)
{
    // The continued text of both groups goes at once, so the second group's cells must still
    // find their text after the first group's deletion and reordering.
    const std::string merge = "<w:vMerge w:val=\"restart\"/>";
    // Rows 1 and 2 form the first group, rows 4 and 5 the second, and an ordinary row between them
    // keeps the groups apart.
    const Block block =
        ImportBody(Table("<w:tr>" + Tc(P("m1"), merge) + Tc(P("r1")) + "</w:tr><w:tr>" +
                             Tc(P("gone1"), "<w:vMerge/>") + Tc(P("r2")) + "</w:tr><w:tr>" + Tc(P("p")) +
                             Tc(P("q")) + "</w:tr><w:tr>" + Tc(P("m2"), merge) + Tc(P("s1")) +
                             "</w:tr><w:tr>" + Tc(P("gone2"), "<w:vMerge/>") + Tc(P("s2")) + "</w:tr>",
                         Grid(2, 1500)) +
                   P("x"));
    // Finds "gone1" and "gone2" alike.
    EXPECT_EQ(block.text.find(u"gone"), std::u16string::npos);
    std::vector<std::u16string> texts;
    for (const Row& row : block.rows)
        for (const hosttest::Cell& cell : row.cells)
            texts.push_back(CellText(block, cell));
    // Each group gives four texts: the merged cell, the strip with both rows together, and the two
    // strip rows. The cells p and q stand between the groups unchanged, so the order of the rows
    // is checked along with the text.
    const std::vector<std::u16string> expected = {u"m1\n", u"r1\nr2\n", u"r1\n",     u"r2\n", u"p\n",
                                                  u"q\n",  u"m2\n",     u"s1\ns2\n", u"s1\n", u"s2\n"};
    EXPECT_EQ(texts, expected);
}

TEST(Tables, MergeRegionsAreCutAtTheEdgesThatAllTheirRowsShare)
{
    // Each case lists the text of every host cell in row order: merged cells, strip cells
    // (which hold their strip's text) and the rows of the strip tables.
    const std::string restart = "<w:vMerge w:val=\"restart\"/>";
    const std::string go = "<w:vMerge/>";
    const auto span = [](int n) { return "<w:gridSpan w:val=\"" + std::to_string(n) + "\"/>"; };
    struct Case
    {
        const char* name;
        std::string table;
        std::vector<std::u16string> cells;
    };
    // In the first case the edges lie at 1500 and 1504, and the second is moved onto the first. In
    // the second case row one has edges at 1000 and 2000, row two only at 1000, so the cut is made
    // there and b, c and d share a strip. In the last case e covers both columns and has no edge
    // at 1000; taking it in would leave nothing to cut, so it stays a row of its own.
    const Case cases[] = {
        {"an edge 4 twips off is snapped onto the strip edge",
         Table("<w:tr>" + Tc(P("m"), restart) + Tc(P("b"), span(2)) + "</w:tr><w:tr>" +
                   Tc(P("gone"), go + span(2)) + Tc(P("d")) + "</w:tr>",
               "<w:gridCol w:w=\"1500\"/><w:gridCol w:w=\"4\"/><w:gridCol w:w=\"1496\"/>"),
         {u"m\n", u"b\nd\n", u"b\n", u"d\n"}},
        {"an edge that one row lacks joins the strips beside it",
         Table("<w:tr>" + Tc(P("m"), restart) + Tc(P("b")) + Tc(P("c")) + "</w:tr><w:tr>" +
                   Tc(P("gone"), go) + Tc(P("d"), span(2)) + "</w:tr>",
               Grid(3, 1000)),
         {u"m\n", u"b\nc\nd\n", u"b\n", u"c\n", u"d\n"}},
        {"a shorter row is padded and leaves its strip row empty",
         Table("<w:tr>" + Tc(P("m"), restart) + Tc(P("b")) + "</w:tr><w:tr>" + Tc(P("gone"), go) + "</w:tr>",
               Grid(2, 1000)),
         {u"m\n", u"b\n", u"b\n"}},
        {"a region of a single column is left as it is",
         Table("<w:tr>" + Tc(P("m"), restart) + "</w:tr><w:tr>" + Tc(P("kept"), go) + "</w:tr>",
               Grid(1, 1000)),
         {u"m\n", u"kept\n"}},
        {"a row that would leave no merged strip ends the region",
         Table("<w:tr>" + Tc(P("m"), restart) + Tc(P("b")) + "</w:tr><w:tr>" + Tc(P("gone"), go) +
                   Tc(P("d")) + "</w:tr><w:tr>" + Tc(P("e"), go + span(2)) + "</w:tr>",
               Grid(2, 1000)),
         {u"m\n", u"b\nd\n", u"b\n", u"d\n", u"e\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Block block = ImportBody(c.table + P("x"));
        // Continued cells that a merge takes in are marked "gone". The texts "kept" and "e" belong
        // to cells that continue a merge in the file but stay outside one here, so they must not
        // be lost.
        EXPECT_EQ(block.text.find(u"gone"), std::u16string::npos);
        std::vector<std::u16string> texts;
        for (const Row& row : block.rows)
            for (const hosttest::Cell& cell : row.cells)
                texts.push_back(CellText(block, cell));
        EXPECT_EQ(texts, c.cells);
    }
    // The snapped strip keeps the edges of the first row.
    const Block snapped = ImportBody(cases[0].table + P("x"));
    ASSERT_EQ(snapped.rows.size(), 3u);
    EXPECT_EQ(snapped.rows[0].cells.at(1).left, 1500);
    EXPECT_EQ(snapped.rows[0].cells.at(1).width, 1500);
    // Cell d was 1496 wide in the grid, from 1504 to 3000. Moving its edge to 1500 makes it as
    // wide as b, whose span is 4 + 1496 = 1500.
    EXPECT_EQ(snapped.rows[2].cells.at(0).width, 1500);
}

TEST(Tables, ReorderedCellsKeepTheFormatsOfTheirText)
{
    // a2 moves in front of the merged cell; the bold run of c1 must stay on c1.
    const Block block = ImportBody(
        Table("<w:tr>" + Tc(P("a1")) + Tc(P("mm"), "<w:vMerge w:val=\"restart\"/>") +
                  Tc("<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>c1</w:t></w:r></w:p>") + "</w:tr><w:tr>" +
                  Tc(P("a2")) + Tc(P("gone"), "<w:vMerge/>") + Tc(P("c2")) + "</w:tr>",
              Grid(3, 1000)) +
        P("x"));
    // Five texts of two letters and a mark make 15 characters. The left strip comes first with
    // both its rows, then the merged cell, then the right strip, so a2 has moved ahead of mm and
    // c1.
    ASSERT_EQ(block.Body().substr(0, 15), u"a1\na2\nmm\nc1\nc2\n");
    // Takes a 0-based index into the text, while runs start at 1, hence index + 1. The end of a
    // run is exclusive, empty runs are skipped, and -1 means that no run covers the character.
    const auto formatAt = [&](std::size_t index) -> int {
        for (const hosttest::Run& run : block.runs)
            if (run.length != 0 && run.start <= index + 1 && index + 1 < std::size_t{run.start} + run.length)
                return run.format;
        return -1;
    };
    // The indexes point at the first letter of each text, three apart: a1 at 0, a2 at 3, mm at 6,
    // c1 at 9 and c2 at 12. If the runs stayed behind while the text moved, the bold would fall on
    // another cell.
    EXPECT_EQ(formatAt(3), formatAt(6));  // a2 and mm
    EXPECT_NE(formatAt(9), formatAt(6));  // c1 is bold
    EXPECT_EQ(formatAt(12), formatAt(6)); // c2
}

TEST(Tables, TextMovedBeforeAMergedCellTakesItsNestedTableAlong)
{
    // The first column's second cell moves in front of the merged cell, and the table nested in
    // the merged cell must move with the merged cell's text.
    const std::string inner = Table("<w:tr>" + Tc(P("in")) + "</w:tr>", Grid(1, 500));
    const Block block =
        ImportBody(Table("<w:tr>" + Tc(P("a1")) + Tc(inner + P("m"), "<w:vMerge w:val=\"restart\"/>") +
                             "</w:tr><w:tr>" + Tc(P("a2")) + Tc(P("gone"), "<w:vMerge/>") + "</w:tr>",
                         Grid(2, 1500)) +
                   P("x"));
    EXPECT_EQ(block.text.find(u"gone"), std::u16string::npos);
    bool found = false;
    // Searches all cells instead of a fixed position, because the point is that the nested cell's
    // range still covers exactly its own text after the move. A range left behind would cut out
    // other characters.
    for (const Row& row : block.rows)
        for (const hosttest::Cell& cell : row.cells)
            found = found || CellText(block, cell) == u"in\n";
    EXPECT_TRUE(found);
    ASSERT_FALSE(block.rows.empty());
    // The left strip holds the first column of both rows, with nothing of the merged cell in
    // between.
    EXPECT_EQ(CellText(block, block.rows[0].cells.at(0)), u"a1\na2\n");
}

TEST(Tables, VerticalMergeInsideANestedTableIsResolved)
{
    const std::string inner =
        Table("<w:tr>" + Tc(P("m"), "<w:vMerge w:val=\"restart\"/>") + Tc(P("r1")) + "</w:tr><w:tr>" +
                  Tc(P("gone"), "<w:vMerge/>") + Tc(P("r2")) + "</w:tr>",
              Grid(2, 1000));
    const Block block =
        ImportBody(Table("<w:tr>" + Tc(inner + P("tail")) + "</w:tr>", Grid(1, 4000)) + P("x"));
    // The continued text is removed inside a nested table as well, although the outer table has no
    // merge of its own.
    EXPECT_EQ(block.text.find(u"gone"), std::u16string::npos);
    // The outer row, the nested table's merged row, and the two rows of its strip.
    ASSERT_EQ(block.rows.size(), 4u);
    EXPECT_EQ(CellText(block, block.rows[1].cells.at(0)), u"m\n");
}

TEST(Tables, MalformedTablesStillImport)
{
    struct Case
    {
        const char* name;
        std::string body;
    };
    const Case cases[] = {
        {"table without rows", Table("", Grid(1, 1000)) + P("x")},
        {"row without cells", Table("<w:tr></w:tr><w:tr>" + Tc(P("a")) + "</w:tr>", Grid(1, 1000)) + P("x")},
        {"cell without paragraph", Table("<w:tr><w:tc/>" + Tc(P("a")) + "</w:tr>", Grid(2, 1000)) + P("x")},
        {"huge grid span",
         Table("<w:tr>" + Tc(P("a"), "<w:gridSpan w:val=\"2000000000\"/>") + "</w:tr>", "") + P("x")},
        {"width before without column",
         Table("<w:tr><w:trPr><w:wBefore w:w=\"500\" w:type=\"dxa\"/></w:trPr>" + Tc(P("a")) + "</w:tr>",
               "") +
             P("x")},
    };
    // The import and the reading back are both inside the check, so a stream that is written but
    // inconsistent fails just as an import that throws.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocxBuilder docx;
        docx.Body(c.body);
        EXPECT_NO_THROW(ReadHostStream(ImportToStream(docx)));
    }
    {
        // A cell without any paragraph keeps its place in the row, and its range must not be
        // reversed: CellText takes end - start + 1 as a length, which would wrap round for an end
        // further before the start.
        const Block block = ImportBody(cases[2].body);
        ASSERT_EQ(block.rows.size(), 1u);
        ASSERT_EQ(block.rows[0].cells.size(), 2u);
        EXPECT_LE(block.rows[0].cells[0].start, block.rows[0].cells[0].end);
    }
}

TEST(Tables, NestingPast64LevelsIsRefused)
{
    // Builds from the inside out: each pass wraps the body so far in one more table, so `levels`
    // is the exact depth. The paragraph after it stands outside all the tables.
    const auto nested = [](int levels) {
        std::string body = P("x");
        for (int i = 0; i < levels; ++i)
            body = "<w:tbl><w:tr><w:tc>" + body + "</w:tc></w:tr></w:tbl>";
        DocxBuilder docx;
        docx.Body(body + P("y"));
        return docx;
    };
    // 64 is the last depth that is accepted and 65 the first that is refused. Testing both sides
    // pins the limit, and 200 shows that it also holds far beyond it.
    EXPECT_NO_THROW(ImportToStream(nested(64)));
    for (const int levels : {65, 200}) {
        try {
            ImportToStream(nested(levels));
            // Reached only when the import did not throw. Without it, a table that is accepted
            // would pass the test in silence.
            ADD_FAILURE() << levels << " levels accepted";
        } catch (const CFError& error) {
            // Checks the code as well as the type, so that a CFError raised for another reason
            // does not count as the refusal.
            EXPECT_EQ(error.Code(), 9u) << levels;
        }
    }
}

TEST(Tables, ManyVerticallyMergedCellsImportInTime)
{
    // A single merge runs through all 5001 rows: this one that starts it and the 5000 that
    // continue it.
    std::string rows = "<w:tr>" + Tc(P("m"), "<w:vMerge w:val=\"restart\"/>") + Tc(P("v")) + "</w:tr>";
    for (int i = 0; i < 5000; ++i)
        rows += "<w:tr>" + Tc(P("c"), "<w:vMerge/>") + Tc(P("v")) + "</w:tr>";
    // A steady clock does not jump when the system time is set, so the measured span cannot be
    // falsified that way.
    const auto begin = std::chrono::steady_clock::now();
    const Block block = ImportBody(Table(rows, Grid(2, 1000)) + P("x"));
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    // The merge turns into one merged row, and its second column into a strip table with a row for
    // each of the 5001 source rows: 1 + 5001 = 5002.
    EXPECT_EQ(block.rows.size(), 5002u);
    EXPECT_LT(seconds, 30.0);
}

namespace {

// The run that holds the character at a 1-based position, or null.
const hosttest::Run* RunAt(const Block& block, std::uint32_t position)
{
    // The end is exclusive, so an empty run holds no position and neighboring runs cannot both
    // match. The position counts from 1, like the starts and ends of the cells.
    for (const hosttest::Run& run : block.runs)
        if (run.start <= position && position < run.start + run.length)
            return &run;
    return nullptr;
}

} // namespace

TEST(Tables, EveryCharacterKeepsItsOwnRunWhereTheParagraphAfterANestedTableGoes)
{
    // The empty paragraph that closes a cell after its nested table is deleted; what the next
    // cell holds is committed to runs of its own all the same.
    const std::string nested = Table("<w:tr>" + Tc(P("in")) + "</w:tr>", Grid(1, 1000));
    // Only the run is bold, not the paragraph mark, so the text and its mark need different
    // formats. The same paragraph also follows the table, where its bold must not spread back to
    // the cell's mark.
    const std::string bold = "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>x</w:t></w:r></w:p>";
    struct Case
    {
        const char* name;
        std::string nextCell;
        std::u16string nextText;
    } cases[] = {
        {"an empty paragraph", "<w:p/>", u"\n"},
        {"a bold character before a plain mark", bold, u"x\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Block block = ImportBody(
            Table("<w:tr>" + Tc(nested + "<w:p/>") + Tc(c.nextCell) + "</w:tr>", Grid(2, 2000)) + bold);
        ASSERT_FALSE(block.runs.empty());
        // The last position covered so far. Each run must start right after it, which rules out
        // gaps and overlaps at once: a run from 1 with length 3 sets it to 3, and the next one
        // must start at 4.
        std::uint32_t covered = 0;
        for (const hosttest::Run& run : block.runs) {
            EXPECT_EQ(run.start, covered + 1);
            covered = run.start + run.length - 1u;
        }
        EXPECT_GE(covered + 1u, block.text.size()); // all but the final mark, or all
        // The outer row comes first, its nested rows after it.
        ASSERT_FALSE(block.rows.empty());
        ASSERT_EQ(block.rows.front().cells.size(), 2u);
        // The cell after the one with the nested table. Its text lies directly behind the deleted
        // paragraph, so a wrong shift would show here first.
        const hosttest::Cell& next = block.rows.front().cells[1];
        EXPECT_EQ(CellText(block, next), c.nextText);
        // The cell's mark is plain, whatever follows it; a bold character keeps its weight.
        const hosttest::Run* mark = RunAt(block, next.end);
        ASSERT_NE(mark, nullptr);
        EXPECT_EQ(block.charFormats.at(mark->format - 1u).font.weight, 400);
        // In the other case the cell consists of its mark alone, and there is no character before
        // it to look at.
        if (c.nextText == u"x\n") {
            const hosttest::Run* x = RunAt(block, next.start);
            ASSERT_NE(x, nullptr);
            EXPECT_EQ(block.charFormats.at(x->format - 1u).font.weight, 700);
        }
    }
}
