// The stories of a document as the host receives them: the main story with its sections, and the
// header and footer stories that each section holds or shares.
#include "frame/error.h"
#include "import/text/imported_document.h"
#include "run_import.h"
#include "support/host_stream_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Built by count, since a literal holding just a NUL would be read as an empty string.
const std::u16string kEnd(1, u'\0');

std::string TextParagraph(const std::string& text)
{
    return "<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>";
}

// A null `type` leaves the `w:type` attribute out altogether.
std::string Reference(const char* element, const char* type, const std::string& id)
{
    return std::string("<w:") + element + (type ? std::string(" w:type=\"") + type + "\"" : "") + " r:id=\"" +
           id + "\"/>";
}

// "(none)" keeps a slot without a story apart from one with an empty story, whose text is the
// final mark alone.
std::u16string StoryText(ImportedDocument& doc, std::size_t section, SectionStory story)
{
    const CFTextBlock* block = doc.Story(section, story);
    return block == nullptr ? u"(none)" : std::u16string(block->Text());
}

// Constructing the document runs the import, so nothing has to be done with the object.
FilterResult ImportResult(const DocxBuilder& docx)
{
    try {
        ImportedDocument doc(docx);
    } catch (const CFError& error) {
        return error.Result();
    }
    return FilterResult::Ok;
}

TEST(Stories, SectionsCarryTheirPageSetupAndColumns)
{
    DocxBuilder docx;
    docx.Body(
        TextParagraph("first") +
        "<w:p><w:pPr><w:sectPr><w:pgSz w:w=\"16838\" w:h=\"11906\" w:orient=\"landscape\"/>"
        "<w:pgMar w:top=\"-1000\" w:right=\"800\" w:bottom=\"900\" w:left=\"700\" w:header=\"400\" "
        "w:footer=\"300\" "
        "w:gutter=\"50\"/><w:cols w:num=\"2\" w:space=\"500\" w:sep=\"1\"/><w:type w:val=\"continuous\"/>"
        "</w:sectPr></w:pPr></w:p>" +
        TextParagraph("second") +
        "<w:sectPr><w:cols w:equalWidth=\"0\"><w:col w:w=\"3000\" w:space=\"400\"/><w:col w:w=\"0\"/>"
        "<w:col w:w=\"5000\"/></w:cols></w:sectPr>");
    ImportedDocument doc(docx);
    // The empty paragraph that ends the first section after text is not written.
    EXPECT_EQ(doc.Text(), u"first\nsecond\n" + kEnd);
    ASSERT_EQ(doc.sections.size(), 2u);

    const SectionHeader& first = doc.sections[0].header;
    EXPECT_EQ(first.pageWidth, 16838u);
    EXPECT_EQ(first.pageHeight, 11906u);
    EXPECT_EQ(first.margins[static_cast<int>(MarginSide::Left)], 700);
    // The source gives -1000; the host receives the distance without its sign.
    EXPECT_EQ(first.margins[static_cast<int>(MarginSide::Top)], 1000);
    EXPECT_EQ(first.margins[static_cast<int>(MarginSide::Right)], 800);
    EXPECT_EQ(first.margins[static_cast<int>(MarginSide::Bottom)], 900);
    // Distances are kept by story. The slot of the first-page footer holds the same 300 that
    // `w:footer` gives.
    EXPECT_EQ(first.distances[static_cast<int>(SectionStory::Header)], 400);
    EXPECT_EQ(first.distances[static_cast<int>(SectionStory::FirstFooter)], 300);
    EXPECT_TRUE(HasFlag(first.sectionFlags, SectionFlag::Landscape));
    EXPECT_TRUE(HasFlag(first.sectionFlags, SectionFlag::StartContinuous));
    EXPECT_EQ(doc.sections[0].columns.columnCount, 2);
    EXPECT_EQ(doc.sections[0].columns.columnSpacing, 500u);
    EXPECT_NE(doc.sections[0].columns.lineBetween, 0);

    // The second section starts again from the defaults; a w:col without a width is skipped.
    const HostSectionEntry& second = doc.sections[1];
    EXPECT_EQ(second.header.pageWidth, 12240u);
    EXPECT_TRUE(HasFlag(second.header.sectionFlags, SectionFlag::Portrait));
    // Three `w:col` elements leave two columns: the middle one has width 0, and the third moves up
    // to index 1. The checks below need both, hence the `ASSERT`.
    ASSERT_EQ(second.columns.columnCount, 2);
    EXPECT_EQ(second.ColumnWidth(0), 3000u);
    EXPECT_EQ(second.ColumnWidth(1), 5000u);
    EXPECT_EQ(second.ColumnGap(0), 400u);

    // The document takes the first section's page.
    EXPECT_EQ(doc.Settings().pageWidth, 16838u);
    EXPECT_EQ(doc.Settings().margins[static_cast<int>(MarginSide::Top)], 1000);

    // Each section's text is referenced from the main block.
    const std::span<const SectionRefRecord> refs = doc.Main().SectionRefs();
    ASSERT_EQ(refs.size(), 2u);
    EXPECT_EQ(refs[0].section, 1);
    // Positions count from 1 and `last` is included. "first" and its paragraph mark take 1 to 6,
    // so the second section begins at 7.
    EXPECT_EQ(refs[0].first, 1);
    EXPECT_EQ(refs[0].last, 6);
    EXPECT_EQ(refs[1].section, 2);
    EXPECT_EQ(refs[1].first, 7);
}

