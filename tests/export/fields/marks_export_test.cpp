// Bookmarks, hyperlinks, page numbers and fields: how the runs of a mark become
// w:bookmarkStart/w:bookmarkEnd or a complex field in the document.
#include "export/export_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <regex>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// Mark data is given without its final NUL, which the builder adds.

// The body's paragraphs without indentation and without the final section properties.
std::string Body(const ExportedPackage& package)
{
    std::string body = ElementText(package.Document(), "w:body");
    body = body.substr(0, body.find("<w:sectPr"));
    std::string out;
    for (const char c : body)
        if (c != '\n' && c != '\t')
            out.push_back(c);
    return out;
}

// A stream with a plain paragraph style, so that runs carry no properties.
HostStreamBuilder Styled()
{
    HostStreamBuilder host;
    host.Style(u"Normal");
    host.Section();
    return host;
}

ExportedPackage Export(const HostStreamBuilder& host)
{
    return ExportToMemory(host.Build());
}

// The instruction texts of the document, in order.
std::vector<std::string> Instructions(const std::string& xml)
{
    static const std::regex instr("<w:instrText xml:space=\"preserve\">([^<]*)</w:instrText>");
    std::vector<std::string> out;
    for (std::sregex_iterator it(xml.begin(), xml.end(), instr), end; it != end; ++it)
        out.push_back((*it)[1]);
    return out;
}

// Every field of every paragraph runs begin, instruction, optional separate, end; every
// bookmark start has one end, with its id, and every id is used once.
void ExpectBalanced(const std::string& xml)
{
    static const std::regex token("<w:p>|</w:p>|w:fldCharType=\"(\\w+)\"|<w:instrText|"
                                  "<w:bookmarkStart w:id=\"(\\d+)\"|<w:bookmarkEnd w:id=\"(\\d+)\"");
    std::string state = "none"; // none, begin, instr, separate
    std::map<std::string, int> starts;
    std::map<std::string, int> ends;
    for (std::sregex_iterator it(xml.begin(), xml.end(), token), end; it != end; ++it) {
        const std::string all = (*it)[0];
        if (all == "<w:p>" || all == "</w:p>") {
            EXPECT_EQ(state, "none") << "a field crosses a paragraph boundary";
        } else if ((*it)[1].matched) {
            const std::string type = (*it)[1];
            if (type == "begin") {
                EXPECT_EQ(state, "none");
                state = "begin";
            } else if (type == "separate") {
                EXPECT_EQ(state, "instr");
                state = "separate";
            } else {
                EXPECT_TRUE(state == "instr" || state == "separate") << state;
                state = "none";
            }
        } else if (all == "<w:instrText") {
            EXPECT_EQ(state, "begin");
            state = "instr";
        } else if ((*it)[2].matched) {
            ++starts[(*it)[2]];
        } else {
            EXPECT_EQ(starts.count((*it)[3]), 1u) << "an end before its start";
            ++ends[(*it)[3]];
        }
    }
    EXPECT_EQ(state, "none");
    EXPECT_EQ(starts, ends);
    for (const auto& [id, count] : starts)
        EXPECT_EQ(count, 1) << "bookmark id " << id;
}

constexpr const char* kPara = "<w:p><w:pPr><w:pStyle w:val=\"Normal\"/></w:pPr>";
std::string Text(const std::string& text)
{
    return "<w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r>";
}
std::string FldChar(const std::string& type)
{
    return "<w:r><w:fldChar w:fldCharType=\"" + type + "\"/></w:r>";
}
std::string Instr(const std::string& text)
{
    return "<w:r><w:instrText xml:space=\"preserve\">" + text + "</w:instrText></w:r>";
}

TEST(ExportMarks, BookmarkSpansItsRunsAndTakesTheNextId)
{
    HostStreamBuilder host = Styled();
    host.Block()
        .Paragraph({{u"x"}, {u"ab", 1, 1}, {u"cd", 1, 1}, {u"y"}})
        .Paragraph({{u"z", 1, 2}})
        .Mark(1, MarkKind::Bookmark, 0, u"first")
        .Mark(2, MarkKind::Bookmark, 0, u"second");
    const ExportedPackage package = Export(host);
    ASSERT_EQ(package.result, 0);
    EXPECT_EQ(Body(package), kPara + Text("x") + "<w:bookmarkStart w:id=\"0\" w:name=\"first\"/>" +
                                 Text("ab") + Text("cd") + "<w:bookmarkEnd w:id=\"0\"/>" + Text("y") +
                                 "</w:p>" + kPara + "<w:bookmarkStart w:id=\"1\" w:name=\"second\"/>" +
                                 Text("z") + "<w:bookmarkEnd w:id=\"1\"/></w:p>");
}

