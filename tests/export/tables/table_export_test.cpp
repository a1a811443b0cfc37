// Tables: each row record of a block becomes a w:tbl around the paragraphs of its cells, with
// nested tables inside the cells that hold them.
#include "export/export_fixture.h"

#include "export/tables/table_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// The body's tables, rows, cells and paragraphs, one token each: "p(text)" for a paragraph with
// its text, "tbl[", "tr[" and "tc[" for the elements, "]" where they end. Everything else is left
// out, so a test states the shape it expects in one line.
std::string Skeleton(const std::string& xml)
{
    const std::string body = ElementText(xml, "w:body");
    std::string shape;
    std::string text;
    for (std::size_t at = body.find('<'); at != std::string::npos; at = body.find('<', at + 1)) {
        const std::size_t close = body.find('>', at);
        const std::string tag = body.substr(at + 1, close - at - 1);
        // The search starts at index 1 so that the slash of an end tag stays in the name: "/w:p"
        // remains "/w:p", while "w:p/" and "w:p a=..." both become "w:p".
        const std::string name = tag.substr(0, tag.find_first_of(" /", 1));
        const bool selfClosing = tag.back() == '/';
        if (name == "w:tbl" || name == "w:tr" || name == "w:tc") {
            // Dropping the two characters of "w:" turns "w:tbl" into "tbl[ ". The trailing space
            // separates the tokens, and the last one is removed at the end.
            shape += name.substr(2) + "[ ";
        } else if (name == "/w:tbl" || name == "/w:tr" || name == "/w:tc") {
            shape += "] ";
        } else if (name == "w:p") {
            // Text is gathered per paragraph. An empty element has no end tag to write its token
            // later, so it gets "p()" here.
            text.clear();
            if (selfClosing)
                shape += "p() ";
        } else if (name == "/w:p") {
            shape += "p(" + text + ") ";
        } else if (name == "w:t" && !selfClosing) {
            // Text is appended, not assigned, because a paragraph may be split over several runs;
            // their pieces come out as one "p(text)" token.
            const std::size_t end = body.find("</w:t>", close);
            text += body.substr(close + 1, end - close - 1);
        }
    }
    // An empty body leaves nothing to trim, and pop_back on an empty string is undefined.
    if (!shape.empty())
        shape.pop_back();
    return shape;
}

// A stream whose paragraphs and runs show as the style "Normal" does, so that they write no
// properties, with one section; the test fills its block.
struct TableDocument
{
    // `host` has to be declared before `block`: members are built in declaration order, and
    // `block` is a reference obtained from `host`. For the same reason a copied TableDocument
    // would still fill the original's block.
    HostStreamBuilder host;
    TextBlockBuilder& block;
    std::uint16_t plain = 0; // a cell format without borders, insets or shading

    TableDocument() : block(host.Block())
    {
        host.Style(u"Normal");
        host.Section();
        // Every test that uses `plain` needs it registered in this block, since a cell names its
        // format by the number AddCellFormat returned.
        plain = block.AddCellFormat(PlainCellFormat());
    }
    ExportedPackage Export() const { return ExportToMemory(host.Build()); }
};

// The text from the n-th (0-based) start tag of `element` to the first end tag after it (or to
// the end of an empty element), so an element with one of its kind inside is cut short; empty
// when there are fewer.
std::string Nth(const std::string& xml, const std::string& element, int n)
{
    // npos marks "nothing found yet", so the first search starts at 0 and each later one starts
    // just past the previous match.
    std::size_t at = std::string::npos;
    for (int i = 0; i <= n; ++i) {
        at = xml.find("<" + element, at == std::string::npos ? 0 : at + 1);
        // The character after the name must end it; otherwise "w:tbl" would also match "w:tblPr"
        // and "w:tblGrid", and "w:p" would match "w:pPr". The + 1 accounts for the "<".
        while (at != std::string::npos && xml[at + element.size() + 1] != '>' &&
               xml[at + element.size() + 1] != ' ' && xml[at + element.size() + 1] != '/')
            at = xml.find("<" + element, at + 1);
        if (at == std::string::npos)
            return {};
    }
    const std::size_t startEnd = xml.find('>', at);
    // An empty element has no end tag of its own, so searching for one would run on into a later
    // element; the start tag is the whole result.
    if (xml[startEnd - 1] == '/')
        return xml.substr(at, startEnd + 1 - at);
    const std::string close = "</" + element + ">";
    return xml.substr(at, xml.find(close, at) + close.size() - at);
}

