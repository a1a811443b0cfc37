// The structure pre-pass: a first parse of every story part that collects what the host needs
// before the text itself, namely the sections of the main document (whose properties come after
// their content) and the shape of every table (which comes row by row).
#include "import/cf_import.h"

#include "frame/error.h"
#include "frame/integers.h"
#include "frame/text_utils.h"
#include "import/text/value_readers.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <utility>

namespace {

// A page size as read: only a positive value replaces the default.
void ReadPageSize(std::uint32_t& field, std::u16string_view value)
{
    // The sign is tested before the conversion to unsigned, where -1 would turn into a page
    // 4294967295 units wide.
    const std::int32_t v = WStrToInt(value, true);
    if (v > 0)
        field = static_cast<std::uint32_t>(v);
}

// The header knows two kinds of start: every type other than the two listed here counts as a new
// page.
std::uint32_t StartKindFlags(SectionBreakType type)
{
    switch (type) {
    case SectionBreakType::continuous:
    case SectionBreakType::nextColumn:
        return static_cast<std::uint32_t>(SectionFlag::StartContinuous);
    default:
        return static_cast<std::uint32_t>(SectionFlag::StartNewPage);
    }
}

} // namespace

// ---- Section arithmetic ----

void NormalizeSection(SectionRecord& section)
{
    // Negative margins are replaced by their size. The negation is done in 64 bits because the
    // lowest 32-bit value has no positive counterpart.
    for (std::int32_t* margin :
         {&section.leftMargin, &section.topMargin, &section.rightMargin, &section.bottomMargin}) {
        if (*margin < 0)
            *margin = ClampToInt32(-std::int64_t{*margin});
    }
    // Margins that use up the page are dropped in pairs: on a height of 1000, 600 and 400 both
    // become 0, while 600 and 399 stay. The 64-bit sum can't overflow and avoids mixing signed
    // margins with the unsigned page size.
    if (std::int64_t{section.topMargin} + section.bottomMargin >= std::int64_t{section.pageHeight}) {
        section.topMargin = 0;
        section.bottomMargin = 0;
    }
    if (std::int64_t{section.leftMargin} + section.rightMargin >= std::int64_t{section.pageWidth}) {
        section.leftMargin = 0;
        section.rightMargin = 0;
    }
    // A count of zero is left when columns were declared unequal but no usable w:col followed. The
    // section then falls back to one column, which also keeps later divisions by the count valid.
    if (section.columnCount == 0) {
        section.columnCount = 1;
        section.Set(SectionPropFlag::EqualColumns, true);
    }
    // A distance of half the page or more leaves no room for the text.
    for (std::int32_t* distance : {&section.headerDistance, &section.footerDistance}) {
        if (2 * std::int64_t{*distance} >= std::int64_t{section.pageHeight})
            *distance = 0;
    }
    // Even pages get no header or footer of their own.
    section.SetPartName(SectionSlot::EvenHeader, 0);
    section.SetPartName(SectionSlot::EvenFooter, 0);

    SectionHeader& header = section.header;
    // The header is filled last, from the corrected values above. A correction added below this
    // point would not reach it.
    header.contentKinds = 0;
    const auto distance = [&header](SectionStory story, std::int32_t value) {
        header.distances[static_cast<int>(story)] = static_cast<std::int16_t>(Low16(value));
    };
    // First-page headers and footers have no distance of their own and share that of the ordinary
    // ones.
    distance(SectionStory::Header, section.headerDistance);
    distance(SectionStory::FirstHeader, section.headerDistance);
    distance(SectionStory::Footer, section.footerDistance);
    distance(SectionStory::FirstFooter, section.footerDistance);
    header.pageWidth = section.pageWidth;
    header.pageHeight = section.pageHeight;
    header.margins[static_cast<int>(MarginSide::Left)] = Low16(section.leftMargin);
    header.margins[static_cast<int>(MarginSide::Top)] = Low16(section.topMargin);
    header.margins[static_cast<int>(MarginSide::Right)] = Low16(section.rightMargin);
    header.margins[static_cast<int>(MarginSide::Bottom)] = Low16(section.bottomMargin);
    const SectionFlag orientation =
        section.orientation == PageOrientation::landscape ? SectionFlag::Landscape : SectionFlag::Portrait;
    header.sectionFlags = StartKindFlags(section.type) | static_cast<std::uint32_t>(orientation);
}

