// Bookmarks, hyperlinks and the stack of open fields. A field's result becomes ordinary text; its
// instruction never does. A hyperlink, a field record or a page number is a mark that the runs
// committed while it is open carry; a bookmark is a mark at one position.
#include "import/cf_import.h"

#include "frame/text_utils.h"
#include "import/text/value_readers.h"

#include <algorithm>
#include <initializer_list>

namespace {

constexpr char16_t kBlank = u' ';

bool IsOneOf(FieldId id, std::initializer_list<FieldId> ids)
{
    for (FieldId other : ids) {
        if (id == other)
            return true;
    }
    return false;
}

// A double quote would end the argument it stands in and let the rest read as switches: in a
// target it is encoded, elsewhere it is dropped.
void AppendQuotedArgument(std::u16string& out, std::u16string_view text, bool isTarget)
{
    out.push_back(u'"');
    for (char16_t c : text) {
        if (c != u'"')
            out.push_back(c);
        else if (isTarget)
            out.append(u"%22");
    }
    out.push_back(u'"');
}

void AppendSwitch(std::u16string& out, char16_t letter, std::u16string_view text)
{
    out.append(u" \\");
    out.push_back(letter);
    out.push_back(kBlank);
    AppendQuotedArgument(out, text, false);
}

} // namespace

// ---- The field stack ----

PendingField& FieldStack::Push(FieldPhase phase, std::uint32_t storyLength)
{
    if (count_ == entries_.size())
        entries_.emplace_back();
    PendingField& field = entries_[count_++];
    field.phase = phase;
    field.fieldId = FieldId::None;
    field.flags = 0;
    field.resultStart = storyLength;
    field.instruction.clear();
    if (phase == FieldPhase::Instruction)
        ++instructionsOpen_;
    return field;
}

void FieldStack::Pop()
{
    if (count_ == 0)
        return;
    PendingField& field = entries_[--count_];
    if (field.phase == FieldPhase::Instruction)
        --instructionsOpen_;
    field.instruction.clear();
}

void FieldStack::Clear()
{
    while (count_ != 0)
        Pop();
}

void FieldStack::SetPhase(PendingField& field, FieldPhase phase)
{
    if (field.phase == FieldPhase::Instruction)
        --instructionsOpen_;
    if (phase == FieldPhase::Instruction)
        ++instructionsOpen_;
    field.phase = phase;
}

bool CFImport::FieldSuppressesText() const
{
    // A field nested in another's instruction is part of that instruction: its result is not
    // text either.
    const FieldStack& fields = fields_.fields;
    if (fields.AnyInInstruction())
        return true;
    const PendingField* field = fields.Innermost();
    return field != nullptr && (field->phase == FieldPhase::None || field->Has(FieldFlag::Suppressed));
}

void CFImport::ClearOpenFields()
{
    fields_.fields.Clear();
    // A mark still open when its story ends goes no further than that story.
    fields_.marks.CloseOpen();
    fields_.marks.storyFirstMarkId = fields_.marks.nextMarkId;
}

bool CFImport::PushField(FieldPhase phase)
{
    const PendingField* outer = InnermostField();
    const std::uint32_t outerFlags = outer != nullptr ? outer->flags : 0;
    const bool enclosed = outer != nullptr;
    PendingField& field = fields_.fields.Push(phase, Story().Length());
    if (enclosed) {
        // Inside a suppressed field a field is neither parsed nor shown.
        if ((outerFlags & static_cast<std::uint32_t>(FieldFlag::Suppressed)) != 0) {
            field.Set(FieldFlag::Suppressed);
            return false;
        }
        constexpr std::uint32_t kRecordFlags = static_cast<std::uint32_t>(FieldFlag::FieldRecord) |
                                               static_cast<std::uint32_t>(FieldFlag::RecordsWanted) |
                                               static_cast<std::uint32_t>(FieldFlag::InsideRecord);
        if ((outerFlags & kRecordFlags) != 0)
            field.Set(FieldFlag::InsideRecord);
    }
    if ((OptionFlags() & filter_options::kFieldNamesValid) != 0 && !fields_.marks.Open())
        field.Set(FieldFlag::RecordsWanted);
    return true;
}