TEST(Stories, BodyWithoutSectionPropertiesGetsOneDefaultSection)
{
    DocxBuilder docx;
    docx.Body(TextParagraph("only"));
    const ImportedDocument doc(docx, 1400);
    ASSERT_EQ(doc.sections.size(), 1u);
    // The sizes are in twentieths of a point, 1440 to the inch, so the default page is 8.5 by 11
    // inches with a left margin of one inch.
    EXPECT_EQ(doc.sections[0].header.pageWidth, 12240u);
    EXPECT_EQ(doc.sections[0].header.pageHeight, 15840u);
    EXPECT_EQ(doc.Settings().pageWidth, 12240u);
    EXPECT_EQ(doc.Settings().margins[static_cast<int>(MarginSide::Left)], 1440);
}

TEST(Stories, EmptyParagraphThatEndsASectionIsKeptOnlyWhenTheSectionIsOtherwiseEmpty)
{
    const std::string breakHere = "<w:p><w:pPr><w:sectPr/></w:pPr></w:p>";
    const std::string last = "<w:sectPr/>";
    struct Case
    {
        std::string body;
        std::u16string text;
    };
    // In the first row the first break closes a section that already has "a", so its paragraph
    // goes. The second break closes a section with nothing else in it, so its paragraph stays as
    // the blank line. In the second row the break opens the document and stays for the same
    // reason.
    const Case cases[] = {
        {TextParagraph("a") + breakHere + breakHere + TextParagraph("b") + last, u"a\n\nb\n" + kEnd},
        {breakHere + TextParagraph("b") + last, u"\nb\n" + kEnd},
        {TextParagraph("a") + breakHere + TextParagraph("b") + last, u"a\nb\n" + kEnd},
    };
    for (const Case& c : cases) {
        DocxBuilder docx;
        docx.Body(c.body);
        EXPECT_EQ(ImportedDocument(docx).Text(), c.text);
    }
}

TEST(Stories, TrailingParagraphsBelongToTheLastSection)
{
    // Without a w:sectPr in the body the last break inside a paragraph ends the last section,
    // which also takes the paragraphs after it.
    DocxBuilder docx;
    docx.Body(TextParagraph("a") +
              "<w:p><w:pPr><w:sectPr><w:pgSz w:w=\"10000\"/></w:sectPr></w:pPr>"
              "<w:r><w:t>b</w:t></w:r></w:p>" +
              TextParagraph("c"));
    const ImportedDocument doc(docx);
    ASSERT_EQ(doc.sections.size(), 1u);
    // 10000 is the width given inside the paragraph. The default of 12240 here would mean that a
    // new section had been started for the rest.
    EXPECT_EQ(doc.sections[0].header.pageWidth, 10000u);
    const std::span<const SectionRefRecord> refs = doc.Main().SectionRefs();
    ASSERT_EQ(refs.size(), 1u);
    EXPECT_EQ(refs[0].first, 1);
    // The one reference runs to the end of the main block's text, so "c" is covered although it
    // follows the break.
    EXPECT_EQ(refs[0].last, doc.Main().Text().size());
}