TEST(ExportMarks, BookmarksAreOnePairEachOrNone)
{
    HostStreamBuilder host = Styled();
    TextBlockBuilder& block = host.Block();
    // One that goes on into the next paragraph; one whose name comes again under another id; one
    // whose record is missing; one whose name lacks its NUL.
    block.Paragraph({{u"a", 1, 1}}).ContinuedParagraph(u"b");
    block.Paragraph({{u"c", 1, 2}}).Paragraph({{u"d", 1, 3}});
    block.Paragraph({{u"e", 1, 4}}).Paragraph({{u"f", 1, 5}});
    block.Mark(1, MarkKind::Bookmark, 0, u"long");
    block.Mark(2, MarkKind::Bookmark, 0, u"twice").Mark(3, MarkKind::Bookmark, 0, u"twice");
    block.Mark(5, MarkKind::Bookmark, 0, u"x\0y"s);
    const ExportedPackage package = Export(host);
    ASSERT_EQ(package.result, 0);
    const std::string body = Body(package);
    ExpectBalanced(body);
    EXPECT_EQ(CountElements(body, "w:bookmarkStart"), 2);
    for (const char* text : {">a<", ">b<", ">c<", ">d<", ">e<", ">f<"})
        EXPECT_NE(body.find(text), std::string::npos) << text;
}

TEST(ExportMarks, BookmarkKeepsOnePairAcrossParagraphsCellsAndBlocks)
{
    HostStreamBuilder host = Styled();
    TextBlockBuilder& block = host.Block();
    const std::uint16_t plain = block.AddCellFormat(PlainCellFormat());
    // "span" goes on through an empty paragraph, two cells and out of the table.
    block.Paragraph({{u"a", 1, 1}}).ContinuedParagraph(u"");
    HostCell first;
    first.start = block.NextPosition();
    block.ContinuedParagraph(u"b");
    first.end = static_cast<std::uint16_t>(block.NextPosition() - 1);
    first.width = 1000;
    first.format = plain;
    HostCell second;
    second.start = block.NextPosition();
    block.ContinuedParagraph(u"c");
    second.end = static_cast<std::uint16_t>(block.NextPosition() - 1);
    second.left = 1000;
    second.width = 1000;
    second.format = plain;
    block.TableRow({first, second});
    block.ContinuedParagraph(u"d").Paragraph({{u"e"}});
    // "tail" runs into the block's closing paragraph, which is not written, and on in the next
    // block's first run under another id.
    block.Paragraph({{u"f", 1, 2}}).ContinuedParagraph(u"");
    block.Mark(1, MarkKind::Bookmark, 0, u"span").Mark(2, MarkKind::Bookmark, 0, u"tail");
    host.Block().Paragraph({{u"g", 1, 3}}).Paragraph({{u"h"}}).Mark(3, MarkKind::Bookmark, 0, u"tail");
    const ExportedPackage package = Export(host);
    ASSERT_EQ(package.result, 0);
    const std::string body = Body(package);
    ExpectBalanced(body);
    EXPECT_EQ(CountElements(body, "w:tc"), 2);
    EXPECT_EQ(CountElements(body, "w:bookmarkStart"), 2);
    EXPECT_NE(body.find("<w:bookmarkStart w:id=\"0\" w:name=\"span\"/>" + Text("a")), std::string::npos);
    EXPECT_NE(body.find(Text("d") + "<w:bookmarkEnd w:id=\"0\"/>"), std::string::npos);
    EXPECT_NE(body.find("<w:bookmarkStart w:id=\"1\" w:name=\"tail\"/>" + Text("f")), std::string::npos);
    EXPECT_NE(body.find(Text("g") + "<w:bookmarkEnd w:id=\"1\"/>"), std::string::npos);
}

