// Field instructions: the field's name and arguments, and what the host keeps of a field: a
// field record when it asks for one, a page number, a symbol character or a hyperlink.
#include "import/cf_import.h"

#include "frame/text_utils.h"
#include "platform/memory.h"

#include <algorithm>
#include <type_traits>

namespace {

constexpr char16_t kBlank = u' ';
constexpr std::uint32_t kMaxSymbolCode = 0xFFFF; // a symbol is one UTF-16 unit
constexpr std::size_t kLongestFieldName = 32;
// The options flag bit that the field filter clears once it has read the host's wishes.
constexpr std::uint32_t kFieldFilterDone = 0x100000;

std::u16string_view TrimBlanks(std::u16string_view text)
{
    while (!text.empty() && text.front() == kBlank)
        text.remove_prefix(1);
    while (!text.empty() && text.back() == kBlank)
        text.remove_suffix(1);
    return text;
}

// Instructions are split at spaces alone: a tab belongs to the word it stands in.
void SkipSpaces(std::u16string_view text, std::size_t& at)
{
    while (at < text.size() && text[at] == kBlank)
        ++at;
}

// The names of the host's field-name list, each NUL-terminated, ended by an empty one. The
// field holds a memory handle of the handle table or, where handles are the system's, a plain
// pointer. Reading stops quietly at the first unreadable or unterminated name.
template <typename Handle, typename F> void ForEachOptionName(std::uint32_t field, F&& f)
{
    if (field == 0)
        return;
    if constexpr (std::is_pointer_v<Handle>) {
        // Where handles are pointers, the field is the host's pointer itself.
        // NOLINTNEXTLINE(performance-no-int-to-ptr)
        const auto* text = reinterpret_cast<const char16_t*>(static_cast<std::uintptr_t>(field));
        for (;;) {
            const std::uint32_t length = SafeWcsLen(text);
            if (length == 0 || length == 0xFFFFFFFF)
                return;
            f(std::u16string_view(text, length));
            text += length + 1;
        }
    } else {
        const auto handle = static_cast<Handle>(field);
        const platform::MemoryLock lock(handle);
        if (!lock)
            return;
        const std::uint8_t* bytes = lock.Bytes();
        const std::uint32_t units = platform::MemSize(handle) / 2;
        std::u16string name;
        for (std::size_t i = 0; i < units; ++i) {
            const auto c = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
            if (c != 0) {
                name.push_back(c);
                continue;
            }
            if (name.empty())
                return;
            f(std::u16string_view(name));
            name.clear();
        }
    }
}

} // namespace

// ---- The field filter ----

void CFImport::InitFieldFilter()
{
    FieldFilter& filter = fields_.filter;
    filter.Clear();
    const std::uint8_t* options = run_.arguments.options;
    if (options == nullptr || (run_.arguments.flags & filter_options::kFieldNamesValid) == 0)
        return;
    run_.arguments.flags &= ~kFieldFilterDone;
    std::uint32_t list = 0;
    for (int i = 0; i < 4; ++i)
        list |= std::uint32_t{options[filter_options::kFieldNames + i]} << (8 * i);
    if (list == 0) {
        filter.EnableDefaults();
        return;
    }
    ForEachOptionName<platform::MemoryHandle>(list,
                                              [&](std::u16string_view name) { filter.EnableName(name); });
}

bool CFImport::IsFieldEnabled(FieldId id) const
{
    return (OptionFlags() & filter_options::kFieldNamesValid) != 0 && fields_.filter.IsEnabled(id);
}

// ---- Instructions ----

