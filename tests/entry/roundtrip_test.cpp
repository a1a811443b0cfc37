// Documents taken to the host and back through both exported functions: what a reader of the
// package that comes back sees.
#include "support/docx_builder.h"
#include "support/host_conversions.h"

#include "package/zip/zip_package.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

// The parts of the package that the round trip gives; empty when a conversion fails.
std::map<std::string, std::string> RoundTrip(const DocxBuilder& docx)
{
    std::map<std::string, std::string> parts;
    const HostConversion imported = HostImport(docx.Build());
    EXPECT_EQ(imported.result, VK15_OK);
    if (imported.result != VK15_OK)
        return parts;
    const HostConversion exported = HostExport(imported.output);
    EXPECT_EQ(exported.result, VK15_OK);
    ZipPackage zip;
    if (exported.result != VK15_OK || !zip.Load(exported.output)) {
        ADD_FAILURE() << "no package came back";
        return parts;
    }
    for (const auto& [name, entry] : zip.Entries()) {
        std::vector<std::uint8_t> bytes;
        EXPECT_EQ(entry.GetData(bytes), ZipStatus::Ok) << name;
        parts[name].assign(bytes.begin(), bytes.end());
    }
    return parts;
}

std::string ListParagraph(int ilvl)
{
    return "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"" + std::to_string(ilvl) +
           "\"/><w:numId w:val=\"1\"/></w:numPr></w:pPr><w:r><w:t>item</w:t></w:r></w:p>";
}

// The w:lvlText values of the numbering part, level by level, of its first w:abstractNum.
std::vector<std::string> FirstLevelTexts(const std::string& numbering)
{
    const std::size_t end = numbering.find("</w:abstractNum>");
    const std::string first = numbering.substr(0, end);
    std::vector<std::string> texts;
    const std::regex text("<w:lvlText w:val=\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(first.begin(), first.end(), text); it != std::sregex_iterator(); ++it)
        texts.push_back((*it)[1]);
    return texts;
}

} // namespace

TEST(RoundTrip, OutlineNumbersShowWhatTheDocumentShowed)
{
    // Each level repeats the numbers above it; the second and third paragraphs read "1.1" and
    // "1.1.1" (or with the full stops that the texts add) in the document and must read so again.
    // The host shows each number above with what follows it, so "%1)" and "%1.%2)" have no
    // host form and are not among these.
    const std::vector<std::vector<std::string>> outlines = {
        {"%1.", "%1.%2", "%1.%2.%3"},
        {"%1.", "%1.%2.", "%1.%2.%3."},
        {"%1", "%1.%2", "%1.%2.%3"},
    };
    for (const std::vector<std::string>& outline : outlines) {
        std::string levels;
        for (std::size_t k = 0; k < outline.size(); ++k)
            levels += "<w:lvl w:ilvl=\"" + std::to_string(k) +
                      "\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/><w:lvlText w:val=\"" +
                      outline[k] + "\"/></w:lvl>";
        DocxBuilder docx;
        docx.Numbering("<w:abstractNum w:abstractNumId=\"0\">" + levels +
                       "</w:abstractNum><w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>");
        docx.Body(ListParagraph(0) + ListParagraph(1) + ListParagraph(2));
        const auto parts = RoundTrip(docx);
        ASSERT_TRUE(parts.count("word/numbering.xml")) << outline[0];
        const std::vector<std::string> texts = FirstLevelTexts(parts.at("word/numbering.xml"));
        ASSERT_GE(texts.size(), 3u) << outline[0];
        EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 3), outline) << outline[1];
    }
}

TEST(RoundTrip, RomanPageNumbersStayRoman)
{
    DocxBuilder docx;
    const std::string footer = docx.AddFooter(
        "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> PAGE "
        "</w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>i</w:t>"
        "</w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>");
    docx.Body(
        "<w:p><w:r><w:t>Preface</w:t></w:r></w:p><w:sectPr><w:footerReference w:type=\"default\" r:id=\"" +
        footer + "\"/><w:pgNumType w:fmt=\"lowerRoman\" w:start=\"3\"/></w:sectPr>");
    const auto parts = RoundTrip(docx);
    ASSERT_TRUE(parts.count("word/document.xml"));
    EXPECT_NE(parts.at("word/document.xml").find("<w:pgNumType w:fmt=\"lowerRoman\" w:start=\"3\"/>"),
              std::string::npos)
        << parts.at("word/document.xml");
}
