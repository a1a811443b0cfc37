// The field-name table, the word tables of fields and bookmarks, and the form-field data: the
// tagged text that the import writes into a form field's record and the export parses back.
#include "hoststream/field_data.h"

#include "frame/search.h"
#include "frame/text_utils.h"

#include <algorithm>
#include <array>

namespace {

// ---- Sorting constant tables at compile time ----

constexpr int CompareUnits(const char16_t* a, const char16_t* b)
{
    for (std::size_t i = 0;; ++i) {
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
        if (a[i] == 0)
            return 0;
    }
}

// The records in the order of their names' UTF-16 units, for the binary searches.
template <class Record, std::size_t N>
constexpr std::array<Record, N> SortedByName(std::array<Record, N> records)
{
    // An insertion sort: quadratic, but it runs at compile time and on 94 records at most.
    for (std::size_t i = 1; i < N; ++i)
        for (std::size_t j = i; j > 0 && CompareUnits(records[j].name, records[j - 1].name) < 0; --j)
            std::swap(records[j], records[j - 1]);
    return records;
}

// ---- Field names ----

struct FieldNameEntry
{
    const char16_t* name;
    FieldId id;
};

// Names are in upper case and have to be unique, since a search yields one record per name. The
// declared size must match the list: a spare slot would hold a null name, which CompareUnits
// cannot read in a constant expression, so the build would stop.
constexpr std::array<FieldNameEntry, 94> kFieldNamesById = {{
    {u"REF", FieldId::Ref},
    {u"XE", FieldId::Xe},
    {u"FTNREF", FieldId::FtnRef},
    {u"SET", FieldId::Set},
    {u"IF", FieldId::If},
    {u"INDEX", FieldId::Index},
    {u"TC", FieldId::Tc},
    {u"STYLEREF", FieldId::StyleRef},
    {u"RD", FieldId::Rd},
    {u"SEQ", FieldId::Seq},
    {u"TOC", FieldId::Toc},
    {u"INFO", FieldId::Info},
    {u"TITLE", FieldId::Title},
    {u"SUBJECT", FieldId::Subject},
    {u"AUTHOR", FieldId::Author},
    {u"KEYWORDS", FieldId::Keywords},
    {u"COMMENTS", FieldId::Comments},
    {u"LASTSAVEDBY", FieldId::LastSavedBy},
    {u"CREATEDATE", FieldId::CreateDate},
    {u"SAVEDATE", FieldId::SaveDate},
    {u"PRINTDATE", FieldId::PrintDate},
    {u"REVNUM", FieldId::RevNum},
    {u"EDITTIME", FieldId::EditTime},
    {u"NUMPAGES", FieldId::NumPages},
    {u"NUMWORDS", FieldId::NumWords},
    {u"NUMCHARS", FieldId::NumChars},
    {u"FILENAME", FieldId::FileName},
    {u"TEMPLATE", FieldId::Template},
    {u"DATE", FieldId::Date},
    {u"TIME", FieldId::Time},
    {u"PAGE", FieldId::Page},
    {u"=", FieldId::Formula},
    {u"QUOTE", FieldId::Quote},
    {u"INCLUDE", FieldId::Include},
    {u"PAGEREF", FieldId::PageRef},
    {u"ASK", FieldId::Ask},
    {u"FILLIN", FieldId::FillIn},
    {u"DATA", FieldId::Data},
    {u"NEXT", FieldId::Next},
    {u"NEXTIF", FieldId::NextIf},
    {u"SKIPIF", FieldId::SkipIf},
    {u"MERGEREC", FieldId::MergeRec},
    {u"DDE", FieldId::Dde},
    {u"DDEAUTO", FieldId::DdeAuto},
    {u"GLOSSARY", FieldId::Glossary},
    {u"PRINT", FieldId::Print},
    {u"EQ", FieldId::Eq},
    {u"GOTOBUTTON", FieldId::GotoButton},
    {u"MACROBUTTON", FieldId::MacroButton},
    {u"AUTONUMOUT", FieldId::AutoNumOut},
    {u"AUTONUMLGL", FieldId::AutoNumLgl},
    {u"AUTONUM", FieldId::AutoNum},
    {u"IMPORT", FieldId::Import},
    {u"LINK", FieldId::Link},
    {u"SYMBOL", FieldId::Symbol},
    {u"EMBED", FieldId::Embed},
    {u"MERGEFIELD", FieldId::MergeField},
    {u"USERNAME", FieldId::UserName},
    {u"USERINITIALS", FieldId::UserInitials},
    {u"USERADDRESS", FieldId::UserAddress},
    {u"BARCODE", FieldId::Barcode},
    {u"DOCVARIABLE", FieldId::DocVariable},
    {u"SECTION", FieldId::Section},
    {u"SECTIONPAGES", FieldId::SectionPages},
    {u"INCLUDEPICTURE", FieldId::IncludePicture},
    {u"INCLUDETEXT", FieldId::IncludeText},
    {u"FILESIZE", FieldId::FileSize},
    {u"FORMTEXT", FieldId::FormText},
    {u"FORMCHECKBOX", FieldId::FormCheckBox},
    {u"NOTEREF", FieldId::NoteRef},
    {u"TOA", FieldId::Toa},
    {u"TA", FieldId::Ta},
    {u"MERGESEQ", FieldId::MergeSeq},
    {u"PRIVATE", FieldId::Private},
    {u"DATABASE", FieldId::Database},
    {u"AUTOTEXT", FieldId::AutoText},
    {u"COMPARE", FieldId::Compare},
    {u"ADDIN", FieldId::AddIn},
    {u"SUBSCRIBER", FieldId::Subscriber},
    {u"FORMDROPDOWN", FieldId::FormDropDown},
    {u"ADVANCE", FieldId::Advance},
    {u"DOCPROPERTY", FieldId::DocProperty},
    {u"DISPLAYNFC", FieldId::DisplayNfc},
    {u"CONTROL", FieldId::Control},
    {u"HYPERLINK", FieldId::Hyperlink},
    {u"AUTOTEXTLIST", FieldId::AutoTextList},
    {u"LISTNUM", FieldId::ListNum},
    {u"HTMLCONTROL", FieldId::HtmlControl},
    {u"BIDIOUTLINE", FieldId::BidiOutline},
    {u"ADDRESSBLOCK", FieldId::AddressBlock},
    {u"GREETINGLINE", FieldId::GreetingLine},
    {u"SHAPE", FieldId::Shape},
    {u"CITATION", FieldId::Citation},
    {u"BIBLIOGRAPHY", FieldId::Bibliography},
}};
// The position in this copy says nothing about the id, so a search result has to be turned into
// the record's id.
constexpr auto kFieldNamesSorted = SortedByName(kFieldNamesById);

// The name of every number, for writing instructions back.
constexpr std::array<const char16_t*, kFieldIdCount> MakeNamesByNumber()
{
    // Starts out all null, so a number without a name stays null, which FieldName tests for. Were
    // an id listed twice, the later name would win; an id past kFieldIdCount would stop the build.
    std::array<const char16_t*, kFieldIdCount> names{};
    for (const FieldNameEntry& entry : kFieldNamesById)
        names[static_cast<std::uint32_t>(entry.id)] = entry.name;
    return names;
}
constexpr auto kNameOfNumber = MakeNamesByNumber();

// ---- Word tables ----

struct PageFormatWord
{
    const char16_t* name;
    std::uint8_t code;
};
// Spelling is matched exactly, so every accepted mix of cases has its own record. The first letter
// picks the code: ROMAN and Roman give 1 but roman 2, ALPHABETISCH gives 3 but aLPHABETISCH 4.
constexpr auto kPageFormatWords = SortedByName(std::array<PageFormatWord, 15>{{
    {u"ALPHABETIC", 3},
    {u"ALPHABETISCH", 3},
    {u"ARABIC", 0},
    {u"ARABISCH", 0},
    {u"Alphabetic", 3},
    {u"Arabic", 0},
    {u"ROMAN", 1},
    {u"Roman", 1},
    {u"R\u00D6MISCH", 1},
    {u"aLPHABETISCH", 4},
    {u"alphabetic", 4},
    {u"alphabetisch", 4},
    {u"roman", 2},
    {u"r\u00D6MISCH", 2},
    {u"r\u00F6misch", 2},
}});

constexpr std::u16string_view kHiddenBookmarkPrefixes[] = {u"_Hlk", u"_Hlt", u"_Ref", u"_Toc"};

// Booleans and the two type words, sorted with ASCII letters folded.
enum class WordMeaning : std::uint8_t
{
    False,
    True,
    TypeWord, // "autotext" or "text": no boolean
};
// Runs parallel to kBooleanMeanings: the index found here is used there, so a new word goes into
// both at the same place, and the order has to stay sorted for the binary search.
constexpr const char16_t* kBooleanWords[] = {u"0",   u"1",  u"autotext", u"false",
                                             u"off", u"on", u"text",     u"true"};
constexpr WordMeaning kBooleanMeanings[] = {WordMeaning::False,    WordMeaning::True,  WordMeaning::TypeWord,
                                            WordMeaning::False,    WordMeaning::False, WordMeaning::True,
                                            WordMeaning::TypeWord, WordMeaning::True};

// The format words of a \* switch as the host knows them.
struct FormatWord
{
    const char16_t* name;
};
// Case matters: ALPHABETIC and alphabetic are two different words. TranslateFormatWord passes an
// exact match through unchanged.
constexpr auto kCanonicalFormatWords = SortedByName(std::array<FormatWord, 54>{{
    {u"AIUEO"},        {u"ALPHABETIC"},    {u"ARABICABJAD"},  {u"ARABICALPHA"},  {u"Arabic"},
    {u"ArabicDash"},   {u"BAHTTEXT"},      {u"Caps"},         {u"CardText"},     {u"CHARFORMAT"},
    {u"CHINESENUM1"},  {u"CHINESENUM2"},   {u"CHINESENUM3"},  {u"CHOSUNG"},      {u"CIRCLENUM"},
    {u"DBCHAR"},       {u"DBNUM1"},        {u"DBNUM2"},       {u"DBNUM3"},       {u"DBNUM4"},
    {u"DollarText"},   {u"FirstCap"},      {u"GANADA"},       {u"GB1"},          {u"GB2"},
    {u"GB3"},          {u"GB4"},           {u"HEBREW1"},      {u"HEBREW2"},      {u"Hex"},
    {u"HINDIARABIC"},  {u"HINDICARDTEXT"}, {u"HINDILETTER1"}, {u"HINDILETTER2"}, {u"IROHA"},
    {u"KANJINUM1"},    {u"KANJINUM2"},     {u"KANJINUM3"},    {u"Lower"},        {u"MERGEFORMAT"},
    {u"OrdText"},      {u"Ordinal"},       {u"Roman"},        {u"SBCHAR"},       {u"THAIARABIC"},
    {u"THAICARDTEXT"}, {u"THAILETTER"},    {u"Upper"},        {u"VIETCARDTEXT"}, {u"ZODIAC1"},
    {u"ZODIAC2"},      {u"ZODIAC3"},       {u"alphabetic"},   {u"roman"},
}});

// Words of other languages (upper-cased) and the canonical word each stands for.
struct ForeignFormatWord
{
    const char16_t* name;
    const char16_t* canonical;
};
// Also lists upper-cased English words whose canonical spelling is mixed: HEX leads to Hex, as
// upper-casing alone would miss it. Words that are canonical in capitals, such as MERGEFORMAT,
// need no entry. The second column has to hold words of kCanonicalFormatWords.
constexpr auto kForeignFormatWords = SortedByName(std::array<ForeignFormatWord, 31>{{
    {u"ALLEINITIAL", u"Caps"},
    {u"ALPHABETISCH", u"ALPHABETIC"},
    {u"ARABE", u"Arabic"},
    {u"ARABIC", u"Arabic"},
    {u"ARABICDASH", u"ArabicDash"},
    {u"ARABISCH", u"Arabic"},
    {u"CAPS", u"Caps"},
    {u"CARDTEXT", u"CardText"},
    {u"COMFORMATO", u"MERGEFORMAT"},
    {u"DOLLARTEXT", u"DollarText"},
    {u"FIRSTCAP", u"FirstCap"},
    {u"FORMATVERBINDEN", u"MERGEFORMAT"},
    {u"FUSIONFORMAT", u"MERGEFORMAT"},
    {u"GROSSBUCHSTABEN", u"Upper"},
    {u"GRO\u00DFSCHRIFT", u"Upper"},
    {u"GRUNDTEXT", u"CardText"},
    {u"HEX", u"Hex"},
    {u"INITIAL", u"Caps"},
    {u"KLEINBUCHSTABEN", u"Lower"},
    {u"KLEINSCHRIFT", u"Lower"},
    {u"LOWER", u"Lower"},
    {u"MIN\u00DAS", u"Lower"},
    {u"ORDINAL", u"Ordinal"},
    {u"ORDNUNGSZAHL", u"Ordinal"},
    {u"ORDTEXT", u"OrdText"},
    {u"ROMAN", u"Roman"},
    {u"R\u00D6MISCH", u"Roman"},
    {u"SATZANFANGGROSS", u"FirstCap"},
    {u"UPPER", u"Upper"},
    {u"W\u00C4HRUNGSTEXT", u"DollarText"},
    {u"ZEICHENFORMAT", u"CHARFORMAT"},
}});

// ---- Form-field data ----

// The keys of the form-field data, sorted with ASCII letters folded.
enum class FormKey : std::uint8_t
{
    // The values are indexes into kFormKeys, so a new key goes into both lists at the same sorted
    // place. The static_assert compares only the number of entries, not their order.
    CalcOnExit,
    Checked,
    Default,
    Enabled,
    EntryMacro,
    ExitMacro,
    Format,
    HelpText,
    ListEntry,
    MaxLength,
    Name,
    Result,
    Size,
    SizeAuto,
    StatusText,
    Type,
};
constexpr const char16_t* kFormKeys[] = {
    u"calcOnExit", u"checked",  u"default",    u"enabled",   u"entryMacro", u"exitMacro",
    u"format",     u"helpText", u"listEntry",  u"maxLength", u"name",       u"result",
    u"size",       u"sizeAuto", u"statusText", u"type",
};
static_assert(std::size(kFormKeys) == static_cast<std::size_t>(FormKey::Type) + 1);

// The position is the TextInputType value, and both conversions rely on it: regular is 0 and
// currentTime 4. Reordering the words would change the type that each one stands for.
constexpr std::u16string_view kTextInputTypeWords[] = {u"regular",     u"number",      u"date",
                                                       u"currentDate", u"currentTime", u"calculated"};

constexpr std::u16string_view kTrue = u"true";
constexpr std::u16string_view kFalse = u"false";

// Appends one element: "w:", the key and its attributes, each as w:name="value", and the NUL.
class ElementWriter
{
public:
    // Opens the element, which the destructor closes. In a one-line use the temporary dies at the
    // semicolon, after Val has run, so the NUL lands behind the attributes: a name Box1 gives
    // w:name w:val="Box1" and a NUL.
    ElementWriter(std::u16string& out, FormKey key) : out_(out)
    {
        out_ += u"w:";
        out_ += kFormKeys[static_cast<std::size_t>(key)];
    }
    ~ElementWriter() { out_.push_back(u'\0'); }
    ElementWriter(const ElementWriter&) = delete;
    ElementWriter& operator=(const ElementWriter&) = delete;

