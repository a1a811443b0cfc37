// Section geometry: normalisation of what a w:sectPr states, and the text width derived from it.
#include "import/section_records.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

namespace {

// Takes the record by value, so the caller's copy keeps the values it was given and the normalised
// one is returned.
SectionRecord Normalized(SectionRecord section)
{
    NormalizeSection(section);
    return section;
}

TEST(SectionGeometry, DefaultSectionIsLetterPortrait)
{
    const SectionRecord section = Normalized(SectionRecord{});
    const SectionHeader& header = section.header;
    // Sizes are in twips, 1440 to the inch, so 12240 by 15840 is 8.5 by 11 inches.
    EXPECT_EQ(header.pageWidth, 12240u);
    EXPECT_EQ(header.pageHeight, 15840u);
    for (int side = 0; side < 4; ++side)
        EXPECT_EQ(header.margins[side], 1440);
    for (int story = 0; story < kSectionStoryCount; ++story)
        EXPECT_EQ(header.distances[story], 720);
    EXPECT_EQ(header.sectionFlags, static_cast<std::uint32_t>(SectionFlag::StartNewPage) |
                                       static_cast<std::uint32_t>(SectionFlag::Portrait));
    EXPECT_EQ(header.contentKinds, 0);
    EXPECT_EQ(section.columnCount, 1u);
    // The page less its two side margins: 12240 - 2880 = 9360, the width the column test below
    // starts from.
    EXPECT_EQ(SectionTextWidth(section, true), 12240 - 2 * 1440);
}

TEST(SectionGeometry, Normalization)
{
    // Each case changes a default record, normalises it and checks the outcome. Neither function
    // captures anything, which lets lambdas convert to these plain pointers.
    struct Case
    {
        const char* what;
        void (*set)(SectionRecord&);
        void (*check)(const SectionRecord&);
    };
    const Case cases[] = {
        {"negative margin taken as its size", [](SectionRecord& s) { s.topMargin = -720; },
         [](const SectionRecord& s) { EXPECT_EQ(s.topMargin, 720); }},
        {"top and bottom filling the page", [](SectionRecord& s) { s.topMargin = s.bottomMargin = 7920; },
         [](const SectionRecord& s) {
             // 7920 + 7920 equals the page height of 15840, leaving no room for text, so both
             // margins are dropped. The side margins are judged separately and keep their value.
             EXPECT_EQ(s.topMargin, 0);
             EXPECT_EQ(s.bottomMargin, 0);
             EXPECT_EQ(s.leftMargin, 1440);
         }},
        {"left and right beyond the page", [](SectionRecord& s) { s.rightMargin = 11000; },
         [](const SectionRecord& s) {
             // The default left margin takes part in the sum: 1440 + 11000 = 12440 exceeds the
             // width of 12240, and both are cleared although only the right one was changed.
             EXPECT_EQ(s.leftMargin, 0);
             EXPECT_EQ(s.rightMargin, 0);
         }},
        {"no columns listed",
         [](SectionRecord& s) {
             s.columnCount = 0;
             s.Set(SectionPropFlag::EqualColumns, false);
         },
         [](const SectionRecord& s) {
             // A section always has at least one column, and a single column counts as equal even
             // if the flag was cleared.
             EXPECT_EQ(s.columnCount, 1u);
             EXPECT_TRUE(s.Has(SectionPropFlag::EqualColumns));
         }},
        {"header distance of half the page", [](SectionRecord& s) { s.headerDistance = 8000; },
         [](const SectionRecord& s) {
             // Half the page height is 7920, and 8000 is beyond it. The footer's distance is
             // judged on its own, and the corrected header distance also reaches the first-page
             // header in the output record.
             EXPECT_EQ(s.headerDistance, 0);
             EXPECT_EQ(s.footerDistance, 720);
             EXPECT_EQ(s.header.distances[static_cast<int>(SectionStory::FirstHeader)], 0);
         }},
        {"even-page references dropped",
         [](SectionRecord& s) {
             // Numbers in the sections' pool of part names.
             s.SetPartName(SectionSlot::EvenHeader, 1);
             s.SetPartName(SectionSlot::EvenFooter, 2);
             s.SetPartName(SectionSlot::Header, 3);
         },
         [](const SectionRecord& s) {
             // Zero means that no part is referenced. The ordinary header keeps its number, so
             // only the even-page slots are cleared.
             EXPECT_EQ(s.PartName(SectionSlot::EvenHeader), 0u);
             EXPECT_EQ(s.PartName(SectionSlot::EvenFooter), 0u);
             EXPECT_EQ(s.PartName(SectionSlot::Header), 3u);
         }},
        {"landscape continuous",
         [](SectionRecord& s) {
             s.orientation = PageOrientation::landscape;
             s.type = SectionBreakType::continuous;
         },
         [](const SectionRecord& s) {
             // Comparing the whole word shows that the new flags replace the defaults for new page
             // and portrait and are not merely added to them.
             EXPECT_EQ(s.header.sectionFlags, static_cast<std::uint32_t>(SectionFlag::StartContinuous) |
                                                  static_cast<std::uint32_t>(SectionFlag::Landscape));
         }},
        // Values at the ends of the 32-bit range neither wrap nor overflow.
        {"most negative margins", [](SectionRecord& s) { s.leftMargin = s.topMargin = INT32_MIN; },
         [](const SectionRecord& s) {
             // The size of INT32_MIN is 2147483648, one more than a signed 32-bit value can hold,
             // so it must be worked out in a wider type. It exceeds the page and clears the right
             // margin as well.
             EXPECT_EQ(s.leftMargin, 0);
             EXPECT_EQ(s.rightMargin, 0);
             EXPECT_EQ(s.topMargin, 0);
         }},
        {"largest margins on the largest page",
         [](SectionRecord& s) {
             s.pageWidth = UINT32_MAX;
             s.leftMargin = s.rightMargin = INT32_MAX;
         },
         [](const SectionRecord& s) {
             // Twice INT32_MAX is 4294967294, one less than the page width of 4294967295. A single
             // twip of text is enough for the margins to stay.
             EXPECT_EQ(s.leftMargin, INT32_MAX);
             EXPECT_EQ(s.rightMargin, INT32_MAX);
         }},
        {"largest margins on a page one twip narrower",
         [](SectionRecord& s) {
             s.pageWidth = UINT32_MAX - 1;
             s.leftMargin = s.rightMargin = INT32_MAX;
         },
         [](const SectionRecord& s) {
             // Now the margins equal the page width exactly, and a sum that leaves nothing is
             // treated like one that is too large.
             EXPECT_EQ(s.leftMargin, 0);
             EXPECT_EQ(s.rightMargin, 0);
         }},
        {"largest distances", [](SectionRecord& s) { s.headerDistance = s.footerDistance = INT32_MAX; },
         [](const SectionRecord& s) {
             EXPECT_EQ(s.headerDistance, 0);
             EXPECT_EQ(s.footerDistance, 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SectionRecord section;
        c.set(section);
        c.check(Normalized(section));
    }
}

TEST(SectionGeometry, TextWidthPerColumn)
{
    SectionRecord section;
    section.columnCount = 2;
    section.columnSpaces[0] = 720;
    // Two columns share one gap: (9360 - 720) / 2 = 4320 for each.
    EXPECT_EQ(SectionTextWidth(section, true), (9360 - 720) / 2);
    // Headers and footers ignore the columns.
    EXPECT_EQ(SectionTextWidth(section, false), 9360);
    section.Set(SectionPropFlag::EqualColumns, false);
    // Unequal columns have no common width, and zero stands for that.
    EXPECT_EQ(SectionTextWidth(section, true), 0);

    // A page far wider than any text, with wide spacing: clamped, never wrapped.
    SectionRecord wide;
    wide.pageWidth = UINT32_MAX;
    wide.leftMargin = wide.rightMargin = 0;
    // The full width of 4294967295 does not fit a signed 32-bit result, so it stops at INT32_MAX.
    EXPECT_EQ(SectionTextWidth(wide, false), INT32_MAX);
    wide.columnCount = 45;
    wide.columnSpaces[0] = UINT32_MAX;
    // The 44 gaps between 45 columns are far wider than the page, so the width is negative. A
    // wrapped calculation could come out positive and look usable.
    EXPECT_LT(SectionTextWidth(wide, true), 0);
}

} // namespace