TEST(ExportMarks, ABookmarkOpenOverABlockOfOnlyAClosingParagraphEndsBeforeTheNextBlocksMark)
{
    // "bm" runs into the closing paragraphs of the first two blocks (the second holds nothing
    // else); the last block begins with a link whose id is the bookmark's in the block before.
    HostStreamBuilder host = Styled();
    host.Block().Paragraph({{u"a", 1, 1}}).ContinuedParagraph(u"").Mark(1, MarkKind::Bookmark, 0, u"bm");
    host.Block().Paragraph({{u"", 1, 1}}).Mark(1, MarkKind::Bookmark, 0, u"bm");
    host.Block().Paragraph({{u"link", 1, 1}, {u" after"}}).Mark(1, MarkKind::Hyperlink, 0, u"http://x.test/");
    const ExportedPackage package = Export(host);
    ASSERT_EQ(package.result, 0);
    const std::string body = Body(package);
    ExpectBalanced(body);
    EXPECT_EQ(body, kPara + "<w:bookmarkStart w:id=\"0\" w:name=\"bm\"/>"s + Text("a") + "</w:p>" + kPara +
                        "<w:bookmarkEnd w:id=\"0\"/>" + FldChar("begin") +
                        Instr(" HYPERLINK \"http://x.test/\" ") + FldChar("separate") + Text("link") +
                        FldChar("end") + Text(" after") + "</w:p>");
}

TEST(ExportMarks, ShuffledMarksStayBalanced)
{
    // Runs of bookmarks, links and fields in random order, going on over paragraph marks, empty
    // paragraphs, empty runs and the end of a block.
    std::mt19937 random(7);
    const auto pick = [&](std::uint32_t n) { return static_cast<std::uint16_t>(random() % n); };
    for (int round = 0; round < 40; ++round) {
        HostStreamBuilder host = Styled();
        for (int b = 0; b < 2; ++b) {
            TextBlockBuilder& block = host.Block();
            for (int i = 0; i < 10; ++i) {
                switch (pick(5)) {
                case 0:
                    block.ContinuedParagraph(pick(3) == 0 ? u"" : u"on");
                    break;
                case 1:
                    block.EmptyRun(1, pick(5)).Paragraph({{u"x", 1, pick(5)}});
                    break;
                case 2:
                    block.Paragraph({{u"a", 1, pick(5)}, {u"b", 1, pick(5)}, {u"c", 1, pick(5)}});
                    break;
                default:
                    block.Paragraph({{u"p", 1, pick(5)}, {u"q", 1, pick(5)}});
                    break;
                }
            }
            block.Mark(1, MarkKind::Bookmark, 0, u"one")
                .Mark(2, MarkKind::Hyperlink, 0, u"http://a.example/");
            block.Mark(3, MarkKind::Bookmark, 0, b == 0 ? u"three" : u"four");
            block.Mark(4, MarkKind::FieldRecord, 0, u"DATE\0\\@ \"d.M.\"\0"s);
        }
        const ExportedPackage package = Export(host);
        ASSERT_EQ(package.result, 0) << round;
        ExpectBalanced(Body(package));
    }
}

TEST(ExportMarks, HyperlinksAreFieldsWithQuotedArguments)
{
    const struct
    {
        MarkKind kind;
        std::u16string data;
        std::string instruction;
    } cases[] = {
        {MarkKind::LocalLink, u"place", " HYPERLINK \\l \"place\" "},
        {MarkKind::Hyperlink, u"http://x.org/a b", " HYPERLINK \"http://x.org/a b\" "},
        // Backslashes are doubled; a drive letter gets its scheme.
        {MarkKind::Hyperlink, u"C:\\dir\\f.doc", " HYPERLINK \"file:///C:\\\\dir\\\\f.doc\" "},
        // A quote cannot end the argument early and smuggle in switches.
        {MarkKind::Hyperlink, u"http://x.org/\" \\l \"evil",
         " HYPERLINK \"http://x.org/%22 \\\\l %22evil\" "},
        {MarkKind::LocalLink, u"in\"side", " HYPERLINK \\l \"inside\" "},
    };
    for (const auto& c : cases) {
        HostStreamBuilder host = Styled();
        host.Block().Paragraph({{u"go", 1, 7}, {u"!"}}).Mark(7, c.kind, 0, c.data);
        const ExportedPackage package = Export(host);
        ASSERT_EQ(package.result, 0);
        const std::string body = Body(package);
        EXPECT_EQ(Instructions(body), std::vector<std::string>{c.instruction});
        EXPECT_EQ(body, kPara + FldChar("begin") + Instr(c.instruction) + FldChar("separate") + Text("go") +
                            FldChar("end") + Text("!") + "</w:p>");
    }
}