// The same width on all four sides. Widths are in twentieths of a point and w:sz is in eighths, so
// the tests expect width * 2 / 5: 10 gives 4, 20 gives 8 and 30 gives 12.
CellFormat Bordered(std::uint16_t width)
{
    CellFormat format = PlainCellFormat();
    format.leftBorder = width;
    format.topBorder = width;
    format.rightBorder = width;
    format.bottomBorder = width;
    return format;
}

} // namespace

TEST(ExportTables, SmallTableIsWrittenExactly)
{
    TableDocument doc;
    TextBlockBuilder& block = doc.block;
    // With a border of 20, the left inset of 120 gives 140, expected both as the table's indent
    // and as this cell's left margin. The right side gives 90 + 20 = 110, which equals the table's
    // default and is therefore not repeated in w:tcMar.
    CellFormat first = Bordered(20);
    first.leftInset = 120;
    first.rightInset = 90;
    // The stored colour has red in its lowest byte, while the document writes red first: 0x0000FF
    // is expected as "FF0000".
    first.backColor = 0x0000FF;
    first.vertAlign = static_cast<std::uint8_t>(CellVertAlign::Center);
    // Row properties come from cell formats: this value is expected as w:cantSplit on the whole
    // row, and the row height as 300, not the second cell's 200.
    first.rowBreak = static_cast<std::uint8_t>(RowBreak::Forbidden);
    first.rowHeight = 300;
    CellFormat second = Bordered(20);
    // The table's own top border is a single line, so a cell without one has to state "nil" to
    // switch it off. Its other three borders match the table's and are left out.
    second.topBorder = 0;
    // Both sides come to 90 + 20 = 110, the table's default margins, so no w:tcMar is expected for
    // this cell.
    second.leftInset = 90;
    second.rightInset = 90;
    // For an alignment without a name no w:vAlign is expected at all, in contrast to the "center"
    // of the first cell.
    second.vertAlign = 3; // no name in the document
    second.rowHeight = 200;
    const std::uint16_t a = block.AddCellFormat(first);
    const std::uint16_t b = block.AddCellFormat(second);

    block.Paragraph(u"Before");
    block.TableRow({block.Cell(u"A", 0, 1500, a), block.Cell(u"B", 1500, 2500, b)});
    block.Paragraph(u"After");
    const ExportedPackage package = doc.Export();
    ASSERT_EQ(package.result, 0);

    const std::string& xml = package.Document();
    // The slice runs from the indent of the table's start tag through the line break after its end
    // tag; 9 is the length of "</w:tbl>" plus that break. Indentation is thus part of what is
    // compared.
    const std::string table =
        xml.substr(xml.find("\t\t<w:tbl>"), xml.find("</w:tbl>\n") + 9 - xml.find("\t\t<w:tbl>"));
    EXPECT_EQ(table, "\t\t<w:tbl>\n"
                     "\t\t\t<w:tblPr>\n"
                     "\t\t\t\t<w:tblW w:w=\"0\" w:type=\"auto\"/>\n"
                     "\t\t\t\t<w:jc w:val=\"left\"/>\n"
                     "\t\t\t\t<w:tblInd w:type=\"dxa\" w:w=\"140\"/>\n"
                     "\t\t\t\t<w:tblBorders>\n"
                     "\t\t\t\t\t<w:top w:val=\"single\" w:sz=\"8\" w:space=\"0\" w:color=\"000000\"/>\n"
                     "\t\t\t\t\t<w:left w:val=\"single\" w:sz=\"8\" w:space=\"0\" w:color=\"000000\"/>\n"
                     "\t\t\t\t\t<w:bottom w:val=\"single\" w:sz=\"8\" w:space=\"0\" w:color=\"000000\"/>\n"
                     "\t\t\t\t\t<w:right w:val=\"single\" w:sz=\"8\" w:space=\"0\" w:color=\"000000\"/>\n"
                     "\t\t\t\t\t<w:insideH w:val=\"single\" w:sz=\"8\" w:space=\"0\" w:color=\"000000\"/>\n"
                     "\t\t\t\t\t<w:insideV w:val=\"single\" w:sz=\"8\" w:space=\"0\" w:color=\"000000\"/>\n"
                     "\t\t\t\t</w:tblBorders>\n"
                     "\t\t\t\t<w:tblLayout w:type=\"fixed\"/>\n"
                     "\t\t\t\t<w:tblCellMar>\n"
                     "\t\t\t\t\t<w:top w:w=\"0\" w:type=\"dxa\"/>\n"
                     "\t\t\t\t\t<w:left w:w=\"110\" w:type=\"dxa\"/>\n"
                     "\t\t\t\t\t<w:bottom w:w=\"0\" w:type=\"dxa\"/>\n"
                     "\t\t\t\t\t<w:right w:w=\"110\" w:type=\"dxa\"/>\n"
                     "\t\t\t\t</w:tblCellMar>\n"
                     "\t\t\t</w:tblPr>\n"
                     "\t\t\t<w:tblGrid>\n"
                     "\t\t\t\t<w:gridCol w:w=\"1500\"/>\n"
                     "\t\t\t\t<w:gridCol w:w=\"2500\"/>\n"
                     "\t\t\t</w:tblGrid>\n"
                     "\t\t\t<w:tr>\n"
                     "\t\t\t\t<w:trPr>\n"
                     "\t\t\t\t\t<w:cantSplit/>\n"
                     "\t\t\t\t\t<w:trHeight w:val=\"300\" w:hRule=\"atLeast\"/>\n"
                     "\t\t\t\t</w:trPr>\n"
                     "\t\t\t\t<w:tc>\n"
                     "\t\t\t\t\t<w:tcPr>\n"
                     "\t\t\t\t\t\t<w:tcW w:w=\"1500\" w:type=\"dxa\"/>\n"
                     "\t\t\t\t\t\t<w:shd w:val=\"clear\" w:fill=\"FF0000\"/>\n"
                     "\t\t\t\t\t\t<w:tcMar>\n"
                     "\t\t\t\t\t\t\t<w:left w:w=\"140\" w:type=\"dxa\"/>\n"
                     "\t\t\t\t\t\t</w:tcMar>\n"
                     "\t\t\t\t\t\t<w:vAlign w:val=\"center\"/>\n"
                     "\t\t\t\t\t</w:tcPr>\n"
                     "\t\t\t\t\t<w:p>\n"
                     "\t\t\t\t\t\t<w:pPr>\n"
                     "\t\t\t\t\t\t\t<w:pStyle w:val=\"Normal\"/>\n"
                     "\t\t\t\t\t\t</w:pPr>\n"
                     "\t\t\t\t\t\t<w:r>\n"
                     "\t\t\t\t\t\t\t<w:t xml:space=\"preserve\">A</w:t>\n"
                     "\t\t\t\t\t\t</w:r>\n"
                     "\t\t\t\t\t</w:p>\n"
                     "\t\t\t\t</w:tc>\n"
                     "\t\t\t\t<w:tc>\n"
                     "\t\t\t\t\t<w:tcPr>\n"
                     "\t\t\t\t\t\t<w:tcW w:w=\"2500\" w:type=\"dxa\"/>\n"
                     "\t\t\t\t\t\t<w:tcBorders>\n"
                     "\t\t\t\t\t\t\t<w:top w:val=\"nil\"/>\n"
                     "\t\t\t\t\t\t</w:tcBorders>\n"
                     "\t\t\t\t\t\t<w:shd w:val=\"clear\" w:fill=\"auto\"/>\n"
                     "\t\t\t\t\t</w:tcPr>\n"
                     "\t\t\t\t\t<w:p>\n"
                     "\t\t\t\t\t\t<w:pPr>\n"
                     "\t\t\t\t\t\t\t<w:pStyle w:val=\"Normal\"/>\n"
                     "\t\t\t\t\t\t</w:pPr>\n"
                     "\t\t\t\t\t\t<w:r>\n"
                     "\t\t\t\t\t\t\t<w:t xml:space=\"preserve\">B</w:t>\n"
                     "\t\t\t\t\t\t</w:r>\n"
                     "\t\t\t\t\t</w:p>\n"
                     "\t\t\t\t</w:tc>\n"
                     "\t\t\t</w:tr>\n"
                     "\t\t</w:tbl>\n");
    EXPECT_EQ(Skeleton(xml), "p(Before) tbl[ tr[ tc[ p(A) ] tc[ p(B) ] ] ] p(After)");
}

