// Table, row and cell properties, the table style and the conditions of the style that apply to
// each row and cell.
#include "frame/error.h"
#include "frame/text_utils.h"
#include "import/cf_import.h"
#include "import/tables/table_model.h"

#include <algorithm>

namespace {

namespace tc = table_condition;

// BorderSideOf returns the position in this array, and callers use it directly as an index into
// BorderSet::sides, so the order must stay that of BorderSide.
const ElementId kBorderSides[kBorderSideCount] = {ElementId::top,   ElementId::left,    ElementId::bottom,
                                                  ElementId::right, ElementId::insideH, ElementId::insideV};

int BorderSideOf(ElementId id)
{
    // The between and bar elements share the slots of the inner horizontal and vertical sides, so
    // they never reach the array search.
    if (id == ElementId::between)
        return static_cast<int>(BorderSide::InsideH);
    if (id == ElementId::bar)
        return static_cast<int>(BorderSide::InsideV);
    for (int i = 0; i < kBorderSideCount; ++i)
        if (kBorderSides[i] == id)
            return i;
    return -1;
}

// The result indexes a Margins array, whose order (left, top, right, bottom) differs from that of
// kBorderSides. The two side lookups are therefore not interchangeable.
int MarginSideOf(ElementId id)
{
    switch (id) {
    case ElementId::left:
        return static_cast<int>(MarginSide::Left);
    case ElementId::top:
        return static_cast<int>(MarginSide::Top);
    case ElementId::right:
        return static_cast<int>(MarginSide::Right);
    case ElementId::bottom:
        return static_cast<int>(MarginSide::Bottom);
    default:
        return -1;
    }
}

WidthPair Validated(WidthPair width)
{
    // An automatic width passes with whatever value it has, while a measured one must be above
    // zero. So dxa 720 stays, but dxa 0, pct -5 and a width of a further type all become automatic
    // with value 0.
    const bool valid = width.type == WidthType::auto_ ||
                       ((width.type == WidthType::dxa || width.type == WidthType::pct) && width.value > 0);
    return valid ? width : WidthPair{WidthType::auto_, 0};
}

// Rows or columns to a band of the table style: at least one.
std::uint32_t BandSize(std::int32_t value)
{
    // The clamp comes before the cast because a negative count would turn into a huge unsigned
    // one. A size of 0 would make a band counter exceed it on the very first row and start the
    // table in the second band.
    return static_cast<std::uint32_t>(std::max(value, 1));
}

// A table's alignment from a w:jc position; a word that does not read aligns left.
std::uint32_t TableAlignment(std::int32_t position)
{
    return position >= 0 ? static_cast<std::uint32_t>(position) : kAlignLeft;
}

// Grid columns skipped before or after a row: none for a negative count.
std::uint32_t GridCount(std::int32_t value)
{
    return static_cast<std::uint32_t>(std::max(value, 0));
}

// Grid columns that a cell spans: at least one.
std::uint32_t CellSpan(std::int32_t value)
{
    return static_cast<std::uint32_t>(std::max(value, 1));
}

// Reads a token stream front to back; every read past the end answers the group end.
struct TokenCursor
{
    // The cursor only views the tokens, so the style record that owns them must outlive it.
    std::span<const std::int32_t> tokens;
    std::size_t at = 0;

