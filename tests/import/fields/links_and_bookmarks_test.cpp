// Hyperlinks and bookmarks as the host receives them: marks on the runs of the link's text, and
// bookmarks at a position.
#include "mark_import.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

DocxBuilder WithLinks(const std::string& body)
{
    DocxBuilder docx;
    docx.MainRelationship("rIdWeb", "hyperlink", "http://example.com/a", true);
    docx.MainRelationship("rIdEmpty", "hyperlink", "NULL", true);
    docx.MainRelationship("rIdInside", "hyperlink", "other.docx", false);
    docx.MainRelationship("rIdQuote", "hyperlink", "http://example.com/a&quot;b", true);
    docx.Body(body);
    return docx;
}

hosttest::Block MainBlock(const DocxBuilder& docx, const HostOptions& options = {})
{
    hosttest::HostStream stream = ImportWithOptions(docx, options);
    EXPECT_FALSE(stream.blocks.empty());
    return stream.blocks.empty() ? hosttest::Block{} : stream.blocks.front();
}

} // namespace

TEST(Hyperlinks, TargetsAndLocationsBecomeMarksOnTheLinkText)
{
    struct Case
    {
        const char* name;
        std::string attributes;
        std::vector<MarkSpan> spans;
    };
    const Case cases[] = {
        {"external", "r:id=\"rIdWeb\"", {{1, u"http://example.com/a", u"link"}}},
        {"with a location", "r:id=\"rIdWeb\" w:docLocation=\"p\"", {{1, u"http://example.com/a#p", u"link"}}},
        // An external link keeps its anchor when no w:docLocation is given.
        {"with an anchor", "r:id=\"rIdWeb\" w:anchor=\"x\"", {{1, u"http://example.com/a#x", u"link"}}},
        {"both",
         "r:id=\"rIdWeb\" w:anchor=\"x\" w:docLocation=\"p\"",
         {{1, u"http://example.com/a#p", u"link"}}},
        {"in the document", "w:anchor=\"x\"", {{2, u"x", u"link"}}},
        // A hidden bookmark is no target the host knows; the text stays a plain one.
        {"to a hidden bookmark", "w:anchor=\"_Toc123\"", {}},
        {"unknown relationship", "r:id=\"rIdNone\"", {}},
        {"empty target", "r:id=\"rIdEmpty\"", {}},
        {"internal relationship", "r:id=\"rIdInside\"", {}},
        {"nothing", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const hosttest::Block block = MainBlock(WithLinks(
            P(R("a ") + "<w:hyperlink " + c.attributes + ">" + R("link") + "</w:hyperlink>" + R(" b"))));
        EXPECT_EQ(block.Body(), u"a link b\n");
        EXPECT_EQ(MarkSpans(block), c.spans);
    }
}

TEST(Hyperlinks, EmptyLinksStillReachARun)
{
    // An empty link keeps its mark on a run of no characters; two of them in a row cannot share
    // one, so the second gets a blank of its own.
    const hosttest::Block block = MainBlock(WithLinks(
        P(R("a") + "<w:hyperlink w:anchor=\"x\"/>" + "<w:hyperlink w:anchor=\"y\"></w:hyperlink>" + R("b"))));
    EXPECT_EQ(MarkSpans(block), (std::vector<MarkSpan>{{2, u"x", u""}, {2, u"y", u" "}}));
    EXPECT_EQ(block.Body(), u"a b\n");
}

TEST(Hyperlinks, AMarkOpenAtAStoryEndStaysInThatStory)
{
    // A link field left open at the end of the body must not mark the header's text. In the
    // body it goes on to the paragraph's end.
    DocxBuilder docx;
    const std::string header = docx.AddHeader(P(R("head")));
    docx.Body(
        P("<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>HYPERLINK "
          "\"http://example.com/\"</w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" +
          R("open")) +
        "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"" + header + "\"/></w:sectPr>");
    HostOptions options;
    options.flags = kFieldLinks;
    const hosttest::HostStream stream = ImportWithOptions(docx, options);
    ASSERT_EQ(stream.blocks.size(), 1u);
    EXPECT_EQ(MarkSpans(stream.blocks[0]), (std::vector<MarkSpan>{{1, u"http://example.com/", u"open\n"}}));
    ASSERT_EQ(stream.sections.size(), 1u);
    const auto& story = stream.sections[0].stories[static_cast<int>(SectionStory::Header)];
    ASSERT_TRUE(story.has_value());
    EXPECT_EQ(story->Body(), u"head");
    EXPECT_TRUE(MarkSpans(*story).empty());
}

TEST(Hyperlinks, QuotesCannotAddSwitchesToAFieldRecord)
{
    // With field records for links, the target, location and tooltip become quoted arguments:
    // a quote inside them must not end the argument.
    HostOptions options;
    options.flags = kFieldRecords;
    options.fieldNames = {u"HYPERLINK"};
    const hosttest::Block block = MainBlock(
        WithLinks(
            P("<w:hyperlink r:id=\"rIdQuote\" w:docLocation=\"p&quot; \\o &quot;q\" w:tooltip=\"t&quot;x\" "
              "w:tgtFrame=\"_blank\">" +
              R("link") + "</w:hyperlink>")),
        options);
    const std::vector<MarkSpan> spans = MarkSpans(block);
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0].kind, 7);
    EXPECT_EQ(spans[0].text, u"link");
    EXPECT_EQ(RecordUnits(spans[0].bytes),
              u"HYPERLINK|\"http://example.com/a%22b\"|\\l \"p \\o q\"|\\o \"tx\"|\\t \"_blank\"||");
}