void CFImport::PopField()
{
    PendingField* field = InnermostField();
    if (field == nullptr)
        return;
    MarkState& marks = fields_.marks;
    if (field->Has(FieldFlag::MadeMark)) {
        const FieldId id = field->fieldId;
        const bool record = field->Has(FieldFlag::FieldRecord);
        if (record && !IsOneOf(id, {FieldId::Hyperlink, FieldId::FormText, FieldId::FormCheckBox,
                                    FieldId::FormDropDown})) {
            // The result so far is committed under the field record.
            ApplyCharFormat(true);
        } else if ((IsFormField(id) && record && marks.openMarkKind == MarkKind::FieldRecord) ||
                   id == FieldId::Hyperlink) {
            ApplyCharFormat(false);
            if (field->resultStart == Story().Length())
                AttachOpenMarkToRun();
        }
        marks.CloseOpen();
    }
    fields_.fields.Pop();
}

void CFImport::AttachOpenMarkToRun()
{
    CFStory& story = Story();
    const MarkState& marks = fields_.marks;
    const std::vector<StoryRun>& runs = story.Runs();
    if (!runs.empty() && runs.back().key.markId == marks.openMarkId)
        return;
    if (runs.empty() || runs.back().length != 0) {
        ApplyCharFormat(true);
    } else if (runs.back().key.markId != 0) {
        // Two marks cannot share one empty run: the link gets a blank of its own. Inside another
        // field's instruction that blank would be text where none may stand, so the link goes.
        if (FieldSuppressesText()) {
            DeleteMark(marks.openMarkId);
            return;
        }
        story.Text().push_back(SelectCharFont(kBlank));
        ApplyCharFormat(false);
    } else {
        story.SetLastRunMark(marks.openMarkId, marks.openMarkState,
                             static_cast<std::uint8_t>(marks.openMarkKind));
    }
}

std::uint32_t CFImport::OpenNewMark(MarkKind kind)
{
    MarkState& marks = fields_.marks;
    marks.openMarkId = ++marks.nextMarkId;
    marks.openMarkState = 0;
    marks.openMarkKind = kind;
    return marks.openMarkId;
}

void CFImport::AddTextMark(std::uint32_t id, MarkKind kind, std::u16string_view text)
{
    // The data is the text and its NUL; the record is zero-filled past the copied units.
    MarkDescriptor mark;
    mark.id = id;
    mark.kind = static_cast<std::uint32_t>(kind);
    mark.dataLength = static_cast<std::uint32_t>(text.size() * 2 + 2);
    mark.copyLength = static_cast<std::uint32_t>(text.size() * 2);
    // Without text there is nothing to copy (a copy length of 0 would copy the whole length).
    mark.data = text.empty() ? nullptr : text.data();
    Story().AddMark(mark);
}

void CFImport::DeleteMark(std::uint32_t id)
{
    if (id == 0)
        return;
    MarkState& marks = fields_.marks;
    if (id == marks.openMarkId)
        marks.CloseOpen();
    // The id is handed out again only when nothing after it was; the story drops its records
    // whether or not a run carries it yet, so the next mark of the id starts clean.
    if (id == marks.nextMarkId && id > marks.storyFirstMarkId)
        --marks.nextMarkId;
    Story().RemoveMark(id);
}

std::uint32_t CFImport::TakeNamedMark(std::u16string_view name)
{
    const std::uint32_t id = Story().TakeNamedMark(name);
    if (id != 0) {
        MarkState& marks = fields_.marks;
        if (id == marks.openMarkId)
            marks.CloseOpen();
        if (id == marks.nextMarkId && id > marks.storyFirstMarkId)
            --marks.nextMarkId;
    }
    return id;
}

// ---- Complex fields ----