    bool Done() const { return at >= tokens.size(); }
    // Answering the group end past the last token lets the nested group loops below stop on a
    // truncated stream without bounds checks of their own.
    std::int32_t Next() { return at < tokens.size() ? tokens[at++] : kStreamGroupEnd; }
};

WidthPair ReadWidthTokens(TokenCursor& cursor)
{
    WidthPair width{WidthType::dxa, 0};
    // The group is a run of attribute and value pairs closed by a group end, which this loop
    // consumes, leaving the cursor on whatever follows. An attribute that is the last token of the
    // stream has no value and is dropped. For example type, dxa, w, 720, end gives a dxa width of
    // 720.
    for (std::int32_t a = cursor.Next(); a != kStreamGroupEnd && !cursor.Done(); a = cursor.Next()) {
        const std::int32_t v = cursor.Next();
        // The value is a keyword position; one outside the list up to pct counts as automatic
        // instead of being cast to an enumerator that does not exist.
        if (a == static_cast<std::int32_t>(AttributeId::type))
            width.type =
                v >= 0 && v <= keyword::Pos(WidthType::pct) ? static_cast<WidthType>(v) : WidthType::auto_;
        else if (a == static_cast<std::int32_t>(AttributeId::w))
            width.value = v;
    }
    return width;
}

void ReadShadingTokens(TokenCursor& cursor, ShadingSpec& shading)
{
    // Only fields named in the stream are passed on, so the caller decides what the others hold by
    // what it puts in the shading beforehand.
    for (std::int32_t a = cursor.Next(); a != kStreamGroupEnd && !cursor.Done(); a = cursor.Next())
        SetShadingField(shading, static_cast<AttributeId>(a), cursor.Next());
}

// Answers whether a side was given.
bool ReadBorderTokens(TokenCursor& cursor, BorderSet& target)
{
    bool any = false;
    // Two levels of groups: each side is an element followed by its own attribute pairs and group
    // end, and a further group end closes the list of sides.
    for (std::int32_t side = cursor.Next(); side != kStreamGroupEnd && !cursor.Done(); side = cursor.Next()) {
        Border border{keyword::kBorderNotGiven, 0, 0};
        for (std::int32_t a = cursor.Next(); a != kStreamGroupEnd && !cursor.Done(); a = cursor.Next()) {
            const std::int32_t v = cursor.Next();
            // A style outside 0 to 190 becomes "none", which still counts as given. Such a side
            // therefore replaces an inherited border instead of being passed over.
            if (a == static_cast<std::int32_t>(AttributeId::val))
                border.style = v > 190 || v < 0 ? keyword::kBorderNone : v;
            else if (a == static_cast<std::int32_t>(AttributeId::sz))
                border.width = v;
            else if (a == static_cast<std::int32_t>(AttributeId::space))
                border.space = v;
        }
        const int index = BorderSideOf(static_cast<ElementId>(side));
        // A side without a style is ignored even when it has a size or spacing, so the target
        // keeps its earlier border. The side's tokens are already consumed here, which keeps the
        // cursor in step.
        if (index < 0 || border.style == keyword::kBorderNotGiven)
            continue;
        target.sides[index] = border;
        any = true;
    }
    return any;
}

void ReadMarginTokens(TokenCursor& cursor, Margins& margins)
{
    for (std::int32_t side = cursor.Next(); side != kStreamGroupEnd && !cursor.Done(); side = cursor.Next()) {
        // The width is read before the side is checked, because the tokens of an unknown side must
        // be consumed too or the next one would be read from the wrong place.
        const WidthPair width = ReadWidthTokens(cursor);
        const int index = MarginSideOf(static_cast<ElementId>(side));
        // Only a width in twips can be stored; a side given in another type becomes 0. Sides
        // missing from the stream keep the value they had.
        if (index >= 0)
            margins[static_cast<std::size_t>(index)] = width.type == WidthType::dxa ? width.value : 0;
    }
}

// Packs value and rule into one signed number. With a value of 400, an exact rule gives -400, an
// "at least" rule or none at all (a negative rule) gives 400, and an automatic rule gives 0.
std::int32_t HeightOf(std::int32_t value, std::int32_t rule)
{
    if (rule == keyword::Pos(HeightRule::exact))
        return -value;
    if (rule == keyword::Pos(HeightRule::atLeast) || rule < 0)
        return value;
    return 0;
}

// The merge flags with those of one direction replaced: a merge that starts or one that continues.
std::uint32_t WithMerge(std::uint32_t flags, bool vertical, bool restart)
{
    // Both bits of the direction are cleared first, so a cell never starts and continues a merge
    // in the same direction. The bits of the other direction stay, since a cell can take part in
    // both kinds of merge.
    if (vertical)
        return (flags & ~table_flag::kVMergeBits) |
               (restart ? table_flag::kVMergeStart : table_flag::kVMergeContinue);
    return (flags & ~table_flag::kHMergeBits) |
           (restart ? table_flag::kHMergeStart : table_flag::kHMergeContinue);
}

} // namespace

// ---- Style, look and token lists ----