    ElementWriter& Attribute(std::u16string_view name, std::u16string_view value)
    {
        out_ += u" w:";
        out_ += name;
        out_ += u"=\"";
        // A quote would end the value early and an ampersand could be read back as the start of an
        // entity, so a"b&c is written as a&quot;b&amp;c. Apostrophes can stay, as the value is put
        // in double quotes.
        for (const char16_t c : value) {
            if (c == u'"')
                out_ += u"&quot;";
            else if (c == u'&')
                out_ += u"&amp;";
            else
                out_.push_back(c);
        }
        out_.push_back(u'"');
        return *this;
    }
    ElementWriter& Val(std::u16string_view value) { return Attribute(u"val", value); }
    // A bare char16_t literal would pick this overload, because pointer to bool is a standard
    // conversion and beats the one to string_view. Text is therefore passed as a u16string or
    // string_view.
    ElementWriter& Val(bool value) { return Val(value ? kTrue : kFalse); }
    ElementWriter& Val(std::uint32_t value) { return Val(UIntToWStr(value)); }

private:
    // The caller's string, written to directly. Two writers alive on the same string would mix
    // their elements, so one has to be destroyed before the next begins.
    std::u16string& out_;
};

// Reads the form-field data elements one by one.
class FormDataReader
{
public:
    // Holds no copy: the views that NextElement hands out point into this range and are good only
    // as long as it is.
    FormDataReader(const char16_t* at, const char16_t* end) : at_(at), end_(end) {}

