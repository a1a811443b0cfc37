/*
 * Imports small documents whole and compares the text that reaches the host stream, to show which
 * elements are read through, which are skipped with all they hold, and what becomes of parts that
 * are refused or break off. `BodyText` wraps a body in a document, and `MainText` imports it and
 * decodes the stream. `ImportResult` turns a thrown `CFError` into its result code, so that a
 * refusal can be compared like any other value.
 */
#include "frame/error.h"
#include "run_import.h"
#include "support/docx_builder.h"
#include "support/host_stream_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::u16string MainText(const DocxBuilder& docx)
{
    return hosttest::ReadHostStream(ImportToStream(docx)).MainText();
}

// The main text of a document with this body, each paragraph ending in its mark.
std::u16string BodyText(const std::string& body)
{
    DocxBuilder docx;
    docx.Body(body);
    return MainText(docx);
}

// The stream itself is dropped; `ImportToStream` has already freed the converter's block.
// Exceptions other than `CFError` pass through and fail the test.
FilterResult ImportResult(const DocxBuilder& docx)
{
    try {
        ImportToStream(docx);
    } catch (const CFError& error) {
        return error.Result();
    }
    return FilterResult::Ok;
}

} // namespace

TEST(SaxDispatch, ReadsThroughContainersAndSkipsWhatIsNotText)
{
    // Within a row the skipped text differs from the text that is kept, so a wrong result shows
    // which branch was read.
    const struct
    {
        const char* what;
        std::string body;
        const char16_t* text;
    } cases[] = {
        {"a paragraph in block sdt content",
         "<w:sdt><w:sdtPr><w:p>" + TextRun("props") + "</w:p></w:sdtPr><w:sdtContent><w:p>" + TextRun("in") +
             "</w:p></w:sdtContent></w:sdt>",
         u"in\n"},
        {"runs in paragraph custom XML",
         "<w:p>" + TextRun("a") + "<w:customXml><w:customXmlPr><w:r><w:t>x</w:t></w:r></w:customXmlPr>" +
             TextRun("b") + "</w:customXml></w:p>",
         u"ab\n"},
        {"tracked changes read as accepted",
         "<w:p>" + TextRun("kept ") + "<w:ins>" + TextRun("inserted ") +
             "</w:ins><w:del><w:r><w:delText>gone</w:delText></w:r></w:del><w:moveFrom>" + TextRun("away") +
             "</w:moveFrom><w:moveTo>" + TextRun("moved") + "</w:moveTo></w:p>",
         u"kept inserted moved\n"},
        {"alternate content whose choice needs a namespace not read",
         "<w:p>" + TextRun("a") + "<mc:AlternateContent><mc:Choice Requires=\"w14\">" + TextRun("c") +
             "</mc:Choice><mc:Fallback>" + TextRun("f") + "</mc:Fallback></mc:AlternateContent></w:p>",
         u"af\n"},
        {"WordprocessingML inside an unknown namespace",
         "<w:p>" + TextRun("a") + "<x:wrap xmlns:x=\"urn:unknown\">" + TextRun("hidden") + "</x:wrap></w:p>",
         u"a\n"},
        {"an element that no dispatcher names",
         "<w:p><w:unheardOf>" + TextRun("no") + "</w:unheardOf>" + TextRun("yes") + "</w:p>", u"yes\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(BodyText(c.body), c.text);
    }
}

TEST(SaxDispatch, FollowsElementsNestedDeeperThanItsFirstStacks)
{
    std::string body;
    // Each turn opens two elements, so the paragraph lies 80 levels below the body.
    for (int i = 0; i < 40; ++i)
        body += "<w:sdt><w:sdtContent>";
    body += "<w:p>" + TextRun("deep") + "</w:p>";
    for (int i = 0; i < 40; ++i)
        body += "</w:sdtContent></w:sdt>";
    EXPECT_EQ(BodyText(body), u"deep\n");
}

TEST(SaxDispatch, RefusesADocumentTypeInTheMainPartAndSkipsItElsewhere)
{
    // The entities multiply: `a` is 10 characters, `b` is six of those and `c` six of `b`, so one
    // `&c;` would expand to 360.
    const std::string laughs =
        "<!DOCTYPE w:document [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;\">]>";
    DocxBuilder main;
    main.Document(laughs + "<w:document" + kDocxNamespaces + "><w:body><w:p>" + TextRun("&c;") +
                  "</w:p></w:body></w:document>");
    // The main part is refused outright and not read with the entity left out, since there is no
    // document without it.
    EXPECT_EQ(ImportResult(main), FilterResult::BadInput);

    // Any other part with one is not read, and the document is.
    DocxBuilder settings;
    settings.Body("<w:p>" + TextRun("text") + "</w:p>");
    settings.Part("word/settings.xml",
                  laughs + "<w:settings" + kDocxNamespaces +
                      "><w:defaultTabStop w:val=\"&c;\"/></w:settings>",
                  docx_type::Word("settings+xml"));
    EXPECT_EQ(MainText(settings), u"text\n");
}

TEST(SaxDispatch, LeavesNothingOfAPartThatEndsEarlyToTheNext)
{
    // The header breaks off inside a run; the footer that is read next has an element at the
    // same depth that installs nothing, whose end must not reach the header's handlers.
    DocxBuilder docx;
    // The part stops with the paragraph, the run and the text element all open, so none of their
    // end tags arrive.
    const std::string header = docx.AddHeader("<w:p><w:r><w:t>cut");
    // The first `w:proofErr` stands at the depth of the header's open run and the second at that
    // of its open text element. A handler left over at either depth would be called by their end
    // tags.
    const std::string footer =
        docx.AddFooter("<w:p><w:proofErr/><w:r><w:proofErr/><w:t>foot</w:t></w:r></w:p>");
    docx.Body("<w:p>" + TextRun("body") + "</w:p><w:sectPr><w:headerReference w:type=\"default\" r:id=\"" +
              header + "\"/><w:footerReference w:type=\"default\" r:id=\"" + footer + "\"/></w:sectPr>");
    const hosttest::HostStream stream = hosttest::ReadHostStream(ImportToStream(docx));
    EXPECT_EQ(stream.MainText(), u"body\n");
    ASSERT_EQ(stream.sections.size(), 1u);
    const auto& stories = stream.sections[0].stories;
    // An `ASSERT`, because the next line reads through the optional.
    ASSERT_TRUE(stories[static_cast<int>(SectionStory::Footer)].has_value());
    EXPECT_EQ(stories[static_cast<int>(SectionStory::Footer)]->Body(), u"foot");
}