TEST(Stories, HeadersAndFootersOfEachKind)
{
    DocxBuilder docx;
    const std::string header = docx.AddHeader(TextParagraph("header"));
    const std::string first = docx.AddHeader(TextParagraph("first"));
    const std::string even = docx.AddHeader(TextParagraph("even"));
    const std::string footer = docx.AddFooter(TextParagraph("foot") + TextParagraph("er"));
    docx.Body(TextParagraph("body") + "<w:sectPr>" + Reference("headerReference", "default", header) +
              Reference("headerReference", "first", first) + Reference("headerReference", "even", even) +
              Reference("footerReference", "default", footer) + "<w:titlePg/></w:sectPr>");
    ImportedDocument doc(docx);
    ASSERT_EQ(doc.sections.size(), 1u);
    // A header or footer story closes its last paragraph with the final mark itself.
    EXPECT_EQ(StoryText(doc, 0, SectionStory::Header), u"header" + kEnd);
    EXPECT_EQ(StoryText(doc, 0, SectionStory::FirstHeader), u"first" + kEnd);
    EXPECT_EQ(StoryText(doc, 0, SectionStory::Footer), u"foot\ner" + kEnd);
    // One bit for each of the four stories checked here, so the empty footer of the title page
    // counts as content too.
    EXPECT_EQ(doc.sections[0].header.contentKinds & 0xF, 0x1 | 0x2 | 0x4 | 0x8);
    // The title page has no footer of its own, so it gets an empty one; the even page nothing.
    EXPECT_EQ(StoryText(doc, 0, SectionStory::FirstFooter), kEnd);
    EXPECT_EQ(doc.Text(), u"body\n" + kEnd);
}

TEST(Stories, FirstPageHeaderNeedsATitlePage)
{
    DocxBuilder docx;
    const std::string first = docx.AddHeader(TextParagraph("first"));
    // Neither reference counts: the first names the first page without a `w:titlePg`, and the
    // second has no `w:type` at all.
    docx.Body(TextParagraph("body") + "<w:sectPr>" + Reference("headerReference", "first", first) +
              Reference("headerReference", nullptr, first) + "</w:sectPr>");
    ImportedDocument doc(docx);
    EXPECT_EQ(doc.sections[0].header.contentKinds & 0xF, 0);
}

TEST(Stories, SectionsShareAHeaderThatIsReadOnce)
{
    DocxBuilder docx;
    const std::string header = docx.AddHeader(TextParagraph("shared"));
    const std::string other = docx.AddFooter(TextParagraph("own"));
    const std::string ref = "<w:sectPr>" + Reference("headerReference", "default", header) + "</w:sectPr>";
    // Three sections: the first names the header, the second names nothing, and the third names
    // just a footer.
    docx.Body(TextParagraph("1") + "<w:p><w:pPr>" + ref + "</w:pPr></w:p>" + TextParagraph("2") +
              "<w:p><w:pPr><w:sectPr/></w:pPr></w:p>" + TextParagraph("3") + "<w:sectPr>" +
              Reference("footerReference", "default", other) + "</w:sectPr>");
    ImportedDocument doc(docx);
    ASSERT_EQ(doc.sections.size(), 3u);
    EXPECT_EQ(StoryText(doc, 0, SectionStory::Header), u"shared" + kEnd);
    const int slot = static_cast<int>(SectionStory::Header);
    for (std::size_t i = 1; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Later sections keep the earlier reference and point to the section that holds it.
        EXPECT_EQ(doc.sections[i].blocks[slot].size(), 0u);
        // Sections are numbered from 1 here, and 0 means that nothing is inherited. The third
        // section also holds 1, not 2: it points straight to the section that has the story and
        // not to the one before it.
        EXPECT_EQ(doc.sections[i].header.inheritFrom[slot], 1);
        EXPECT_TRUE(HasFlag(doc.sections[i].header.sectionFlags, SectionFlag::InheritHeader));
    }
    EXPECT_EQ(StoryText(doc, 2, SectionStory::Footer), u"own" + kEnd);
    // The footer first appears in the third section, and inheritance runs only forwards, so the
    // second has none to refer to.
    EXPECT_EQ(doc.sections[1].header.inheritFrom[static_cast<int>(SectionStory::Footer)], 0);
}

