// Table, row and cell properties, the table style and the conditions of the style that apply to
// each row and cell.
#include "frame/error.h"
#include "frame/text_utils.h"
#include "import/cf_import.h"
#include "import/tables/table_model.h"

#include <algorithm>

namespace {

// Conditions in the order in which they are applied; a later one wins.
struct Condition
{
    int index;
    std::uint32_t bit;
};
constexpr Condition kConditionOrder[] = {
    {1, 0x80},  {3, 0x40},  {0, 0x20}, {2, 0x10}, {4, 0x200}, {6, 0x100},
    {5, 0x800}, {7, 0x400}, {9, 0x4},  {8, 0x8},  {11, 0x1},  {10, 0x2},
};

const ElementId kBorderSides[kBorderSideCount] = {ElementId::top,   ElementId::left,    ElementId::bottom,
                                                  ElementId::right, ElementId::insideH, ElementId::insideV};

int BorderSideOf(ElementId id)
{
    if (id == ElementId::between)
        return static_cast<int>(BorderSide::InsideH);
    if (id == ElementId::bar)
        return static_cast<int>(BorderSide::InsideV);
    for (int i = 0; i < kBorderSideCount; ++i)
        if (kBorderSides[i] == id)
            return i;
    return -1;
}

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
    const bool valid = width.type == WidthType::auto_ ||
                       ((width.type == WidthType::dxa || width.type == WidthType::pct) && width.value > 0);
    return valid ? width : WidthPair{WidthType::auto_, 0};
}

// Reads a token stream front to back; every read past the end answers the group end.
struct TokenCursor
{
    std::span<const std::int32_t> tokens;
    std::size_t at = 0;

    bool Done() const { return at >= tokens.size(); }
    std::int32_t Next() { return at < tokens.size() ? tokens[at++] : kStreamGroupEnd; }
};

WidthPair ReadWidthTokens(TokenCursor& cursor)
{
    WidthPair width{WidthType::dxa, 0};
    for (std::int32_t a = cursor.Next(); a != kStreamGroupEnd && !cursor.Done(); a = cursor.Next()) {
        const std::int32_t v = cursor.Next();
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
    for (std::int32_t a = cursor.Next(); a != kStreamGroupEnd && !cursor.Done(); a = cursor.Next()) {
        const std::int32_t v = cursor.Next();
        switch (static_cast<AttributeId>(a)) {
        case AttributeId::val:
            shading.pattern = SetShadingPattern(v);
            break;
        case AttributeId::color:
            shading.color = static_cast<std::uint32_t>(v);
            break;
        case AttributeId::fill:
            shading.fill = static_cast<std::uint32_t>(v);
            break;
        case AttributeId::themeColor:
            shading.themeColor = SetThemeColorIndex(v);
            break;
        case AttributeId::themeFill:
            shading.themeFill = SetThemeColorIndex(v);
            break;
        case AttributeId::themeShade:
            shading.themeShade = v;
            break;
        case AttributeId::themeTint:
            shading.themeTint = v;
            break;
        case AttributeId::themeFillShade:
            shading.themeFillShade = v;
            break;
        case AttributeId::themeFillTint:
            shading.themeFillTint = v;
            break;
        default:
            break;
        }
    }
}

// Answers whether a side was given.
bool ReadBorderTokens(TokenCursor& cursor, BorderSet& target)
{
    bool any = false;
    for (std::int32_t side = cursor.Next(); side != kStreamGroupEnd && !cursor.Done(); side = cursor.Next()) {
        Border border{keyword::kBorderNotGiven, 0, 0};
        for (std::int32_t a = cursor.Next(); a != kStreamGroupEnd && !cursor.Done(); a = cursor.Next()) {
            const std::int32_t v = cursor.Next();
            if (a == static_cast<std::int32_t>(AttributeId::val))
                border.style = v > 190 || v < 0 ? keyword::kBorderNone : v;
            else if (a == static_cast<std::int32_t>(AttributeId::sz))
                border.width = v;
            else if (a == static_cast<std::int32_t>(AttributeId::space))
                border.space = v;
        }
        const int index = BorderSideOf(static_cast<ElementId>(side));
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
        const WidthPair width = ReadWidthTokens(cursor);
        const int index = MarginSideOf(static_cast<ElementId>(side));
        if (index >= 0)
            margins[static_cast<std::size_t>(index)] = width.type == WidthType::dxa ? width.value : 0;
    }
}

std::int32_t HeightOf(std::int32_t value, std::int32_t rule)
{
    if (rule == keyword::Pos(HeightRule::exact))
        return -value;
    if (rule == keyword::Pos(HeightRule::atLeast) || rule < 0)
        return value;
    return 0;
}

std::uint32_t MergeFlagsOf(bool vertical, bool restart)
{
    if (vertical)
        return restart ? table_flag::kVMergeStart : table_flag::kVMergeContinue;
    return restart ? table_flag::kHMergeStart : table_flag::kHMergeContinue;
}

} // namespace

