#include "hoststream/story.h"

#include "story_fixture.h"

#include <gtest/gtest.h>

namespace {

TEST(Story, RunsFollowTheirKeys)
{
    TestOwner owner;
    CFStory story(owner);
    StoryBuilder build(story);
    auto one = build.Format(u"Arial");
    auto two = build.Format(u"Times");
    EXPECT_EQ(build.Format(u"Arial"), one);

    build.Run(u"ab", Key(one)).Run(u"cd", Key(one));
    EXPECT_EQ(Spans(story), (SpanList{{1, 4}}));
    build.Run(u"ef", Key(two));
    EXPECT_EQ(Spans(story), (SpanList{{1, 4}, {5, 2}}));
    // A new key with nothing appended since: a run of no characters at the next position.
    build.Run(u"", Key(one, 7, MarkKind::Bookmark));
    EXPECT_EQ(Spans(story), (SpanList{{1, 4}, {5, 2}, {7, 0}}));
    EXPECT_EQ(story.Runs()[2].key.markId, 7u);
}

TEST(Story, ParagraphFormatsAreSharedByContent)
{
    TestOwner owner;
    CFStory story(owner);
    StoryBuilder build(story);
    auto f = build.Format(u"Arial");
    auto list = Para();
    list.list.bulletChar = 1; // one extension byte differs
    build.Paragraph(u"a", Key(f)).Paragraph(u"b", Key(f)).Paragraph(u"c", Key(f), list);
    ASSERT_EQ(story.Paragraphs().size(), 3u);
    EXPECT_EQ(story.Paragraphs()[1].paraFormatIndex, 1u);
    EXPECT_EQ(story.Paragraphs()[2].paraFormatIndex, 2u);
    EXPECT_EQ(story.Paragraphs()[2].start, 5u);
    EXPECT_EQ(story.Paragraphs()[2].end, 6u);

    // The final paragraph takes the last format less its borders and its list.
    auto bordered = Para(360);
    bordered.format.borderFlags = static_cast<std::uint16_t>(BorderFlag::Bottom);
    bordered.list.listKind = static_cast<std::uint16_t>(ListKind::Bullet);
    build.Paragraph(u"d", Key(f), bordered);
    EXPECT_TRUE(story.Close());
    const auto& final = story.Paragraphs().back();
    EXPECT_EQ(final.start, 9u);
    EXPECT_EQ(final.end, 9u);
    const auto& format = story.ParaFormats()[final.paraFormatIndex - 1];
    EXPECT_EQ(format.format.leftIndent, 360);
    EXPECT_EQ(format.format.borderFlags, 0);
    EXPECT_EQ(format.list.listKind, static_cast<std::uint16_t>(ListKind::None));

    CFStory empty(owner);
    EXPECT_FALSE(empty.Close());
    EXPECT_EQ(empty.Text(), std::u16string(1, u'\0'));
    EXPECT_EQ(empty.AddRow(StoryRowEntry{}), 0u);
    EXPECT_TRUE(empty.Rows().empty());
}

TEST(Story, MarksOfOneIdAreKeptOncePerBuffer)
{
    TestOwner owner;
    CFStory story(owner);
    StoryBuilder build(story);
    build.Mark(1, MarkKind::Bookmark, u"a").Mark(1, MarkKind::Bookmark, u"b");
    EXPECT_EQ(story.OtherMarks().Count(), 1u);
    build.Mark(2, MarkKind::Plain).Mark(2, MarkKind::PageNumber);
    EXPECT_EQ(story.PlainMarks().Count(), 1u);
    EXPECT_EQ(story.OtherMarks().Count(), 2u);

    // A bookmark is found by its name with ASCII letters compared without case, and nothing else.
    build.Mark(3, MarkKind::Bookmark, u"Stra\u00DFe\u00E4");
    EXPECT_EQ(story.TakeNamedMark(u"STRA\u00DFE\u00C4"), 0u);
    EXPECT_EQ(story.TakeNamedMark(u"sTRA\u00DFE\u00E4"), 3u);
    EXPECT_EQ(story.TakeNamedMark(u"STRA\u00DFE\u00E4"), 0u); // taken out
    EXPECT_EQ(story.TakeNamedMark(u""), 0u);
    EXPECT_EQ(story.TakeNamedMark(u"A"), 1u);
    // Of two bookmarks of one name the first is taken, then the other.
    build.Mark(10, MarkKind::Bookmark, u"dup").Mark(11, MarkKind::Bookmark, u"Dup");
    EXPECT_EQ(story.TakeNamedMark(u"DUP"), 10u);
    EXPECT_EQ(story.TakeNamedMark(u"dup"), 11u);
    EXPECT_EQ(story.TakeNamedMark(u"dup"), 0u);
}

// The index by name is made at the first search and kept through removals, and the buffer's
// compaction (which a run of removals sets off) leaves every name that stays to be found.
TEST(Story, BookmarksAreFoundByNameThroughRemovalsAndCompaction)
{
    TestOwner owner;
    CFStory story(owner);
    StoryBuilder build(story);
    auto name = [](std::uint32_t id) {
        const std::string text = "n" + std::to_string(id);
        return std::u16string(text.begin(), text.end());
    };
    for (std::uint32_t id = 1; id <= 200; ++id)
        build.Mark(id, MarkKind::Bookmark, name(id));
    for (std::uint32_t id = 1; id <= 180; ++id)
        ASSERT_EQ(story.TakeNamedMark(name(id)), id);
    build.Mark(201, MarkKind::Bookmark, u"n5");
    EXPECT_EQ(story.OtherMarks().Count(), 21u);
    EXPECT_EQ(story.TakeNamedMark(u"N5"), 201u) << "a bookmark added after the search";
    EXPECT_EQ(story.TakeNamedMark(u"n180"), 0u);
    for (std::uint32_t id = 181; id <= 200; ++id)
        ASSERT_EQ(story.TakeNamedMark(name(id)), id);
    EXPECT_TRUE(story.OtherMarks().Empty());
}

TEST(Story, RemovingAMarkJoinsItsRunsAndDropsItsRecords)
{
    TestOwner owner;
    CFStory story(owner);
    StoryBuilder build(story);
    auto f = build.Format(u"Arial");
    build.Mark(5, MarkKind::Hyperlink, u"http://x");
    build.Run(u"ab", Key(f)).Run(u"cd", Key(f, 5, MarkKind::Hyperlink)).Run(u"ef", Key(f));
    story.RemoveMark(5);
    EXPECT_EQ(Spans(story), (SpanList{{1, 6}}));
    EXPECT_TRUE(story.OtherMarks().Empty());

    // A bookmark that only marks a position leaves no run behind.
    build.Mark(6, MarkKind::Bookmark, u"here");
    build.Run(u"", Key(f, 6, MarkKind::Bookmark)).Run(u"gh", Key(build.Format(u"Times")));
    story.RemoveMark(6);
    EXPECT_EQ(Spans(story), (SpanList{{1, 6}, {7, 2}}));
    EXPECT_EQ(story.CharFormats().size(), 2u);
}

TEST(Story, AMarkDeletedBeforeItsRunsLeavesNothingForTheNextMarkOfItsId)
{
    TestOwner owner;
    CFStory story(owner);
    StoryBuilder build(story);
    auto f = build.Format(u"Arial");
    build.Mark(9, MarkKind::Bookmark, u"old");
    story.RemoveMark(9); // no run carries it yet
    build.Mark(9, MarkKind::Hyperlink, u"new");
    build.Run(u"x", Key(f, 9, MarkKind::Hyperlink));
    std::uint8_t kind = 0;
    story.OtherMarks().ForEach([&](const StoryMarkRecord& record, auto) { kind = record.kind; });
    EXPECT_EQ(story.OtherMarks().Count(), 1u);
    EXPECT_EQ(kind, static_cast<std::uint8_t>(MarkKind::Hyperlink));
}

TEST(Story, CompactRunsKeepsOneOfTwoEmptyRuns)
{
    TestOwner owner;
    CFStory story(owner);
    StoryBuilder build(story);
    auto f = build.Format(u"Arial");
    auto g = build.Format(u"Times");
    build.Mark(1, MarkKind::Bookmark, u"a").Mark(2, MarkKind::Bookmark, u"b");
    build.Run(u"ab", Key(f))
        .Run(u"", Key(g))                        // no mark: goes for the marked one after it
        .Run(u"", Key(f, 1, MarkKind::Bookmark)) // stays
        .Run(u"", Key(f, 2, MarkKind::Bookmark)) // the second of a pair goes, with its records
        .Run(u"cd", Key(f));
    story.CompactRuns();
    ASSERT_EQ(story.Runs().size(), 3u);
    EXPECT_EQ(story.Runs()[1].key.markId, 1u);
    EXPECT_EQ(story.OtherMarks().Count(), 1u);
    EXPECT_EQ(story.CharFormats().size(), 1u); // Times is no longer used
}

} // namespace