TEST(ExportTables, EachRowRecordIsATableOfItsOwn)
{
    TableDocument doc;
    TextBlockBuilder& block = doc.block;
    // Each call to TableRow adds a record, so three calls give three tables even though the cells
    // have the same edges.
    for (const char16_t* text : {u"1", u"2", u"3"})
        block.TableRow({block.Cell(text, 0, 1000, doc.plain)});
    // A record of two rows stays one table.
    const HostCell a = block.Cell(u"a", 0, 1000, doc.plain);
    const HostCell b = block.Cell(u"b", 1000, 1000, doc.plain);
    const HostCell c = block.Cell(u"c", 0, 1000, doc.plain);
    const HostCell d = block.Cell(u"d", 1000, 1000, doc.plain);
    // The row count splits the flat cell list evenly and in order: four cells over two rows make
    // a, b and then c, d.
    block.TableRow({a, b, c, d}, 2);
    block.Paragraph(u"After");
    const ExportedPackage package = doc.Export();
    ASSERT_EQ(package.result, 0);

    const std::string& xml = package.Document();
    EXPECT_EQ(Skeleton(xml), "tbl[ tr[ tc[ p(1) ] ] ] tbl[ tr[ tc[ p(2) ] ] ] tbl[ tr[ tc[ p(3) ] ] ] "
                             "tbl[ tr[ tc[ p(a) ] tc[ p(b) ] ] tr[ tc[ p(c) ] tc[ p(d) ] ] ] p(After)");
    // One grid per record: three records of one row and one record of two rows.
    EXPECT_EQ(CountElements(xml, "w:tblGrid"), 4);
    // Nothing stands between the tables of one host table.
    EXPECT_NE(xml.find("</w:tbl>\n\t\t<w:tbl>"), std::string::npos);
}