// ---- Style, look and token lists ----

void CFTable::SetStyle(std::uint32_t index)
{
    tableProps.styleIndex = index;
    if (index == 0)
        return;
    if (index > owner->StyleCount())
        ThrowFilterError(FilterResult::General);
    const StyleRecord* record = owner->StyleAt(index);
    if (record == nullptr || record->type != StyleRecordType::Table) {
        tableProps.styleIndex = 0;
        style = nullptr;
        return;
    }
    style = record;
    owner->ApplyTableStyleFormats(index);
    if (!record->table)
        return;
    const TableStyleTokens& t = *record->table;
    const auto has = [&t](TableTokenKind kind) {
        return (t.kindMasks[static_cast<std::size_t>(kind)] & 0x1000) != 0;
    };
    ApplyTablePropsList(t.tblPr);
    if (has(TableTokenKind::Table))
        ApplyTablePropsList(t.Condition(kWholeTableCondition, TableTokenKind::Table));
    ApplyRowPropsList(t.trPr);
    if (has(TableTokenKind::Row))
        ApplyRowPropsList(t.Condition(kWholeTableCondition, TableTokenKind::Row));
    BorderSet& whole = cellProps.conditionBorders[kWholeTableCondition];
    ApplyCellPropsList(t.tcPr, whole);
    if (has(TableTokenKind::Cell))
        ApplyCellPropsList(t.Condition(kWholeTableCondition, TableTokenKind::Cell), whole);
}

void CFTable::SetLook(std::uint32_t bits)
{
    rowProps.look = bits;
    if ((bits & 0x200) != 0) {
        rowBandCount = 0;
        rowProps.mask &= ~0x30u;
    }
}