// Width left for text between the margins, or of one column if `perColumn` is set. A width of
// 12240 with margins of 1440 leaves 9360; two equal columns 720 apart get (9360 - 720) / 2 = 4320.
// Several unequal columns have no common width, so the result is 0.
std::int32_t SectionTextWidth(const SectionProps& section, bool perColumn)
{
    const std::int64_t usable = std::int64_t{section.pageWidth} - section.leftMargin - section.rightMargin;
    if (!perColumn || section.columnCount <= 1)
        return ClampToInt32(usable);
    if (!section.Has(SectionPropFlag::EqualColumns))
        return 0;
    const std::int64_t columns = section.columnCount;
    return ClampToInt32((usable - (columns - 1) * std::int64_t{section.columnSpaces[0]}) / columns);
}

// Width for the story being read, also stored in text_.textWidth. It is 0 when there is no current
// section or, in a text box, no current drawing.
std::int32_t CFImport::TextWidth()
{
    std::int32_t width = 0;
    if (const SectionRecord* section = sections_.Current()) {
        switch (stories_.kind) {
        case StoryKind::Main:
            width = SectionTextWidth(*section, true);
            break;
        case StoryKind::HeaderFooter:
            // Headers and footers run across the whole text area, whatever the number of columns
            // in the body.
            width = SectionTextWidth(*section, false);
            break;
        case StoryKind::TextBox:
        case StoryKind::HeaderFooterTextBox:
            if (const DrawingObject* object = drawings_.Current())
                width = std::max(object->textWidth, 0);
            break;
        }
    }
    text_.textWidth = width;
    return width;
}

// ---- Sections ----

std::uint32_t PartNamePool::Intern(std::u16string name)
{
    // 0 stands for "no part", the same value NormalizeSection uses to empty a slot.
    if (name.empty())
        return 0;
    if (const auto found = numbers_.find(name); found != numbers_.end())
        return found->second;
    // The number is the position the name is about to take, so it has to be read before the
    // append.
    const auto number = static_cast<std::uint32_t>(names_.size());
    const std::u16string& kept = names_.emplace_back(std::move(name));
    // The key is taken from the stored string, since `name` has been moved from by now.
    numbers_.emplace(kept, number);
    return number;
}

// Appends a section with default properties and makes it the current one, which the w:sectPr
// handlers then fill. Used for each w:sectPr of the main story and by OnPrescanBodyEnd when there
// was none.
void CFImport::NewSectionRecord()
{
    SectionList& list = sections_;
    // A section that the host cannot number ends the import as it is read.
    if (list.records.size() >= SectionList::kMaxSections)
        ThrowGeneralError();
    list.records.emplace_back();
    list.MoveTo(list.records.size() - 1);
    SectionRecord& section = list.records.back();
    // A w:sectPr inside a paragraph ends its section with that paragraph, whose number is already
    // the counter's value. One at block level ends it with the last paragraph started before it.
    section.lastParagraph = ParagraphCounter();
    // A section without references of its own keeps the previous section's headers and footers;
    // its page properties start again from the defaults.
    if (list.records.size() > 1) {
        // The reference is taken after the append, which may have moved the records.
        const SectionRecord& previous = list.records[list.records.size() - 2];
        for (int slot = 0; slot < kSectionSlotCount; ++slot)
            section.partNames[slot] = previous.partNames[slot];
    }
}

