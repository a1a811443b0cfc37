// The lists of the numbering part (definitions, their levels, the instances that paragraphs name)
// with the counters that number the paragraphs of a story.
#pragma once

#include "hoststream/string_pool.h"
#include "hoststream/text_records.h"
#include "import/styles/property_stream.h"
#include "import/text/char_props.h"
#include "import/text/font_selection.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

inline constexpr std::uint32_t kListLevelCount = 9;
// The restart mark of a level that a deeper first use passed over.
inline constexpr std::int32_t kPassedOverMark = INT32_MAX;

enum class ListLevelFlag : std::uint32_t
{
    Legal = 0x2,              // w:isLgl: the number is shown in decimal
    Numbered = 0x8,           // run time: the level has shown a number
    Counted = 0x10,           // run time: the next use adds one
    Implied = 0x40,           // run time: passed over by a deeper first use
    RunTimeMask = 0xF8,       // what a reset clears
    HigherBefore = 0x100,     // a higher level's number stands before the level's own
    PlaceholderAfter = 0x200, // another number stands after the level's own
    Undefined = 0x400,        // no w:lvl has been read for the level yet
};

struct ImportListLevel
{
    std::uint32_t ilvl = 0;
    std::int32_t restartLevel = 0;
    std::int32_t start = 1;
    std::int32_t numFmt = 1; // NumberFormat position, -1 for a word the list lacks
    std::uint32_t suffixCode = static_cast<std::uint32_t>(ListSuffix::Tab);
    PropertyTokens pPrTokens;
    PropertyTokens rPrTokens;
    std::uint32_t flags = 0;
    std::u16string lvlText;           // deeper levels' numbers removed once the level is read
    std::uint32_t ownPlaceholder = 0; // 1-based position of the own number's %, 0 none
    std::uint32_t prefixString = 0;   // in the document string pool, 0 none
    std::uint32_t suffixString = 0;
    char16_t prefixChar = 0;
    char16_t suffixChar = 0;
    std::int32_t counter = 1;
    std::int32_t restartMark = 0;      // run time: the smallest 1-based level used since this one
    std::uint32_t overrideInForce = 0; // run time: the override level in use (a level id, 0 none)

    bool Has(ListLevelFlag flag) const { return (flags & static_cast<std::uint32_t>(flag)) != 0; }
    void Set(ListLevelFlag flag, bool on)
    {
        flags = on ? (flags | static_cast<std::uint32_t>(flag)) : (flags & ~static_cast<std::uint32_t>(flag));
    }
    // The level's text before its own number; empty for a level without one.
    std::u16string_view TextBeforeOwn() const
    {
        return std::u16string_view(lvlText).substr(0, ownPlaceholder == 0 ? 0 : ownPlaceholder - 1);
    }
};

struct ImportListDefinition
{
    std::int32_t abstractNumId = 0;
    std::array<ImportListLevel, kListLevelCount> levels;
    // Run time.
    std::uint32_t lastUsed = 0; // the level last used + 1
    std::int32_t deepestNumbered = -1;
    bool started = false;
    bool compound = false; // a level's text repeats the number of the level above it
    // For each level, the override level in force (a level id, 0 none).
    std::array<std::uint32_t, kListLevelCount> overrideInForce = {};
    bool touched = false; // used since the counters were last reset
};

struct LevelOverride
{
    std::int32_t ilvl = 0;
    std::uint32_t overrideLevel = 0; // 1-based in the instance's override levels, 0 none
    std::int32_t startOverride = 0;
    bool hasStartOverride = false;
    bool applied = false; // run time: the start override has been used
};

struct ImportListInstance
{
    std::int32_t numId = 1;
    std::int32_t abstractNumId = 0;
    std::int32_t definition = -1; // index into the definitions, -1 none
    std::vector<ImportListLevel> overrideLevels;
    std::vector<LevelOverride> overrides; // sorted by ilvl, one per level at most
    std::uint32_t firstLevelId = 0;       // the level id of the first override level
    bool touched = false;                 // used since the counters were last reset

    const LevelOverride* FindOverride(std::int32_t level) const
    {
        for (const LevelOverride& entry : overrides)
            if (entry.ilvl == level)
                return &entry;
        return nullptr;
    }
    LevelOverride* FindOverride(std::int32_t level)
    {
        return const_cast<LevelOverride*>(std::as_const(*this).FindOverride(level));
    }
};

// What numbering one paragraph finds on its way: the definition and the level in force, and
// the flags that it gathers for the host.
struct NumberingPass
{
    std::uint32_t ilvl = 0;
    bool styleSheet = false; // numbering a paragraph style, not a paragraph
    bool first = false;      // the paragraph's first numbering
    std::int32_t listId = 0;
    ImportListDefinition* definition = nullptr;
    ImportListLevel* definitionLevel = nullptr;
    std::uint32_t definitionLevelId = 0;
    ImportListLevel* overrideLevel = nullptr;
    std::uint32_t overrideLevelId = 0;
    ImportListLevel* level = nullptr; // the override's level, else the definition's
    std::uint32_t levelId = 0;
    std::int32_t format = 0;
    bool numbered = false; // neither a bullet nor without a number
    std::uint16_t flags = 0;
};

// The level that a number placeholder ("%1" to "%9") at `at` names, or -1 when none stands there.
inline int ListPlaceholderAt(std::u16string_view text, std::size_t at)
{
    if (at + 1 >= text.size() || text[at] != u'%')
        return -1;
    const char16_t digit = text[at + 1];
    return digit >= u'1' && digit <= u'9' ? digit - u'1' : -1;
}

// What is left of a text when everything up to and including each placeholder is removed,
// starting again from the beginning after each removal: what follows the last placeholder.
inline std::u16string_view AfterLastPlaceholder(std::u16string_view text)
{
    std::size_t rest = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (ListPlaceholderAt(text, at) >= 0) {
            rest = at + 2;
            ++at;
        }
    }
    return text.substr(rest);
}

// ParagraphBits that the lists set; cleared after every paragraph.
inline constexpr std::uint32_t kParagraphInList = 0x10;      // the paragraph carries list attributes
inline constexpr std::uint32_t kParagraphListApplied = 0x20; // its numbering has been applied

struct ListState
{
    // Read from the numbering part, in document order; duplicate ids are not read.
    std::vector<ImportListDefinition> definitions;
    std::vector<ImportListInstance> instances;
    std::unordered_map<std::int32_t, std::size_t> definitionById;
    std::unordered_map<std::int32_t, std::size_t> instanceById;
    std::int32_t currentDefinition = -1;
    std::int32_t currentInstance = -1;
    std::int32_t currentOverride = -1; // position in the current instance's overrides
    ImportListLevel* currentLevel = nullptr;
    // Every level, definitions' and overrides', by level id - 1, once the part is read; the
    // level context and the override levels in force name levels this way.
    std::vector<ImportListLevel*> levelTable;
    // What the counters of the last reset left behind.
    std::vector<std::size_t> touchedDefinitions;
    std::vector<std::size_t> touchedInstances;

    // Strings before and after numbers, numbered for the paragraph formats of the stories.
    CFStringPool documentStrings;

    // The paragraph being numbered.
    ListAttributes attributes;
    CharProps savedChars;
    FontSelection savedSelection;
    std::uint32_t savedLength = 0;
    std::vector<std::int32_t> scratch;

    ImportListLevel* Level(std::uint32_t id) const
    {
        return id == 0 || id > levelTable.size() ? nullptr : levelTable[id - 1];
    }
};