void CFTable::ApplyTablePropsList(std::span<const std::int32_t> tokens)
{
    TokenCursor c{tokens};
    while (!c.Done()) {
        switch (static_cast<ElementId>(c.Next())) {
        case ElementId::bidiVisual:
            tableProps.bidiVisual = c.Next() != 0 ? 1 : 0;
            break;
        case ElementId::jc: {
            const std::int32_t v = c.Next();
            tableProps.alignment = v >= 0 ? static_cast<std::uint32_t>(v) : kAlignLeft;
            break;
        }
        case ElementId::shd:
            ReadShadingTokens(c, tableProps.shading);
            break;
        case ElementId::tblBorders: {
            BorderSet given;
            given.Init(keyword::kBorderNotGiven);
            ReadBorderTokens(c, given);
            tableProps.borders.Merge(given);
            break;
        }
        case ElementId::tblCellMar:
            ReadMarginTokens(c, tableProps.cellMargins);
            break;
        case ElementId::tblInd: {
            const WidthPair w = ReadWidthTokens(c);
            tableProps.indent = w.type == WidthType::dxa ? w.value : 0;
            break;
        }
        case ElementId::tblLayout:
            tableProps.fixedLayout = c.Next() == keyword::Pos(TableLayoutType::fixed) ? 1 : 0;
            break;
        case ElementId::tblLook:
            tableProps.look = static_cast<std::uint32_t>(c.Next());
            break;
        case ElementId::tblStyleColBandSize:
            tableProps.colBandSize = static_cast<std::uint32_t>(std::max(c.Next(), 1));
            break;
        case ElementId::tblStyleRowBandSize:
            tableProps.rowBandSize = static_cast<std::uint32_t>(std::max(c.Next(), 1));
            break;
        case ElementId::tblW:
            tableProps.width = Validated(ReadWidthTokens(c));
            tableProps.widthTwips = WidthToTwips(tableProps.width, textWidth);
            break;
        default:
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
            rowProps.alignment = c.Next();
            break;
        case ElementId::cantSplit:
            rowProps.cantSplit = c.Next() != 0 ? 1 : 0;
            break;
        case ElementId::gridAfter:
            rowProps.gridAfter = static_cast<std::uint32_t>(std::max(c.Next(), 0));
            break;
        case ElementId::gridBefore:
            rowProps.gridBefore = static_cast<std::uint32_t>(std::max(c.Next(), 0));
            break;
        case ElementId::trHeight: {
            std::int32_t value = 0;
            std::int32_t rule = -1;
            for (std::int32_t a = c.Next(); a != kStreamGroupEnd && !c.Done(); a = c.Next()) {
                const std::int32_t v = c.Next();
                if (a == static_cast<std::int32_t>(AttributeId::val))
                    value = v;
                else if (a == static_cast<std::int32_t>(AttributeId::hRule))
                    // A rule that the list does not name counts as automatic.
                    rule = v < 0 || v > 2 ? keyword::Pos(HeightRule::auto_) : v;
            }
            rowProps.height = HeightOf(value, rule);
            break;
        }
        case ElementId::wAfter:
            rowProps.widthAfter = ReadWidthTokens(c);
            break;
        case ElementId::wBefore:
            rowProps.widthBefore = ReadWidthTokens(c);
            break;
        default:
            return;
        }
    }
}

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
            cellProps.gridSpan = static_cast<std::uint32_t>(std::max(c.Next(), 1));
            break;
        case ElementId::hMerge:
            cellProps.mergeFlags = (cellProps.mergeFlags & ~0xCu) |
                                   MergeFlagsOf(false, c.Next() == keyword::Pos(MergeValue::restart));
            break;
        case ElementId::vMerge:
            cellProps.mergeFlags = (cellProps.mergeFlags & ~0x30u) |
                                   MergeFlagsOf(true, c.Next() == keyword::Pos(MergeValue::restart));
            break;
        case ElementId::shd:
            if (cellProps.shading.pattern == keyword::kShadingNotGiven)
                cellProps.shading = ShadingSpec{};
            ReadShadingTokens(c, cellProps.shading);
            break;
        case ElementId::tcMar:
            ReadMarginTokens(c, cellProps.margins);
            break;
        case ElementId::tcW:
            cellProps.width = Validated(ReadWidthTokens(c));
            break;
        case ElementId::vAlign: {
            const std::int32_t v = c.Next();
            cellProps.vertAlign = v >= 0 ? static_cast<std::uint32_t>(v) : cellProps.vertAlign;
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
    std::uint32_t& mask = rowProps.mask;
    const std::uint32_t styleMask = style != nullptr && style->table ? style->table->conditionMask : 0;
    TableRow& row = rows.back();
    if ((rowProps.look & 0x200) == 0) {
        if (++rowBandCount > rowProps.rowBandSize) {
            rowBand = rowBand == 0x20 ? 0x10 : 0x20;
            rowBandCount = 1;
        }
        mask |= rowBand;
    }
    if ((row.flags & table_flag::kFirstRow) != 0 && (rowProps.look & 0x20) != 0) {
        mask |= 0x800;
        if ((styleMask & (0x800 | 0x8 | 0x4)) != 0) {
            rowBandCount = 0;
            mask &= ~0x30u;
        }
    }
    if (prescan != nullptr && rowCounter == prescan->rowCount && (rowProps.look & 0x40) != 0) {
        mask |= 0x400;
        if ((styleMask & (0x400 | 0x2 | 0x1)) != 0) {
            rowBandCount = 0;
            mask &= ~0x30u;
        }
    }
    row.bandRow = rowBandCount;
    row.lastOfBand = rowBandCount == rowProps.rowBandSize;
    ApplyConditionalFormats();
}

void CFTable::ApplyConditionalFormats()
{
    if (rowProps.mask == 0 || style == nullptr || !style->table)
        return;
    const TableStyleTokens& t = *style->table;
    std::uint32_t left = rowProps.mask;
    for (const Condition& condition : kConditionOrder) {
        if (left == 0)
            break;
        if ((left & condition.bit) == 0)
            continue;
        left &= ~condition.bit;
        if ((t.kindMasks[static_cast<std::size_t>(TableTokenKind::Table)] & condition.bit) != 0)
            ApplyTablePropsList(t.Condition(condition.index, TableTokenKind::Table));
        if ((t.kindMasks[static_cast<std::size_t>(TableTokenKind::Row)] & condition.bit) != 0)
            ApplyRowPropsList(t.Condition(condition.index, TableTokenKind::Row));
    }
}

