#include "hoststream/sections.h"

#include "support/host_stream_builder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

struct ReadBack
{
    BuiltHostStream built;
    HostStreamLayout layout;
    std::vector<HostSectionEntry> entries;
};

ReadBack Read(const HostStreamBuilder& host)
{
    ReadBack back{host.Build(), {}, {}};
    back.layout = ReadHostStreamLayout(back.built.bytes);
    back.entries = ReadSectionTable(back.layout);
    return back;
}

std::uint16_t ReadSectionCount(const HostStreamBuilder& host)
{
    auto built = host.Build();
    Le16 count;
    std::memcpy(&count, built.bytes.data() + built.sectionTableOffset, 2);
    return count;
}

std::uint32_t StoriesCode(const HostStreamBuilder& host)
{
    try {
        auto back = Read(host);
        ReadSectionStories(back.layout, back.entries);
    } catch (const CFError& error) {
        return error.Code();
    }
    return 0;
}

TEST(SectionEntries, ReadWithTheirStoriesColumnsAndDefaults)
{
    HostStreamBuilder host;
    host.Block().Paragraph(u"x").SectionRef(1, 1, 2);
    auto& section = host.Section();
    section.Story(SectionStory::Header).Paragraph(u"Head");
    section.Story(SectionStory::FirstFooter).Paragraph(u"Foot");
    section.distances[static_cast<int>(SectionStory::FirstFooter)] = 400;
    section.flags = 0;
    section.columnCount = 3;
    section.columnWidths = {100, 200, 300};
    section.columnGaps = {10, 20};
    auto back = Read(host);
    ASSERT_EQ(back.entries.size(), 1u);
    const auto& entry = back.entries[0];
    EXPECT_FALSE(entry.blocks[static_cast<int>(SectionStory::Header)].empty());
    EXPECT_TRUE(entry.blocks[static_cast<int>(SectionStory::Footer)].empty());
    EXPECT_EQ(entry.columns.columnCount, 3);
    EXPECT_EQ(entry.ColumnWidth(2), 300u);
    EXPECT_EQ(entry.ColumnGap(1), 20u);
    EXPECT_THROW(entry.ColumnGap(2), CFError);
    // A header without distance gets 567; a footer taken from the first-page footer's distance.
    EXPECT_EQ(entry.header.distances[static_cast<int>(SectionStory::Header)], 567);
    EXPECT_EQ(entry.header.distances[static_cast<int>(SectionStory::Footer)], 400);

    // Below 1500 there is no column record: one column, equal widths.
    HostStreamBuilder old;
    old.Version(1400).Block().Paragraph(u"x");
    old.Section().flags = 0;
    auto oldBack = Read(old);
    EXPECT_EQ(oldBack.entries[0].columns.columnCount, 1);
    EXPECT_TRUE(HasFlag(oldBack.entries[0].header.sectionFlags, SectionFlag::EqualColumns));
    EXPECT_EQ(oldBack.entries[0].header.distances[static_cast<int>(SectionStory::Header)], 720);
}

TEST(SectionEntries, ALongerHeadIsSkipped)
{
    HostStreamBuilder host;
    host.Block().Paragraph(u"x");
    host.Section().Story(SectionStory::Header).Paragraph(u"Head");
    auto built = host.Build();
    // Give the entry a head of 60 bytes: ten more bytes after the 50 that are read.
    auto at = built.sectionTableOffset + 2;
    auto& bytes = built.bytes;
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at + 50), 10, 0xEE);
    SectionHeader header;
    std::memcpy(&header, bytes.data() + at, sizeof(header));
    header.entrySize = header.entrySize + 10;
    header.headSize = 60;
    std::memcpy(bytes.data() + at, &header, sizeof(header));
    auto layout = ReadHostStreamLayout(bytes);
    auto entries = ReadSectionTable(layout);
    const auto& block = entries[0].blocks[static_cast<int>(SectionStory::Header)];
    ASSERT_FALSE(block.empty());
    EXPECT_EQ(block.data(), bytes.data() + at + 60);
}