void CFImport::OnFldChar()
{
    FieldCharType type = kNoId<FieldCharType>;
    std::uint32_t flags = 0;
    while (NextAttribute()) {
        switch (Attribute()) {
        case AttributeId::fldCharType:
            type = ReadKeyword<FieldCharType>(AttributeValue());
            break;
        case AttributeId::dirty:
            if (ParseOnOffDefaultTrue(AttributeValue()))
                flags |= static_cast<std::uint32_t>(FieldFlag::Dirty);
            break;
        case AttributeId::fldLock:
            if (ParseOnOffDefaultTrue(AttributeValue()))
                flags |= static_cast<std::uint32_t>(FieldFlag::Locked);
            break;
        default:
            break;
        }
    }
    PendingField* field = InnermostField();
    switch (type) {
    case FieldCharType::begin: {
        const bool parsed = PushField(FieldPhase::Instruction);
        PendingField& begun = *InnermostField();
        if (parsed)
            begun.Set(FieldFlag::ParsePending);
        begun.flags |= flags;
        PushChildHandler(&CFImport::OnFldCharChild);
        break;
    }
    case FieldCharType::separate:
        if (field != nullptr && field->phase == FieldPhase::Instruction) {
            fields_.fields.SetPhase(*field, FieldPhase::Result);
            field->resultStart = Story().Length();
            if (field->Has(FieldFlag::ParsePending))
                ParseFieldInstruction();
        }
        break;
    case FieldCharType::end:
        if (field != nullptr && !field->Has(FieldFlag::Simple)) {
            if (field->Has(FieldFlag::ParsePending))
                ParseFieldInstruction();
            PopField();
        }
        break;
    default:
        break;
    }
}

void CFImport::OnFldCharChild()
{
    if (!IsW(ElementId::ffData))
        return;
    parse_.handled = true;
    if (PendingField* field = InnermostField())
        field->Set(FieldFlag::FormData);
    fields_.formData.Reset();
    PushChildHandler(&CFImport::OnFfDataChild);
}

void CFImport::OnInstrText()
{
    SkipChildren(&CFImport::EndText);
    SetTextHandler(&CFImport::OnInstrTextChars);
}

void CFImport::OnInstrTextChars(std::u16string_view text)
{
    const PendingField* field = InnermostField();
    if (field != nullptr && field->phase == FieldPhase::Instruction)
        AppendFieldText(text);
    else
        AddText(text);
}

void CFImport::AppendFieldText(std::u16string_view text)
{
    if (PendingField* field = InnermostField())
        field->instruction.append(text);
}

// ---- Simple fields ----

void CFImport::OnFldSimple()
{
    if (PushField(FieldPhase::Result)) {
        PendingField& field = *InnermostField();
        field.Set(FieldFlag::ParsePending);
        field.Set(FieldFlag::Simple);
        while (NextAttribute()) {
            switch (Attribute()) {
            case AttributeId::dirty:
                if (ParseOnOffDefaultTrue(AttributeValue()))
                    field.Set(FieldFlag::Dirty);
                else
                    field.Clear(FieldFlag::Dirty);
                break;
            case AttributeId::fldLock:
                if (ParseOnOffDefaultTrue(AttributeValue()))
                    field.Set(FieldFlag::Locked);
                else
                    field.Clear(FieldFlag::Locked);
                break;
            case AttributeId::instr:
                field.instruction.assign(AttributeValue());
                break;
            default:
                break;
            }
        }
        ParseFieldInstruction();
    }
    if (InnermostField()->Has(FieldFlag::Suppressed))
        SkipChildren(&CFImport::EndFldSimple);
    else
        PushHandler(&CFImport::OnFldSimpleChild, &CFImport::EndFldSimple);
}

void CFImport::OnFldSimpleChild()
{
    if (IsW(ElementId::fldData)) {
        parse_.handled = true;
        return;
    }
    OnParagraphContent();
}

void CFImport::EndFldSimple()
{
    PopField();
}

// ---- Hyperlinks ----