    // One element, up to its NUL; false at the end of the data or at an empty element.
    bool NextElement(std::u16string_view& element)
    {
        // An empty element ends the data, so whatever follows two NULs in a row is not read.
        if (at_ >= end_ || *at_ == u'\0')
            return false;
        const char16_t* start = at_;
        while (at_ < end_ && *at_ != u'\0')
            ++at_;
        element = {start, static_cast<std::size_t>(at_ - start)};
        // The last element may end with the data instead of a NUL; only a NUL that is there is
        // stepped over.
        if (at_ < end_)
            ++at_;
        return true;
    }
    // Unlike NextElement this also passes an empty string, so an empty field name costs just its
    // NUL and the elements behind it are still read.
    void SkipString()
    {
        while (at_ < end_ && *at_ != u'\0')
            ++at_;
        if (at_ < end_)
            ++at_;
    }

private:
    const char16_t* at_;
    const char16_t* end_;
};

// What one element says.
struct FormElement
{
    int key = -1; // FormKey, or -1 for an unknown key
    // Tells a key without a value, which BooleanOf takes as true, from one with an empty value.
    bool hasValue = false;
    std::u16string value;
    bool autotext = false; // its type attribute names an autotext entry
};

enum class ParseStatus
{
    Ok,
    Failed, // ends the whole parse
};

bool StartsWithTag(std::u16string_view s)
{
    // Both cases of the w are accepted on reading; ElementWriter writes the small one.
    return s.size() >= 2 && (s[0] == u'w' || s[0] == u'W') && s[1] == u':';
}

std::size_t SkipBelow33(std::u16string_view s, std::size_t i)
{
    // 33 is the first code after the space, so spaces, tabs, line breaks and other control
    // characters are all passed.
    while (i < s.size() && s[i] < 33)
        ++i;
    return i;
}

// An ASCII word at i; its end.
std::size_t ReadLetters(std::u16string_view s, std::size_t i)
{
    while (i < s.size() && IsAsciiLetter(s[i]))
        ++i;
    return i;
}

int LookUpKey(std::u16string_view word)
{
    // Keys are short; a longer word is no key.
    char16_t key[16] = {};
    // At most 15 units are copied, so the last cell stays 0 and the key is NUL-terminated for the
    // search.
    if (word.empty() || word.size() >= std::size(key))
        return -1;
    std::copy(word.begin(), word.end(), key);
    // The index found doubles as the FormKey value.
    return BSearchWStrNoCase(key, std::span<const char16_t* const>(kFormKeys));
}

bool EqualsNoCase(std::u16string_view a, std::u16string_view b)
{
    // The sizes are compared first, because this form of std::equal takes no end for b and would
    // read past a shorter one.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) {
               return search_detail::FoldAscii(x) == search_detail::FoldAscii(y);
           });
}