TEST(SectionEntries, DamagedEntriesAreRefused)
{
    const std::function<void(SectionHeader&)> damages[] = {
        [](SectionHeader& h) { h.entrySize = 0x7FFFFFFF; },                // past the stream
        [](SectionHeader& h) { h.headSize = h.entrySize + 1; },            // head past the entry
        [](SectionHeader& h) { h.contentKinds = h.contentKinds | 0x100; }, // an extra list that is not there
        [](SectionHeader& h) { h.entrySize = 60; },                        // the header block runs past it
    };
    for (const auto& damage : damages) {
        HostStreamBuilder host;
        host.Block().Paragraph(u"x");
        host.Section().Story(SectionStory::Header).Paragraph(u"Head");
        auto built = host.Build();
        auto at = built.sectionTableOffset + 2;
        SectionHeader header;
        std::memcpy(&header, built.bytes.data() + at, sizeof(header));
        damage(header);
        std::memcpy(built.bytes.data() + at, &header, sizeof(header));
        auto layout = ReadHostStreamLayout(built.bytes);
        EXPECT_THROW(ReadSectionTable(layout), CFError);
    }

    HostStreamBuilder none;
    none.Block().Paragraph(u"x");
    auto built = none.Build();
    auto layout = ReadHostStreamLayout(built.bytes);
    try {
        ReadSectionTable(layout);
        ADD_FAILURE() << "a table of no entries";
    } catch (const CFError& error) {
        EXPECT_EQ(error.Code(), 9u);
    }
}

TEST(SectionStories, OneSectionWithoutReferences)
{
    for (std::uint16_t version : {std::uint16_t{1400}, std::uint16_t{1500}}) {
        HostStreamBuilder host;
        host.Version(version);
        // Below 1500 references are not read even where they stand.
        host.Block().Paragraph(u"x").SectionRef(2, 1, 2);
        auto& first = host.Section();
        first.Story(SectionStory::Header).Paragraph(u"H");
        first.Story(SectionStory::FirstFooter).Paragraph(u"F");
        host.Section();
        if (version == 1500) {
            // And from 1500 on, a first block without references means one section.
            host = HostStreamBuilder();
            host.Block().Paragraph(u"x");
            auto& only = host.Section();
            only.Story(SectionStory::Header).Paragraph(u"H");
            only.Story(SectionStory::FirstFooter).Paragraph(u"F");
        }
        auto back = Read(host);
        auto stories = ReadSectionStories(back.layout, back.entries);
        ASSERT_EQ(stories.size(), 1u) << version;
        const auto& record = stories[0];
        EXPECT_EQ(record.sectionNumber, 1u);
        EXPECT_TRUE(record.titlePage);
        EXPECT_EQ(record.Block(HeaderFooterSlot::Header).data(),
                  back.entries[0].blocks[static_cast<int>(SectionStory::Header)].data());
        // The first page takes the header, since it has none of its own.
        EXPECT_EQ(record.Block(HeaderFooterSlot::FirstHeader).data(),
                  record.Block(HeaderFooterSlot::Header).data());
        EXPECT_FALSE(record.Block(HeaderFooterSlot::FirstFooter).empty());
        EXPECT_TRUE(record.Block(HeaderFooterSlot::Footer).empty());
    }
}

TEST(SectionStories, SectionsTakeTheirStoriesFromTheReferences)
{
    HostStreamBuilder host;
    // Section 1 goes on across two blocks; then sections 2 and 3.
    host.Block().Paragraph(u"one").SectionRef(1, 1, 4);
    host.Block().Paragraph(u"two").Paragraph(u"three").SectionRef(1, 1, 4).SectionRef(2, 5, 10);
    host.Block().Paragraph(u"four").SectionRef(3, 1, 5);
    auto& s1 = host.Section();
    s1.Story(SectionStory::Header).Paragraph(u"H1");
    s1.Story(SectionStory::Footer).Paragraph(u"F1");
    auto& s2 = host.Section();
    s2.inheritFrom[static_cast<int>(SectionStory::Footer)] = 1;             // the first section's footer
    host.Section().inheritFrom[static_cast<int>(SectionStory::Footer)] = 3; // itself: none
    auto back = Read(host);
    auto stories = ReadSectionStories(back.layout, back.entries);

    // One record for each section, the one that goes on across blocks included: it keeps its
    // header and footer wherever its text is cut.
    ASSERT_EQ(stories.size(), 3u);
    EXPECT_EQ(stories[0].sectionNumber, 1u);
    EXPECT_FALSE(stories[0].Block(HeaderFooterSlot::Header).empty());
    EXPECT_FALSE(stories[0].Block(HeaderFooterSlot::Footer).empty());
    // Section 2 has no header after one with a header: the empty block ends it.
    EXPECT_TRUE(IsBuiltInEmptyBlock(stories[1].Block(HeaderFooterSlot::Header)));
    // Its footer is the first section's, which is written once, so its record drops it again.
    EXPECT_TRUE(stories[1].Block(HeaderFooterSlot::Footer).empty());
    // Section 3 inherits from itself, which gives nothing; after a footer, the empty block.
    EXPECT_TRUE(stories[2].Block(HeaderFooterSlot::Header).empty());
    EXPECT_TRUE(IsBuiltInEmptyBlock(stories[2].Block(HeaderFooterSlot::Footer)));
}