void CFImport::BeginPrescanSection()
{
    NewSectionRecord();
    PushHandler(&CFImport::OnPrescanSectPrChild, &CFImport::EndPrescanSectPr);
}

void CFImport::EndPrescanSectPr()
{
    // Waits for the end of w:sectPr because the margins are checked against the page size, and the
    // two elements may come in either order.
    NormalizeSection(*sections_.Current());
}

// Expects the record made by BeginPrescanSection to be current. Properties that are absent or have
// an invalid keyword keep the value the record started with.
void CFImport::OnPrescanSectPrChild()
{
    if (CurrentNamespace() != NamespaceId::WordMain)
        return;
    SectionRecord& section = *sections_.Current();
    switch (CurrentElement()) {
    case ElementId::pgSz:
        while (NextAttribute()) {
            switch (Attribute()) {
            case AttributeId::w:
                ReadPageSize(section.pageWidth, AttributeValue());
                break;
            case AttributeId::h:
                ReadPageSize(section.pageHeight, AttributeValue());
                break;
            case AttributeId::orient:
                if (const auto orient = ReadKeyword<PageOrientation>(AttributeValue()); IsValidId(orient))
                    section.orientation = orient;
                break;
            default:
                break;
            }
        }
        break;
    case ElementId::pgMar:
        while (NextAttribute()) {
            const auto value = [this] { return WStrToInt(AttributeValue(), true); };
            switch (Attribute()) {
            case AttributeId::left:
                section.leftMargin = value();
                break;
            case AttributeId::top:
                section.topMargin = value();
                break;
            case AttributeId::right:
                section.rightMargin = value();
                break;
            case AttributeId::bottom:
                section.bottomMargin = value();
                break;
            case AttributeId::header:
                section.headerDistance = value();
                break;
            case AttributeId::footer:
                section.footerDistance = value();
                break;
            default:
                break;
            }
        }
        break;
    case ElementId::cols:
        while (NextAttribute()) {
            switch (Attribute()) {
            case AttributeId::equalWidth:
                section.Set(SectionPropFlag::EqualColumns, ParseOnOffDefaultTrue(AttributeValue()));
                break;
            case AttributeId::sep:
                section.Set(SectionPropFlag::Separator, ParseOnOffDefaultTrue(AttributeValue()));
                break;
            case AttributeId::num:
                // The count is held between 1 and kMaxColumns, so num="0" gives one column. Zero
                // is kept for unequal columns that are still to be counted.
                section.columnCount = static_cast<std::uint32_t>(
                    std::clamp<std::int32_t>(WStrToInt(AttributeValue(), true), 1, kMaxColumns));
                break;
            case AttributeId::space:
                section.columnSpaces[0] = static_cast<std::uint32_t>(WStrToInt(AttributeValue(), true));
                break;
            default:
                break;
            }
        }
        // Unequal columns are listed one by one.
        if (!section.Has(SectionPropFlag::EqualColumns)) {
            section.columnCount = 0;
            PushChildHandler(&CFImport::OnPrescanColumn);
        }
        break;
    case ElementId::pgNumType:
        while (NextAttribute()) {
            if (Attribute() == AttributeId::fmt) {
                section.pageNumberFormat = SetPageNumberFormat(AttributeValue());
            } else if (Attribute() == AttributeId::start) {
                section.pageNumberStart = static_cast<std::uint32_t>(WStrToInt(AttributeValue(), true));
                // The flag tells an explicit start of 0 from no start at all.
                section.Set(SectionPropFlag::PageNumberStart, true);
            }
        }
        break;
    case ElementId::titlePg:
        section.Set(SectionPropFlag::TitlePage, ReadOnOffVal());
        break;
    case ElementId::type:
        if (FindAttribute(AttributeId::val)) {
            if (const auto type = ReadKeyword<SectionBreakType>(AttributeValue()); IsValidId(type))
                section.type = type;
        }
        break;
    case ElementId::headerReference:
    case ElementId::footerReference:
        ReadHeaderFooterReference(section, CurrentElement() == ElementId::headerReference);
        break;
    default:
        break;
    }
}

