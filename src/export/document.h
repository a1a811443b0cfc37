// State of the document writer: the values the settings record gives for the whole document, and
// the walk over a story's text blocks, paragraphs and runs.
#pragma once

#include "export/styles/named_record.h"
#include "hoststream/document_settings.h"
#include "hoststream/records.h"
#include "hoststream/sections.h"
#include "hoststream/text_block.h"

#include <cstdint>
#include <string>
#include <vector>

// A position that no character of a block has.
inline constexpr std::uint32_t kNoTextPosition = 0xFFFFFFFF;

// The stories a text walk writes; a sub-exporter passes its frame kind instead.
enum class ExportStoryKind : std::uint32_t
{
    MainText = 0,
    HeaderFooter = 1,
};

// The range that selects a story's objects: the main text, or a header or footer by its record
// position and slot.
struct TextRange
{
    std::uint32_t start = 0;
    std::uint32_t end = 0xFFFFFFFF;
};
inline constexpr TextRange kWholeStory{};

struct ExportDocumentState
{
    // Page values (with their defaults), title, document path, base path, style records and the
    // document's string list.
    ExportSettings settings;
    std::vector<NamedRecord> namedRecords;

    std::uint32_t defaultTabWidth = 0; // twips
    TabStop defaultTabs[kTabStopCount] = {};
};

// Where the main text stands in its sections, across blocks.
struct SectionCursor
{
    std::uint32_t sectionsBegun = 0; // also the record number of the current section
    std::uint32_t section = 0;       // the current section's index in the section table
    std::uint32_t blocksSeen = 0;
    // Whether sections follow the blocks' section references; otherwise the document has one.
    bool followReferences = false;
};

struct TextWalkState
{
    CFTextBlockWalk blocks;

    // The current paragraph: its record (whose end moves to a table start when the paragraph is
    // cut there), index and style.
    ParagraphRecord paragraph{};
    std::uint32_t paragraphIndex = 0;
    std::uint32_t paragraphStyleIndex = 0;
    const NamedRecord* paragraphStyle = nullptr;

    // The current run and its style.
    RunRecord run{};
    std::uint32_t runStyleIndex = 0;
    const NamedRecord* runStyle = nullptr;

    // The formats in force.
    ParaFormat paraFormat{};
    ParaFormatExtension paraExtension{};
    std::uint32_t numId = 0;
    std::uint32_t ilvl = 0;
    CharFormat charFormat{};
    CharFormatExtension charExtension{};

    // The width of the text in the current table cell (its width less its left and right cell
    // margins), which the table writer keeps while the walk is inside a cell; a right tab at
    // the right margin stands there.
    std::int32_t cellTextWidth = 0;

    // The section whose page values the story is laid out with.
    HostSectionEntry currentSection{};
    SectionCursor sections;

    // The mark that the runs written last belong to.
    std::uint32_t openMarkId = 0;
    std::uint8_t openMarkKind = 0;

    // Text of the current paragraph not yet written into a run.
    std::u16string pending;
};