void CFImport::OnHyperlink()
{
    const bool pushed = PushField(FieldPhase::Result);
    PendingField& field = *InnermostField();
    if (pushed && !fields_.marks.Open() && !field.Has(FieldFlag::InsideRecord)) {
        field.fieldId = FieldId::Hyperlink;
        std::u16string_view anchor;
        std::u16string_view docLocation;
        std::u16string_view relationship;
        std::u16string_view frame;
        std::u16string_view tooltip;
        bool hasRelationship = false;
        bool hasDocLocation = false;
        bool hasFrame = false;
        bool hasTooltip = false;
        while (NextAttribute()) {
            const std::u16string_view value = AttributeValue();
            switch (Attribute()) {
            case AttributeId::anchor:
                anchor = value;
                break;
            case AttributeId::docLocation:
                docLocation = value;
                hasDocLocation = true;
                break;
            case AttributeId::id:
                if (AttributeNamespace() == NamespaceId::Relationships) {
                    relationship = value;
                    hasRelationship = true;
                }
                break;
            case AttributeId::tgtFrame:
                frame = value;
                hasFrame = true;
                break;
            case AttributeId::tooltip:
                tooltip = value;
                hasTooltip = true;
                break;
            default:
                break;
            }
        }
        bool usable = true;
        std::u16string_view target;
        if (hasRelationship) {
            const RelationshipEntry* entry = FindRelationship(relationship) ? CurrentRelationship() : nullptr;
            usable = entry != nullptr && entry->type == RelationshipType::hyperlink &&
                     entry->mode == TargetMode::External && !entry->target.empty();
            if (usable)
                target = entry->target;
        }
        // An external link points into its document by w:docLocation, or else by w:anchor.
        const std::u16string_view location = hasDocLocation ? docLocation : anchor;
        const bool hasLocation = hasDocLocation || !anchor.empty();

        std::u16string& text = fields_.linkText;
        text.clear();
        if (usable && (field.Has(FieldFlag::FieldRecord) || field.Has(FieldFlag::RecordsWanted)) &&
            IsFieldEnabled(FieldId::Hyperlink)) {
            std::u16string& arguments = text;
            if (!target.empty()) {
                AppendQuotedArgument(arguments, target, true);
                if (hasLocation)
                    AppendSwitch(arguments, u'l', location);
            } else if (!anchor.empty()) {
                arguments.append(u"\\l ");
                AppendQuotedArgument(arguments, anchor, false);
            } else {
                usable = false;
            }
            if (usable) {
                if (hasTooltip)
                    AppendSwitch(arguments, u'o', tooltip);
                if (hasFrame)
                    AppendSwitch(arguments, u't', frame);
                OpenNewMark(MarkKind::FieldRecord);
                field.Set(FieldFlag::MadeMark);
                field.Set(FieldFlag::FieldRecord);
                BuildFieldRecord(FieldId::Hyperlink, arguments);
            }
        } else if (usable) {
            field.Clear(FieldFlag::FieldRecord);
            field.Clear(FieldFlag::RecordsWanted);
            MarkKind kind = MarkKind::LocalLink;
            std::u16string& link = text;
            if (!target.empty()) {
                kind = MarkKind::Hyperlink;
                link.assign(target);
                if (hasLocation && link.find(u'#') == std::u16string::npos) {
                    link.push_back(u'#');
                    link.append(location);
                }
                if (ResolveLinkTarget(link, 0) == 0)
                    link.clear();
            } else if (!IsHiddenBookmark(anchor)) {
                link.assign(anchor);
            }
            if (!link.empty()) {
                AddTextMark(OpenNewMark(kind), kind, link);
                field.Set(FieldFlag::MadeMark);
            }
        }
    }
    if (InnermostField()->Has(FieldFlag::Suppressed))
        SkipChildren(&CFImport::EndHyperlink);
    else
        PushHandler(&CFImport::OnParagraphContent, &CFImport::EndHyperlink);
}

void CFImport::EndHyperlink()
{
    PopField();
}

// ---- Bookmarks ----