void CFTable::SetStyle(std::uint32_t index)
{
    Reading().tableProps.styleIndex = index;
    if (index == 0)
        return;
    // Style indexes are 1-based, so an index equal to the count is still valid.
    if (index > owner->StyleCount())
        ThrowFilterError(FilterResult::General);
    const StyleRecord* record = owner->StyleAt(index);
    // An index that leads to a style of another type is not an error: the table is treated as
    // having no style, and both the index and the pointer are cleared so that they agree.
    if (record == nullptr || record->type != StyleRecordType::Table) {
        Reading().tableProps.styleIndex = 0;
        style = nullptr;
        return;
    }
    style = record;
    // This runs before the check for table tokens, so a table style that has none still gets its
    // formats applied.
    owner->ApplyTableStyleFormats(index);
    if (!record->table)
        return;
    const TableStyleTokens& t = *record->table;
    // Tells whether the style has tokens of this kind for the whole-table condition, so that
    // Condition is asked only for lists that exist.
    const auto has = [&t](TableTokenKind kind) {
        return (t.kindMasks[static_cast<std::size_t>(kind)] & tc::kWholeTable) != 0;
    };
    // Later lists overwrite earlier ones, so for each kind the style's base properties come first
    // and its whole-table condition second. Direct properties read after w:tblStyle then overwrite
    // both.
    ApplyTablePropsList(t.tblPr);
    if (has(TableTokenKind::Table))
        ApplyTablePropsList(t.Condition(kWholeTableCondition, TableTokenKind::Table));
    ApplyRowPropsList(t.trPr);
    if (has(TableTokenKind::Row))
        ApplyRowPropsList(t.Condition(kWholeTableCondition, TableTokenKind::Row));
    // The style's cell borders go into the whole-table slot of the condition borders, not into the
    // cell's own borders, so that direct w:tcBorders stay distinguishable from what the style
    // gives.
    BorderSet& whole = Reading().cellProps.conditionBorders[kWholeTableCondition];
    ApplyCellPropsList(t.tcPr, whole);
    if (has(TableTokenKind::Cell))
        ApplyCellPropsList(t.Condition(kWholeTableCondition, TableTokenKind::Cell), whole);
}

void CFTable::SetLook(std::uint32_t bits)
{
    Reading().rowProps.look = bits;
    // A row whose look turns banding off also loses a band bit already in its mask. With the
    // counter at 0, the next banded row counts as the first of its band.
    if ((bits & table_look::kNoRowBands) != 0) {
        rowBandCount = 0;
        Reading().rowProps.mask &= ~tc::kRowBands;
    }
}

void CFTable::ApplyTablePropsList(std::span<const std::int32_t> tokens)
{
    TokenCursor c{tokens};
    // Each element is followed by a single value or by a group, depending on the element, so every
    // case must consume exactly its own tokens.
    while (!c.Done()) {
        switch (static_cast<ElementId>(c.Next())) {
        case ElementId::bidiVisual:
            Reading().tableProps.bidiVisual = c.Next() != 0 ? 1 : 0;
            break;
        case ElementId::jc:
            Reading().tableProps.alignment = TableAlignment(c.Next());
            break;
        case ElementId::shd:
            ReadShadingTokens(c, Reading().tableProps.shading);
            break;
        case ElementId::tblBorders: {
            // The sides are collected in a set that starts as "not given", so that the merge
            // changes only the sides the list names.
            BorderSet given;
            given.Init(keyword::kBorderNotGiven);
            ReadBorderTokens(c, given);
            Reading().tableProps.borders.Merge(given);
            break;
        }
        case ElementId::tblCellMar:
            ReadMarginTokens(c, Reading().tableProps.cellMargins);
            break;
        case ElementId::tblInd: {
            const WidthPair w = ReadWidthTokens(c);
            // The indent is kept in twips, so one given in any other unit counts as 0.
            Reading().tableProps.indent = w.type == WidthType::dxa ? w.value : 0;
            break;
        }
        case ElementId::tblLayout:
            Reading().tableProps.fixedLayout = c.Next() == keyword::Pos(TableLayoutType::fixed) ? 1 : 0;
            break;
        case ElementId::tblLook:
            Reading().tableProps.look = static_cast<std::uint32_t>(c.Next());
            break;
        case ElementId::tblStyleColBandSize:
            Reading().tableProps.colBandSize = BandSize(c.Next());
            break;
        case ElementId::tblStyleRowBandSize:
            Reading().tableProps.rowBandSize = BandSize(c.Next());
            break;
        case ElementId::tblW:
            Reading().tableProps.width = Validated(ReadWidthTokens(c));
            // The width in twips is derived from textWidth, so that must be set before a style
            // with a table width is applied.
            Reading().tableProps.widthTwips = WidthToTwips(Reading().tableProps.width, textWidth);
            break;
        default:
            // How many tokens an unknown element takes is not known, so reading cannot resume
            // after it; what was applied before it stays.
            return;
        }
    }
}