void CFImport::ParseFieldInstruction()
{
    PendingField* field = InnermostField();
    if (field == nullptr)
        return;
    std::u16string& instruction = field->instruction;
    MarkState& marks = fields_.marks;
    constexpr std::uint32_t kMarkFlags = static_cast<std::uint32_t>(FieldFlag::MadeMark) |
                                         static_cast<std::uint32_t>(FieldFlag::FieldRecord) |
                                         static_cast<std::uint32_t>(FieldFlag::RecordsWanted);

    TrimSpaces(instruction);
    std::u16string_view rest(instruction);
    if (!rest.empty() && rest.front() == u'\\')
        rest.remove_prefix(1);
    FieldId id = FieldId::None;
    bool named = !rest.empty();
    if (named && rest.front() == u'=') {
        id = FieldId::Formula;
        rest.remove_prefix(1);
    } else if (named) {
        const std::size_t end = rest.find_first_of(u" \\\"");
        const std::size_t length = end == std::u16string_view::npos ? rest.size() : end;
        named = length != 0;
        if (named) {
            // Upper-cased in place of a copy: no field name is longer than the buffer, so a
            // longer word is simply unknown.
            char16_t name[kLongestFieldName];
            if (length <= kLongestFieldName) {
                std::copy_n(rest.begin(), length, name);
                ToUpperAscii({name, length});
                id = FieldIdFromName({name, length});
            }
            // The host that asks for field records keeps an unknown field as a reference.
            if (id == FieldId::None && (OptionFlags() & filter_options::kFieldNamesValid) != 0)
                id = FieldId::Ref;
            rest.remove_prefix(length);
        }
    }
    if (!named) {
        // Nothing to name the field by: it stays as its result text, without a mark of its own.
        instruction.clear();
        field->Clear(FieldFlag::ParsePending);
        if (field->Has(FieldFlag::FieldRecord))
            DeleteMark(marks.openMarkId);
        field->flags &= ~kMarkFlags;
        return;
    }

    field->fieldId = id;
    if (!marks.Open())
        marks.openFieldId = id;
    const std::u16string_view arguments = TrimBlanks(rest);
    const bool recordMode = field->Has(FieldFlag::FieldRecord) || field->Has(FieldFlag::RecordsWanted);
    if (recordMode && !marks.Open() && IsFieldEnabled(id)) {
        OpenNewMark(MarkKind::FieldRecord);
        field->Set(FieldFlag::MadeMark);
        field->Set(FieldFlag::FieldRecord);
        BuildFieldRecord(id, arguments);
    } else {
        field->Clear(FieldFlag::FieldRecord);
        field->Clear(FieldFlag::RecordsWanted);
        switch (id) {
        case FieldId::Page: {
            const SectionRecord* section = sections_.Current();
            const std::uint32_t format = section != nullptr
                                             ? section->pageNumberFormat
                                             : static_cast<std::uint32_t>(NumberFormat::decimal);
            InsertPageNumberMark(FieldNumberFormat(arguments, format), true);
            // The host numbers the page itself: the result text is dropped wherever it stands.
            field->Set(FieldFlag::Suppressed);
            break;
        }
        case FieldId::Symbol:
            ParseSymbolField(arguments);
            break;
        case FieldId::Hyperlink:
            if (ParseHyperlinkField(arguments))
                field->Set(FieldFlag::MadeMark);
            break;
        default:
            break;
        }
    }
    // Parsed once.
    instruction.clear();
    field->Clear(FieldFlag::ParsePending);
}

std::uint32_t CFImport::FieldNumberFormat(std::u16string_view arguments, std::uint32_t sectionFormat) const
{
    std::uint32_t code = NumberFormatCode(static_cast<NumberFormat>(sectionFormat));
    // Only the first \* switch counts; a MERGEFORMAT after it changes nothing.
    const std::size_t at = arguments.find(u"\\* ");
    if (at == std::u16string_view::npos)
        return code;
    std::u16string_view word = TrimBlanks(arguments.substr(at + 3));
    word = word.substr(0, word.find(kBlank));
    const std::uint8_t format = PageFormatFromWord(word);
    if (format != kPageFormatUnknown)
        code = format;
    return code;
}