void CFImport::OnBookmarkStart()
{
    bool hasId = false;
    std::int32_t id = 0;
    std::u16string_view name;
    while (NextAttribute()) {
        if (Attribute() == AttributeId::id && AttributeNamespace() == NamespaceId::WordMain) {
            hasId = true;
            id = WStrToInt(AttributeValue(), true);
        } else if (Attribute() == AttributeId::name) {
            name = AttributeValue();
        }
    }
    if (!hasId || name.empty())
        return;
    // One bookmark for each id and each name in the whole document.
    if (fields_.bookmarks.HasId(id) || !fields_.bookmarks.AddName(name))
        return;
    fields_.bookmarks.AddId(id);
    // No bookmark inside a link or field, none the host would not show, and none after the
    // story's final mark.
    if (fields_.marks.Open() || IsHiddenBookmark(name) || text_.storyClosed)
        return;

    ApplyCharFormat(false);
    CFStory& story = Story();
    const std::vector<StoryRun>& runs = story.Runs();
    const bool lastEmpty = !runs.empty() && runs.back().length == 0;
    // An empty run that carries another mark already: two marks cannot share a position.
    if (lastEmpty && runs.back().key.markId != 0)
        return;
    const std::uint32_t mark = OpenNewMark(MarkKind::Bookmark);
    if (lastEmpty)
        story.SetLastRunMark(mark, 0, static_cast<std::uint8_t>(MarkKind::Bookmark));
    else
        ApplyCharFormat(true);
    AddTextMark(mark, MarkKind::Bookmark, name);
    // A host bookmark is a position, not a range.
    fields_.marks.CloseOpen();
}

void CFImport::OnBookmarkEnd() {}

// ---- Page numbers ----

namespace {

// The host's page-number styles by the number formats a page field can ask for.
struct PageNumberStyleEntry
{
    std::uint32_t numberFormat;
    std::uint16_t hostStyle;
};
constexpr PageNumberStyleEntry kPageNumberStyles[] = {
    {0, 3},  // decimal
    {1, 6},  // upper Roman
    {2, 7},  // lower Roman
    {3, 5},  // upper letter
    {4, 4},  // lower letter
    {23, 2}, // bullet
};
constexpr std::uint16_t kDecimalPageStyle = 3;

std::uint16_t HostPageNumberStyle(std::uint32_t numberFormat)
{
    for (const PageNumberStyleEntry& entry : kPageNumberStyles) {
        if (entry.numberFormat == numberFormat)
            return entry.hostStyle;
    }
    return kDecimalPageStyle;
}

} // namespace

void CFImport::InsertPageNumberMark(std::uint32_t numberFormat, bool isPageField)
{
    // A page field inside another field's instruction is part of that instruction: its number
    // is no text of the page.
    if (fields_.marks.Open() || stories_.kind != StoryKind::HeaderFooter || sections_.Empty() ||
        fields_.fields.AnyOuterInInstruction())
        return;
    ApplyCharFormat(false);
    CFStory& story = Story();
    if (!story.Runs().empty() && story.Runs().back().length == 0)
        return;
    const ParaProps& para = text_.para;
    if (isPageField && para.Has(ParaPropFlag::Frame) && story.Length() == story.LastParagraphEnd() &&
        para.frameXAlign != kNoId<FrameXAlign>) {
        // The paragraph that holds only the page number is aligned as its frame is.
        text_.paragraphBits |= kParagraphPageNumber;
        BuildParaFormat();
    }
    const std::uint32_t id = OpenNewMark(MarkKind::PageNumber);
    ApplyCharFormat(true);

    const std::uint16_t style = HostPageNumberStyle(numberFormat);
    const SectionRecord& first = sections_.records.front();
    const std::uint32_t start = std::min<std::uint32_t>(first.pageNumberStart, 0xFFFF);
    std::uint32_t n = 0;
    if (style == kDecimalPageStyle && first.Has(SectionPropFlag::PageNumberStart))
        n = start >= 1 ? start : 0;
    else
        n = start >= 2 ? start : 1;
    MarkDescriptor mark;
    mark.id = id;
    mark.kind = static_cast<std::uint32_t>(MarkKind::PageNumber);
    mark.value = PageNumberMarkValue(style, static_cast<std::uint16_t>(n));
    story.AddMark(mark);
    // A page number is a position.
    fields_.marks.CloseOpen();
}