// A quoted attribute value with its entity references replaced; i stands on the quote. The
// closing quote and the next semicolon are each found once, so that a value full of ampersands
// is read in one pass.
ParseStatus ReadQuotedValue(std::u16string_view s, std::size_t& i, std::u16string& value)
{
    // Either kind of quote may open the value and only the same kind closes it, so the other kind
    // can stand inside.
    const char16_t quote = s[i++];
    value.clear();
    // Searched in the raw text, so a quote written as an entity does not end the value.
    const std::size_t close = s.find(quote, i);
    if (close == std::u16string_view::npos)
        return ParseStatus::Failed;
    std::size_t semicolon = s.find(u';', i);
    while (i < close) {
        const char16_t c = s[i];
        if (c == u'&') {
            // A new search is needed only once the known semicolon lies behind i; one further on
            // still serves. When none is left, npos stays and no search is repeated.
            if (semicolon != std::u16string_view::npos && semicolon <= i)
                semicolon = s.find(u';', i + 1);
            // A semicolon behind the closing quote belongs to later text and cannot end an entity
            // of this value.
            if (semicolon != std::u16string_view::npos && semicolon < close) {
                // For Q&amp;A the part handed over is amp, and reading goes on at the A. When the
                // result is 0, the ampersand is kept as a plain character and the units after it
                // are read one by one.
                if (const char16_t unit = EntityToChar(s.substr(i + 1, semicolon - i - 1)); unit != 0) {
                    value.push_back(unit);
                    i = semicolon + 1;
                    continue;
                }
            }
        }
        value.push_back(c);
        ++i;
    }
    // Leaves i behind the closing quote, where ReadElement looks for the next attribute.
    i = close + 1;
    return ParseStatus::Ok;
}

