// Fields as the host receives them: the result text, never the instruction; page numbers,
// symbols and links as marks or characters; field records when the host asks for them.
#include "mark_import.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// `type` goes into the attribute as it is, so it has to be begin, separate or end. Each mark sits
// in a run of its own, which lets a case leave one out or put one where no field is open.
std::string Char(const char* type)
{
    return std::string("<w:r><w:fldChar w:fldCharType=\"") + type + "\"/></w:r>";
}

// The text is pasted in unescaped: quotes are fine inside an element, but the caller would have to
// escape & or <. xml:space keeps the blanks at both ends, which matter where an instruction comes
// in pieces, as with "DATE" followed by " \@ x".
std::string Instr(const std::string& text)
{
    return "<w:r><w:instrText xml:space=\"preserve\">" + text + "</w:instrText></w:r>";
}

// A complex field: begin, instruction, separate, result, end.
std::string Field(const std::string& instruction, const std::string& result)
{
    // The whole instruction lands in one w:instrText, so the markup of an inner field cannot be
    // passed as `instruction`. Cases with nested, split or unseparated fields put their sequence
    // together from Char and Instr instead.
    return Char("begin") + Instr(instruction) + Char("separate") + R(result) + Char("end");
}

// Hands back the first block alone, so a body long enough to fill several blocks would be compared
// only in part.
hosttest::Block MainBlock(const std::string& body, const HostOptions& options = {})
{
    DocxBuilder docx;
    docx.Body(body);
    hosttest::HostStream stream = ImportWithOptions(docx, options);
    // The fatal ASSERT macros need a void function, so the failure is only recorded here. The
    // caller then gets an empty block, since front() on an empty vector is undefined.
    EXPECT_FALSE(stream.blocks.empty());
    return stream.blocks.empty() ? hosttest::Block{} : stream.blocks.front();
}

// `sectPr` is markup placed inside w:sectPr after the footer reference; the page number cases use
// it to set the section's number format and start.
hosttest::Block FooterBlock(const std::string& footer, const std::string& sectPr = "")
{
    DocxBuilder docx;
    // The footer has to be added before the body is written, because the section properties refer
    // to it by this id.
    const std::string id = docx.AddFooter(footer);
    docx.Body(P(R("body")) + "<w:sectPr><w:footerReference w:type=\"default\" r:id=\"" + id + "\"/>" +
              sectPr + "</w:sectPr>");
    hosttest::HostStream stream = ImportWithOptions(docx, {});
    EXPECT_EQ(stream.sections.size(), 1u);
    if (stream.sections.empty())
        return {};
    // Stories are indexed by the enum's value and each may be absent; a missing footer is recorded
    // as a failure and comes back as an empty block.
    const auto& story = stream.sections[0].stories[static_cast<int>(SectionStory::Footer)];
    EXPECT_TRUE(story.has_value());
    return story.value_or(hosttest::Block{});
}

} // namespace