TEST(ExportMarks, LinksAndFieldsResumeInEachParagraph)
{
    HostStreamBuilder host = Styled();
    TextBlockBuilder& block = host.Block();
    // The link's run goes on through two paragraph marks; no run starts in the later paragraphs.
    block.Paragraph({{u"one", 1, 1}})
        .ContinuedParagraph(u"two")
        .ContinuedParagraph(u"")
        .ContinuedParagraph(u"three");
    block.Paragraph({{u"page", 1, 2}}).ContinuedParagraph(u"more");
    block.Mark(1, MarkKind::LocalLink, 0, u"target");
    block.Mark(2, MarkKind::FieldRecord, 0, u"DATE\0\\@ \"d.M.yyyy\"\0"s);
    const ExportedPackage package = Export(host);
    ASSERT_EQ(package.result, 0);
    const std::string body = Body(package);
    ExpectBalanced(body);
    // The empty paragraph has no character to carry the link.
    EXPECT_EQ(Instructions(body), (std::vector<std::string>{
                                      " HYPERLINK \\l \"target\" ",
                                      " HYPERLINK \\l \"target\" ",
                                      " HYPERLINK \\l \"target\" ",
                                      " DATE \\@ \"d.M.yyyy\" ",
                                      " DATE \\@ \"d.M.yyyy\" ",
                                  }));
    EXPECT_NE(body.find(FldChar("separate") + Text("three") + FldChar("end")), std::string::npos);
    EXPECT_NE(body.find(FldChar("separate") + Text("more") + FldChar("end")), std::string::npos);
}

TEST(ExportMarks, MarksStayBalancedInCellsAndAcrossBlocks)
{
    HostStreamBuilder host = Styled();
    TextBlockBuilder& first = host.Block();
    const std::uint16_t plain = first.AddCellFormat(PlainCellFormat());
    first.Paragraph({{u"before", 1, 1}});
    // A link that runs from the first cell into the second, and a bookmark in the second.
    HostCell a;
    a.start = first.NextPosition();
    first.Paragraph({{u"A", 1, 1}});
    a.end = static_cast<std::uint16_t>(first.NextPosition() - 1);
    a.width = 1000;
    a.format = plain;
    HostCell b;
    b.start = first.NextPosition();
    first.ContinuedParagraph(u"B").Paragraph({{u"mark", 1, 2}});
    b.end = static_cast<std::uint16_t>(first.NextPosition() - 1);
    b.left = 1000;
    b.width = 1000;
    b.format = plain;
    first.TableRow({a, b});
    // The link runs on into the block's closing paragraph, which is not written.
    first.Paragraph({{u"after", 1, 1}}).ContinuedParagraph(u"");
    first.Mark(1, MarkKind::Hyperlink, 0, u"http://a.example/");
    first.Mark(2, MarkKind::Bookmark, 0, u"cell");
    // The next block numbers its marks anew and holds the same bookmark name again.
    host.Block()
        .Paragraph({{u"x", 1, 1}})
        .Paragraph({{u"y", 1, 2}})
        .Mark(1, MarkKind::Bookmark, 0, u"cell")
        .Mark(2, MarkKind::PageNumber, PageNumberMarkValue(6, 1));
    const ExportedPackage package = Export(host);
    ASSERT_EQ(package.result, 0);
    const std::string body = Body(package);
    ExpectBalanced(body);
    EXPECT_EQ(CountElements(body, "w:tc"), 2);
    EXPECT_EQ(Instructions(body).size(), 5u); // before, A, B, after, and the page number
    EXPECT_EQ(CountElements(body, "w:bookmarkStart"), 1);
    EXPECT_EQ(Instructions(body).back(), " PAGE \\* ROMAN \\* MERGEFORMAT ");
}

