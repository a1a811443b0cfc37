// The writers of each kind of mark: bookmarks as w:bookmarkStart and w:bookmarkEnd, everything
// else as a complex field (begin, instruction, separate, the result's runs, end), form fields
// with their w:ffData.
#include "export/cf_export.h"
#include "export/xml_writing.h"

#include "frame/error.h"
#include "frame/text_utils.h"
#include "platform/utf16.h"

#include <cstring>

namespace {

// The data's UTF-16 units; a last odd byte is no unit. Mark data need not be aligned.
std::u16string UnitsOf(std::span<const std::uint8_t> data)
{
    std::u16string units(data.size() / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    return units;
}

// A name or link whose data is exactly its text and one NUL (a stray last byte aside); nothing
// otherwise.
std::optional<std::u16string> TerminatedText(std::span<const std::uint8_t> data)
{
    if (data.size() < 2)
        return std::nullopt;
    std::u16string units = UnitsOf(data);
    if (units.back() != u'\0')
        return std::nullopt;
    units.pop_back();
    if (units.find(u'\0') != std::u16string::npos)
        return std::nullopt;
    return units;
}

// The text up to its first NUL, within the data.
std::u16string TextToNul(std::span<const std::uint8_t> data)
{
    std::u16string units = UnitsOf(data);
    if (const std::size_t nul = units.find(u'\0'); nul != std::u16string::npos)
        units.resize(nul);
    return units;
}

// The word of a page-number style in a PAGE field's \* switch.
std::u16string_view PageFormatWord(std::uint16_t style)
{
    struct Entry
    {
        std::uint16_t style;
        std::u16string_view word;
    };
    static constexpr Entry kWords[] = {
        {4, u"alphabetic"},
        {5, u"ALPHABETIC"},
        {6, u"ROMAN"},
        {7, u"roman"},
    };
    for (const Entry& entry : kWords)
        if (entry.style == style)
            return entry.word;
    return u"Arabic";
}

// Backslashes doubled, so that each stands for itself in the instruction.
std::u16string DoubleBackslashes(std::u16string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (const char16_t c : text) {
        out.push_back(c);
        if (c == u'\\')
            out.push_back(c);
    }
    return out;
}

void AddOnOff(CFXmlNode& parent, ElementId element, bool on)
{
    CFXmlNode& child = AddW(parent, element);
    if (!on)
        SetW(child, AttributeId::val, u"0");
}

void AddNumberVal(CFXmlNode& parent, ElementId element, std::uint32_t value)
{
    SetW(AddW(parent, element), AttributeId::val, UIntToWStr(value));
}

// The most characters that the document's form-field name, macro names, help text and status
// text may have.
constexpr std::size_t kLongestFieldName = 65;
constexpr std::size_t kLongestMacroName = 33;
constexpr std::size_t kLongestHelpText = 256;
constexpr std::size_t kLongestStatusText = 140;

// The text's first `limit` characters; a surrogate pair is one character and stays whole.
std::u16string_view FirstCharacters(std::u16string_view text, std::size_t limit)
{
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i > 0 && platform::IsLowSurrogate(text[i]) && platform::IsHighSurrogate(text[i - 1]))
            continue;
        if (characters++ == limit)
            return text.substr(0, i);
    }
    return text;
}

// w:helpText or w:statusText: the text itself, or the name of an autotext entry.
void AddInfoText(CFXmlNode& parent, ElementId element, std::u16string_view text, bool literal)
{
    if (text.empty())
        return;
    CFXmlNode& child = AddW(parent, element);
    SetW(child, AttributeId::type, literal ? u"text" : u"autoText");
    SetW(child, AttributeId::val, text);
}

} // namespace

CFXmlNode* CFExport::WriteFieldBegin(CFXmlNode& paragraph, FieldCharType which)
{
    if (which == FieldCharType::begin) {
        SetFlag(ExportFlag::FieldOpen, true);
    } else if (which == FieldCharType::end) {
        if (!HasFlag(run_.flags, ExportFlag::FieldOpen))
            return nullptr;
        SetFlag(ExportFlag::FieldOpen, false);
    }
    CFXmlNode& fldChar = AddW(OpenRun(paragraph), ElementId::fldChar);
    SetW(fldChar, AttributeId::fldCharType, NameOf(which));
    return &fldChar;
}

void CFExport::WriteFieldSeparate(CFXmlNode& paragraph)
{
    if (HasFlag(run_.flags, ExportFlag::FieldOpen))
        WriteFieldBegin(paragraph, FieldCharType::separate);
}