TEST(Stories, APartThatGivesNoStoryInASlotIsPassedOverThereOnly)
{
    // A footer named as the header of every section gives no header; named as the footer of
    // the third section it gives that section's footer. An inheriting section refers to none.
    DocxBuilder docx;
    const std::string footer = docx.AddFooter(TextParagraph("foot"));
    // The id belongs to a footer part although the reference asks for a header.
    const std::string asHeader = Reference("headerReference", "default", footer);
    docx.Body(TextParagraph("1") + "<w:p><w:pPr><w:sectPr>" + asHeader + "</w:sectPr></w:pPr></w:p>" +
              TextParagraph("2") + "<w:p><w:pPr><w:sectPr/></w:pPr></w:p>" + TextParagraph("3") +
              "<w:sectPr>" + asHeader + Reference("footerReference", "default", footer) + "</w:sectPr>");
    ImportedDocument doc(docx);
    ASSERT_EQ(doc.sections.size(), 3u);
    const int header = static_cast<int>(SectionStory::Header);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(doc.sections[i].blocks[header].size(), 0u);
        // Zero in the later sections too: a reference that gave no story must not be recorded as
        // something to inherit from.
        EXPECT_EQ(doc.sections[i].header.inheritFrom[header], 0);
        EXPECT_EQ(doc.sections[i].header.contentKinds & 0x1, 0);
    }
    EXPECT_EQ(StoryText(doc, 2, SectionStory::Footer), u"foot" + kEnd);
    // The footer's bit alone. The same part failed as a header in this very section, which must
    // not rule it out as the footer.
    EXPECT_EQ(doc.sections[2].header.contentKinds & 0xF, 0x4);
}

TEST(Stories, TheHostNumbersAtMost65535Sections)
{
    // Each paragraph's section break, and the body's own section after them.
    for (const int sections : {65535, 65536}) {
        SCOPED_TRACE(sections);
        std::string body;
        // Starts at 1, because the body's own `w:sectPr` adds the last section: 65534 breaks make
        // 65535 sections, the most that 16 bits can number.
        for (int i = 1; i < sections; ++i)
            body += "<w:p><w:pPr><w:sectPr/></w:pPr></w:p>";
        DocxBuilder docx;
        docx.Body(body + "<w:sectPr/>");
        EXPECT_EQ(ImportResult(docx), sections == 65535 ? FilterResult::Ok : FilterResult::General);
    }
}

TEST(Stories, AltChunkIsNotImported)
{
    DocxBuilder docx;
    // The chunk holds a paragraph of its own, so the test would fail if only the outer element
    // were passed over. The content control at the end shows that reading goes on normally
    // afterwards.
    docx.Body("<w:altChunk r:id=\"rId99\"><w:p><w:r><w:t>hidden</w:t></w:r></w:p></w:altChunk>" +
              TextParagraph("kept") + "<w:sdt><w:sdtPr/><w:sdtContent>" + TextParagraph("tag") +
              "</w:sdtContent></w:sdt>");
    EXPECT_EQ(ImportedDocument(docx).Text(), u"kept\ntag\n" + kEnd);
}