TEST(Bookmarks, ArePositionsOncePerNameAndId)
{
    const hosttest::Block block = MainBlock(WithLinks(
        P(R("a") + "<w:bookmarkStart w:id=\"1\" w:name=\"first\"/>" + R("b") +
          // The same name again, and another name under the same id: neither is a new bookmark.
          "<w:bookmarkStart w:id=\"2\" w:name=\"first\"/><w:bookmarkStart w:id=\"1\" w:name=\"other\"/>" +
          R("c") +
          // Hidden ones, one without a name, one inside a link.
          "<w:bookmarkStart w:id=\"3\" w:name=\"_Toc123\"/><w:bookmarkStart w:id=\"4\"/>" +
          "<w:hyperlink w:anchor=\"x\">" + "<w:bookmarkStart w:id=\"5\" w:name=\"inner\"/>" + R("d") +
          "</w:hyperlink>" + R("e") +
          // A name of four characters is never hidden.
          "<w:bookmarkStart w:id=\"6\" w:name=\"_Toc\"/>" + "<w:bookmarkEnd w:id=\"6\"/>" + R("f"))));
    EXPECT_EQ(block.Body(), u"abcdef\n");
    EXPECT_EQ(MarkSpans(block),
              (std::vector<MarkSpan>{{4, u"first", u""}, {2, u"x", u"d"}, {4, u"_Toc", u""}}));
    // The bookmarks stand before b and before f.
    ASSERT_GE(block.runs.size(), 2u);
    for (const hosttest::Run& run : block.runs) {
        if (run.markKind == 4) {
            EXPECT_TRUE(run.start == 2 || run.start == 6) << run.start;
        }
    }
}

TEST(Bookmarks, ABookmarkAtTheStartOfAParagraphTakesItsEmptyRun)
{
    // Each bookmark is a run of no characters, and the story has no two of them in a row.
    const hosttest::Block block = MainBlock(WithLinks(
        P("<w:bookmarkStart w:id=\"1\" w:name=\"one\"/>" + R("a")) +
        P("<w:bookmarkStart w:id=\"2\" w:name=\"two\"/><w:bookmarkStart w:id=\"3\" w:name=\"three\"/>" +
          R("b"))));
    EXPECT_EQ(block.Body(), u"a\nb\n");
    EXPECT_EQ(MarkSpans(block), (std::vector<MarkSpan>{{4, u"one", u""}, {4, u"two", u""}}));
}

TEST(Bookmarks, MoreMarksThanSixteenBitsCanNumber)
{
    // Ids grow through the whole conversion; every bookmark survives into the blocks.
    constexpr int kCount = 70000;
    std::string body;
    body.reserve(kCount * 80);
    for (int i = 0; i < kCount; ++i) {
        const std::string id = std::to_string(i);
        body +=
            "<w:p><w:bookmarkStart w:id=\"" + id + "\" w:name=\"b" + id + "\"/><w:r><w:t>x</w:t></w:r></w:p>";
    }
    DocxBuilder docx;
    docx.Body(body);
    const hosttest::HostStream stream = ImportWithOptions(docx, {});
    ASSERT_GE(stream.blocks.size(), 2u);
    std::size_t bookmarks = 0;
    std::u16string last;
    for (const hosttest::Block& block : stream.blocks) {
        for (const MarkSpan& span : MarkSpans(block)) {
            EXPECT_EQ(span.kind, 4);
            ++bookmarks;
            last = span.data;
        }
    }
    EXPECT_EQ(bookmarks, std::size_t{kCount});
    EXPECT_EQ(last, u"b69999");
}

