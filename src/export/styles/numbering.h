// State of the list numbering: the definitions (w:abstractNum) and instances (w:num) made for the
// list paragraphs and list paragraph styles met, and the counters that decide where a list goes
// on and where a paragraph needs a list of its own.
#pragma once

#include "export/styles/named_record.h"
#include "hoststream/text_records.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

inline constexpr std::uint32_t kListLevelCount = 9;
// Counters are kept per list kind; kinds above the last one are bullets.
inline constexpr std::uint32_t kListKindSlots = 8;

// ExportListLevel::flags
enum class ExportListLevelFlag : std::uint32_t
{
    FromHost = 0x1, // made from a paragraph's list attributes; a default level lacks it
    ForStyle = 0x2,
    Restart = 0x4,
    Compound = 0x8,
};

// ExportListDefinition::flags
enum class ListDefinitionFlag : std::uint32_t
{
    Compound = 0x1,
    Multilevel = 0x2,
    Bullets = 0x4,
    ForStyle = 0x8,
};

constexpr bool HasFlag(std::uint32_t flags, ExportListLevelFlag flag)
{
    return (flags & static_cast<std::uint32_t>(flag)) != 0;
}
constexpr bool HasFlag(std::uint32_t flags, ListDefinitionFlag flag)
{
    return (flags & static_cast<std::uint32_t>(flag)) != 0;
}

// What a list paragraph (or a list paragraph style) brings to its level: its formats and the
// run at which it begins, held by value.
struct ListContext
{
    const NamedRecord* style = nullptr; // the owner style; null for a body paragraph
    std::uint32_t styleIndex = 0;       // its 1-based position
    ParaFormat paraFormat{};
    ListAttributes list{};
    CharFormat charFormat{};
    std::uint32_t fontIndex = 0;
    std::uint32_t textColor = kAutoColor;
    std::uint32_t backColor = kAutoColor;
    std::int16_t baselineOffset = 0;
};

struct ExportListLevel
{
    std::uint32_t ilvl = 0;
    std::uint16_t listKind = 0; // ListKind
    std::uint8_t suffixCode = 0;
    // The first number of a numbered level; the bullet's character of a bullet level.
    std::uint32_t start = 0;
    std::int32_t size = -1;         // half-points; -1 for a default level
    std::uint32_t prefixString = 0; // 1-based in the export's string pool; 0 none
    std::uint32_t suffixString = 0;
    std::int32_t leftIndent = 0; // twips
    std::int32_t firstLine = 0;
    std::uint32_t styleIndex = 0; // 1-based style written as w:pStyle; 0 none
    std::uint32_t flags = 0;      // ExportListLevelFlag

    // How the number is drawn.
    std::uint32_t fontIndex = 0;
    std::uint32_t textColor = kAutoColor;
    std::uint32_t backColor = kAutoColor;
    std::uint16_t weight = 0;
    std::uint8_t italic = 0;
    std::uint8_t strikeOut = 0;
    std::uint8_t underline = 0;

    bool IsSet() const { return HasFlag(flags, ExportListLevelFlag::FromHost); }
    bool IsBullet() const { return listKind == static_cast<std::uint16_t>(ListKind::Bullet); }
    // The level from a list context; false when the attributes give no list.
    bool FromHost(const ListContext& context);
    // Whether a paragraph at this level shows its number as the stored level does; the number
    // itself is not compared.
    bool IsSame(const ExportListLevel& stored) const;
};

struct ExportListDefinition
{
    std::array<ExportListLevel, kListLevelCount> levels{};
    std::uint32_t firstInstance = 0; // 1-based
    std::uint32_t lastInstance = 0;
    std::uint32_t flags = 0; // ListDefinitionFlag

    void SetDefaultBullets();
    void SetDefaultNumbers();
};

struct ExportListInstance
{
    std::uint32_t definition = 0; // 1-based
    std::uint32_t overrideCount = 0;
    // Empty, or one level per ilvl once an override was added.
    std::vector<ExportListLevel> overrides;
};

// Where lists stand in the text being written; one set for plain and one for compound numbers.
struct ListCounterSet
{
    std::uint32_t counters[kListLevelCount][kListKindSlots] = {};
    std::uint32_t numIdInForce[kListLevelCount] = {}; // 0 none
    bool restartPending[kListLevelCount] = {};
    std::uint32_t deepest = 0;
};

// What IsSame compares of a level, with its ilvl and the definition (or instance) that holds
// it: the key under which stored levels are found again.
struct ListLevelKey
{
    std::uint32_t owner = 0;
    std::uint32_t ilvl = 0;
    std::uint32_t kind = 0;
    std::uint32_t start = 0;
    std::int32_t size = 0;
    std::uint32_t prefixString = 0;
    std::uint32_t suffixString = 0;
    std::uint32_t suffixCode = 0;
    std::int32_t leftIndent = 0;
    std::int32_t firstLine = 0;
    std::uint32_t textColor = 0;
    std::uint32_t backColor = 0;
    std::uint32_t style = 0; // bold, italic, strike and underline bits

    bool operator==(const ListLevelKey&) const = default;
};

struct ListLevelKeyHash
{
    std::size_t operator()(const ListLevelKey& key) const;
};

// The definitions and instances; a text frame's exporter uses its parent's.
struct ExportListState
{
    std::vector<ExportListDefinition> definitions;
    std::vector<ExportListInstance> instances;
    // The definitions made for styles come first; body paragraphs use those from here on.
    std::uint32_t firstBodyDefinition = 0;

    // Indexes that give the first match of a search from the start, in constant time.
    // Body bullet definitions (0-based positions) in order, and per ilvl the first of them whose
    // level is unset.
    std::vector<std::uint32_t> bulletDefinitions;
    std::uint32_t bulletUnset[kListLevelCount] = {};
    // Set bullet levels (owner: the definition), and override levels (owner: the definition
    // that the instance belongs to), to the first definition or instance that holds them.
    std::unordered_map<ListLevelKey, std::uint32_t, ListLevelKeyHash> bulletLevels;
    std::unordered_map<ListLevelKey, std::uint32_t, ListLevelKeyHash> overrideLevels;
    // Per definition: its instances after the first, and per ilvl the first of them whose
    // override level is unset.
    struct DefinitionInstances
    {
        std::vector<std::uint32_t> instances; // 1-based
        std::uint32_t unset[kListLevelCount] = {};
    };
    std::vector<DefinitionInstances> definitionInstances;
};

// The counters and the list context of one exporter.
struct ListWalkState
{
    ListContext context;
    ListCounterSet plain;
    ListCounterSet compound;
};

// w:numFmt of a list kind.
std::u16string_view NumFmtFromHostType(std::uint32_t listKind);