void CFTable::ComputeCellMask()
{
    std::uint32_t& mask = cellProps.mask;
    const std::uint32_t styleMask = style != nullptr && style->table ? style->table->conditionMask : 0;
    const TableCell& cell = rows.back().cells.back();
    if ((rowProps.look & 0x400) == 0) {
        if (++colBandCount > rowProps.colBandSize) {
            colBand = colBand == 0x80 ? 0x40 : 0x80;
            colBandCount = 1;
        }
        mask |= colBand;
    }
    if ((cell.flags & table_flag::kFirstCell) != 0 && (rowProps.look & 0x80) != 0) {
        mask |= 0x200;
        if ((styleMask & (0x200 | 0x4 | 0x1)) != 0) {
            colBandCount = 0;
            mask &= ~0xC0u;
            if ((mask & 0x800) != 0)
                mask |= 0x4;
            if ((mask & 0x400) != 0)
                mask |= 0x1;
        }
    }
    if ((cell.flags & table_flag::kLastCell) != 0 && (rowProps.look & 0x100) != 0) {
        mask |= 0x100;
        if ((styleMask & (0x100 | 0x8 | 0x2)) != 0) {
            colBandCount = 0;
            mask &= ~0xC0u;
            if ((mask & 0x800) != 0)
                mask |= 0x8;
            if ((mask & 0x400) != 0)
                mask |= 0x2;
        }
    }
    cellProps.bandPosition = colBandCount;
    if (mask == 0 || style == nullptr || !style->table)
        return;
    const TableStyleTokens& t = *style->table;
    const std::uint32_t cellKinds = t.kindMasks[static_cast<std::size_t>(TableTokenKind::Cell)];
    for (const Condition& condition : kConditionOrder) {
        if ((mask & condition.bit) == 0 || (cellKinds & condition.bit) == 0)
            continue;
        if (ApplyCellPropsList(t.Condition(condition.index, TableTokenKind::Cell),
                               cellProps.conditionBorders[static_cast<std::size_t>(condition.index)]))
            cellProps.borderMask |= condition.bit;
    }
    owner->ApplyCellConditionalFormats(tableProps.styleIndex, mask);
}

std::uint32_t CFTable::RowAlignment() const
{
    return rowProps.alignment >= 0 ? static_cast<std::uint32_t>(rowProps.alignment) : tableProps.alignment;
}

// ---- Element handlers ----