TEST(Stories, TableParagraphsAreReadInOrder)
{
    DocxBuilder docx;
    docx.Body(
        "<w:tbl><w:tblPr/><w:tblGrid><w:gridCol w:w=\"100\"/></w:tblGrid><w:tr><w:trPr/><w:tc><w:tcPr/>" +
        TextParagraph("a") + "</w:tc><w:tc>" + TextParagraph("b") + "</w:tc></w:tr></w:tbl>" +
        TextParagraph("after"));
    // The text shows paragraph marks only; the ends of cells and rows add no characters to it.
    EXPECT_EQ(ImportedDocument(docx).Text(), u"a\nb\nafter\n" + kEnd);
}

TEST(Stories, PageBackground)
{
    struct Case
    {
        const char* background;
        std::uint32_t colour;
    };
    // The host keeps red in the lowest byte, so FF0000 becomes 0x0000FF; 00FF00 reads the same
    // either way and could not show the swap. A `v:background` inside the element cancels its
    // plain colour.
    const Case cases[] = {
        {"", kNoPageColour},
        {"<w:background w:color=\"00FF00\"/>", 0x00FF00},
        {"<w:background w:color=\"FF0000\"/>", 0x0000FF},
        {"<w:background/>", kNoPageColour},
        {"<w:background w:color=\"FF0000\"><v:background/></w:background>", kNoPageColour},
        // An automatic or unreadable colour is no page colour; black is one.
        {"<w:background w:color=\"auto\"/>", kNoPageColour},
        {"<w:background w:color=\"auto\" w:themeColor=\"text1\"/>", kNoPageColour},
        {"<w:background w:color=\"notacolour\"/>", kNoPageColour},
        {"<w:background w:color=\"000000\"/>", 0x000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.background);
        DocxBuilder docx;
        // The whole part is written out here because the background stands before the body, where
        // `Body` could not put it.
        docx.Document(std::string("<w:document ") + kDocxNamespaces + ">" + c.background + "<w:body>" +
                      TextParagraph("x") + "</w:body></w:document>");
        EXPECT_EQ(ImportedDocument(docx).Settings().pageColour, c.colour);
    }
}

TEST(Stories, MainPartThatIsNoDocument)
{
    const std::string ns = kDocxNamespaces;
    struct Case
    {
        const char* what;
        std::string document;
        FilterResult result;
    };
    // A main part that breaks off fails the import, whereas a damaged header keeps what was read
    // before the damage.
    const Case cases[] = {
        {"another root", "<w:body " + ns + "/>", FilterResult::BadInput},
        {"no body", "<w:document " + ns + "/>", FilterResult::BadInput},
        {"cut short", "<w:document " + ns + "><w:body><w:p><w:r><w:t>te", FilterResult::BadInput},
        {"a second body is ignored",
         "<w:document " + ns + "><w:body>" + TextParagraph("a") + "</w:body><w:body>" + TextParagraph("b") +
             "</w:body></w:document>",
         FilterResult::Ok},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DocxBuilder docx;
        docx.Document(c.document);
        EXPECT_EQ(ImportResult(docx), c.result);
    }
    DocxBuilder missing;
    missing.Body(TextParagraph("x")).Without("word/document.xml");
    // A package without its main part fails with another result than one whose main part is there
    // but unusable.
    EXPECT_EQ(ImportResult(missing), FilterResult::General);
}

TEST(Stories, DamagedHeaderKeepsWhatWasRead)
{
    DocxBuilder docx;
    docx.Body(TextParagraph("body") +
              "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH\"/></w:sectPr>");
    // The relationship and the part are added by hand, so that the header can break off in the
    // middle of a tag.
    docx.MainRelationship("rIdH", "header", "header9.xml");
    docx.Part("word/header9.xml",
              std::string("<w:hdr ") + kDocxNamespaces +
                  "><w:p><w:r><w:t>kept</w:t></w:r></w:p><w:p><w:r><w:t>cut</w:t></w:r><w:r <broken",
              docx_type::Word("header+xml"));
    ImportedDocument doc(docx);
    // The paragraph left open is ended and the story written.
    EXPECT_EQ(StoryText(doc, 0, SectionStory::Header), u"kept\ncut\n" + kEnd);
    EXPECT_EQ(doc.Text(), u"body\n" + kEnd);
}