void CFTable::ApplyRowPropsList(std::span<const std::int32_t> tokens)
{
    TokenCursor c{tokens};
    while (!c.Done()) {
        switch (static_cast<ElementId>(c.Next())) {
        case ElementId::jc:
            // The position is stored unchecked because a negative one already has a meaning here:
            // RowAlignment then answers the table's alignment.
            Reading().rowProps.alignment = c.Next();
            break;
        case ElementId::cantSplit:
            Reading().rowProps.cantSplit = c.Next() != 0 ? 1 : 0;
            break;
        case ElementId::gridAfter:
            Reading().rowProps.gridAfter = GridCount(c.Next());
            break;
        case ElementId::gridBefore:
            Reading().rowProps.gridBefore = GridCount(c.Next());
            break;
        case ElementId::trHeight: {
            std::int32_t value = 0;
            // The start value of -1 tells a missing rule, which HeightOf takes as "at least", from
            // a rule that is present but unknown.
            std::int32_t rule = -1;
            for (std::int32_t a = c.Next(); a != kStreamGroupEnd && !c.Done(); a = c.Next()) {
                const std::int32_t v = c.Next();
                if (a == static_cast<std::int32_t>(AttributeId::val))
                    value = v;
                else if (a == static_cast<std::int32_t>(AttributeId::hRule))
                    // A rule that the list does not name counts as automatic.
                    rule = v < 0 || v > 2 ? keyword::Pos(HeightRule::auto_) : v;
            }
            Reading().rowProps.height = HeightOf(value, rule);
            break;
        }
        case ElementId::wAfter:
            Reading().rowProps.widthAfter = ReadWidthTokens(c);
            break;
        case ElementId::wBefore:
            Reading().rowProps.widthBefore = ReadWidthTokens(c);
            break;
        default:
            return;
        }
    }
}

// Borders go to the given target, everything else into the current cell's properties. The result
// tells only whether a border side was given; ComputeCellMask uses it to mark the conditions that
// have borders.
bool CFTable::ApplyCellPropsList(std::span<const std::int32_t> tokens, BorderSet& borderTarget)
{
    TokenCursor c{tokens};
    bool borders = false;
    while (!c.Done()) {
        switch (static_cast<ElementId>(c.Next())) {
        case ElementId::tcBorders:
            borders |= ReadBorderTokens(c, borderTarget);
            break;
        case ElementId::gridSpan:
            Reading().cellProps.gridSpan = CellSpan(c.Next());
            break;
        case ElementId::hMerge:
            // Any value other than restart continues a merge.
            Reading().cellProps.mergeFlags = WithMerge(Reading().cellProps.mergeFlags, false,
                                                       c.Next() == keyword::Pos(MergeValue::restart));
            break;
        case ElementId::vMerge:
            Reading().cellProps.mergeFlags = WithMerge(Reading().cellProps.mergeFlags, true,
                                                       c.Next() == keyword::Pos(MergeValue::restart));
            break;
        case ElementId::shd:
            // The "not given" pattern marks a cell without shading. The first shading list
            // replaces it with a default one to build on, while a later list is laid over the
            // fields already set.
            if (Reading().cellProps.shading.pattern == keyword::kShadingNotGiven)
                Reading().cellProps.shading = ShadingSpec{};
            ReadShadingTokens(c, Reading().cellProps.shading);
            break;
        case ElementId::tcMar:
            ReadMarginTokens(c, Reading().cellProps.margins);
            break;
        case ElementId::tcW:
            Reading().cellProps.width = Validated(ReadWidthTokens(c));
            break;
        case ElementId::vAlign: {
            const std::int32_t v = c.Next();
            Reading().cellProps.vertAlign =
                v >= 0 ? static_cast<std::uint32_t>(v) : Reading().cellProps.vertAlign;
            break;
        }
        default:
            return borders;
        }
    }
    return borders;
}