TEST(ExportMarks, PageNumbersAndFieldRecords)
{
    const struct
    {
        MarkKind kind;
        std::uint32_t value;
        std::u16string data;
        std::string expected; // the paragraph's runs
    } cases[] = {
        {MarkKind::PageNumber, PageNumberMarkValue(7, 1), u"",
         FldChar("begin") + Instr(" PAGE \\* roman \\* MERGEFORMAT ") + FldChar("separate") + Text("3") +
             FldChar("end")},
        {MarkKind::PageNumber, PageNumberMarkValue(3, 1), u"",
         FldChar("begin") + Instr(" PAGE \\* Arabic \\* MERGEFORMAT ") + FldChar("separate") + Text("3") +
             FldChar("end")},
        // No value: the text stays as it is.
        {MarkKind::PageNumber, 0, u"", Text("3")},
        {MarkKind::FieldRecord, 0, u"DATE\0\\@ \"d MMM\"\0"s,
         FldChar("begin") + Instr(" DATE \\@ \"d MMM\" ") + FldChar("separate") + Text("3") + FldChar("end")},
        // An index entry shows no result.
        {MarkKind::FieldRecord, 0, u"XE\0\"entry\"\0"s,
         FldChar("begin") + Instr(" XE \"entry\" ") + Text("3") + FldChar("end")},
        // Fields the host keeps as text, unknown names and records too short to hold a name.
        {MarkKind::FieldRecord, 0, u"EMBED\0Paint\0"s, Text("3")},
        {MarkKind::FieldRecord, 0, u"NOSUCH\0"s, Text("3")},
        {MarkKind::FieldRecord, 0, u"\0\0"s, Text("3")},
        {MarkKind::Instruction, 0, u"MERGEFIELD Name",
         FldChar("begin") + Instr(" MERGEFIELD Name ") + FldChar("separate") + Text("3") + FldChar("end")},
        // An empty instruction leaves the result as plain text instead of failing the export.
        {MarkKind::Instruction, 0, u"\0"s, Text("3")},
        // Kinds the document has no form for.
        {MarkKind::Plain, 0, u"x", Text("3")},
        {static_cast<MarkKind>(5), 0, u"x", Text("3")},
    };
    for (const auto& c : cases) {
        HostStreamBuilder host = Styled();
        host.Block().Paragraph({{u"3", 1, 9}}).Mark(9, c.kind, c.value, c.data);
        const ExportedPackage package = Export(host);
        ASSERT_EQ(package.result, 0) << c.expected;
        EXPECT_EQ(Body(package), kPara + c.expected + "</w:p>");
    }
}

