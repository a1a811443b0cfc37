// Fields in the host stream: the table of field names, the field record that a kind-7 mark
// carries, the form-field data inside it, the HYPERLINK instruction reader and the word tables
// used with fields and bookmarks. Both directions share these; none of them keeps converter state.
//
// A field record is UTF-16: the field's name and a NUL; then, for a form field, the form-field
// data elements, each ending with a NUL; for any other field, the instruction's tokens, each
// ending with a NUL; then one more NUL.
#pragma once

#include <bitset>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The number of a field name; also the index of the import's field filter.
enum class FieldId : std::uint32_t
{
    None = 0,
    Ref = 3,
    Xe = 4,
    FtnRef = 5,
    Set = 6,
    If = 7,
    Index = 8,
    Tc = 9,
    StyleRef = 10,
    Rd = 11,
    Seq = 12,
    Toc = 13,
    Info = 14,
    Title = 15,
    Subject = 16,
    Author = 17,
    Keywords = 18,
    Comments = 19,
    LastSavedBy = 20,
    CreateDate = 21,
    SaveDate = 22,
    PrintDate = 23,
    RevNum = 24,
    EditTime = 25,
    NumPages = 26,
    NumWords = 27,
    NumChars = 28,
    FileName = 29,
    Template = 30,
    Date = 31,
    Time = 32,
    Page = 33,
    Formula = 34, // "="
    Quote = 35,
    Include = 36,
    PageRef = 37,
    Ask = 38,
    FillIn = 39,
    Data = 40,
    Next = 41,
    NextIf = 42,
    SkipIf = 43,
    MergeRec = 44,
    Dde = 45,
    DdeAuto = 46,
    Glossary = 47,
    Print = 48,
    Eq = 49,
    GotoButton = 50,
    MacroButton = 51,
    AutoNumOut = 52,
    AutoNumLgl = 53,
    AutoNum = 54,
    Import = 55,
    Link = 56,
    Symbol = 57,
    Embed = 58,
    MergeField = 59,
    UserName = 60,
    UserInitials = 61,
    UserAddress = 62,
    Barcode = 63,
    DocVariable = 64,
    Section = 65,
    SectionPages = 66,
    IncludePicture = 67,
    IncludeText = 68,
    FileSize = 69,
    FormText = 70,
    FormCheckBox = 71,
    NoteRef = 72,
    Toa = 73,
    Ta = 74,
    MergeSeq = 75,
    Private = 77,
    Database = 78,
    AutoText = 79,
    Compare = 80,
    AddIn = 81,
    Subscriber = 82,
    FormDropDown = 83,
    Advance = 84,
    DocProperty = 85,
    DisplayNfc = 86,
    Control = 87,
    Hyperlink = 88,
    AutoTextList = 89,
    ListNum = 90,
    HtmlControl = 91,
    BidiOutline = 92,
    AddressBlock = 93,
    GreetingLine = 94,
    Shape = 95,
    Citation = 96,
    Bibliography = 97,
};
constexpr std::uint32_t kFieldIdCount = 98; // ids are below this

// Exact comparison: "PAGE" is known, "page" is not. None when unknown.
FieldId FieldIdFromName(std::u16string_view name);
// The table's name of a field; empty for None and for numbers not in the table.
std::u16string_view FieldName(FieldId id);
constexpr bool IsFormField(FieldId id)
{
    return id == FieldId::FormText || id == FieldId::FormCheckBox || id == FieldId::FormDropDown;
}

// ---- Word tables ----

// A page-number format word: 0 Arabic, 1 upper Roman, 2 lower Roman, 3 upper letters, 4 lower
// letters; 255 for any other word. Exact comparison.
constexpr std::uint8_t kPageFormatUnknown = 255;
std::uint8_t PageFormatFromWord(std::u16string_view word);
// A bookmark the host does not show: at least 5 characters, beginning with _Hlk, _Hlt, _Ref or _Toc.
bool IsHiddenBookmark(const char16_t* name, std::size_t length);
inline bool IsHiddenBookmark(std::u16string_view name)
{
    return IsHiddenBookmark(name.data(), name.size());
}
// "0", "false", "off" and "1", "on", "true", ASCII case-insensitive; nothing for any other word.
std::optional<bool> BooleanFromWord(std::u16string_view word);
// The argument of a \* switch as the host keeps it: a canonical format word stays, a word in
// another case or language becomes its canonical word, an unknown word stays as it is.
std::u16string TranslateFormatWord(std::u16string_view word);

// ---- Form-field data ----

enum class FormFieldKind : std::int32_t
{
    None = -1,
    TextInput = 0,
    CheckBox = 1,
    DropDown = 2,
};

enum class FormFieldFlag : std::uint32_t
{
    Enabled = 1,
    CalcOnExit = 2,
    DropDown = 4,
    HelpTextIsText = 8,    // else the name of an autotext entry
    StatusTextIsText = 16, // else the name of an autotext entry
    SizeAuto = 32,
};