TEST(ExportTables, ATableOfOneRowKeepsTheLineBetweenRows)
{
    // A reader that joins the tables of consecutive records draws the first cell's bottom border
    // between their rows; one without a bottom border draws none.
    TableDocument doc;
    TextBlockBuilder& block = doc.block;
    CellFormat open = Bordered(20);
    open.bottomBorder = 0;
    // The lined format is 30 wide, so its bottom border is expected as w:sz 12 in w:insideH,
    // although a table of one row has no line between rows to draw.
    const std::uint16_t lined = block.AddCellFormat(Bordered(30));
    const std::uint16_t unlined = block.AddCellFormat(open);
    block.TableRow({block.Cell(u"1", 0, 1000, lined), block.Cell(u"2", 1000, 1000, lined)});
    block.TableRow({block.Cell(u"3", 0, 1000, unlined)});
    block.Paragraph(u"After");
    const ExportedPackage package = doc.Export();
    ASSERT_EQ(package.result, 0);

    const std::string& xml = package.Document();
    // Searching from one past the first match finds the second table. Cutting the text there keeps
    // each w:tblBorders lookup within its own table.
    const std::size_t second = xml.find("<w:tbl>", xml.find("<w:tbl>") + 1);
    ASSERT_NE(second, std::string::npos);
    const std::string first = ElementText(xml.substr(0, second), "w:tblBorders");
    EXPECT_NE(first.find("<w:insideH w:val=\"single\" w:sz=\"12\""), std::string::npos) << first;
    EXPECT_NE(ElementText(xml.substr(second), "w:tblBorders").find("<w:insideH w:val=\"none\"/>"),
              std::string::npos);
}