TEST(ExportMarks, FormFieldsCarryTheirData)
{
    const struct
    {
        std::u16string record;
        std::string ffData;
        bool separate; // the result's text is written
    } cases[] = {
        {u"FORMCHECKBOX\0w:name w:val=\"Check1\"\0w:enabled w:val=\"true\"\0w:calcOnExit w:val=\"false\"\0"
         u"w:checked w:val=\"true\"\0w:size w:val=\"24\"\0w:sizeAuto w:val=\"false\"\0"s,
         "<w:ffData><w:name w:val=\"Check1\"/><w:enabled/><w:calcOnExit w:val=\"0\"/>"
         "<w:checkBox><w:size w:val=\"24\"/><w:default w:val=\"0\"/><w:checked/></w:checkBox></w:ffData>",
         false},
        // The text input's children in schema order, whatever order the data has.
        {u"FORMTEXT\0w:format w:val=\"UPPERCASE\"\0w:maxLength w:val=\"9\"\0w:type w:val=\"number\"\0"
         u"w:default w:val=\"a &amp; b\"\0w:enabled w:val=\"false\"\0w:helpText w:val=\"Help\"\0"s,
         "<w:ffData><w:name w:val=\"\"/><w:enabled w:val=\"0\"/><w:calcOnExit w:val=\"0\"/>"
         "<w:helpText w:type=\"text\" w:val=\"Help\"/><w:textInput><w:type w:val=\"number\"/>"
         "<w:default w:val=\"a &amp; b\"/><w:maxLength w:val=\"9\"/><w:format w:val=\"UPPERCASE\"/>"
         "</w:textInput></w:ffData>",
         true},
        {u"FORMDROPDOWN\0w:listEntry w:val=\"one\"\0w:listEntry w:val=\"two\"\0w:default w:val=\"1\"\0"
         u"w:result w:val=\"1\"\0w:statusText w:type=\"autotext\" w:val=\"Entry\"\0"s,
         "<w:ffData><w:name w:val=\"\"/><w:enabled/><w:calcOnExit w:val=\"0\"/>"
         "<w:statusText w:type=\"autoText\" w:val=\"Entry\"/><w:ddList><w:result w:val=\"1\"/>"
         "<w:default w:val=\"1\"/><w:listEntry w:val=\"one\"/><w:listEntry "
         "w:val=\"two\"/></w:ddList></w:ffData>",
         false},
    };
    for (const auto& c : cases) {
        HostStreamBuilder host = Styled();
        host.Block().Paragraph({{u"res", 1, 4}, {u"!"}}).Mark(4, MarkKind::FieldRecord, 0, c.record);
        const ExportedPackage package = Export(host);
        ASSERT_EQ(package.result, 0);
        const std::string body = Body(package);
        const std::string name(c.record.begin(), c.record.begin() + static_cast<long>(c.record.find(u'\0')));
        std::string expected = "<w:r><w:fldChar w:fldCharType=\"begin\">" + c.ffData + "</w:fldChar></w:r>" +
                               Instr(" " + name + " ");
        expected += c.separate ? FldChar("separate") + Text("res") : "";
        expected += FldChar("end") + Text("!");
        EXPECT_EQ(body, kPara + expected + "</w:p>");
    }
}

TEST(ExportMarks, FormFieldStringsKeepTheLengthsTheDocumentAllows)
{
    // 65 characters of a name, 33 of a macro name, 256 of a help text and 140 of a status text;
    // a pair of surrogates is one character, and stays whole.
    const std::u16string pair = u"\U0001D11E";
    const std::u16string name = std::u16string(64, u'n') + pair + u"cut";
    const std::u16string record = u"FORMTEXT\0w:name w:val=\""s + name + u"\"\0w:entryMacro w:val=\""s +
                                  std::u16string(40, u'm') + u"\"\0w:helpText w:val=\""s +
                                  std::u16string(300, u'h') + u"\"\0w:statusText w:val=\""s +
                                  std::u16string(139, u's') + pair + pair + u"\"\0"s;
    HostStreamBuilder host = Styled();
    host.Block().Paragraph({{u"res", 1, 4}, {u"!"}}).Mark(4, MarkKind::FieldRecord, 0, record);
    const ExportedPackage package = Export(host);
    ASSERT_EQ(package.result, 0);
    const std::string body = Body(package);
    const std::string clef = "\xF0\x9D\x84\x9E";
    EXPECT_NE(body.find("<w:name w:val=\"" + std::string(64, 'n') + clef + "\"/>"), std::string::npos)
        << body;
    EXPECT_NE(body.find("<w:entryMacro w:val=\"" + std::string(33, 'm') + "\"/>"), std::string::npos);
    EXPECT_NE(body.find("w:val=\"" + std::string(256, 'h') + "\"/>"), std::string::npos);
    EXPECT_NE(body.find("w:val=\"" + std::string(139, 's') + clef + "\"/>"), std::string::npos);
}

TEST(ExportMarks, MarkDataPastTheBlockFailsTheExport)
{
    HostStreamBuilder host = Styled();
    host.Block().Paragraph({{u"a", 1, 1}}).Mark(1, MarkKind::Bookmark, 0, u"name");
    BuiltHostStream stream = host.Build();
    // The record's length word stands right before its data.
    const std::u16string name = u"name";
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(name.data());
    auto at = std::search(stream.bytes.begin(), stream.bytes.end(), bytes, bytes + 8);
    ASSERT_NE(at, stream.bytes.end());
    std::uint8_t* length = &*at - 4;
    length[0] = 0xF0;
    length[1] = 0xFF;
    EXPECT_EQ(ExportToMemory(stream).result, 9);
}

} // namespace