bool CFExport::WriteInstrText(CFXmlNode& paragraph, std::u16string_view instruction)
{
    if (instruction.empty())
        return false;
    std::u16string text;
    text.reserve(instruction.size() + 2);
    text.push_back(u' ');
    text += instruction;
    text.push_back(u' ');
    CFXmlNode& instr = AddW(OpenRun(paragraph), ElementId::instrText);
    instr.SetAttributeStringNs(AttributeId::space, NamespaceId::Xml, u"preserve");
    instr.SetText(text);
    return true;
}

void CFExport::WriteBookmarkStart(CFXmlNode& paragraph, const BlockMark& mark)
{
    const std::optional<std::u16string> name = TerminatedText(mark.data);
    if (!name || name->empty() || marks_.openBookmark)
        return;
    // A bookmark that resumes in a later paragraph, or a name given twice, is started once.
    ExportMarkState& document = DocumentMarks();
    if (!document.bookmarkNames.Add(*name))
        return;
    // The id is taken now, so that a text frame's bookmarks, numbered by the same counter while
    // this one is open, cannot take it too.
    const std::uint32_t id = document.nextBookmarkId++;
    CFXmlNode& start = AddW(paragraph, ElementId::bookmarkStart);
    SetWInt(start, AttributeId::id, static_cast<std::int32_t>(id));
    SetW(start, AttributeId::name, *name);
    marks_.openBookmark = id;
    marks_.openBookmarkName = *name;
}

bool CFExport::BookmarkGoesOnIn(const CFTextBlock* block) const
{
    // Mark ids are the block's own, so the bookmark is known again by its name.
    if (!marks_.openBookmark || block == nullptr || block->Runs().empty())
        return false;
    const RunRecord& first = block->Runs()[0];
    if (first.markId == 0 || first.markKind != static_cast<std::uint8_t>(MarkKind::Bookmark))
        return false;
    for (const auto& entry : block->Marks())
        if (entry.head.id == first.markId && entry.head.kind == first.markKind)
            return TerminatedText(entry.payload) == marks_.openBookmarkName;
    return false;
}

void CFExport::WriteHyperlinkField(CFXmlNode& paragraph, const BlockMark& mark)
{
    const std::optional<std::u16string> text = TerminatedText(mark.data);
    if (!text)
        return;
    const bool target = mark.Kind() == MarkKind::Hyperlink;
    std::u16string argument =
        QuoteSafeArgument(DoubleBackslashes(*text), target ? ArgumentKind::LinkTarget : ArgumentKind::Text);
    if (target) {
        CFUri uri(CFUri::Kind::External);
        uri.Set(argument);
        argument = uri.FullName();
    }
    std::u16string instruction = u"HYPERLINK ";
    if (mark.Kind() == MarkKind::LocalLink)
        instruction += u"\\l ";
    instruction += u'"';
    instruction += argument;
    instruction += u'"';
    WriteFieldBegin(paragraph, FieldCharType::begin);
    WriteInstrText(paragraph, instruction);
    WriteFieldSeparate(paragraph);
}

void CFExport::WriteFieldMark(CFXmlNode& paragraph, const BlockMark& mark)
{
    if (mark.Value() == 0)
        return;
    std::u16string instruction = u"PAGE \\* ";
    instruction += PageFormatWord(PageNumberStyle(mark.Value()));
    instruction += u" \\* MERGEFORMAT";
    WriteFieldBegin(paragraph, FieldCharType::begin);
    WriteInstrText(paragraph, instruction);
    WriteFieldSeparate(paragraph);
}

void CFExport::WriteFormField(CFXmlNode& paragraph, const BlockMark& mark)
{
    const std::u16string record = UnitsOf(mark.data);
    if (record.size() < 3 || record[0] == u'\0')
        return;
    const std::size_t nameEnd = record.find(u'\0');
    const FieldId number = FieldIdFromName(std::u16string_view(record).substr(0, nameEnd));
    if (number == FieldId::None)
        return;
    marks_.fieldNumber = number;

    switch (number) {
    case FieldId::Embed:
    case FieldId::Private:
    case FieldId::Shape:
        // The host keeps their results as text of their own.
        return;
    case FieldId::FormText:
    case FieldId::FormCheckBox:
    case FieldId::FormDropDown:
        WriteFormFieldBegin(paragraph, record);
        return;
    default:
        break;
    }
    // Name and tokens, separated by spaces instead of their NULs; the last token's NUL and the
    // record's final NUL are no part of it.
    std::u16string instruction = record.substr(0, record.size() - 2);
    ReplaceChar(instruction, u'\0', u' ');
    WriteFieldBegin(paragraph, FieldCharType::begin);
    WriteInstrText(paragraph, instruction);
    // An index entry or a table-of-contents entry shows no result.
    if (number != FieldId::Xe && number != FieldId::Tc)
        WriteFieldSeparate(paragraph);
}