// ---- Row and cell conditions ----

void CFTable::ComputeRowMask()
{
    // A reference, not a copy: ApplyConditionalFormats, called at the end, reads the finished mask
    // from the row properties.
    std::uint32_t& mask = Reading().rowProps.mask;
    const std::uint32_t styleMask = style != nullptr && style->table ? style->table->conditionMask : 0;
    TableRow& row = rows.back();
    if ((Reading().rowProps.look & table_look::kNoRowBands) == 0) {
        // The counter is the row's position in its band. With a band size of 2, rows one and two
        // count 1 and 2 in the first band; row three would count 3, so the band switches and the
        // count restarts at 1.
        if (++rowBandCount > Reading().rowProps.rowBandSize) {
            rowBand = rowBand == tc::kBand1Horz ? tc::kBand2Horz : tc::kBand1Horz;
            rowBandCount = 1;
        }
        mask |= rowBand;
    }
    if ((row.flags & table_flag::kFirstRow) != 0 && (Reading().rowProps.look & table_look::kFirstRow) != 0) {
        mask |= tc::kFirstRow;
        // A first row that the style formats is left out of the banding. Setting the counter back
        // to 0 makes the second row count 1 in the first band, as if the header were not there. If
        // the style has nothing for the first row or its corners, the row keeps its band.
        if ((styleMask & (tc::kFirstRow | tc::kNeCell | tc::kNwCell)) != 0) {
            rowBandCount = 0;
            mask &= ~tc::kRowBands;
        }
    }
    // The last row can only be recognised from the row count of the pre-pass, so a table without a
    // pre-pass record gets no last-row condition.
    if (prescan != nullptr && rowCounter == prescan->rowCount &&
        (Reading().rowProps.look & table_look::kLastRow) != 0) {
        mask |= tc::kLastRow;
        if ((styleMask & (tc::kLastRow | tc::kSeCell | tc::kSwCell)) != 0) {
            rowBandCount = 0;
            mask &= ~tc::kRowBands;
        }
    }
    // Taken after the resets above, so a first or last row left out of the banding has position 0.
    // As band sizes are at least 1, it is not the last of a band either.
    row.bandRow = rowBandCount;
    row.lastOfBand = rowBandCount == Reading().rowProps.rowBandSize;
    ApplyConditionalFormats();
}

void CFTable::ApplyConditionalFormats()
{
    if (Reading().rowProps.mask == 0 || style == nullptr || !style->table)
        return;
    const TableStyleTokens& t = *style->table;
    // A working copy: bits are cleared as their conditions are handled, which ends the loop early
    // once none are left and leaves the row's mask intact.
    std::uint32_t left = Reading().rowProps.mask;
    // The order of this table decides precedence: each list overwrites what an earlier one set, so
    // the last matching condition wins. Cell tokens are left to ComputeCellMask.
    for (const TableConditionStep& condition : kTableConditionOrder) {
        if (left == 0)
            break;
        if ((left & condition.bit) == 0)
            continue;
        left &= ~condition.bit;
        if ((t.kindMasks[static_cast<std::size_t>(TableTokenKind::Table)] & condition.bit) != 0)
            ApplyTablePropsList(t.Condition(condition.Index(), TableTokenKind::Table));
        if ((t.kindMasks[static_cast<std::size_t>(TableTokenKind::Row)] & condition.bit) != 0)
            ApplyRowPropsList(t.Condition(condition.Index(), TableTokenKind::Row));
    }
}