// The count doubles as the index of the next free place. Widths of 3000, 0 and 5000 give two
// columns, at 0 and 1: a column without a width is passed over and leaves no gap. Columns past
// kMaxColumns are ignored.
void CFImport::OnPrescanColumn()
{
    if (!IsW(ElementId::col))
        return;
    std::int32_t width = 0;
    std::int32_t space = 0;
    while (NextAttribute()) {
        if (Attribute() == AttributeId::w)
            width = WStrToInt(AttributeValue(), true);
        else if (Attribute() == AttributeId::space)
            space = WStrToInt(AttributeValue(), true);
    }
    SectionRecord& section = *sections_.Current();
    if (width != 0 && section.columnCount < kMaxColumns) {
        section.columnWidths[section.columnCount] = static_cast<std::uint32_t>(width);
        section.columnSpaces[section.columnCount] = static_cast<std::uint32_t>(space);
        ++section.columnCount;
    }
}

// The id is looked up in the relationships of the current part, so those of the main document must
// be loaded while its sections are scanned. A reference that is refused leaves the slot as it was,
// including a part taken over from the previous section.
void CFImport::ReadHeaderFooterReference(SectionRecord& section, bool header)
{
    std::u16string_view id;
    HeaderFooterType type = kNoId<HeaderFooterType>;
    while (NextAttribute()) {
        if (Attribute() == AttributeId::id && AttributeNamespace() == NamespaceId::Relationships)
            id = AttributeValue();
        else if (Attribute() == AttributeId::type)
            type = ReadKeyword<HeaderFooterType>(AttributeValue());
    }
    if (id.empty() || !IsValidId(type) || !FindRelationship(id))
        return;
    const RelationshipEntry& relationship = *CurrentRelationship();
    const RelationshipType wanted = header ? RelationshipType::header : RelationshipType::footer;
    // The relationship must agree with the element: a w:headerReference whose id leads to a footer
    // is ignored.
    if (relationship.type != wanted || relationship.mode != TargetMode::Internal ||
        relationship.target.empty())
        return;
    static constexpr SectionSlot kHeaderSlots[] = {SectionSlot::Header, SectionSlot::EvenHeader,
                                                   SectionSlot::FirstHeader};
    static constexpr SectionSlot kFooterSlots[] = {SectionSlot::Footer, SectionSlot::EvenFooter,
                                                   SectionSlot::FirstFooter};
    // The slot tables are indexed by the numeric value of HeaderFooterType, so their order has to
    // follow that enumeration.
    const SectionSlot slot = (header ? kHeaderSlots : kFooterSlots)[static_cast<int>(type)];
    // Keyed by the address of the relationship entry, so a part that several sections refer to is
    // resolved once. The addresses identify entries only while the relationship list is left
    // unchanged.
    const auto [known, added] = prescan_.referencedParts.try_emplace(&relationship, 0);
    if (added)
        known->second = sections_.partNames.Intern(AbsolutePartName(relationship.target));
    section.SetPartName(slot, known->second);
}

// ---- Blocks, paragraphs and tables ----

void CFImport::OnPrescanBlock()
{
    if (CurrentNamespace() != NamespaceId::WordMain)
        return;
    switch (CurrentElement()) {
    case ElementId::sectPr:
        // A w:sectPr met in a header, text box or other story creates no section.
        if (stories_.kind == StoryKind::Main)
            BeginPrescanSection();
        break;
    case ElementId::altChunk:
        break;
    default:
        PrescanBlockContent(&CFImport::OnPrescanBlock);
        break;
    }
}

