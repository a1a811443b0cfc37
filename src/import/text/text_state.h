// The paragraph and run state of the story being read: the properties in force, where the
// current paragraph began, and the per-paragraph switches. ResetTextState returns all of it to
// the start of a story, so that a part that ended early leaves nothing to the next one.
#pragma once

#include "hoststream/story.h"
#include "import/text/char_props.h"
#include "import/text/para_props.h"

#include <cstdint>
#include <optional>
#include <string>

// Left stops every `width` twips while they stay inside the host's range, then list ends.
inline void FillDefaultTabStops(TabStop (&stops)[kTabStopCount], std::int32_t width)
{
    std::int64_t position = width;
    for (TabStop& stop : stops) {
        // A width that is not positive gives no stops at all.
        const bool inRange = position > 0 && position < kTabListEnd;
        stop.kind = static_cast<std::uint8_t>(TabKind::Left);
        stop.position = static_cast<std::uint16_t>(inRange ? position : kTabListEnd);
        position = inRange ? position + width : 0;
    }
}

// What the list import keeps of the numbering while a story is read: for each depth 0 to 8 the
// list and level last numbered there (the level context), and for each depth and each of the
// eight list kinds the current run of list paragraphs (its list, first and last number).
inline constexpr int kListDepths = 9;
inline constexpr int kListKindCount = 8;

struct ListContextEntry
{
    std::int32_t listId = 0;
    std::uint32_t level = 0; // the level's id, 0 none
};

struct ListCounterState
{
    std::int32_t runListIds[kListDepths][kListKindCount] = {};
    std::uint16_t runFirstNumbers[kListDepths][kListKindCount] = {};
    std::uint16_t runLastNumbers[kListDepths][kListKindCount] = {};
    ListContextEntry levelContext[kListDepths] = {};
};
// Four tables of 72, 36, 36 and 18 words.
static_assert(sizeof(ListCounterState) == std::size_t{72 + 36 + 36 + 18} * 4);

// A paragraphBits switch beside the lists' own: a page-number paragraph, which its frame's
// horizontal alignment aligns.
inline constexpr std::uint32_t kParagraphPageNumber = 0x40;

struct TextState
{
    TextState()
    {
        FillDefaultTabStops(defaultTabs, defaultTabWidth);
        ClearParagraphList();
    }

    ParaProps para;
    ParaProps defaultPara;
    CharProps chars; // the run being read
    CharProps defaultChars;
    CharProps runBase;    // what every run of the paragraph starts from
    CharProps markChars;  // w:rPr of w:pPr: the paragraph mark only
    CharProps savedChars; // the run's properties while w:pPr's w:rPr is read
    CharProps rubyChars;  // the properties of a run that holds w:ruby, while its base is read

    StoryParaFormat paraFormat; // the current paragraph's host format
    std::int32_t defaultTabWidth = 720;
    TabStop defaultTabs[kTabStopCount] = {};
    std::int32_t textWidth = 0; // of the current section or text box

    std::uint32_t paragraphStart = 0; // element number of the current w:p

    bool storyClosed = false;          // the story's final paragraph (U+0000) is written
    bool sectionBreakPending = false;  // the current w:pPr holds a w:sectPr that ends a section
    bool markHasOwnProps = false;      // the current w:pPr held a w:rPr
    bool paraPropsApplied = false;     // the paragraph's properties are final, its format built
    bool styleDefaultsApplied = false; // the paragraph style is part of the current properties
    bool styleTransfer = false;        // styles are being made into host formats: no story output
    bool storyFinishing = false;       // the story is being finished: font changes commit nothing
    std::uint32_t paragraphBits = 0;   // list and page-number switches, cleared after every paragraph
    BorderSet borderScratch;           // the sides of the w:pBdr being read
    TabStopBatch tabBatch;             // the stops of the w:tabs being read

    ListCounterState lists;

    std::u16string* textTarget = nullptr;    // where OnCharacters appends
    std::uint32_t committedLength = 0;       // story length at the last run commit
    std::optional<std::uint32_t> windowText; // the window-text colour, asked once

    // After every paragraph: no list in the format.
    void ClearParagraphList()
    {
        paraFormat.list = ListAttributes{};
        paraFormat.list.listKind = static_cast<std::uint16_t>(ListKind::None);
    }
    // After every paragraph, written or dropped: nothing of its list is left for the next one.
    void ClearParagraphState()
    {
        paragraphBits = 0;
        ClearParagraphList();
    }
};
