/*
 * Checks the field name table, the word lookups, the record builder, the form data parser, the
 * hyperlink parser and the field filter against fixed values. BuildFieldRecord turns an id, an
 * instruction and optional form data into NUL-separated units, and CFFieldData::ParseHostData
 * reads form data back from such units. One test pins the exact units, one checks that both
 * directions agree, and another feeds hand-written records with damaged or unusual elements. No
 * state passes between the tests.
 */
#include "hoststream/field_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace std::string_literals;

// Numbers without a name are skipped, so the loop alone would pass on a table that lost entries;
// the count of 95 numbers less one catches that.
TEST(FieldNames, EveryNameFindsItsNumberExactly)
{
    int named = 0;
    for (std::uint32_t n = 0; n < kFieldIdCount; ++n) {
        const auto id = static_cast<FieldId>(n);
        const std::u16string_view name = FieldName(id);
        if (name.empty())
            continue;
        ++named;
        EXPECT_EQ(FieldIdFromName(name), id) << n;
    }
    EXPECT_EQ(named, 94); // 3 to 97 without 76
    // The whole name must match in its exact case. The empty name has to give None, although
    // unnamed numbers such as 76 have an empty name too.
    EXPECT_EQ(FieldIdFromName(u"PAGE"), FieldId::Page);
    EXPECT_EQ(FieldIdFromName(u"page"), FieldId::None);
    EXPECT_EQ(FieldIdFromName(u"="), FieldId::Formula);
    EXPECT_EQ(FieldIdFromName(u"PAGES"), FieldId::None);
    EXPECT_EQ(FieldIdFromName(u""), FieldId::None);
    EXPECT_TRUE(FieldName(static_cast<FieldId>(76)).empty());
    EXPECT_TRUE(FieldName(static_cast<FieldId>(500)).empty());
}

TEST(FieldWords, PageFormatsBooleansAndHiddenBookmarks)
{
    // The case of the word chooses the format: Roman gives 1, roman 2. A mixture such as rOMAN is
    // refused here, while TranslateFormatWord further down accepts roMAN.
    EXPECT_EQ(PageFormatFromWord(u"Roman"), 1);
    EXPECT_EQ(PageFormatFromWord(u"roman"), 2);
    EXPECT_EQ(PageFormatFromWord(u"r\u00F6misch"), 2);
    EXPECT_EQ(PageFormatFromWord(u"ALPHABETISCH"), 3);
    EXPECT_EQ(PageFormatFromWord(u"alphabetic"), 4);
    EXPECT_EQ(PageFormatFromWord(u"ARABIC"), 0);
    EXPECT_EQ(PageFormatFromWord(u"rOMAN"), kPageFormatUnknown);

    // An empty optional does not compare equal to false, so these lines tell a word meaning no
    // from a word that is no boolean at all.
    EXPECT_EQ(BooleanFromWord(u"On"), true);
    EXPECT_EQ(BooleanFromWord(u"TRUE"), true);
    EXPECT_EQ(BooleanFromWord(u"0"), false);
    EXPECT_EQ(BooleanFromWord(u"Off"), false);
    EXPECT_EQ(BooleanFromWord(u"text"), std::nullopt);
    EXPECT_EQ(BooleanFromWord(u"autoText"), std::nullopt);
    EXPECT_EQ(BooleanFromWord(u"yes"), std::nullopt);

    EXPECT_TRUE(IsHiddenBookmark(u"_Toc123"));
    EXPECT_TRUE(IsHiddenBookmark(u"_Hlk1"));
    EXPECT_FALSE(IsHiddenBookmark(u"_Toc"));
    EXPECT_FALSE(IsHiddenBookmark(u"_toc123"));
    EXPECT_FALSE(IsHiddenBookmark(u"Toc_12"));

    EXPECT_EQ(TextInputTypeFromWord(u"currentTime"), TextInputType::CurrentTime);
    EXPECT_EQ(TextInputTypeFromWord(u"Date"), TextInputType::None);
}