TEST(Hyperlinks, ALinkFieldGoesOnThroughTheParagraphsOfItsResult)
{
    // The field's result runs over three paragraphs, the middle one empty: every character of
    // it, paragraph marks included, carries the one link.
    HostOptions options;
    options.flags = kFieldLinks;
    const hosttest::Block block = MainBlock(
        WithLinks(P(R("a") +
                    "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>HYPERLINK "
                    "\\l top</w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" +
                    R("b")) +
                  "<w:p/>" + P(R("c") + "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>" + R("d"))),
        options);
    EXPECT_EQ(block.Body(), u"ab\n\ncd\n");
    EXPECT_EQ(MarkSpans(block), (std::vector<MarkSpan>{{2, u"top", u"b\n\nc"}}));
}

TEST(Marks, EveryRecordBelongsToTheRunsThatCarryIt)
{
    // Marks taken out again (the bookmark a form field replaces, the record of a field without a
    // name) leave no record behind for a later mark to take as its own.
    HostOptions options;
    options.flags = kFieldRecords | kFieldLinks;
    options.fieldNames = {u"FORMTEXT", u"REF"};
    const std::string form = "<w:r><w:fldChar w:fldCharType=\"begin\"><w:ffData><w:name w:val=\"Text1\"/>"
                             "<w:textInput/></w:ffData></w:fldChar></w:r><w:r><w:instrText> FORMTEXT "
                             "</w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" +
                             R("form") + "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
    const std::string blank = "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>   "
                              "</w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" +
                              R("blank") + "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
    const hosttest::Block block =
        MainBlock(WithLinks(P(R("a") + "<w:bookmarkStart w:id=\"1\" w:name=\"Text1\"/>" + form + blank +
                              "<w:bookmarkStart w:id=\"2\" w:name=\"after\"/>" + R("b") +
                              "<w:hyperlink r:id=\"rIdWeb\">" + R("link") + "</w:hyperlink>")),
                  options);
    EXPECT_EQ(block.Body(), u"aformblankblink\n");
    const std::vector<MarkSpan> spans = MarkSpans(block);
    ASSERT_EQ(spans.size(), 3u);
    EXPECT_EQ(spans[0].kind, 7);
    EXPECT_EQ(spans[0].text, u"form");
    EXPECT_EQ(spans[1], (MarkSpan{4, u"after", u""}));
    EXPECT_EQ(spans[2], (MarkSpan{1, u"http://example.com/a", u"link"}));
    // One record for each mark that runs carry, of the kind they carry, and no other.
    std::map<std::uint16_t, std::uint8_t> carried;
    for (const hosttest::Run& run : block.runs) {
        if (run.markId != 0)
            carried[run.markId] = run.markKind;
    }
    ASSERT_EQ(block.marks.size(), carried.size());
    for (const hosttest::Mark& mark : block.marks) {
        ASSERT_TRUE(carried.contains(mark.id)) << mark.id;
        EXPECT_EQ(mark.kind, carried[mark.id]) << mark.id;
    }
}

TEST(Hyperlinks, AnEmptyLinkInAnInstructionLeavesNeitherTextNorItsRecord)
{
    // The link inside the field's instruction has no text and cannot share the bookmark's empty
    // run: it goes, and the next link, which takes its id again, keeps its own target.
    const hosttest::Block block = MainBlock(WithLinks(P(
        R("a") + "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>IF </w:instrText></w:r>" +
        "<w:bookmarkStart w:id=\"1\" w:name=\"in\"/><w:hyperlink w:anchor=\"x\"/>" +
        "<w:r><w:instrText> = 1 yes</w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" +
        R("yes") + "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>" + "<w:hyperlink w:anchor=\"y\">" +
        R("link") + "</w:hyperlink>")));
    EXPECT_EQ(block.Body(), u"ayeslink\n");
    EXPECT_EQ(MarkSpans(block), (std::vector<MarkSpan>{{4, u"in", u""}, {2, u"y", u"link"}}));
    EXPECT_EQ(block.marks.size(), 2u);
}