ParseStatus ReadElement(std::u16string_view s, FormElement& element)
{
    // Two forms are accepted: the tagged one that AppendFormFieldData writes, and a bare key, with
    // or without a backslash, followed by its value. Thus w:maxLength w:val="20" and \maxLength 20
    // both give the key MaxLength and the value 20. An unknown key is no failure; it leaves key at
    // -1.
    std::size_t i = SkipBelow33(s, 0);
    const bool tagged = StartsWithTag(s.substr(i));
    if (tagged)
        i += 2;
    else if (i < s.size() && s[i] == u'\\')
        ++i;
    const std::size_t keyEnd = ReadLetters(s, i);
    element.key = LookUpKey(s.substr(i, keyEnd - i));
    i = keyEnd;

    if (!tagged) {
        // The value follows directly: quoted, or up to the next blank.
        i = SkipBlanks(s, i);
        // A key alone leaves hasValue false, which makes a boolean key true.
        if (i >= s.size())
            return ParseStatus::Ok;
        element.hasValue = true;
        // In this form only the double quote delimits, and entity references are not replaced: an
        // ampersand stands for itself.
        if (s[i] == u'"') {
            const std::size_t close = s.find(u'"', i + 1);
            if (close == std::u16string_view::npos)
                return ParseStatus::Failed;
            element.value.assign(s.substr(i + 1, close - i - 1));
        } else {
            // An unquoted value ends at a space or tab, and the rest of the element is ignored.
            std::size_t end = i;
            while (end < s.size() && s[end] != u' ' && s[end] != u'\t')
                ++end;
            element.value.assign(s.substr(i, end - i));
        }
        return ParseStatus::Ok;
    }

    std::u16string value;
    for (;;) {
        // Text that does not begin with the tag ends the element quietly. Once the tag is there, a
        // name, an equals sign and a quoted value have to follow, or the whole parse fails.
        i = SkipBelow33(s, i);
        if (!StartsWithTag(s.substr(i)))
            return ParseStatus::Ok; // the rest of the element is ignored
        i += 2;
        const std::size_t nameEnd = ReadLetters(s, i);
        const std::u16string_view name = s.substr(i, nameEnd - i);
        i = SkipBlanks(s, nameEnd);
        if (i >= s.size() || s[i] != u'=')
            return ParseStatus::Failed;
        i = SkipBlanks(s, i + 1);
        if (i >= s.size() || (s[i] != u'"' && s[i] != u'\''))
            return ParseStatus::Failed;
        if (ReadQuotedValue(s, i, value) == ParseStatus::Failed)
            return ParseStatus::Failed;
        // A repeated val replaces the earlier one. Attributes other than val and type must be well
        // formed too, but their values are dropped.
        if (EqualsNoCase(name, u"val")) {
            element.hasValue = true;
            element.value = value;
        } else if (EqualsNoCase(name, u"type")) {
            element.autotext = EqualsNoCase(value, u"autotext");
        }
    }
}

// A boolean value: true without a value; nothing for a word that is no boolean.
std::optional<bool> BooleanOf(const FormElement& element)
{
    if (!element.hasValue)
        return true;
    // An empty val is not a missing one: it sets hasValue, and BooleanFromWord gives nothing for
    // an empty word, so the caller leaves its setting alone.
    return BooleanFromWord(element.value);
}

// A non-negative number; nothing for a value that does not begin with a sign or a digit, or is negative.
std::optional<std::uint32_t> NumberOf(const FormElement& element)
{
    const std::u16string_view v = element.value;
    // An element without a val has an empty value and so gives nothing here, where BooleanOf would
    // give true.
    if (v.empty() || !(IsAsciiDigit(v[0]) || v[0] == u'+' || v[0] == u'-'))
        return std::nullopt;
    const std::int32_t n = WStrToInt(v, true);
    if (n < 0)
        return std::nullopt;
    return static_cast<std::uint32_t>(n);
}

} // namespace