TEST(Fields, OnlyTheResultIsText)
{
    struct Case
    {
        const char* name;
        std::string content;
        std::u16string text;
    };
    // The nested cases check that an inner separator or end is not taken for the outer one. In
    // "nested in an instruction" the inner separator comes first; if it opened the outer result,
    // "leak" would show up before "yes".
    const Case cases[] = {
        {"unknown field", R("a") + Field("MERGEFIELD name", "result") + R("b"), u"aresultb"},
        {"formula", Field(" = 2 + 3 ", "5"), u"5"},
        {"instruction in pieces",
         Char("begin") + Instr("DATE") + Instr(" \\@ x") + Char("separate") + R("today") + Char("end"),
         u"today"},
        {"without a separator", Char("begin") + Instr("TOC \\o") + Char("end") + R("x"), u"x"},
        // A page number is the host's own: in the body it leaves nothing.
        {"page in the body", R("p") + Field("PAGE", "3") + R("q"), u"pq"},
        {"instruction text outside a field", Instr("plain"), u"plain"},
        {"simple field", "<w:fldSimple w:instr=\"AUTHOR\">" + R("me") + "</w:fldSimple>", u"me"},
        {"simple page field",
         R("[") + "<w:fldSimple w:instr=\" PAGE \">" + R("9") + "</w:fldSimple>" + R("]"), u"[]"},
        // A field nested in another's instruction is part of that instruction, result and all.
        {"nested in an instruction",
         Char("begin") + Instr("IF ") + Field("MERGEFIELD x", "leak") + Instr(" = 1 \"yes\"") +
             Char("separate") + R("yes") + Char("end"),
         u"yes"},
        {"nested in a result",
         Char("begin") + Instr("IF 1 = 1") + Char("separate") + Field("AUTHOR", "inner") + R("!") +
             Char("end"),
         u"inner!"},
        // Inside a suppressed result nothing shows, whatever field it is.
        {"nested in a page number",
         Char("begin") + Instr("PAGE") + Char("separate") + Field("AUTHOR", "inner") + Char("end") + R("z"),
         u"z"},
        {"end without begin", R("a") + Char("end") + Char("separate") + R("b"), u"ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const hosttest::Block block = MainBlock(P(c.content));
        // The body's text includes the paragraph mark, which the table leaves out.
        EXPECT_EQ(block.Body(), c.text + u"\n");
        // No option flags are set, so even fields such as AUTHOR, which could become records,
        // leave plain text and no mark.
        EXPECT_TRUE(MarkSpans(block).empty());
    }
}

TEST(Fields, PageNumbersInFootersAreMarks)
{
    struct Case
    {
        const char* name;
        std::string instruction;
        std::string sectPr;
        std::uint16_t style;
        std::uint16_t start;
    };
    // The expected styles are 3 for decimal, 5 for upper letters, 6 for upper Roman and 7 for
    // lower Roman. The field's own switch gives the style; without one the section's w:fmt does,
    // and decimal is the default. A missing w:start counts as 1, while an explicit 0 stays 0.
    const Case cases[] = {
        {"decimal", "PAGE", "", 3, 1},
        {"lower Roman, the first switch only", "PAGE \\* roman \\* MERGEFORMAT", "", 7, 1},
        {"upper letters", "PAGE \\* ALPHABETIC", "", 5, 1},
        {"the section's format", "PAGE", "<w:pgNumType w:fmt=\"upperRoman\"/>", 6, 1},
        {"a given start", "PAGE", "<w:pgNumType w:start=\"0\"/>", 3, 0},
        {"a start of 5", "PAGE \\* roman", "<w:pgNumType w:start=\"5\"/>", 7, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const hosttest::Block block =
            FooterBlock(P(R("Page ") + Field(c.instruction, "12") + R(" end")), c.sectPr);
        // The stored result "12" is dropped and the mark covers no characters, so the blanks of
        // "Page " and " end" meet. A footer's text ends without the paragraph mark that a body
        // has.
        EXPECT_EQ(block.Body(), u"Page  end");
        const std::vector<MarkSpan> spans = MarkSpans(block);
        ASSERT_EQ(spans.size(), 1u);
        EXPECT_EQ(spans[0].kind, 3);
        EXPECT_EQ(spans[0].text, u"");
        EXPECT_EQ(spans[0].value, PageNumberMarkValue(c.style, c.start));
    }
}

TEST(Fields, APageFieldInsideAnInstructionIsNoPageNumber)
{
    struct Case
    {
        const char* name;
        std::string content;
        std::u16string text;
        std::size_t pageMarks;
    };
    const Case cases[] = {
        // The page field only feeds the condition: the footer shows the condition's result.
        {"in a condition",
         Char("begin") + Instr("IF ") + Field("PAGE", "1") + Instr(" = 1 \"First\" \"\"") + Char("separate") +
             R("First") + Char("end"),
         u"First", 0},
        // Parsed at its own end, a page field still numbers the page.
        {"without a separator", R("p ") + Char("begin") + Instr("PAGE") + Char("end"), u"p ", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const hosttest::Block block = FooterBlock(P(c.content));
        EXPECT_EQ(block.Body(), c.text);
        // Counts marks of kind 3, the page numbers, and passes over other kinds.
        std::size_t pageMarks = 0;
        for (const MarkSpan& span : MarkSpans(block))
            pageMarks += span.kind == 3 ? 1 : 0;
        EXPECT_EQ(pageMarks, c.pageMarks);
    }
}

TEST(Fields, SymbolFieldsInsertTheirCharacter)
{
    struct Case
    {
        const char* name;
        std::string content;
        std::u16string text;
        std::u16string face; // of the symbol's run; empty: not checked
        std::int16_t height; // of the symbol's run; 0: not checked
    };
    // The code becomes one UTF-16 unit: 183 is 0xB7, and 0xF0B7 loses its 0xF000 to give the same
    // character. 70000 is above 65535 and inserts nothing. "065" is not read as a code, so the
    // field's own result "r" stays. Heights are negative twentieths of a point: 10 gives -200, and
    // "10,5" gives -210 with the comma as decimal sign.
    const Case cases[] = {
        {"font and size", Field("SYMBOL 183 \\f Symbol \\s 10", ""), u"\u00B7", u"Symbol", -200},
        {"hexadecimal, quoted font", Field("SYMBOL 0xF0B7 \\f \"Wingdings\"", ""), u"\u00B7", u"Wingdings",
         0},
        {"size with decimals", Field("SYMBOL 97 \\s 10,5", ""), u"a", u"", -210},
        // Parsed at its end, the field's character is its result all the same.
        {"without a separator", Char("begin") + Instr("SYMBOL 65") + Char("end"), u"A", u"", 0},
        {"beyond one unit", Field("SYMBOL 70000", ""), u"", u"", 0},
        {"a leading zero", Field("SYMBOL 065", "r"), u"r", u"", 0},
        // A symbol keeps its case in a caps run.
        {"in a caps run",
         Char("begin") + Instr("SYMBOL 97 \\f Symbol") +
             "<w:r><w:rPr><w:caps/></w:rPr><w:fldChar w:fldCharType=\"separate\"/></w:r>" + Char("end"),
         u"a", u"Symbol", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const hosttest::Block block = MainBlock(P(R("[") + c.content + R("]")));
        EXPECT_EQ(block.Body(), u"[" + c.text + u"]\n");
        if (c.face.empty() && c.height == 0)
            continue;
        const hosttest::Run* symbol = nullptr;
        for (const hosttest::Run& run : block.runs) {
            // Positions count from 1: the bracket is at 1 and the symbol at 2. Asking for length 1
            // also proves that the symbol was not merged with a bracket beside it.
            if (run.start == 2 && run.length == 1)
                symbol = &run;
        }
        ASSERT_NE(symbol, nullptr) << "the symbol is a run of its own";
        // Format numbers count from 1. A run with format 0 would wrap to a huge index, which at()
        // answers with an exception instead of a read outside the table.
        const hosttest::CharFormatEntry& format = block.charFormats.at(symbol->format - 1u);
        if (!c.face.empty()) {
            EXPECT_EQ(format.faceName, c.face);
        }
        if (c.height != 0) {
            EXPECT_EQ(format.font.height, c.height);
        }
    }
}

TEST(Fields, HyperlinkFieldsBecomeLinksWhenTheHostAsks)
{
    struct Case
    {
        const char* name;
        std::string instruction;
        std::uint32_t flags;
        std::vector<MarkSpan> spans;
    };
    // Kind 1 is a link to a target, with the location joined on after "#"; kind 2 is a link to a
    // place in the document itself. An instruction with neither gives no mark even when links are
    // asked for.
    const Case cases[] = {
        {"target and location",
         "HYPERLINK \"http://example.com/\" \\l \"top\"",
         kFieldLinks,
         {{1, u"http://example.com/#top", u"site"}}},
        {"location only", "HYPERLINK \\l \"top\"", kFieldLinks, {{2, u"top", u"site"}}},
        {"not asked for", "HYPERLINK \"http://example.com/\"", 0, {}},
        {"nothing to link to", "HYPERLINK", kFieldLinks, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostOptions options;
        options.flags = c.flags;
        const hosttest::Block block = MainBlock(P(R("a") + Field(c.instruction, "site") + R("b")), options);
        // The text is the same in each case, so turning links on or off may change the marks but
        // not the characters.
        EXPECT_EQ(block.Body(), u"asiteb\n");
        EXPECT_EQ(MarkSpans(block), c.spans);
    }

    // A link field without a result still carries its mark.
    HostOptions options;
    options.flags = kFieldLinks;
    const hosttest::Block empty = MainBlock(
        P(R("a") + Char("begin") + Instr("HYPERLINK \\l x") + Char("separate") + Char("end") + R("b")),
        options);
    EXPECT_EQ(MarkSpans(empty), (std::vector<MarkSpan>{{2, u"x", u""}}));
}

TEST(Fields, FieldRecordsKeepTheInstruction)
{
    HostOptions options;
    options.flags = kFieldRecords;
    // The first instruction shows the clean-up: "ref" becomes REF, and the double blank yields no
    // empty argument, so the record reads REF, _Ref1, \h.
    const hosttest::Block block =
        MainBlock(P(R("a") + Field("ref  _Ref1 \\h", "shown") + R("b") + Field("   ", "blank") +
                    "<w:fldSimple w:instr=\"NUMPAGES\">" + R("7") + "</w:fldSimple>" + Field("PAGE", "1")),
                  options);
    // The result stays as text under the record; a field without a name makes no record; PAGE is
    // never a record.
    EXPECT_EQ(block.Body(), u"ashownbblank7\n");
    const std::vector<MarkSpan> spans = MarkSpans(block);
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_EQ(spans[0].kind, 7);
    EXPECT_EQ(spans[0].text, u"shown");
    EXPECT_EQ(RecordUnits(spans[0].bytes), u"REF|_Ref1|\\h||");
    EXPECT_EQ(spans[1].text, u"7");
    EXPECT_EQ(RecordUnits(spans[1].bytes), u"NUMPAGES||");

    // The host's own list decides which fields are records; an unknown name counts as REF.
    options.fieldNames = {u" date ", u"REF"};
    // AUTHOR is a known name missing from the list, so it leaves just its text "me". NOSUCH is
    // written under the name REF and keeps its argument x.
    const hosttest::Block listed =
        MainBlock(P(Field("DATE", "today") + Field("AUTHOR", "me") + Field("NOSUCH x", "y")), options);
    const std::vector<MarkSpan> kept = MarkSpans(listed);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(RecordUnits(kept[0].bytes), u"DATE||");
    EXPECT_EQ(RecordUnits(kept[1].bytes), u"REF|x||");
    EXPECT_EQ(listed.Body(), u"todaymey\n");
}

TEST(Fields, APageNumberAlonePlacesItsParagraphAsItsFrame)
{
    struct Case
    {
        const char* xAlign;
        std::uint16_t alignment;
    };
    // 0x8000 is centred, 0x4000 is right and 0 is left. The paragraph asks for right by itself, so
    // "inside" giving 0 shows the frame winning, and "left" giving 0x4000 shows the paragraph's
    // own setting kept.
    const Case cases[] = {{"center", 0x8000}, {"outside", 0x4000}, {"inside", 0}, {"left", 0x4000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xAlign);
        // Only a paragraph that holds nothing before its page number follows the frame; "left"
        // keeps the paragraph's own alignment.
        const hosttest::Block block =
            FooterBlock(P(std::string("<w:pPr><w:framePr w:xAlign=\"") + c.xAlign +
                          "\"/><w:jc w:val=\"right\"/></w:pPr>" + Field("PAGE", "1")) +
                        P("<w:pPr><w:framePr w:xAlign=\"center\"/></w:pPr>" + R("p ") + Field("PAGE", "1")));
        ASSERT_EQ(block.paragraphs.size(), 2u);
        // Looks up the paragraph's format, numbered from 1, and keeps just the two alignment bits
        // so that other flags cannot disturb the comparison.
        const auto flags = [&](std::size_t i) {
            return block.paraFormats.at(block.paragraphs[i].format - 1u).format.flags & 0xC000;
        };
        EXPECT_EQ(flags(0), c.alignment);
        // The second paragraph has text before its number and no w:jc, so its centred frame must
        // leave it at 0.
        EXPECT_EQ(flags(1), 0);
        EXPECT_EQ(MarkSpans(block).size(), 2u);
    }
}