void CFTable::ComputeCellMask()
{
    // The mask must already hold the row's first-row and last-row bits when this is called. They
    // are only tested here, and the corner conditions depend on them.
    std::uint32_t& mask = Reading().cellProps.mask;
    const std::uint32_t styleMask = style != nullptr && style->table ? style->table->conditionMask : 0;
    const TableCell& cell = rows.back().cells.back();
    if ((Reading().rowProps.look & table_look::kNoColumnBands) == 0) {
        // Column bands follow the same count as row bands, but advance by cells: a cell spanning
        // several grid columns counts once.
        if (++colBandCount > Reading().rowProps.colBandSize) {
            colBand = colBand == tc::kBand1Vert ? tc::kBand2Vert : tc::kBand1Vert;
            colBandCount = 1;
        }
        mask |= colBand;
    }
    if ((cell.flags & table_flag::kFirstCell) != 0 &&
        (Reading().rowProps.look & table_look::kFirstColumn) != 0) {
        mask |= tc::kFirstColumn;
        // As with rows, a first column that the style formats takes no band and the next cell
        // starts the first one. The corners are added only here: the first cell of a first row
        // gets the north-west bit, that of a last row the south-west bit.
        if ((styleMask & (tc::kFirstColumn | tc::kNwCell | tc::kSwCell)) != 0) {
            colBandCount = 0;
            mask &= ~tc::kColumnBands;
            if ((mask & tc::kFirstRow) != 0)
                mask |= tc::kNwCell;
            if ((mask & tc::kLastRow) != 0)
                mask |= tc::kSwCell;
        }
    }
    // Not an alternative to the first-cell case: the only cell of a row can carry both flags and
    // then collects both columns and their corners.
    if ((cell.flags & table_flag::kLastCell) != 0 &&
        (Reading().rowProps.look & table_look::kLastColumn) != 0) {
        mask |= tc::kLastColumn;
        if ((styleMask & (tc::kLastColumn | tc::kNeCell | tc::kSeCell)) != 0) {
            colBandCount = 0;
            mask &= ~tc::kColumnBands;
            if ((mask & tc::kFirstRow) != 0)
                mask |= tc::kNeCell;
            if ((mask & tc::kLastRow) != 0)
                mask |= tc::kSeCell;
        }
    }
    // Read after the resets, so 0 means that the cell stands outside the column bands.
    Reading().cellProps.bandPosition = colBandCount;
    if (mask == 0 || style == nullptr || !style->table)
        return;
    const TableStyleTokens& t = *style->table;
    const std::uint32_t cellKinds = t.kindMasks[static_cast<std::size_t>(TableTokenKind::Cell)];
    for (const TableConditionStep& condition : kTableConditionOrder) {
        if ((mask & condition.bit) == 0 || (cellKinds & condition.bit) == 0)
            continue;
        // Each condition's borders are kept in a slot of their own and flagged in borderMask, so
        // they can still be told apart later. The other cell properties are simply overwritten in
        // the order of the conditions.
        if (ApplyCellPropsList(
                t.Condition(condition.Index(), TableTokenKind::Cell),
                Reading().cellProps.conditionBorders[static_cast<std::size_t>(condition.Index())]))
            Reading().cellProps.borderMask |= condition.bit;
    }
    // The whole mask is passed, including conditions without cell tokens, because they may still
    // carry other formats.
    owner->ApplyCellConditionalFormats(Reading().tableProps.styleIndex, mask);
}

std::uint32_t CFTable::RowAlignment() const
{
    // A row without a readable alignment of its own holds a negative value and follows the table.
    return Reading().rowProps.alignment >= 0 ? static_cast<std::uint32_t>(Reading().rowProps.alignment)
                                             : Reading().tableProps.alignment;
}

// ---- Element handlers ----

WidthPair CFImport::ReadTableWidth()
{
    WidthPair width;
    ReadWidth(width);
    return Validated(width);
}