void CFImport::OnTableProps()
{
    CFTable* table = tables_.Current();
    if (table == nullptr || CurrentNamespace() != NamespaceId::WordMain)
        return;
    TableProps& props = table->tableProps;
    switch (CurrentElement()) {
    case ElementId::tblStyle:
        if (FindAttribute(AttributeId::val))
            table->SetStyle(FindStyleById(AttributeValue()));
        break;
    case ElementId::tblW: {
        WidthPair width;
        ReadWidth(width);
        props.width = Validated(width);
        props.widthTwips = WidthToTwips(props.width, table->textWidth);
        break;
    }
    case ElementId::jc:
        if (FindAttribute(AttributeId::val)) {
            const auto v = keyword::Pos(ReadKeyword<Justification>(AttributeValue()));
            props.alignment = v >= 0 ? static_cast<std::uint32_t>(v) : kAlignLeft;
        }
        break;
    case ElementId::tblInd:
        ReadWidthTwips(props.indent);
        break;
    case ElementId::tblLayout:
        props.fixedLayout = FindAttribute(AttributeId::type) && IsFixedLayout(AttributeValue()) ? 1 : 0;
        break;
    case ElementId::tblLook: {
        std::uint32_t look = 0;
        if (FindAttribute(AttributeId::val) && !ParseHex(AttributeValue(), look, 4))
            look = 0;
        props.look = look;
        break;
    }
    case ElementId::tblStyleRowBandSize:
    case ElementId::tblStyleColBandSize: {
        const std::uint32_t size = ReadIntVal() ? static_cast<std::uint32_t>(std::max(LastIntValue(), 1)) : 1;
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
        tableReader_.borders.Init(keyword::kBorderNotGiven);
        tableReader_.borderTarget = &props.borders;
        PushHandler(&CFImport::OnTableBorderSide, &CFImport::EndTableBorders);
        break;
    case ElementId::tblCellMar:
        tableReader_.margins = props.cellMargins;
        tableReader_.marginTarget = &props.cellMargins;
        PushHandler(&CFImport::OnTableMarginSide, &CFImport::EndTableMargins);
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
    RowProps& props = table->rowProps;
    switch (CurrentElement()) {
    case ElementId::tblW: {
        WidthPair width;
        ReadWidth(width);
        props.width = Validated(width);
        break;
    }
    case ElementId::jc:
        if (FindAttribute(AttributeId::val))
            props.alignment = keyword::Pos(ReadKeyword<Justification>(AttributeValue()));
        break;
    case ElementId::tblInd:
        ReadWidthTwips(props.indent);
        break;
    case ElementId::tblLayout:
        props.fixedLayout = FindAttribute(AttributeId::type) && IsFixedLayout(AttributeValue()) ? 1 : 0;
        break;
    case ElementId::tblLook: {
        std::uint32_t look = 0;
        if (FindAttribute(AttributeId::val) && !ParseHex(AttributeValue(), look, 4))
            look = 0;
        table->SetLook(look);
        break;
    }
    case ElementId::shd:
        ReadShading(props.shading);
        break;
    case ElementId::tblBorders:
        tableReader_.borders.Init(keyword::kBorderNotGiven);
        tableReader_.borderTarget = &props.borders;
        PushHandler(&CFImport::OnTableBorderSide, &CFImport::EndTableBorders);
        break;
    case ElementId::tblCellMar:
        tableReader_.margins = table->tableProps.cellMargins;
        tableReader_.marginTarget = &props.cellMargins;
        PushHandler(&CFImport::OnTableMarginSide, &CFImport::EndTableMargins);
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
    RowProps& props = table->rowProps;
    switch (CurrentElement()) {
    case ElementId::jc:
        if (FindAttribute(AttributeId::val))
            props.alignment = keyword::Pos(ReadKeyword<Justification>(AttributeValue()));
        break;
    case ElementId::cantSplit:
        props.cantSplit = ReadOnOffVal() ? 1 : 0;
        break;
    case ElementId::gridBefore:
    case ElementId::gridAfter: {
        const std::uint32_t n = ReadIntVal() ? static_cast<std::uint32_t>(std::max(LastIntValue(), 0)) : 0;
        (CurrentElement() == ElementId::gridBefore ? props.gridBefore : props.gridAfter) = n;
        break;
    }
    case ElementId::trHeight: {
        std::int32_t value = 0;
        std::int32_t rule = -1;
        while (NextAttribute()) {
            if (Attribute() == AttributeId::val)
                value = WStrToInt(AttributeValue(), true);
            else if (Attribute() == AttributeId::hRule) {
                rule = keyword::Pos(ReadKeyword<HeightRule>(AttributeValue()));
                if (rule < 0)
                    rule = keyword::Pos(HeightRule::auto_);
            }
        }
        props.height = HeightOf(value, rule);
        break;
    }
    case ElementId::wBefore:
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
    CellProps& props = table->cellProps;
    switch (CurrentElement()) {
    case ElementId::tcW: {
        WidthPair width;
        ReadWidth(width);
        props.width = Validated(width);
        break;
    }
    case ElementId::gridSpan:
        props.gridSpan = ReadIntVal() ? static_cast<std::uint32_t>(std::max(LastIntValue(), 1)) : 1;
        break;
    case ElementId::hMerge:
    case ElementId::vMerge: {
        const bool vertical = CurrentElement() == ElementId::vMerge;
        const bool restart = FindAttribute(AttributeId::val) &&
                             ReadKeyword<MergeValue>(AttributeValue()) == MergeValue::restart;
        props.mergeFlags = (props.mergeFlags & (vertical ? ~0x30u : ~0xCu)) | MergeFlagsOf(vertical, restart);
        break;
    }
    case ElementId::vAlign:
        if (FindAttribute(AttributeId::val)) {
            const auto v = keyword::Pos(ReadKeyword<CellVerticalAlign>(AttributeValue()));
            if (v >= 0)
                props.vertAlign = static_cast<std::uint32_t>(v);
        }
        break;
    case ElementId::shd:
        if (props.shading.pattern == keyword::kShadingNotGiven)
            props.shading = ShadingSpec{};
        ReadShading(props.shading);
        break;
    case ElementId::tcBorders:
        tableReader_.borders.Init(keyword::kBorderNotGiven);
        tableReader_.borderTarget = &props.borders;
        PushHandler(&CFImport::OnTableBorderSide, &CFImport::EndTableBorders);
        break;
    case ElementId::tcMar:
        // Sides that w:tcMar leaves out take the row's margins.
        tableReader_.margins = table->rowProps.cellMargins;
        tableReader_.marginTarget = &props.margins;
        PushHandler(&CFImport::OnTableMarginSide, &CFImport::EndTableMargins);
        break;
    default:
        break;
    }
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
    if (tableReader_.borderTarget != nullptr)
        tableReader_.borderTarget->Merge(tableReader_.borders);
    tableReader_.borderTarget = nullptr;
    PopHandler();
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
    if (tableReader_.marginTarget != nullptr)
        *tableReader_.marginTarget = tableReader_.margins;
    tableReader_.marginTarget = nullptr;
    PopHandler();
}