TEST(ExportTables, ACellWithoutTheLineBetweenRowsSaysSo)
{
    // The first cell's bottom border is the line between rows; a cell of the same row without
    // one states its top and bottom, which a joined table would otherwise draw.
    TableDocument doc;
    TextBlockBuilder& block = doc.block;
    CellFormat open = PlainCellFormat();
    // The bordered cell has to come first, because the table's w:insideH is taken from the first
    // cell. The plain cell then differs from the table and must say so.
    const std::uint16_t boxed = block.AddCellFormat(Bordered(20));
    const std::uint16_t plain = block.AddCellFormat(open);
    block.TableRow({block.Cell(u"box", 0, 300, boxed), block.Cell(u"text", 300, 2000, plain)});
    block.Paragraph(u"After");
    const ExportedPackage package = doc.Export();
    ASSERT_EQ(package.result, 0);

    const std::string& xml = package.Document();
    EXPECT_NE(ElementText(xml, "w:tblBorders").find("<w:insideH w:val=\"single\""), std::string::npos);
    const std::size_t text = xml.find(">text<");
    // The slice goes back from the text to the nearest "<w:tc>". A cell's properties stand before
    // its paragraphs, so cutting at the text still includes its w:tcBorders.
    const std::string cell = xml.substr(xml.rfind("<w:tc>", text), text - xml.rfind("<w:tc>", text));
    const std::string borders = ElementText(cell, "w:tcBorders");
    EXPECT_NE(borders.find("<w:top w:val=\"nil\"/>"), std::string::npos) << cell;
    EXPECT_NE(borders.find("<w:bottom w:val=\"nil\"/>"), std::string::npos) << cell;
}

TEST(ExportTables, RowsWithDifferentEdgesShareOneGrid)
{
    // Edges 0 1000 3000 and 500 1500 2500: six grid columns' edges.
    TableDocument doc;
    TextBlockBuilder& block = doc.block;
    // The merged edges are 0, 500, 1000, 1500, 2500 and 3000, which gives five columns of 500,
    // 500, 500, 1000 and 500.
    const HostCell a = block.Cell(u"a", 0, 1000, doc.plain);
    const HostCell b = block.Cell(u"b", 1000, 2000, doc.plain);
    const HostCell c = block.Cell(u"c", 500, 1000, doc.plain);
    const HostCell d = block.Cell(u"d", 1500, 1000, doc.plain);
    block.TableRow({a, b, c, d}, 2);
    const ExportedPackage package = doc.Export();
    ASSERT_EQ(package.result, 0);

    const std::string& xml = package.Document();
    const std::string grid = Nth(xml, "w:tblGrid", 0);
    EXPECT_EQ(CountElements(grid, "w:gridCol"), 5);
    for (const char* width : {"500", "500", "500", "1000", "500"})
        EXPECT_NE(grid.find(std::string("<w:gridCol w:w=\"") + width + "\"/>"), std::string::npos);

    // The first row reaches both ends of the grid, so it skips no columns. Cell a, from 0 to 1000,
    // covers two columns; b, from 1000 to 3000, covers the remaining three.
    const std::string first = Nth(xml, "w:tr", 0);
    EXPECT_EQ(Nth(first, "w:trPr", 0).find("grid"), std::string::npos);
    EXPECT_NE(Nth(first, "w:tc", 0).find("<w:gridSpan w:val=\"2\"/>"), std::string::npos);
    EXPECT_NE(Nth(first, "w:tc", 1).find("<w:gridSpan w:val=\"3\"/>"), std::string::npos);

    // The second row runs from 500 to 2500, which leaves one column of 500 free on each side;
    // these are the gridBefore and gridAfter entries. Cell c spans 500 to 1500, two columns, while
    // d fits the single column of 1000 and needs no w:gridSpan.
    const std::string second = Nth(xml, "w:tr", 1);
    const std::string trPr = Nth(second, "w:trPr", 0);
    for (const char* part : {"<w:gridBefore w:val=\"1\"/>", "<w:wBefore w:w=\"500\" w:type=\"dxa\"/>",
                             "<w:gridAfter w:val=\"1\"/>", "<w:wAfter w:w=\"500\" w:type=\"dxa\"/>"})
        EXPECT_NE(trPr.find(part), std::string::npos) << part;
    EXPECT_NE(Nth(second, "w:tc", 0).find("<w:gridSpan w:val=\"2\"/>"), std::string::npos);
    EXPECT_EQ(Nth(second, "w:tc", 1).find("w:gridSpan"), std::string::npos);
}