TEST(Stories, LongBodyIsCutIntoManyBlocksThatKeepEveryCharacter)
{
    // Some 2.5 million characters of prose in paragraphs of a few hundred characters, with bold
    // and italic runs, as a long report would have.
    std::string body;
    std::u16string expected;
    std::uint32_t seed = 7;
    // A fixed seed makes each run of the test use the same text, and the unsigned arithmetic may
    // wrap freely. The result lies between 0 and 32767.
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    for (int paragraph = 0; paragraph < 5000; ++paragraph) {
        body += "<w:p>";
        for (int run = 0; run < 4; ++run) {
            std::string words;
            // `count` is drawn once, when the loop starts, and gives 8 to 27 words. A word is one
            // letter, a second letter repeated 2 to 7 times, and a blank.
            for (std::uint32_t word = 0, count = 8 + next() % 20; word < count; ++word) {
                words += static_cast<char>('a' + next() % 26);
                words += std::string(2 + next() % 6, static_cast<char>('a' + next() % 26));
                words += ' ';
            }
            // The second run is bold and the fourth italic, so the formatting changes at every
            // border between runs of a paragraph.
            body += run == 1   ? "<w:r><w:rPr><w:b/></w:rPr>"
                    : run == 3 ? "<w:r><w:rPr><w:i/></w:rPr>"
                               : "<w:r>";
            // Each run ends in a blank, which need not survive the reading without `xml:space`;
            // the comparison counts every character.
            body += "<w:t xml:space=\"preserve\">" + words + "</w:t></w:r>";
            expected.append(words.begin(), words.end());
        }
        body += "</w:p>";
        expected += u'\n';
    }
    DocxBuilder docx;
    docx.Body(body);
    const hosttest::HostStream stream = hosttest::ReadHostStream(ImportToStream(docx));
    EXPECT_GT(stream.blocks.size(), 100u);
    EXPECT_EQ(stream.MainText(), expected);
    // Every block ends a paragraph of its own, and the story's final mark stands only at the end.
    for (const hosttest::Block& block : stream.blocks) {
        ASSERT_FALSE(block.paragraphs.empty());
        EXPECT_LE(block.text.size(), 30001u);
    }
    // `MainText` leaves this mark out, which is why `expected` has none. In the stream it forms a
    // paragraph by itself after the last one of the body.
    EXPECT_EQ(stream.blocks.back().paragraphs.back().text, kEnd);
}

// A converter stopped after the main pass, so that drawings with captured text boxes can be
// anchored in its blocks before the text boxes are read.
class AfterMainPass
{
public:
    explicit AfterMainPass(const DocxBuilder& docx)
        : package_(docx.Build(), kPlatformHandles),
          import_(package_.MemoryHandle(), platform::kNoFile, nullptr, &word_, nullptr, 0)
    {
        // The passes are called one by one and `Run` is not, so `word_` does not become a stream
        // handle and there is no block to free.
        ReadThroughMainPass(import_);
    }
    CFImport* operator->() { return &import_; }

    // A drawing anchored in the first block; `content` is the w:txbxContent captured for it.
    DrawingObject& Add(std::uint32_t level, std::uint32_t flags, const std::string& content,
                       bool anchored = true, std::uint32_t anchorFlags = 0)
    {
        DrawingList& drawings = import_.Drawings();
        // The objects lie in a vector, so the next `Add` may move them. A reference returned by
        // this method is good only until then; tests that add several objects look them up by
        // index.
        DrawingObject& object = drawings.objects.emplace_back();
        object.level = level;
        object.flags |= flags;
        object.right = 3000;
        // The captured XML and the flag go together. With empty content neither is set, which
        // suits groups and tests that supply XML of their own.
        if (!content.empty()) {
            object.textBox.xml =
                "<w:txbxContent xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/"
                "main\">" +
                content + "</w:txbxContent>";
            object.flags |= static_cast<std::uint32_t>(DrawingFlag::TextBoxContent);
        }
        // An anchor names its object by a number that counts from 1. Right after the object was
        // appended, the size of the list is that number.
        if (anchored)
            import_.MainBlocks().front().anchors.push_back(
                {0, 0, 1, static_cast<std::uint32_t>(drawings.objects.size()), anchorFlags});
        return object;
    }