void CFImport::ParseSymbolField(std::u16string_view arguments)
{
    PendingField* field = InnermostField();
    if (field == nullptr || field->resultStart != Story().Length() || arguments.empty())
        return;
    std::size_t at = 0;
    SkipSpaces(arguments, at);
    if (at >= arguments.size())
        return;

    // The character: decimal, or hexadecimal after 0x. Anything beyond one unit is no symbol.
    std::uint64_t code = 0;
    if (arguments[at] >= u'1' && arguments[at] <= u'9') {
        for (; at < arguments.size() && IsAsciiDigit(arguments[at]); ++at)
            code = std::min<std::uint64_t>(code * 10 + (arguments[at] - u'0'), kMaxSymbolCode + 1);
    } else if (arguments[at] == u'0' && at + 1 < arguments.size() &&
               (arguments[at + 1] == u'x' || arguments[at + 1] == u'X')) {
        for (at += 2; at < arguments.size() && HexDigitValue(arguments[at]) >= 0; ++at)
            code = std::min<std::uint64_t>(code * 16 + HexDigitValue(arguments[at]), kMaxSymbolCode + 1);
    } else {
        return;
    }
    if (code == 0 || code > kMaxSymbolCode)
        return;

    std::uint32_t font = 0;
    std::uint32_t size = 0;
    for (;;) {
        SkipSpaces(arguments, at);
        if (at + 1 >= arguments.size() || arguments[at] != u'\\')
            break;
        const char16_t letter = arguments[at + 1];
        at += 2;
        if (letter == u'f' || letter == u'F') {
            SkipSpaces(arguments, at);
            if (at >= arguments.size() || arguments[at] == u'\\')
                break;
            std::u16string_view name;
            const char16_t open = arguments[at];
            if (open == u'"' || open == u'\'') {
                const std::size_t close = arguments.find(open, at + 1);
                const std::size_t end = close == std::u16string_view::npos ? arguments.size() : close;
                name = arguments.substr(at + 1, end - at - 1);
                at = close == std::u16string_view::npos ? end : end + 1;
            } else {
                const std::size_t end = std::min(arguments.find(kBlank, at), arguments.size());
                name = arguments.substr(at, end - at);
                at = end;
            }
            if (!name.empty())
                font = FindOrAddFontByName(name);
        } else if (letter == u's' || letter == u'S') {
            SkipSpaces(arguments, at);
            // Points with up to a few decimals, as half-points rounded to the nearest.
            constexpr int kMaxDigits = 9;
            std::int64_t digits = 0;
            int count = 0;
            int decimals = 0;
            bool fraction = false;
            for (; at < arguments.size(); ++at) {
                const char16_t c = arguments[at];
                if (IsAsciiDigit(c)) {
                    if (count < kMaxDigits) {
                        digits = digits * 10 + (c - u'0');
                        ++count;
                        if (fraction)
                            ++decimals;
                    }
                } else if (!fraction && count != 0 && (c == u'.' || c == u',')) {
                    fraction = true;
                } else {
                    break;
                }
            }
            std::int64_t divisor = 1;
            for (int i = 0; i < decimals; ++i)
                divisor *= 10;
            size = static_cast<std::uint32_t>((digits * 2 + divisor / 2) / divisor);
        }
        // Every other switch letter is ignored.
    }

    // A symbol field without a separator is parsed at its end, while it still gathers its
    // instruction: its character is its result all the same.
    if (field->phase == FieldPhase::Instruction)
        fields_.fields.SetPhase(*field, FieldPhase::Result);
    InsertSymbolChar(static_cast<std::uint32_t>(code), font, size);
}

void CFImport::BuildFieldRecord(FieldId id, std::u16string_view arguments)
{
    const CFFieldData* formData = nullptr;
    if (IsFormField(id)) {
        // The form field carries its name itself; the bookmark of that name goes.
        if (!fields_.formData.name.empty())
            TakeNamedMark(fields_.formData.name);
        formData = &fields_.formData;
    }
    const std::u16string record = ::BuildFieldRecord(id, arguments, formData);
    MarkDescriptor mark;
    mark.id = fields_.marks.openMarkId;
    mark.kind = static_cast<std::uint32_t>(MarkKind::FieldRecord);
    mark.dataLength = static_cast<std::uint32_t>(record.size() * 2);
    mark.data = record.data();
    Story().AddMark(mark);
}

bool CFImport::ParseHyperlinkField(std::u16string_view arguments)
{
    const PendingField* field = InnermostField();
    if (fields_.marks.Open() || (OptionFlags() & kOptionFieldHyperlinks) == 0 || field == nullptr ||
        field->phase != FieldPhase::Result)
        return false;
    HyperlinkInstruction link = ParseHyperlinkInstruction(arguments);
    if (link.target.empty() && link.location.empty())
        return false;
    MarkKind kind = MarkKind::LocalLink;
    std::u16string text;
    if (link.target.empty()) {
        text = std::move(link.location);
    } else {
        kind = MarkKind::Hyperlink;
        text = std::move(link.target);
        if (!link.location.empty()) {
            text.push_back(u'#');
            text.append(link.location);
        }
        if (ResolveLinkTarget(text, 0) == 0)
            return false;
    }
    AddTextMark(OpenNewMark(kind), kind, text);
    return true;
}