void CFImport::OnTableProps()
{
    // The current table is the innermost open one, so properties inside a nested table do not
    // reach the outer one.
    CFTable* table = tables_.Current();
    if (table == nullptr || CurrentNamespace() != NamespaceId::WordMain)
        return;
    TableProps& props = table->Reading().tableProps;
    switch (CurrentElement()) {
    case ElementId::tblStyle:
        // The style writes into the same properties that props refers to, and does so at once.
        // Elements handled after this one therefore override the style.
        if (FindAttribute(AttributeId::val))
            table->SetStyle(FindStyleById(AttributeValue()));
        break;
    case ElementId::tblW:
        props.width = ReadTableWidth();
        props.widthTwips = WidthToTwips(props.width, table->textWidth);
        break;
    case ElementId::jc:
        if (FindAttribute(AttributeId::val))
            props.alignment = TableAlignment(KeywordOf<Justification>(AttributeValue()));
        break;
    case ElementId::tblInd:
        ReadWidthTwips(props.indent);
        break;
    case ElementId::tblLayout:
        // A missing type attribute gives automatic layout, also when the style had asked for a
        // fixed one.
        props.fixedLayout = FindAttribute(AttributeId::type) && IsFixedLayout(AttributeValue()) ? 1 : 0;
        break;
    case ElementId::tblLook:
        props.look = ReadHexVal(4);
        break;
    case ElementId::tblStyleRowBandSize:
    case ElementId::tblStyleColBandSize: {
        const std::uint32_t size = BandSize(ReadIntVal() ? LastIntValue() : 1);
        (CurrentElement() == ElementId::tblStyleRowBandSize ? props.rowBandSize : props.colBandSize) = size;
        break;
    }
    case ElementId::bidiVisual:
        props.bidiVisual = ReadOnOffVal() ? 1 : 0;
        break;
    case ElementId::shd:
        ReadShading(props.shading);
        break;
    case ElementId::tblBorders:
        BeginTableBorders(props.borders);
        break;
    case ElementId::tblCellMar:
        // Start and target are the same margins, so sides left out keep what the style or the
        // defaults gave.
        BeginTableMargins(props.cellMargins, props.cellMargins);
        break;
    default:
        break;
    }
}

void CFImport::OnTablePropsEx()
{
    CFTable* table = tables_.Current();
    if (table == nullptr || CurrentNamespace() != NamespaceId::WordMain)
        return;
    // Exceptions are written to the row's properties and leave the table's own untouched for the
    // rows that follow.
    RowProps& props = table->Reading().rowProps;
    switch (CurrentElement()) {
    case ElementId::tblW:
        props.width = ReadTableWidth();
        break;
    case ElementId::jc:
        if (FindAttribute(AttributeId::val))
            props.alignment = KeywordOf<Justification>(AttributeValue());
        break;
    case ElementId::tblInd:
        ReadWidthTwips(props.indent);
        break;
    case ElementId::tblLayout:
        props.fixedLayout = FindAttribute(AttributeId::type) && IsFixedLayout(AttributeValue()) ? 1 : 0;
        break;
    case ElementId::tblLook:
        // Goes through SetLook, not a plain assignment, because turning banding off must also
        // correct the band counter and the row's mask.
        table->SetLook(ReadHexVal(4));
        break;
    case ElementId::shd:
        ReadShading(props.shading);
        break;
    case ElementId::tblBorders:
        BeginTableBorders(props.borders);
        break;
    case ElementId::tblCellMar:
        // Sides that the exception leaves out take the table's margins.
        BeginTableMargins(table->Reading().tableProps.cellMargins, props.cellMargins);
        break;
    default:
        break;
    }
}

void CFImport::OnRowProps()
{
    CFTable* table = tables_.Current();
    if (table == nullptr || CurrentNamespace() != NamespaceId::WordMain)
        return;
    RowProps& props = table->Reading().rowProps;
    switch (CurrentElement()) {
    case ElementId::jc:
        if (FindAttribute(AttributeId::val))
            props.alignment = KeywordOf<Justification>(AttributeValue());
        break;
    case ElementId::cantSplit:
        props.cantSplit = ReadOnOffVal() ? 1 : 0;
        break;
    case ElementId::gridBefore:
    case ElementId::gridAfter: {
        const std::uint32_t n = GridCount(ReadIntVal() ? LastIntValue() : 0);
        (CurrentElement() == ElementId::gridBefore ? props.gridBefore : props.gridAfter) = n;
        break;
    }
    case ElementId::trHeight: {
        std::int32_t value = 0;
        std::int32_t rule = -1;
        // The two attributes may come in either order, so the height is worked out only after both
        // are read. A value of 300 without a rule gives 300, at least; with an unknown rule it
        // gives 0, automatic.
        while (NextAttribute()) {
            if (Attribute() == AttributeId::val)
                value = WStrToInt(AttributeValue(), true);
            else if (Attribute() == AttributeId::hRule) {
                rule = KeywordOf<HeightRule>(AttributeValue());
                if (rule < 0)
                    rule = keyword::Pos(HeightRule::auto_);
            }
        }
        props.height = HeightOf(value, rule);
        break;
    }
    case ElementId::wBefore:
        // Unlike table and cell widths, the widths before and after a row are not passed through
        // Validated, so a zero or negative value is not turned into an automatic width here.
        ReadWidth(props.widthBefore);
        break;
    case ElementId::wAfter:
        ReadWidth(props.widthAfter);
        break;
    default:
        break;
    }
}