// ---- Names and words ----

FieldId FieldIdFromName(std::u16string_view name)
{
    // The names in the table are in upper case and matched exactly, so a name in small letters has
    // to be upper-cased first, as EnableName does.
    const int found = BSearchWStrNRecords(name, std::span<const FieldNameEntry>(kFieldNamesSorted));
    return found < 0 ? FieldId::None : kFieldNamesSorted[static_cast<std::size_t>(found)].id;
}

std::u16string_view FieldName(FieldId id)
{
    // Covers a number beyond the table as well as a gap inside it. The view returned points to a
    // literal, so it stays valid for the life of the program.
    const auto number = static_cast<std::uint32_t>(id);
    if (number >= kFieldIdCount || kNameOfNumber[number] == nullptr)
        return {};
    return kNameOfNumber[number];
}

std::uint8_t PageFormatFromWord(std::u16string_view word)
{
    const int found = BSearchWStrNRecords(word, std::span<const PageFormatWord>(kPageFormatWords));
    return found < 0 ? kPageFormatUnknown : kPageFormatWords[static_cast<std::size_t>(found)].code;
}

bool IsHiddenBookmark(const char16_t* name, std::size_t length)
{
    // At least one unit has to follow the four of the prefix: _Toc1 is hidden, a bare _Toc is not.
    // Case counts, so _toc1 is not hidden either.
    if (name == nullptr || length < 5)
        return false;
    const std::u16string_view view(name, length);
    return std::any_of(std::begin(kHiddenBookmarkPrefixes), std::end(kHiddenBookmarkPrefixes),
                       [&](std::u16string_view prefix) { return view.starts_with(prefix); });
}

std::optional<bool> BooleanFromWord(std::u16string_view word)
{
    char16_t key[16] = {};
    // Keeps the terminating 0 in place, as in LookUpKey. The longest word of the table has 8
    // units, so no valid word is turned away.
    if (word.empty() || word.size() >= std::size(key))
        return std::nullopt;
    std::copy(word.begin(), word.end(), key);
    const int found = BSearchWStrNoCase(key, std::span<const char16_t* const>(kBooleanWords));
    if (found < 0)
        return std::nullopt;
    switch (kBooleanMeanings[found]) {
    case WordMeaning::False:
        return false;
    case WordMeaning::True:
        return true;
    case WordMeaning::TypeWord:
        break;
    }
    return std::nullopt;
}

std::u16string TranslateFormatWord(std::u16string_view word)
{
    const auto canonical = std::span<const FormatWord>(kCanonicalFormatWords);
    // Three steps: the word as it stands, its upper-cased form, then the foreign words. So
    // mergeformat becomes MERGEFORMAT in the second step and hex becomes Hex in the third. A word
    // that no step finds comes back as given, not upper-cased.
    if (BSearchWStrNRecords(word, canonical) >= 0)
        return std::u16string(word);
    std::u16string upper(word);
    // If nothing changed, the upper-cased form is the word that the first search has just missed,
    // and the second search is left out.
    const bool changed = ToUpperAscii(upper);
    const bool lowerStart = !word.empty() && IsAsciiLower(word[0]);
    if (changed && BSearchWStrNRecords(std::u16string_view(upper), canonical) >= 0) {
        // The only canonical word in two cases that upper-casing reaches.
        if (upper == u"ALPHABETIC" && word[0] == u'a')
            return u"alphabetic";
        return upper;
    }
    const int foreign = BSearchWStrNRecords(std::u16string_view(upper),
                                            std::span<const ForeignFormatWord>(kForeignFormatWords));
    if (foreign < 0)
        return std::u16string(word);
    const std::u16string_view result = kForeignFormatWords[static_cast<std::size_t>(foreign)].canonical;
    // The foreign table is keyed in capitals and has lost the case of the first letter, which
    // tells two pairs of canonical words apart. It is brought back here: alphabetisch gives
    // alphabetic, Alphabetisch gives ALPHABETIC.
    if (lowerStart && result == u"ALPHABETIC")
        return u"alphabetic";
    // Reached by spellings such as rOMAN; roman and Roman are canonical and have been returned at
    // the top.
    if (lowerStart && result == u"Roman")
        return u"roman";
    return std::u16string(result);
}

TextInputType TextInputTypeFromWord(std::u16string_view word)
{
    // Unlike the form keys these words are matched with their case: currentDate is found,
    // currentdate gives None.
    const auto* found = std::find(std::begin(kTextInputTypeWords), std::end(kTextInputTypeWords), word);
    if (found == std::end(kTextInputTypeWords))
        return TextInputType::None;
    return static_cast<TextInputType>(found - std::begin(kTextInputTypeWords));
}