TEST(ExportTables, NestedTablesStandInTheirCells)
{
    struct Case
    {
        const char* name;
        bool nestedList; // the nested rows come from the block's nested-row list
    };
    // The same layout is described in two ways, and both have to give the same document: nested
    // rows as ordinary records after the outer one, or in the nested-row list.
    for (const Case& test : {Case{"row table", false}, Case{"nested-row list", true}}) {
        SCOPED_TRACE(test.name);
        TableDocument doc;
        TextBlockBuilder& block = doc.block;
        block.Paragraph(u"Before");
        // The first cell begins and ends with its nested table: the cell is closed by an empty
        // paragraph. The second holds one between paragraphs of its own.
        const HostCell x = block.Cell(u"X", 500, 800, doc.plain);
        // The outer cell takes over X's text range and changes only its edges, so outer and inner
        // cell start and end at the same positions. The writer has to open the outer one first and
        // close it last.
        HostCell outerA = x;
        outerA.left = 0;
        outerA.width = 2000;
        const HostCell p1 = block.Cell(u"P1", 2000, 2000, doc.plain);
        const HostCell y = block.Cell(u"Y", 2100, 1000, doc.plain);
        const HostCell p2 = block.Cell(u"P2", 2000, 2000, doc.plain);
        // The outer cell runs from the start of P1 to the end of P2. Y was added between them, so
        // its text lies inside this range.
        HostCell outerB = p1;
        outerB.end = p2.end;
        block.TableRow({outerA, outerB});
        if (test.nestedList) {
            block.NestedRow({x});
            block.NestedRow({y});
        } else {
            block.TableRow({x});
            block.TableRow({y});
        }
        block.Paragraph(u"After");
        const ExportedPackage package = doc.Export();
        ASSERT_EQ(package.result, 0);

        const std::string& xml = package.Document();
        // WordprocessingML requires a cell to end with a paragraph, which is why "p()" follows the
        // table of X. After the table of Y the paragraph P2 already fills that role.
        EXPECT_EQ(Skeleton(xml), "p(Before) tbl[ tr[ tc[ tbl[ tr[ tc[ p(X) ] ] ] p() ] "
                                 "tc[ p(P1) tbl[ tr[ tc[ p(Y) ] ] ] p(P2) ] ] ] p(After)");
        // A nested table stands at its first column's edge; only a top-level one adds its first
        // cell's border and inset.
        EXPECT_NE(Nth(xml, "w:tbl", 1).find("<w:tblInd w:type=\"dxa\" w:w=\"500\"/>"), std::string::npos);
    }
}

TEST(ExportTables, ZeroWidthsAreRepairedInTheirCopy)
{
    TableDocument doc;
    TextBlockBuilder& block = doc.block;
    // The second cell is too narrow to give the first its twip; the third gives it.
    block.TableRow({block.Cell(u"a", 0, 0, doc.plain), block.Cell(u"b", 0, 1, doc.plain),
                    block.Cell(u"c", 1, 500, doc.plain)});
    const BuiltHostStream stream = doc.host.Build();

    // The export is called directly here because the test needs the input block afterwards, to
    // compare it with the bytes it was made from.
    const platform::MemoryHandle input = platform::MemFromBytes(stream.bytes);
    platform::MemoryHandle output = platform::kNoMemory;
    std::uint32_t size = 0;
    ASSERT_EQ(RunExportGuarded(input, platform::kNoFile, &output, nullptr, &size), 0);
    std::map<std::string, std::string> parts;
    {
        // The locks live in a scope of their own so that both are released before the blocks are
        // freed. `parts` is declared outside it because the checks below still read it.
        const platform::MemoryLock lock(output);
        ASSERT_TRUE(OpenArchive({lock.Bytes(), lock.Bytes() + size}, parts));
        // The host's stream is read, never written.
        const platform::MemoryLock in(input);
        EXPECT_TRUE(std::equal(stream.bytes.begin(), stream.bytes.end(), in.Bytes()));
    }
    platform::MemFree(output);
    platform::MemFree(input);

    // If the part is absent, operator[] adds an empty string, so the checks below fail instead of
    // reading a missing entry.
    const std::string& xml = parts["word/document.xml"];
    for (const auto& [cell, width] : {std::pair{0, "1"}, {1, "1"}, {2, "499"}})
        EXPECT_NE(Nth(xml, "w:tc", cell).find(std::string("<w:tcW w:w=\"") + width + "\""), std::string::npos)
            << cell;
    const std::string grid = Nth(xml, "w:tblGrid", 0);
    EXPECT_EQ(CountElements(grid, "w:gridCol"), 3);
    EXPECT_NE(grid.find("<w:gridCol w:w=\"499\"/>"), std::string::npos);
}