void CFImport::OnCellProps()
{
    CFTable* table = tables_.Current();
    if (table == nullptr || CurrentNamespace() != NamespaceId::WordMain)
        return;
    CellProps& props = table->Reading().cellProps;
    switch (CurrentElement()) {
    case ElementId::tcW:
        props.width = ReadTableWidth();
        break;
    case ElementId::gridSpan:
        props.gridSpan = CellSpan(ReadIntVal() ? LastIntValue() : 1);
        break;
    case ElementId::hMerge:
    case ElementId::vMerge: {
        const bool vertical = CurrentElement() == ElementId::vMerge;
        // A merge element without a value continues the merge.
        const bool restart = FindAttribute(AttributeId::val) &&
                             ReadKeyword<MergeValue>(AttributeValue()) == MergeValue::restart;
        props.mergeFlags = WithMerge(props.mergeFlags, vertical, restart);
        break;
    }
    case ElementId::vAlign:
        if (FindAttribute(AttributeId::val)) {
            const auto v = KeywordOf<CellVerticalAlign>(AttributeValue());
            // An unknown keyword leaves the alignment from the style or the default in place.
            if (v >= 0)
                props.vertAlign = static_cast<std::uint32_t>(v);
        }
        break;
    case ElementId::shd:
        // The same rule as for the style's tokens: the first shading starts from a default, a
        // later one builds on what is there.
        if (props.shading.pattern == keyword::kShadingNotGiven)
            props.shading = ShadingSpec{};
        ReadShading(props.shading);
        break;
    case ElementId::tcBorders:
        BeginTableBorders(props.borders);
        break;
    case ElementId::tcMar:
        // Sides that w:tcMar leaves out take the row's margins.
        BeginTableMargins(table->Reading().rowProps.cellMargins, props.margins);
        break;
    default:
        break;
    }
}

void CFImport::BeginTableBorders(BorderSet& target)
{
    // Sides are gathered apart from the target until the element ends. There is a single reader,
    // so only one border group can be open at a time, and the target must stay in place until
    // EndTableBorders runs.
    tableReader_.borders.Init(keyword::kBorderNotGiven);
    tableReader_.borderTarget = &target;
    PushHandler(&CFImport::OnTableBorderSide, &CFImport::EndTableBorders);
}

void CFImport::OnTableBorderSide()
{
    if (CurrentNamespace() != NamespaceId::WordMain)
        return;
    const int side = BorderSideOf(CurrentElement());
    if (side >= 0)
        ReadBorder(tableReader_.borders.sides[side]);
}

void CFImport::EndTableBorders()
{
    // Merging changes only the sides that were read; the target keeps its others.
    if (tableReader_.borderTarget != nullptr)
        tableReader_.borderTarget->Merge(tableReader_.borders);
    tableReader_.borderTarget = nullptr;
    PopHandler();
}

void CFImport::BeginTableMargins(const Margins& start, Margins& target)
{
    // The start values are copied before any side is read, which is why start and target may be
    // the same array.
    tableReader_.margins = start;
    tableReader_.marginTarget = &target;
    PushHandler(&CFImport::OnTableMarginSide, &CFImport::EndTableMargins);
}

void CFImport::OnTableMarginSide()
{
    if (CurrentNamespace() != NamespaceId::WordMain)
        return;
    const int side = MarginSideOf(CurrentElement());
    if (side >= 0)
        ReadWidthTwips(tableReader_.margins[static_cast<std::size_t>(side)]);
}

void CFImport::EndTableMargins()
{
    // All four sides are assigned at once, so after w:tcMar none of the cell's margins is "not
    // given". If the row has 108, 0, 108, 0 and the cell gives only a left margin of 200, the cell
    // ends with 200, 0, 108, 0.
    if (tableReader_.marginTarget != nullptr)
        *tableReader_.marginTarget = tableReader_.margins;
    tableReader_.marginTarget = nullptr;
    PopHandler();
}