TEST(SectionStories, InheritanceChainsLoopsAndThePreviousSection)
{
    constexpr int header = static_cast<int>(SectionStory::Header);
    constexpr int footer = static_cast<int>(SectionStory::Footer);
    HostStreamBuilder host;
    auto& block = host.Block();
    for (std::uint16_t s = 1; s <= 5; ++s)
        block.Paragraph(u"p").SectionRef(s, static_cast<std::uint16_t>(2 * s - 1),
                                         static_cast<std::uint16_t>(2 * s));
    auto& s1 = host.Section();
    s1.Story(SectionStory::Header).Paragraph(u"H1");
    s1.Story(SectionStory::Footer).Paragraph(u"F1");
    auto& s2 = host.Section();
    s2.Story(SectionStory::Header).Paragraph(u"H2");
    s2.inheritFrom[footer] = 3; // 2 and 3 name each other: no footer
    auto& s3 = host.Section();
    s3.inheritFrom[header] = 4; // through 4 to 1
    s3.inheritFrom[footer] = 2;
    host.Section().inheritFrom[header] = 1;
    // No header of its own: the previous section's, as the flag asks.
    host.Section().flags |= static_cast<std::uint32_t>(SectionFlag::InheritHeader);
    auto back = Read(host);
    auto stories = ReadSectionStories(back.layout, back.entries);

    ASSERT_EQ(stories.size(), 5u);
    EXPECT_EQ(stories[1].Block(HeaderFooterSlot::Header).data(), back.entries[1].blocks[header].data());
    EXPECT_EQ(stories[2].Block(HeaderFooterSlot::Header).data(), back.entries[0].blocks[header].data());
    // The fourth and fifth get the same header as the third, which is not repeated; without the
    // flag the fifth would get the empty block that ends a header.
    EXPECT_TRUE(stories[3].Block(HeaderFooterSlot::Header).empty());
    EXPECT_TRUE(stories[4].Block(HeaderFooterSlot::Header).empty());
    EXPECT_TRUE(IsBuiltInEmptyBlock(stories[1].Block(HeaderFooterSlot::Footer)));
    for (int r = 2; r < 5; ++r)
        EXPECT_TRUE(stories[r].Block(HeaderFooterSlot::Footer).empty()) << r;
}

TEST(SectionStories, InconsistentReferencesAreRefused)
{
    struct Case
    {
        const char* name;
        std::function<void(HostStreamBuilder&)> build;
    };
    const Case cases[] = {
        {"a later block without references",
         [](HostStreamBuilder& h) {
             h.Block().Paragraph(u"a").SectionRef(1, 1, 2);
             h.Block().Paragraph(u"b");
         }},
        {"a first reference not at 1",
         [](HostStreamBuilder& h) { h.Block().Paragraph(u"a").SectionRef(1, 2, 2); }},
        {"a first reference ending at 0",
         [](HostStreamBuilder& h) { h.Block().Paragraph(u"a").SectionRef(1, 1, 0); }},
        {"section 0", [](HostStreamBuilder& h) { h.Block().Paragraph(u"a").SectionRef(0, 1, 2); }},
        {"a section beyond the table",
         [](HostStreamBuilder& h) { h.Block().Paragraph(u"a").SectionRef(3, 1, 2); }},
        {"an inheritance beyond the table",
         [](HostStreamBuilder& h) {
             h.Block().Paragraph(u"a").SectionRef(2, 1, 2);
             h.Section();
             h.Section().inheritFrom[static_cast<int>(SectionStory::Header)] = 9;
         }},
    };
    for (const auto& c : cases) {
        HostStreamBuilder host;
        c.build(host);
        while (ReadSectionCount(host) < 2)
            host.Section();
        EXPECT_EQ(StoriesCode(host), 2u) << c.name;
    }
}

} // namespace