bool CFExport::WriteFormFieldBegin(CFXmlNode& paragraph, std::u16string_view record)
{
    if (record.size() < 3 || record[0] == u'\0')
        return false;
    CFXmlNode* fldChar = WriteFieldBegin(paragraph, FieldCharType::begin);
    WriteFfData(*fldChar, record);
    WriteInstrText(paragraph, FieldName(marks_.fieldNumber));
    if (marks_.fieldNumber == FieldId::FormText) {
        // The entered text is the field's result, written as the text's own runs.
        WriteFieldSeparate(paragraph);
    } else {
        // A check box or a list shows its state, not text: the result's characters are dropped.
        SetFlag(ExportFlag::FieldResultHidden, true);
    }
    return true;
}

void CFExport::WriteFfData(CFXmlNode& fldChar, std::u16string_view record)
{
    CFFieldData& data = marks_.formData;
    data.ParseHostData(marks_.fieldNumber, record.data(), record.data() + record.size());

    CFXmlNode& ffData = AddW(fldChar, ElementId::ffData);
    // The host keeps these strings at any length; the document has limits for them.
    AddWVal(ffData, ElementId::name, FirstCharacters(data.name, kLongestFieldName));
    AddOnOff(ffData, ElementId::enabled, data.Has(FormFieldFlag::Enabled));
    AddOnOff(ffData, ElementId::calcOnExit, data.Has(FormFieldFlag::CalcOnExit));
    if (!data.entryMacro.empty())
        AddWVal(ffData, ElementId::entryMacro, FirstCharacters(data.entryMacro, kLongestMacroName));
    if (!data.exitMacro.empty())
        AddWVal(ffData, ElementId::exitMacro, FirstCharacters(data.exitMacro, kLongestMacroName));
    AddInfoText(ffData, ElementId::helpText, FirstCharacters(data.helpText, kLongestHelpText),
                data.Has(FormFieldFlag::HelpTextIsText));
    AddInfoText(ffData, ElementId::statusText, FirstCharacters(data.statusText, kLongestStatusText),
                data.Has(FormFieldFlag::StatusTextIsText));

    switch (marks_.fieldNumber) {
    case FieldId::FormText: {
        CFXmlNode& input = AddW(ffData, ElementId::textInput);
        // Regular input is what a text field is without a type.
        if (data.textInputType > TextInputType::Regular)
            AddWVal(input, ElementId::type, TextInputTypeWord(data.textInputType));
        if (!data.defaultText.empty())
            AddWVal(input, ElementId::default_, data.defaultText);
        if (data.maxLength != 0)
            AddNumberVal(input, ElementId::maxLength, data.maxLength);
        if (!data.format.empty())
            AddWVal(input, ElementId::format, data.format);
        break;
    }
    case FieldId::FormCheckBox: {
        CFXmlNode& box = AddW(ffData, ElementId::checkBox);
        if (data.Has(FormFieldFlag::SizeAuto))
            AddW(box, ElementId::sizeAuto);
        else
            AddNumberVal(box, ElementId::size, data.size);
        AddWVal(box, ElementId::default_, data.defaultValue != 0 ? u"1" : u"0");
        if (data.result != kFormResultNotGiven)
            AddOnOff(box, ElementId::checked, data.result != 0);
        break;
    }
    case FieldId::FormDropDown: {
        CFXmlNode& list = AddW(ffData, ElementId::ddList);
        if (data.result != kFormResultNotGiven)
            AddNumberVal(list, ElementId::result, data.result);
        if (data.defaultValue != 0)
            AddNumberVal(list, ElementId::default_, data.defaultValue);
        for (const std::u16string& entry : data.listEntries)
            AddWVal(list, ElementId::listEntry, entry);
        break;
    }
    default:
        ThrowGeneralError();
    }
}

void CFExport::WriteOtherField(CFXmlNode& paragraph, const BlockMark& mark)
{
    // An instruction that is empty, or not whole units, leaves the result as plain text: a field
    // without one would mean nothing.
    if (mark.data.empty() || mark.data.size() % 2 != 0)
        return;
    const std::u16string instruction = TextToNul(mark.data);
    if (instruction.empty())
        return;
    WriteFieldBegin(paragraph, FieldCharType::begin);
    WriteInstrText(paragraph, instruction);
    WriteFieldSeparate(paragraph);
}