std::u16string_view TextInputTypeWord(TextInputType type)
{
    // Compared as a signed number, so that negative values are caught as well as those beyond the
    // table.
    const auto index = static_cast<std::int32_t>(type);
    if (index < 0 || index >= static_cast<std::int32_t>(std::size(kTextInputTypeWords)))
        return {};
    return kTextInputTypeWords[index];
}

// ---- CFFieldData ----

void CFFieldData::Reset()
{
    // The assignment puts the other members back to their initial values, including any added
    // later. The owner is copied out first because the assignment overwrites the object that holds
    // it.
    const std::uint32_t keep = owner;
    *this = CFFieldData(keep);
}

void CFFieldData::SetFlag(FormFieldFlag flag, bool on)
{
    if (on)
        flags |= static_cast<std::uint32_t>(flag);
    else
        flags &= ~static_cast<std::uint32_t>(flag);
}

void CFFieldData::SetTextInputType(std::u16string_view word)
{
    // An unknown word becomes Regular here, whereas in ParseHostData it leaves the type as it was.
    const TextInputType type = TextInputTypeFromWord(word);
    textInputType = type == TextInputType::None ? TextInputType::Regular : type;
}

void CFFieldData::ParseHostData(FieldId number, const char16_t* text, const char16_t* end)
{
    // Starts afresh, so nothing of an earlier field remains. The kind set next decides which keys
    // count below, as many of them are ignored for the wrong kind. Elements are applied as they
    // are read: when one is malformed, the values before it stay and the rest of the data is
    // dropped.
    Reset();
    switch (number) {
    case FieldId::FormText:
        kind = FormFieldKind::TextInput;
        result = 0;
        break;
    case FieldId::FormCheckBox:
        kind = FormFieldKind::CheckBox;
        break;
    case FieldId::FormDropDown:
        kind = FormFieldKind::DropDown;
        SetFlag(FormFieldFlag::DropDown, true);
        break;
    default:
        break;
    }
    // Without text the field still has its kind and the initial values set above.
    if (text == nullptr || end <= text)
        return;

    FormDataReader reader(text, end);
    reader.SkipString(); // the field's name
    std::u16string_view source;
    FormElement element;
    while (reader.NextElement(source)) {
        // ReadElement sets only what it finds, so without this a value or autotext mark would
        // carry over into the next element.
        element = {};
        // Comes before the test of the key, so a malformed element ends the parse even when its
        // key is unknown.
        if (ReadElement(source, element) == ParseStatus::Failed)
            return;
        if (element.key < 0)
            continue;
        const bool textInput = kind == FormFieldKind::TextInput;
        const bool checkBox = kind == FormFieldKind::CheckBox;
        const bool dropDown = kind == FormFieldKind::DropDown;
        switch (static_cast<FormKey>(element.key)) {
        case FormKey::CalcOnExit:
            if (const auto on = BooleanOf(element))
                SetCalcOnExit(*on);
            break;
        case FormKey::Enabled:
            if (const auto on = BooleanOf(element))
                SetEnabled(*on);
            break;
        case FormKey::Checked:
            // The condition asks whether a boolean was given at all, not whether it is true; a
            // given false still sets the result to 0.
            if (const auto on = BooleanOf(element); on && checkBox)
                result = *on ? 1 : 0;
            break;
        case FormKey::Default:
            // The same key means a text, a boolean or a number, depending on the kind; for a field
            // of no known kind it is ignored.
            if (textInput) {
                defaultText = element.value;
            } else if (checkBox) {
                if (const auto on = BooleanOf(element))
                    defaultValue = *on ? 1 : 0;
            } else if (dropDown) {
                // A number from kFormResultNotGiven upwards becomes 0 here, while the Result key
                // is capped at that marker and so counts as not given.
                if (const auto n = NumberOf(element))
                    defaultValue = *n >= kFormResultNotGiven ? 0 : *n;
            }
            break;
        case FormKey::EntryMacro:
            entryMacro = element.value;
            break;
        case FormKey::ExitMacro:
            exitMacro = element.value;
            break;
        case FormKey::Format:
            format = element.value;
            break;
        case FormKey::Name:
            name = element.value;
            break;
        case FormKey::HelpText:
            helpText = element.value;
            // The element has been read to its end by now, so it makes no difference whether type
            // stood before or after val. An empty text leaves the flag off.
            SetHelpTextIsText(!element.autotext && !element.value.empty());
            break;
        case FormKey::StatusText:
            statusText = element.value;
            SetStatusTextIsText(!element.autotext && !element.value.empty());
            break;
        case FormKey::ListEntry:
            // An entry without a value still adds an empty string, so the entries after it keep
            // their places.
            if (dropDown)
                listEntries.push_back(element.value);
            break;
        case FormKey::MaxLength:
            if (const auto n = NumberOf(element); n && textInput)
                maxLength = *n;
            break;
        case FormKey::Size:
            // A given size switches automatic sizing off, but a sizeAuto element further on can
            // switch it on again: the later of the two decides.
            if (const auto n = NumberOf(element); n && checkBox) {
                size = *n;
                SetSizeAuto(false);
            }
            break;
        case FormKey::Result:
            if (const auto n = NumberOf(element); n && dropDown)
                result = std::min(*n, kFormResultNotGiven);
            break;
        case FormKey::SizeAuto:
            if (const auto on = BooleanOf(element); on && checkBox)
                SetSizeAuto(*on);
            break;
        case FormKey::Type:
            // This is the type element of a text input, not the type attribute that marks an
            // autotext entry. An unknown word changes nothing.
            if (const TextInputType type = TextInputTypeFromWord(element.value);
                textInput && type != TextInputType::None)
                textInputType = type;
            break;
        }
    }
}