// Matching ignores case, then the first letter as written decides the result: roMAN becomes roman,
// ROMAN becomes Roman, Alphabetic becomes ALPHABETIC. A word without a translation comes back
// unchanged.
TEST(FieldWords, FormatSwitchWordsBecomeTheHostsWords)
{
    const struct
    {
        std::u16string_view written;
        std::u16string_view kept;
    } cases[] = {
        {u"MERGEFORMAT", u"MERGEFORMAT"},
        {u"mergeformat", u"MERGEFORMAT"},
        {u"Fusionformat", u"MERGEFORMAT"},
        {u"roman", u"roman"},
        {u"ROMAN", u"Roman"},
        {u"roMAN", u"roman"},
        {u"alphabetisch", u"alphabetic"},
        {u"Alphabetic", u"ALPHABETIC"},
        {u"aLPHABETIC", u"alphabetic"},
        {u"upper", u"Upper"},
        {u"r\u00F6misch", u"r\u00F6misch"}, // the upper-casing leaves the umlaut alone
        {u"R\u00D6MISCH", u"Roman"},
        {u"Unknown", u"Unknown"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TranslateFormatWord(c.written), c.kept) << std::string(c.written.begin(), c.written.end());
}

TEST(FieldRecord, BytesOfATokenisedInstruction)
{
    // REF bm \h: the name, each token and the end, every one closed by a NUL unit.
    const std::u16string record = BuildFieldRecord(FieldId::Ref, u" bm \\h ", nullptr);
    const std::uint8_t expected[] = {'R', 0, 'E', 0,    'F', 0,   0, 0, 'b', 0, 'm',
                                     0,   0, 0,   '\\', 0,   'h', 0, 0, 0,   0, 0};
    ASSERT_EQ(record.size() * 2, sizeof expected);
    std::vector<std::uint8_t> bytes(sizeof expected);
    for (std::size_t i = 0; i < record.size(); ++i) {
        bytes[2 * i] = static_cast<std::uint8_t>(record[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<std::uint8_t>(record[i] >> 8);
    }
    EXPECT_EQ(0, std::memcmp(bytes.data(), expected, sizeof expected));
}

TEST(FieldRecord, TokensOfInstructions)
{
    const struct
    {
        FieldId id;
        std::u16string_view instruction;
        // A string and not a view, since the s literals are temporaries that are gone before the
        // loop runs. The suffix keeps the embedded NULs. A NUL before a digit is spelled \000, as
        // an octal escape ends after three digits: =\0002 is =, NUL and 2.
        std::u16string record;
    } cases[] = {
        {FieldId::Date, u"\\@ \"d MMMM yyyy\"", u"DATE\0\\@ \"d MMMM yyyy\"\0\0"s},
        {FieldId::Page, u"\\* Fusionformat", u"PAGE\0\\* MERGEFORMAT\0\0"s},
        // A picture or format switch without its argument is dropped, at the end or before another.
        {FieldId::Seq, u"Figure \\#", u"SEQ\0Figure\0\0"s},
        {FieldId::Seq, u"Figure \\* \\h", u"SEQ\0Figure\0\\h\0\0"s},
        // Other switches stand without an argument; a second letter belongs to the switch.
        {FieldId::Toc, u"\\o \"1-3\" \\hz", u"TOC\0\\o \"1-3\"\0\\hz\0\0"s},
        // Controls other than tabs vanish; escaped pairs stay pairs; a lone backslash is text.
        {FieldId::Quote, u"\"a\x01\tb\" x\\\"y \\1", u"QUOTE\0\"a\tb\"\0x\\\"y\0\\1\0\0"s},
        {FieldId::Formula, u"2 + 3", u"=\0002\0+\0003\0\0"s},
        {FieldId::Ref, u"", u"REF\0\0"s},
    };
    // A switch and its argument form one token, so \@ and its quoted date picture share a single
    // closing NUL. In the QUOTE case \x01 goes, the tab stays, and x\"y keeps its escaped pair.
    for (const auto& c : cases)
        EXPECT_EQ(BuildFieldRecord(c.id, c.instruction, nullptr), c.record)
            << std::string(c.instruction.begin(), c.instruction.end());
}

// The record's units after its name, as ParseHostData receives them.
void Parse(CFFieldData& data, FieldId id, const std::u16string& record)
{
    // The range begins at the record's first unit, so a name such as FORMTEXT is inside it, and
    // ends where the string ends, with or without a closing NUL.
    data.ParseHostData(id, record.data(), record.data() + record.size());
}

TEST(FormFieldData, TextTheImportWritesForACheckBox)
{
    CFFieldData data;
    data.name = u"Check1";
    data.SetCalcOnExit(true);
    data.helpText = u"Say \"yes\" & go";
    data.result = 1;
    data.size = 24;
    data.SetSizeAuto(false);
    // Enabled is not set above yet is written as true, so that is its default. With HelpTextIsText
    // unset the help text is typed autotext, and its quotes become entities so that they cannot
    // end the value early.
    const std::u16string record = BuildFieldRecord(FieldId::FormCheckBox, {}, &data);
    EXPECT_EQ(record, u"FORMCHECKBOX\0"
                      u"w:name w:val=\"Check1\"\0"
                      u"w:enabled w:val=\"true\"\0"
                      u"w:calcOnExit w:val=\"true\"\0"
                      u"w:helpText w:type=\"autotext\" w:val=\"Say &quot;yes&quot; &amp; go\"\0"
                      u"w:checked w:val=\"true\"\0"
                      u"w:size w:val=\"24\"\0"
                      u"w:sizeAuto w:val=\"false\"\0"
                      u"\0"s);
}

TEST(FormFieldData, WhatTheImportWritesParsesBack)
{
    CFFieldData text;
    text.name = u"T";
    text.defaultText = u"a \"b\" & c";
    text.format = u"UPPERCASE";
    text.maxLength = 12;
    text.textInputType = TextInputType::Date;
    text.statusText = u"status";
    text.SetStatusTextIsText(true);
    text.SetEnabled(false);
    text.entryMacro = u"In";
    text.exitMacro = u"Out";

    CFFieldData drop;
    drop.listEntries = {u"one", u"two", u"three"};
    drop.defaultValue = 2;
    drop.result = 1;

    const struct
    {
        FieldId id;
        const CFFieldData* data;
    } cases[] = {{FieldId::FormText, &text}, {FieldId::FormDropDown, &drop}};
    for (const auto& c : cases) {
        // The owner is no part of the record and must survive the parse. Both cases go through the
        // same comparisons, so fields a case leaves unset must come back at their defaults.
        CFFieldData back(7);
        Parse(back, c.id, BuildFieldRecord(c.id, {}, c.data));
        EXPECT_EQ(back.owner, 7u);
        EXPECT_EQ(back.name, c.data->name);
        EXPECT_EQ(back.defaultText, c.data->defaultText);
        EXPECT_EQ(back.format, c.data->format);
        EXPECT_EQ(back.statusText, c.data->statusText);
        EXPECT_EQ(back.entryMacro, c.data->entryMacro);
        EXPECT_EQ(back.exitMacro, c.data->exitMacro);
        EXPECT_EQ(back.maxLength, c.data->maxLength);
        EXPECT_EQ(back.textInputType, c.data->textInputType);
        EXPECT_EQ(back.listEntries, c.data->listEntries);
        EXPECT_EQ(back.defaultValue, c.data->defaultValue);
        EXPECT_EQ(back.Has(FormFieldFlag::Enabled), c.data->Has(FormFieldFlag::Enabled));
        EXPECT_EQ(back.Has(FormFieldFlag::StatusTextIsText), c.data->Has(FormFieldFlag::StatusTextIsText));
    }
    CFFieldData back;
    // The loop leaves result out, so it is checked here, where 1 must stay distinct from the
    // default of 2. Kind and DropDown flag are not assigned above; they follow from parsing a
    // drop-down record.
    Parse(back, FieldId::FormDropDown, BuildFieldRecord(FieldId::FormDropDown, {}, &drop));
    EXPECT_EQ(back.kind, FormFieldKind::DropDown);
    EXPECT_EQ(back.result, 1u);
    EXPECT_TRUE(back.Has(FormFieldFlag::DropDown));
}

TEST(FormFieldData, ParsingBoundsAndTolerates)
{
    // One object takes all five parses, so each must start from cleared fields: result is
    // kFormResultNotGiven after the list and 0 after the text field that follows.
    CFFieldData data;
    // Selections beyond the list's limit; an empty help text is no literal text.
    Parse(data, FieldId::FormDropDown,
          u"FORMDROPDOWN\0w:result w:val=\"30\"\0w:default w:val=\"30\"\0w:helpText w:val=\"\"\0\0"s);
    // An out-of-range result counts as not given, while an out-of-range default falls back to
    // entry 0.
    EXPECT_EQ(data.result, kFormResultNotGiven);
    EXPECT_EQ(data.defaultValue, 0u);
    EXPECT_FALSE(data.Has(FormFieldFlag::HelpTextIsText));

    // Untagged elements, a boolean without a value, a key of another kind, a negative number,
    // an unknown key, an entity the table does not know and ampersands that begin none.
    Parse(data, FieldId::FormText,
          u"FORMTEXT\0\\name \"N 1\"\0W:calcOnExit\0w:checked w:val=\"true\"\0w:maxLength w:val='-4'\0"
          u"w:colour w:val=\"red\"\0w:default w:val=\"&bogus; &lt;;&&amp&amp;&#65;&\"\0\0"s);
    EXPECT_EQ(data.name, u"N 1");
    EXPECT_TRUE(data.Has(FormFieldFlag::CalcOnExit));
    EXPECT_EQ(data.result, 0u);
    EXPECT_EQ(data.maxLength, 0u);
    // &lt; gives <, &amp; gives & and &#65; gives A. The unknown &bogus;, the &amp that lacks its
    // semicolon and the two bare ampersands stay as written.
    EXPECT_EQ(data.defaultText, u"&bogus; <;&&amp&A&");

    // A check box's size clears sizeAuto; a value that is no boolean leaves the flag alone.
    Parse(data, FieldId::FormCheckBox, u"FORMCHECKBOX\0w:size w:val=\"24\"\0w:enabled w:val=\"maybe\"\0\0"s);
    EXPECT_EQ(data.size, 24u);
    EXPECT_FALSE(data.Has(FormFieldFlag::SizeAuto));
    EXPECT_TRUE(data.Has(FormFieldFlag::Enabled));
    EXPECT_EQ(data.result, kFormResultNotGiven);

    // A broken element ends the parse; what came before stays. Data without its NUL is read to its end.
    Parse(data, FieldId::FormText,
          u"FORMTEXT\0w:name w:val=\"kept\"\0w:format w:val=\"open\0w:maxLength w:val=\"3\"\0"s);
    EXPECT_EQ(data.name, u"kept");
    EXPECT_TRUE(data.format.empty());
    EXPECT_EQ(data.maxLength, 0u);
    const std::u16string cut = u"FORMTEXT\0w:name w:val=\"x\""s;
    Parse(data, FieldId::FormText, cut);
    EXPECT_EQ(data.name, u"x");
}

TEST(HyperlinkInstruction, TargetsAndLocations)
{
    const struct
    {
        std::u16string_view arguments;
        std::u16string_view target;
        std::u16string_view location;
    } cases[] = {
        {u" \"http://x/a b\" \\l \"p\"", u"http://x/a b", u"p"},
        {u"'file.doc' \\L sec", u"file.doc", u"sec"},
        {u"C:\\\\dir\\\\f.doc", u"C:\\dir\\f.doc", u""},
        // A link into the document has no target: \l is its switch, not its target.
        {u"\\l \"here\"", u"", u"here"},
        {u"\\l", u"", u""},
        {u"", u"", u""},
    };
    // Either quote character encloses an argument, \l and \L are the same switch, and a doubled
    // backslash in an unquoted path becomes one. A \l with nothing after it gives two empty
    // strings and no error.
    for (const auto& c : cases) {
        const HyperlinkInstruction link = ParseHyperlinkInstruction(c.arguments);
        EXPECT_EQ(link.target, c.target) << std::string(c.arguments.begin(), c.arguments.end());
        EXPECT_EQ(link.location, c.location) << std::string(c.arguments.begin(), c.arguments.end());
    }
}

TEST(FieldFilter, DefaultsAndTheHostsList)
{
    FieldFilter filter;
    filter.EnableDefaults();
    EXPECT_TRUE(filter.IsEnabled(FieldId::Ref));
    for (const FieldId id : {FieldId::None, FieldId::Page, FieldId::Symbol, FieldId::Embed,
                             FieldId::IncludePicture, FieldId::Private, FieldId::Hyperlink})
        EXPECT_FALSE(filter.IsEnabled(id)) << static_cast<int>(id);
    EXPECT_FALSE(filter.IsEnabled(kFieldIdCount));

    filter.Clear();
    // Host names are trimmed and matched without regard to case, unlike in FieldIdFromName. The
    // result says only that the name is known: Embed gives true and still stays disabled.
    EXPECT_TRUE(filter.EnableName(u"  page "));
    EXPECT_TRUE(filter.EnableName(u"Embed"));
    EXPECT_FALSE(filter.EnableName(u"NOSUCH"));
    EXPECT_TRUE(filter.IsEnabled(FieldId::Page));
    EXPECT_FALSE(filter.IsEnabled(FieldId::Embed));
    EXPECT_FALSE(filter.IsEnabled(FieldId::Ref));
}

} // namespace