enum class TextInputType : std::int32_t
{
    None = -1,
    Regular = 0,
    Number = 1,
    Date = 2,
    CurrentDate = 3,
    CurrentTime = 4,
    Calculated = 5,
};
// "regular" ... "calculated", exact comparison; None when unknown.
TextInputType TextInputTypeFromWord(std::u16string_view word);
// The word of a type; empty for None.
std::u16string_view TextInputTypeWord(TextInputType type);

// A check box's state or a drop-down's selection that the data does not give.
constexpr std::uint32_t kFormResultNotGiven = 25;

// One form field's properties: filled by the import from w:ffData and written into the field
// record, or parsed from the field record by the export.
class CFFieldData
{
public:
    explicit CFFieldData(std::uint32_t ownerWord = 0) : owner(ownerWord) {}

    // Kind none, result not given, flags Enabled|SizeAuto, everything else empty or 0.
    void Reset();

    bool Has(FormFieldFlag flag) const { return (flags & static_cast<std::uint32_t>(flag)) != 0; }
    void SetFlag(FormFieldFlag flag, bool on);
    void SetEnabled(bool on) { SetFlag(FormFieldFlag::Enabled, on); }
    void SetCalcOnExit(bool on) { SetFlag(FormFieldFlag::CalcOnExit, on); }
    void SetHelpTextIsText(bool on) { SetFlag(FormFieldFlag::HelpTextIsText, on); }
    void SetStatusTextIsText(bool on) { SetFlag(FormFieldFlag::StatusTextIsText, on); }
    void SetSizeAuto(bool on) { SetFlag(FormFieldFlag::SizeAuto, on); }
    void SetHelpText(std::u16string_view text) { helpText = text; }
    void SetStatusText(std::u16string_view text) { statusText = text; }
    void SetEntryMacro(std::u16string_view text) { entryMacro = text; }
    void SetExitMacro(std::u16string_view text) { exitMacro = text; }
    void SetFormat(std::u16string_view text) { format = text; }
    // The import's reading of w:type: an unknown word gives Regular.
    void SetTextInputType(std::u16string_view word);

    // Parses a form field's record [text, end), from its name on; `number` gives the kind.
    // Malformed data ends the parse and keeps what was read; it never raises.
    void ParseHostData(FieldId number, const char16_t* text, const char16_t* end);

    std::u16string name; // also the name of the field's bookmark
    std::u16string defaultText;
    std::u16string format;
    std::u16string helpText;
    std::u16string statusText;
    std::u16string entryMacro;
    std::u16string exitMacro;
    FormFieldKind kind = FormFieldKind::None;
    std::uint32_t result = kFormResultNotGiven;
    std::uint32_t flags = static_cast<std::uint32_t>(FormFieldFlag::Enabled) |
                          static_cast<std::uint32_t>(FormFieldFlag::SizeAuto); // FormFieldFlag bits
    TextInputType textInputType = TextInputType::None;
    std::uint32_t maxLength = 0;    // 0: none
    std::uint32_t size = 0;         // check box size; 0: none
    std::uint32_t defaultValue = 0; // check box default state, or drop-down default entry
    std::vector<std::u16string> listEntries;
    std::uint32_t owner = 0;
};

// ---- Field records ----

// Appends the form-field data elements of `data` for field `number` (each ending with a NUL,
// without the record's final NUL). The caller takes the bookmark of data.name out of its story
// first, since the form field carries that name itself.
void AppendFormFieldData(const CFFieldData& data, FieldId number, std::u16string& record);

// The whole field record of field `number`: its name, then the form-field data (a form field)
// or the tokens of `instruction` (any other field), then the final NUL. `formData` is read only
// for a form field and may be null otherwise.
std::u16string BuildFieldRecord(FieldId number, std::u16string_view instruction, const CFFieldData* formData);

// Text to stand between the double quotes of an instruction's argument. A quote inside would
// end the argument early and let the rest of the text pose as switches: a link target keeps it
// as %22, as a URI may, and any other text (a location, a tooltip, a frame) drops it.
enum class ArgumentKind
{
    LinkTarget,
    Text,
};
std::u16string QuoteSafeArgument(std::u16string_view text, ArgumentKind kind);

// The arguments of a HYPERLINK instruction (after its name).
struct HyperlinkInstruction
{
    std::u16string target;   // empty when the instruction names none
    std::u16string location; // the \l switch's argument; empty when none
};
// Reads target and location; a leading \l switch gives a location, never a target.
HyperlinkInstruction ParseHyperlinkInstruction(std::u16string_view arguments);

// ---- Field filter of the import ----

// One flag per field number; a field whose flag is set is kept as a field record.
class FieldFilter
{
public:
    // Every field but those the host handles itself (PAGE, SYMBOL, EMBED, INCLUDEPICTURE,
    // PRIVATE, HYPERLINK) and number 0.
    void EnableDefaults();
    // A name of the host's list: trimmed of spaces and upper-cased (ASCII); EMBED and PRIVATE
    // are never kept. False for an unknown name.
    bool EnableName(std::u16string_view name);
    void Clear() { enabled_.reset(); }
    bool IsEnabled(std::uint32_t number) const { return number < kFieldIdCount && enabled_.test(number); }
    bool IsEnabled(FieldId id) const { return IsEnabled(static_cast<std::uint32_t>(id)); }

private:
    std::bitset<kFieldIdCount> enabled_;
};
