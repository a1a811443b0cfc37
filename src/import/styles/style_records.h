// The styles of the styles part as the importer keeps them: one StyleRecord per w:style, in
// document order, referred to by 1-based position (0 none). Paragraph and character styles
// become the host's style sheet; table styles stay here for the tables.
#pragma once

#include "import/package_state.h"
#include "import/styles/property_stream.h"
#include "import/styles/table_conditions.h"
#include "import/text/char_props.h"
#include "import/text/para_props.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// StyleRecord::type
enum class StyleRecordType : std::int32_t
{
    Other = -1, // a w:type word that is not known: never transferred, never applied
    Character = 0,
    Numbering = 1,
    Paragraph = 2,
    Table = 3,
};

enum class StyleFlag : std::uint32_t
{
    Custom = 0x1,       // w:customStyle: the style id names no built-in style
    Default = 0x2,      // w:default
    BaseResolved = 0x4, // the base needs no second look-up after the part
    Visiting = 0x8,     // on the inheritance walk: a base met again closes a cycle
    Merged = 0x10,      // the token lists hold the whole chain of bases
    Transfer = 0x20,    // the style becomes a host style record
};

// Built-in ids with a meaning of their own.
inline constexpr std::int32_t kNoBuiltInStyle = -1;
inline constexpr std::int32_t kBuiltInNormal = 0;
inline constexpr std::int32_t kBuiltInDefaultParagraphFont = 65;

// The built-in id of a style id (case-sensitive), kNoBuiltInStyle when it names none.
std::int32_t BuiltInStyleId(std::u16string_view styleId);

// Table-style conditions (w:type of w:tblStylePr) in the order of their keyword list, and the
// condition bit of each.
inline constexpr int kTableConditionCount = 13;
inline constexpr std::uint32_t kTableConditionBits[kTableConditionCount] = {
    table_condition::kBand1Horz,  table_condition::kBand1Vert,   table_condition::kBand2Horz,
    table_condition::kBand2Vert,  table_condition::kFirstColumn, table_condition::kFirstRow,
    table_condition::kLastColumn, table_condition::kLastRow,     table_condition::kNeCell,
    table_condition::kNwCell,     table_condition::kSeCell,      table_condition::kSwCell,
    table_condition::kWholeTable,
};

// The five kinds of property a table style or one of its conditions carries.
enum class TableTokenKind : std::uint8_t
{
    Table,
    Row,
    Cell,
    Paragraph,
    Character,
};
inline constexpr int kTableTokenKindCount = 5;

// What only table styles have: their own table, row and cell properties (never inherited) and
// the properties of each condition.
struct TableStyleTokens
{
    PropertyTokens tblPr;
    PropertyTokens trPr;
    PropertyTokens tcPr;
    std::uint32_t conditionMask = 0;                    // conditions with table, row or cell tokens
    std::uint32_t kindMasks[kTableTokenKindCount] = {}; // by TableTokenKind
    std::array<std::array<PropertyTokens, kTableTokenKindCount>, kTableConditionCount> conditions;

    const PropertyTokens& Condition(int condition, TableTokenKind kind) const
    {
        return conditions[static_cast<std::size_t>(condition)][static_cast<std::size_t>(kind)];
    }
};

struct StyleRecord
{
    std::u16string styleId;
    std::int32_t builtInId = kNoBuiltInStyle;
    StyleRecordType type = StyleRecordType::Paragraph;
    std::uint32_t flags = 0;
    std::u16string name;
    std::u16string basedOnId; // while the base is unresolved; emptied when it cannot be
    std::u16string nextId;
    std::uint32_t baseIndex = 0; // 1-based, 0 none
    ParaProps paraProps;         // resolved: document defaults, the chain of bases, the style
    CharProps charProps;
    // The style's w:pPr and w:rPr; once inherited, the whole chain's, its own last.
    PropertyTokens pPrTokens;
    PropertyTokens rPrTokens;
    std::uint32_t propertyMask = 0;          // StyleProperty bits that the style's run properties set
    std::uint32_t hostIndex = 0;             // 1-based in the host style sheet, 0 before the transfer
    std::int32_t currentCondition = -1;      // the w:tblStylePr being read
    std::unique_ptr<TableStyleTokens> table; // made when the style has table properties

    bool Has(StyleFlag flag) const { return (flags & static_cast<std::uint32_t>(flag)) != 0; }
    void Set(StyleFlag flag, bool on)
    {
        flags = on ? (flags | static_cast<std::uint32_t>(flag)) : (flags & ~static_cast<std::uint32_t>(flag));
    }
    bool IsParagraphLike() const
    {
        return type == StyleRecordType::Paragraph || type == StyleRecordType::Table;
    }
    TableStyleTokens& Table()
    {
        if (!table)
            table = std::make_unique<TableStyleTokens>();
        return *table;
    }
};

struct StyleState
{
    std::vector<StyleRecord> records;
    std::uint32_t current = 0; // 1-based: the w:style being read
    std::uint32_t stylesRead = 0;
    std::uint32_t defaultParagraphStyle = 0;     // the last paragraph style with w:default
    std::uint32_t normalStyle = 0;               // the paragraph style with built-in id 0
    std::uint32_t defaultParagraphFontStyle = 0; // the character style with built-in id 65
    bool readingStyles = false;                  // the run-property recorder notes what each style sets
    // First position of each style id and of each name, so that a look-up finds what a search
    // from the start would.
    FirstIndexMap byId;
    FirstIndexMap byName;

    StyleRecord* Current() { return current == 0 ? nullptr : &records[current - 1]; }
};
