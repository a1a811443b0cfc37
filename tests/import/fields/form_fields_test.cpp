// Legacy form fields: w:ffData becomes the form-field data of a field record, which replaces the
// bookmark of the field's name.
#include "mark_import.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// `name` is the bookmark's name, while the field's own name comes from w:name inside `ffData`; the
// two may differ. The instruction follows from the data: checkBox gives FORMCHECKBOX, ddList gives
// FORMDROPDOWN, anything else FORMTEXT. `result` is markup for whole runs, not plain text, and may
// be empty.
std::string FormField(const std::string& name, const std::string& ffData, const std::string& result)
{
    return "<w:bookmarkStart w:id=\"0\" w:name=\"" + name + "\"/>" +
           "<w:r><w:fldChar w:fldCharType=\"begin\"><w:ffData>" + ffData + "</w:ffData></w:fldChar></w:r>" +
           "<w:r><w:instrText xml:space=\"preserve\"> " +
           (ffData.find("checkBox") != std::string::npos ? "FORMCHECKBOX"
            : ffData.find("ddList") != std::string::npos ? "FORMDROPDOWN"
                                                         : "FORMTEXT") +
           " </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" + result +
           "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r><w:bookmarkEnd w:id=\"0\"/>";
}

// Puts the paragraph's content between "a" and "b", so that text lost or added at the field's
// edges shows up in the body. `text` may be null; it is left untouched when the import yields no
// block.
std::vector<MarkSpan> FormSpans(const std::string& paragraph, std::u16string* text = nullptr)
{
    DocxBuilder docx;
    docx.Body("<w:p><w:r><w:t>a</w:t></w:r>" + paragraph + "<w:r><w:t>b</w:t></w:r></w:p>");
    HostOptions options;
    options.flags = kFieldRecords;
    const hosttest::HostStream stream = ImportWithOptions(docx, options);
    EXPECT_EQ(stream.blocks.size(), 1u);
    if (stream.blocks.empty())
        return {};
    if (text != nullptr)
        *text = stream.blocks[0].Body();
    return MarkSpans(stream.blocks[0]);
}

} // namespace

TEST(FormFields, DataOfEachKindInTheFieldRecord)
{
    struct Case
    {
        const char* name; // of the field and of its bookmark
        std::string ffData;
        std::string result;
        std::u16string record;
        std::u16string text; // what the field's runs cover
    };
    // The record has an order of its own: the text field's type comes first in the markup and last
    // in the record. Missing w:enabled and w:calcOnExit are written out as true and false, and a
    // switch without a value, such as the check box's w:default, counts as true. The list entry
    // without a value is dropped. The drop-down's result counts from 0, so 1 is "two".
    const Case cases[] = {
        {"Text1",
         "<w:name w:val=\"Text1\"/><w:enabled/><w:calcOnExit w:val=\"0\"/><w:helpText w:type=\"autoText\" "
         "w:val=\"Entry\"/><w:statusText w:val=\"say &quot;hi&quot;\"/><w:textInput><w:type w:val=\"date\"/>"
         "<w:default w:val=\"d\"/><w:maxLength w:val=\"10\"/><w:format w:val=\"M/d/yyyy\"/></w:textInput>",
         "<w:r><w:t>typed</w:t></w:r>",
         u"FORMTEXT|w:name w:val=\"Text1\"|w:enabled w:val=\"true\"|w:calcOnExit w:val=\"false\"|"
         u"w:helpText w:type=\"autotext\" w:val=\"Entry\"|w:statusText w:val=\"say &quot;hi&quot;\"|"
         u"w:default w:val=\"d\"|w:format w:val=\"M/d/yyyy\"|w:maxLength w:val=\"10\"|w:type "
         u"w:val=\"date\"||",
         u"typed"},
        // An explicit size ends the automatic one; the field's result is empty, so its mark
        // stands on a run of its own.
        {"Check1",
         "<w:name w:val=\"Check1\"/><w:checkBox><w:sizeAuto/><w:size w:val=\"24\"/><w:default/>"
         "<w:checked w:val=\"false\"/></w:checkBox>",
         "",
         u"FORMCHECKBOX|w:name w:val=\"Check1\"|w:enabled w:val=\"true\"|w:calcOnExit w:val=\"false\"|"
         u"w:default w:val=\"true\"|w:checked w:val=\"false\"|w:size w:val=\"24\"|w:sizeAuto "
         u"w:val=\"false\"||",
         u""},
        {"Drop1",
         "<w:name w:val=\"Drop1\"/><w:enabled w:val=\"off\"/><w:ddList><w:result w:val=\"1\"/>"
         "<w:listEntry w:val=\"one\"/><w:listEntry w:val=\"two\"/><w:listEntry/><w:listEntry "
         "w:val=\"three\"/>"
         "</w:ddList>",
         "<w:r><w:t>two</w:t></w:r>",
         u"FORMDROPDOWN|w:name w:val=\"Drop1\"|w:enabled w:val=\"false\"|w:calcOnExit w:val=\"false\"|"
         u"w:listEntry w:val=\"one\"|w:listEntry w:val=\"two\"|w:listEntry w:val=\"three\"|w:result "
         u"w:val=\"1\"||",
         u"two"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::u16string text;
        const std::vector<MarkSpan> spans = FormSpans(FormField(c.name, c.ffData, c.result), &text);
        // A single span also proves that the bookmark around the field is gone; otherwise it would
        // be a second one, of kind 4.
        ASSERT_EQ(spans.size(), 1u);
        EXPECT_EQ(spans[0].kind, 7);
        EXPECT_EQ(spans[0].text, c.text);
        EXPECT_EQ(RecordUnits(spans[0].bytes), c.record);
        EXPECT_EQ(text, u"a" + c.text + u"b\n");
    }
}

TEST(FormFields, TheFieldTakesTheBookmarkOfItsName)
{
    // The bookmark named as the field goes, wherever it stands; one of another name stays.
    std::u16string text;
    // Upper and lower case do not count: the bookmark "text1" goes for the field "Text1". It has
    // id 7 because FormField gives its own bookmark id 0, and a second bookmark under a used id
    // would be ignored.
    const std::vector<MarkSpan> spans = FormSpans(
        "<w:bookmarkStart w:id=\"7\" w:name=\"text1\"/><w:r><w:t>-</w:t></w:r>" +
            FormField("other", "<w:name w:val=\"Text1\"/><w:textInput/>", "<w:r><w:t>x</w:t></w:r>"),
        &text);
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_EQ(spans[0], (MarkSpan{4, u"other", u""}));
    EXPECT_EQ(spans[1].kind, 7);
    EXPECT_EQ(spans[1].text, u"x");
    EXPECT_EQ(text, u"a-xb\n");
}

// Each text fails on one condition: the help text has a known type but an empty value, the status
// text has a value but the type "odd". Both are left out of the record.
TEST(FormFields, HelpTextNeedsAValueAndAKnownType)
{
    const std::vector<MarkSpan> spans = FormSpans(FormField(
        "n",
        "<w:helpText w:type=\"text\" w:val=\"\"/><w:statusText w:type=\"odd\" w:val=\"s\"/><w:textInput/>",
        "<w:r><w:t>v</w:t></w:r>"));
    // The data holds no w:name, so the bookmark "n" is not replaced and comes first; the field's
    // record is the second span and has no name entry.
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_EQ(RecordUnits(spans[1].bytes),
              u"FORMTEXT|w:enabled w:val=\"true\"|w:calcOnExit w:val=\"false\"||");
}