void AppendFormFieldData(const CFFieldData& data, FieldId number, std::u16string& record)
{
    using Flag = FormFieldFlag;
    // Appends elements only. ParseHostData skips one string, the field's name, before it looks for
    // elements, so the record has to hold that string already when it is to be read back. Empty
    // texts are left out, while enabled and calcOnExit are written for any field.
    if (!data.name.empty())
        ElementWriter(record, FormKey::Name).Val(data.name);
    ElementWriter(record, FormKey::Enabled).Val(data.Has(Flag::Enabled));
    ElementWriter(record, FormKey::CalcOnExit).Val(data.Has(Flag::CalcOnExit));
    if (!data.entryMacro.empty())
        ElementWriter(record, FormKey::EntryMacro).Val(data.entryMacro);
    if (!data.exitMacro.empty())
        ElementWriter(record, FormKey::ExitMacro).Val(data.exitMacro);
    // The closing brace destroys the writer and so puts the NUL in place before the status text
    // opens its own element on the same string.
    if (!data.helpText.empty()) {
        ElementWriter help(record, FormKey::HelpText);
        // Only autotext needs the mark: without a type attribute a text that is not empty is read
        // back as plain text.
        if (!data.Has(Flag::HelpTextIsText))
            help.Attribute(u"type", u"autotext");
        help.Val(data.helpText);
    }
    if (!data.statusText.empty()) {
        ElementWriter status(record, FormKey::StatusText);
        if (!data.Has(Flag::StatusTextIsText))
            status.Attribute(u"type", u"autotext");
        status.Val(data.statusText);
    }
    switch (number) {
    case FieldId::FormText:
        if (!data.defaultText.empty())
            ElementWriter(record, FormKey::Default).Val(data.defaultText);
        if (!data.format.empty())
            ElementWriter(record, FormKey::Format).Val(data.format);
        if (data.maxLength != 0)
            ElementWriter(record, FormKey::MaxLength).Val(data.maxLength);
        if (data.textInputType != TextInputType::None)
            ElementWriter(record, FormKey::Type).Val(TextInputTypeWord(data.textInputType));
        break;
    case FieldId::FormCheckBox:
        // Any value other than 0 is written as true and comes back as 1.
        if (data.defaultValue != 0)
            ElementWriter(record, FormKey::Default).Val(true);
        // A result of 0 has been given and is written as false; only the marker is left out.
        if (data.result != kFormResultNotGiven)
            ElementWriter(record, FormKey::Checked).Val(data.result != 0);
        if (data.size != 0)
            ElementWriter(record, FormKey::Size).Val(data.size);
        // Has to follow the size, because reading a size switches the flag off. With size 20 and
        // the flag on, the reader first clears it and then sets it again from this element; in the
        // other order it would end up off.
        ElementWriter(record, FormKey::SizeAuto).Val(data.Has(Flag::SizeAuto));
        break;
    case FieldId::FormDropDown:
        // One element each, in list order, which is the order in which ParseHostData adds them
        // again.
        for (const std::u16string& entry : data.listEntries)
            ElementWriter(record, FormKey::ListEntry).Val(entry);
        if (data.defaultValue != 0)
            ElementWriter(record, FormKey::Default).Val(data.defaultValue);
        if (data.result != kFormResultNotGiven)
            ElementWriter(record, FormKey::Result).Val(data.result);
        break;
    default:
        break;
    }
}

// ---- Field filter ----

void FieldFilter::EnableDefaults()
{
    // The bits are indexed by FieldId number. None is cleared along with the listed fields, so a
    // name that FieldIdFromName does not know does not pass as enabled.
    enabled_.set();
    for (const FieldId id : {FieldId::None, FieldId::Page, FieldId::Symbol, FieldId::Embed,
                             FieldId::IncludePicture, FieldId::Private, FieldId::Hyperlink})
        enabled_.reset(static_cast<std::uint32_t>(id));
}

bool FieldFilter::EnableName(std::u16string_view name)
{
    // Works on a trimmed, upper-cased copy to match the table, so page with spaces round it is
    // looked up as PAGE.
    std::u16string key(name);
    TrimSpaces(key);
    ToUpperAscii(key);
    const FieldId id = FieldIdFromName(key);
    if (id == FieldId::None)
        return false;
    // Embed and Private keep the state they have, yet the call returns true for them: the result
    // says that the name is known, not that the field is now enabled. The other fields that
    // EnableDefaults turns off, such as Hyperlink, can be turned on here.
    if (id != FieldId::Embed && id != FieldId::Private)
        enabled_.set(static_cast<std::uint32_t>(id));
    return true;
}