    void ReadTextBoxes() { import_.ReadTextBoxes(StoryKind::TextBox, 0, import_.MainBlocks().size()); }

    std::u16string BoxText(const DrawingObject& object)
    {
        // Block numbers count from 1 as well, so the first block of an object lies one place lower
        // in the list. Only that block is decoded, which is enough for the short texts used here.
        if (object.textBoxBlockCount == 0)
            return u"(none)";
        const TextBlockRecord& block = import_.Drawings().textBoxBlocks.at(object.firstTextBoxBlock - 1);
        return hosttest::ReadBlock(block.bytes.Bytes()).text;
    }

private:
    HostPackage package_;
    std::uint32_t word_ = 1500;
    CFImport import_;
};

TEST(Stories, TextBoxesAnchoredInTheBodyBecomeStoriesOfTheirOwn)
{
    DocxBuilder docx;
    docx.Body(TextParagraph("body"));
    AfterMainPass run(docx);
    constexpr auto kGroup = static_cast<std::uint32_t>(DrawingFlag::Group);
    constexpr auto kIgnored = static_cast<std::uint32_t>(DrawingFlag::Ignored);
    constexpr auto kContent = static_cast<std::uint32_t>(DrawingFlag::TextBoxContent);
    // The checks below use the order of these calls as indexes 0 to 6. The two objects at level 2
    // belong to the group before them and have no anchor of their own; the group's anchor is what
    // brings them in.
    run.Add(1, 0, TextParagraph("one") + TextParagraph("two"));
    run.Add(1, kGroup, "");
    run.Add(2, 0, TextParagraph("member"), false);
    run.Add(2, kIgnored, TextParagraph("ignored"), false);
    run.Add(1, 0, TextParagraph("not anchored"), false);
    // The anchor carries flag 0x1, so this box is passed over and its content stays in place.
    run.Add(1, 0, TextParagraph("done already"), true, 0x1);
    run.Add(1, 0, "<w:p/>");
    run.ReadTextBoxes();

    const std::vector<DrawingObject>& objects = run->Drawings().objects;
    // The frame less the insets and the stroke.
    EXPECT_EQ(objects[0].textWidth, 3000 - 144 - 144 - 15);
    EXPECT_EQ(run.BoxText(objects[0]), u"one\ntwo" + kEnd);
    // The list opens with the built-in empty block, so no box's story takes the first place.
    const auto opening = run->Drawings().textBoxBlocks.front().bytes.Bytes();
    const auto empty = BuiltInEmptyBlock();
    EXPECT_TRUE(std::equal(opening.begin(), opening.end(), empty.begin(), empty.end()));
    // Number 2, because the built-in empty block holds number 1.
    EXPECT_EQ(objects[0].firstTextBoxBlock, 2u);
    EXPECT_EQ(run.BoxText(objects[2]), u"member" + kEnd);
    EXPECT_EQ(objects[1].textBoxBlockCount, 0u);
    // An ignored member loses its content unread; what no anchor reaches keeps it.
    EXPECT_EQ(run.BoxText(objects[3]), u"(none)");
    EXPECT_EQ(objects[3].flags & kContent, 0u);
    EXPECT_TRUE(objects[3].textBox.xml.empty());
    EXPECT_NE(objects[4].flags & kContent, 0u);
    EXPECT_NE(objects[5].flags & kContent, 0u);
    // An empty text box of an ordinary shape gets no blocks; a text-box shape keeps its empty one.
    EXPECT_EQ(run.BoxText(objects[6]), u"(none)");
    // Reading the boxes switches the converter to another kind of story. Both values must be back
    // where they were, or what is read next would be taken for text box content.
    EXPECT_EQ(run->Drawings().current, 0u);
    EXPECT_EQ(run->CurrentStoryKind(), StoryKind::Main);

    // The same empty paragraph as in object 6, so the shape type alone makes the difference. It is
    // set before the second reading, while the reference still holds.
    DrawingObject& shape = run.Add(1, 0, "<w:p/>");
    shape.shapeType = kTextBoxShape;
    run.ReadTextBoxes();
    EXPECT_EQ(run.BoxText(run->Drawings().objects.back()), kEnd);
}