TEST(ExportTables, BordersAndMarginsAgainstTheTable)
{
    struct Case
    {
        const char* name;
        CellFormat first;
        CellFormat second;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    // Paired with a plain first cell, whose table has no borders, this top border has to appear on
    // the cell itself: 10 * 2 / 5 = 4.
    CellFormat topped = PlainCellFormat();
    topped.topBorder = 10;
    // An inset of 98 plus a border of 10 makes 108, expected as table indent and as left margin.
    // Both cells share the format, so the table's values suffice and neither cell states its own.
    CellFormat indented = Bordered(10);
    indented.leftInset = 98;
    // 300 * 2 / 5 would be 120; the expected 96 is the largest w:sz a line border may have.
    CellFormat thick = Bordered(300);
    CellFormat aligned = PlainCellFormat();
    aligned.vertAlign = static_cast<std::uint8_t>(CellVertAlign::Top);
    const std::vector<Case> cases = {
        {"no borders",
         PlainCellFormat(),
         PlainCellFormat(),
         {"<w:top w:val=\"none\"/>", "<w:insideV w:val=\"none\"/>",
          "<w:trHeight w:val=\"0\" w:hRule=\"atLeast\"/>", "<w:vAlign w:val=\"top\"/>",
          "<w:shd w:val=\"clear\" w:fill=\"auto\"/>"},
         {"w:tcBorders", "w:tcMar", "w:cantSplit"}},
        {"a cell's own top border",
         PlainCellFormat(),
         topped,
         {"<w:tcBorders>\n\t\t\t\t\t\t\t<w:top w:val=\"single\" w:sz=\"4\" w:space=\"0\" "
          "w:color=\"000000\"/>\n"
          "\t\t\t\t\t\t</w:tcBorders>"},
         {}},
        {"margins that every cell shares",
         indented,
         indented,
         {"<w:tblInd w:type=\"dxa\" w:w=\"108\"/>", "<w:left w:w=\"108\" w:type=\"dxa\"/>"},
         {"w:tcMar", "w:tcBorders"}},
        {"borders wider than a border can be", thick, thick, {"w:sz=\"96\""}, {"w:sz=\"120\""}},
        {"alignment top", aligned, aligned, {"<w:vAlign w:val=\"top\"/>"}, {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        TableDocument doc;
        TextBlockBuilder& block = doc.block;
        const std::uint16_t first = block.AddCellFormat(test.first);
        const std::uint16_t second = block.AddCellFormat(test.second);
        block.TableRow({block.Cell(u"a", 0, 1000, first), block.Cell(u"b", 1000, 1000, second)});
        const ExportedPackage package = doc.Export();
        ASSERT_EQ(package.result, 0);
        // The search for absent parts covers this table alone, so the rest of the document cannot
        // affect it.
        const std::string table = Nth(package.Document(), "w:tbl", 0);
        for (const std::string& part : test.present)
            EXPECT_NE(table.find(part), std::string::npos) << part;
        for (const std::string& part : test.absent)
            EXPECT_EQ(table.find(part), std::string::npos) << part;
    }
}

TEST(ExportTables, TablesOfEveryBlock)
{
    // Each block has its own records and cell formats; the first block's closing paragraph is
    // not written.
    HostStreamBuilder host;
    host.Style(u"Normal");
    host.Section();
    for (const char16_t* text : {u"first", u"second"}) {
        TextBlockBuilder& block = host.Block();
        // The format is added anew for each block, because its number counts within the block that
        // holds the cell.
        const std::uint16_t plain = block.AddCellFormat(PlainCellFormat());
        block.TableRow({block.Cell(text, 0, 1000, plain)});
        block.Paragraph(u"");
    }
    const ExportedPackage package = ExportToMemory(host.Build());
    ASSERT_EQ(package.result, 0);
    // The single "p()" at the end is the closing paragraph of the second block; the first block's
    // would have stood between the two tables.
    EXPECT_EQ(Skeleton(package.Document()), "tbl[ tr[ tc[ p(first) ] ] ] tbl[ tr[ tc[ p(second) ] ] ] p()");
}

TEST(ExportTables, ParagraphCutAtATableStart)
{
    // A paragraph whose text runs into a table is written in two pieces: the text before the
    // table, and the rest inside it. The list item is the first piece alone.
    ListAttributes bullet{};
    bullet.listKind = static_cast<std::uint16_t>(ListKind::Bullet);
    bullet.listLevel = 1;
    bullet.suffixCode = static_cast<std::uint8_t>(ListSuffix::Tab);
    bullet.bulletChar = kDefaultBulletChar;
    bullet.bulletSize = -1;
    ParaFormat indented = PlainParaFormat();
    indented.leftIndent = 720;
    indented.firstLine = -360;

    struct Case
    {
        std::uint16_t cellStart; // in "abc" at 1 to 3, its mark at 4
        const char* shape;
    };
    // Starting at 3 leaves "ab" in the body and puts "c" in the cell. Starting at 4, the cell
    // holds just the paragraph mark, so its piece is an empty paragraph.
    for (const Case& test : {Case{3, "p(ab) tbl[ tr[ tc[ p(c) ] ] ] p(After)"},
                             Case{4, "p(abc) tbl[ tr[ tc[ p() ] ] ] p(After)"}}) {
        SCOPED_TRACE(test.cellStart);
        TableDocument doc;
        TextBlockBuilder& block = doc.block;
        block.Paragraph(u"abc").Format(indented, bullet);
        // The cell is built by hand because block.Cell would add a paragraph of its own, while
        // this one has to start inside "abc" and end at its mark.
        block.TableRow({HostCell{test.cellStart, 4, 0, 1000, doc.plain}});
        block.Paragraph(u"After");
        const ExportedPackage package = doc.Export();
        ASSERT_EQ(package.result, 0);
        const std::string& xml = package.Document();
        EXPECT_EQ(Skeleton(xml), test.shape);
        // The first w:p is the piece before the table and carries the numbering. A second w:numPr
        // in the cell would show one host paragraph as two list items.
        EXPECT_NE(Nth(xml, "w:p", 0).find("w:numPr"), std::string::npos);
        EXPECT_EQ(Nth(xml, "w:tbl", 0).find("w:numPr"), std::string::npos);
    }
}

TEST(ExportTables, RightMarginTabStopsAtTheCellText)
{
    // A right tab at the right margin stands where the text of the cell ends: the cell's width
    // less its borders and insets; after a nested table, still the outer cell's.
    TableDocument doc;
    TextBlockBuilder& block = doc.block;
    ParaFormat tabbed = PlainParaFormat();
    tabbed.tabs[0].kind = static_cast<std::uint8_t>(TabKind::RightMargin);
    tabbed.tabs[0].position = 0;
    CellFormat outer = Bordered(10);
    outer.leftInset = 100;
    outer.rightInset = 100;
    const std::uint16_t format = block.AddCellFormat(outer);

    // Text is added in reading order and each Format call applies to the paragraph just added. The
    // records follow once all positions are known, and the outer cell spans from the start of "in"
    // to the end of "after inner".
    const HostCell first = block.Cell(u"in", 0, 3000, format);
    block.Format(tabbed);
    const HostCell inner = block.Cell(u"inner", 0, 1000, doc.plain);
    block.Format(tabbed);
    const HostCell last = block.Cell(u"after inner", 0, 3000, format);
    block.Format(tabbed);
    block.TableRow({HostCell{first.start, last.end, 0, 3000, format}});
    block.TableRow({inner});
    block.Paragraph(u"page").Format(tabbed);
    const ExportedPackage package = doc.Export();
    ASSERT_EQ(package.result, 0);

    const std::string& xml = package.Document();
    EXPECT_EQ(Skeleton(xml), "tbl[ tr[ tc[ p(in) tbl[ tr[ tc[ p(inner) ] ] ] p(after inner) ] ] ] p(page)");
    // In the outer cell the tab stands at 3000 - 2 * (10 + 100) = 2780. The plain inner cell loses
    // nothing and keeps 1000. "after inner" returns to 2780, and "page", outside any table, uses
    // the width of the page's text, 8640.
    const char* positions[] = {"2780", "1000", "2780", "8640"};
    for (int i = 0; i < 4; ++i)
        EXPECT_NE(Nth(xml, "w:p", i).find(std::string("w:pos=\"") + positions[i] + "\""), std::string::npos)
            << i;
}