// Shared by story and cell level. It tests element names alone, so callers must have checked the
// namespace first. `context` is the caller's own handler, which takes over again inside a
// container.
void CFImport::PrescanBlockContent(ElementHandler context)
{
    switch (CurrentElement()) {
    case ElementId::p:
        // A paragraph is known by its element number in this parse. If it is the 40th element
        // started, the counter stays at 40 until the next paragraph.
        SetParagraphCounter(ElementCounter());
        PushChildHandler(&CFImport::OnPrescanParagraphChild);
        break;
    case ElementId::tbl:
        BeginPrescanTable();
        break;
    case ElementId::sdt:
    case ElementId::customXml:
        PrescanContainer(context);
        break;
    default:
        break;
    }
}

// Contexts form a stack because containers nest. With an sdt around a cell, the context is
// OnPrescanRowChild, so the w:tc inside is counted in the row as if the sdt were not there.
// EndPrescanContainer removes the context again.
void CFImport::PrescanContainer(ElementHandler context)
{
    // The content of a structured document tag or of custom XML stands for the container, in
    // the container's own context.
    prescan_.containerContexts.push_back(context);
    PushHandler(CurrentElement() == ElementId::sdt ? &CFImport::OnPrescanSdtChild
                                                   : &CFImport::OnPrescanCustomXmlChild,
                &CFImport::EndPrescanContainer);
}

void CFImport::OnPrescanSdtChild()
{
    // The content sits one level deeper than in custom XML, so the context is installed as the
    // handler for the children of w:sdtContent.
    if (IsW(ElementId::sdtContent))
        PushChildHandler(prescan_.containerContexts.back());
}

void CFImport::OnPrescanCustomXmlChild()
{
    // Anything but the properties is a direct child of the container, so the context is called at
    // once, for the current element.
    if (IsW(ElementId::customXmlPr))
        return;
    (this->*prescan_.containerContexts.back())();
}

void CFImport::EndPrescanContainer()
{
    prescan_.containerContexts.pop_back();
}

// Of a paragraph's children, w:pPr alone is followed, since a section break can stand there.
// Tables inside runs are therefore not recorded by this handler.
void CFImport::OnPrescanParagraphChild()
{
    if (IsW(ElementId::pPr))
        PushChildHandler(&CFImport::OnPrescanParaPropsChild);
}

void CFImport::OnPrescanParaPropsChild()
{
    if (IsW(ElementId::sectPr) && stories_.kind == StoryKind::Main)
        BeginPrescanSection();
}

void CFImport::BeginPrescanTable()
{
    // The main pass refuses a table nested this deep; the rest of the part need not be read.
    if (prescan_.openTables.size() >= kMaxTableDepth)
        ThrowFilterError(FilterResult::General);
    TablePrescanRecord record;
    // Read before the new table is opened, while Current() is still the table around it. An
    // outermost table keeps the default parentKey.
    if (const TablePrescanRecord* parent = prescan_.Current())
        record.parentKey = parent->key;
    // The element number is unique within one parse, so it can tell the tables of a part from one
    // another.
    record.key = ElementCounter();
    prescan_.tables.push_back(std::move(record));
    // Open tables are kept as positions, which stay valid when a nested table is appended to
    // `tables`.
    prescan_.openTables.push_back(prescan_.tables.size() - 1);
    PushHandler(&CFImport::OnPrescanTableChild, &CFImport::EndPrescanTable);
}

void CFImport::OnPrescanTableChild()
{
    if (CurrentNamespace() != NamespaceId::WordMain)
        return;
    switch (CurrentElement()) {
    case ElementId::tr: {
        TablePrescanRecord& table = *prescan_.Current();
        // Counted at the start of the row, so row numbers begin at 1 and EndPrescanRow sees the
        // number of the row it closes.
        ++table.rowCount;
        table.cellsInRow = 0;
        PushHandler(&CFImport::OnPrescanRowChild, &CFImport::EndPrescanRow);
        break;
    }
    case ElementId::sdt:
    case ElementId::customXml:
        PrescanContainer(&CFImport::OnPrescanTableChild);
        break;
    default: // w:tblPr, w:tblGrid and anything else
        break;
    }
}