TEST(Stories, TextBoxContentThatIsNoTextBox)
{
    DocxBuilder docx;
    docx.Body(TextParagraph("body"));
    AfterMainPass run(docx);
    DrawingObject& object = run.Add(1, 0, "");
    // Set by hand, because `Add` would wrap the content in a `w:txbxContent`, and the point here
    // is a root element that is something else.
    object.textBox.xml = "<w:p xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"/>";
    object.flags |= static_cast<std::uint32_t>(DrawingFlag::TextBoxContent);
    try {
        run.ReadTextBoxes();
        // Without this line the test would pass when nothing is thrown.
        ADD_FAILURE() << "no error";
    } catch (const CFError& error) {
        EXPECT_EQ(error.Result(), FilterResult::BadStructure);
    }
}

} // namespace

TEST(Stories, AHeaderCutToItsLimitDropsTheBookmarkThatBeginsTheFirstDroppedParagraph)
{
    // A header is one block: the paragraph that ends beyond its limit goes, and with it the
    // bookmark at its first position.
    const std::string kept = TextParagraph(std::string(40000, 'a'));
    const std::string bookmark = "<w:bookmarkStart w:id=\"1\" w:name=\"Cut\"/><w:bookmarkEnd w:id=\"1\"/>";
    struct Case
    {
        const char* name;
        std::string dropped;
        // The number of bookmarks expected to survive. It also decides below where the bookmark is
        // placed.
        std::size_t marks;
    } cases[] = {
        {"a bookmark before the dropped text",
         "<w:p>" + bookmark + "<w:r><w:t>" + std::string(30000, 'b') + "</w:t></w:r></w:p>", 0},
        {"a bookmark in the kept text", "<w:p><w:r><w:t>" + std::string(30000, 'b') + "</w:t></w:r></w:p>",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocxBuilder docx;
        // With no mark expected, the bookmark sits in the paragraph to be dropped. Otherwise it
        // goes into a short paragraph ahead of the long one, well inside the limit.
        const std::string keptPart =
            c.marks == 0 ? kept : "<w:p>" + bookmark + "<w:r><w:t>a</w:t></w:r></w:p>" + kept;
        const std::string header = docx.AddHeader(keptPart + c.dropped);
        docx.Body(TextParagraph("body") + "<w:sectPr>" + Reference("headerReference", "default", header) +
                  "</w:sectPr>");
        const hosttest::HostStream stream = hosttest::ReadHostStream(ImportToStream(docx));
        ASSERT_EQ(stream.sections.size(), 1u);
        const auto& block = stream.sections[0].stories[static_cast<int>(SectionStory::Header)];
        ASSERT_TRUE(block.has_value());
        // Not a single "b" may be left: the paragraph is dropped whole and not shortened to fit.
        EXPECT_EQ(block->Body().find(u'b'), std::u16string::npos);
        EXPECT_EQ(block->marks.size(), c.marks);
        // No run may reach past the end of the text that remains after the cut.
        for (const hosttest::Run& run : block->runs)
            EXPECT_LE(run.start + run.length, block->text.size());
        // Runs refer to bookmarks by id. Their number must match the marks that are left, so that
        // no run points to a bookmark that went with its paragraph.
        EXPECT_EQ(std::count_if(block->runs.begin(), block->runs.end(),
                                [](const hosttest::Run& run) { return run.markId != 0; }),
                  static_cast<std::ptrdiff_t>(c.marks));
    }
}