void CFImport::OnPrescanRowChild()
{
    if (CurrentNamespace() != NamespaceId::WordMain)
        return;
    switch (CurrentElement()) {
    case ElementId::tc:
        // A table nested in the cell counts in a record of its own, so this row's number of cells
        // is still right when the nested table ends.
        ++prescan_.Current()->cellsInRow;
        PushHandler(&CFImport::OnPrescanCellChild, &CFImport::EndPrescanCell);
        break;
    case ElementId::sdt:
    case ElementId::customXml:
        PrescanContainer(&CFImport::OnPrescanRowChild);
        break;
    default: // w:tblPrEx, w:trPr and anything else
        break;
    }
}

void CFImport::OnPrescanCellChild()
{
    if (CurrentNamespace() != NamespaceId::WordMain || IsW(ElementId::tcPr) || IsW(ElementId::altChunk))
        return;
    PrescanBlockContent(&CFImport::OnPrescanCellChild);
}

void CFImport::EndPrescanCell()
{
    // Records the last paragraph started by the end of the cell, nested tables included. A cell
    // without a paragraph repeats the number that was current before it.
    prescan_.Current()->cellEnds.push_back(ParagraphCounter());
}

// Joins neighbouring rows with the same number of cells into one run of first row, last row and
// cell count. Rows of 3, 3 and 2 cells give {1, 2, 3} and {3, 3, 2}. A later row of 3 cells starts
// a new run, since it is compared with the last run alone.
void CFImport::EndPrescanRow()
{
    TablePrescanRecord& table = *prescan_.Current();
    if (!table.rowRuns.empty() && table.rowRuns.back().cellCount == table.cellsInRow)
        table.rowRuns.back().lastRow = table.rowCount;
    else
        table.rowRuns.push_back({table.rowCount, table.rowCount, table.cellsInRow});
}

void CFImport::EndPrescanTable()
{
    // The record itself stays in `tables`; closing makes the surrounding table current again for
    // the rest of its row.
    prescan_.openTables.pop_back();
}

// ---- The end of a story ----

void CFImport::OnPrescanBodyEnd()
{
    // Set for every story, ahead of the test that ends the work for all but the main one.
    prescan_.lastParagraph = ParagraphCounter();
    if (stories_.kind != StoryKind::Main)
        return;
    SectionList& list = sections_;
    // A document without any w:sectPr still gets one section, made of defaults. It has no w:sectPr
    // end to normalize it, so that is done here.
    if (list.Empty()) {
        NewSectionRecord();
        NormalizeSection(list.records.back());
    } else {
        // Paragraphs after the last w:sectPr have no section of their own, so the last section is
        // stretched to cover them.
        list.records.back().lastParagraph = ParagraphCounter();
    }
    // Only the main story rewinds: the header and footer reader walks the sections with the
    // same cursor while it runs the pre-pass over each header.
    list.MoveTo(0);
    // The document settings take their page size and margins from the first section. All sections
    // are normalized by now, so these are the corrected values.
    const SectionRecord& first = list.records.front();
    DocumentSettingsHead& head = settings_.Head();
    head.pageWidth = first.pageWidth;
    head.pageHeight = first.pageHeight;
    head.margins[static_cast<int>(MarginSide::Left)] = static_cast<std::int16_t>(Low16(first.leftMargin));
    head.margins[static_cast<int>(MarginSide::Top)] = static_cast<std::int16_t>(Low16(first.topMargin));
    head.margins[static_cast<int>(MarginSide::Right)] = static_cast<std::int16_t>(Low16(first.rightMargin));
    head.margins[static_cast<int>(MarginSide::Bottom)] = static_cast<std::int16_t>(Low16(first.bottomMargin));
}
