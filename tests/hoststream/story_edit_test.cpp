#include "hoststream/story.h"

#include "story_fixture.h"

#include <gtest/gtest.h>

namespace {

struct TestItem : StoryInlineItem
{
    explicit TestItem(std::uint32_t at) { position = at; }
};

// Paragraphs "aa", "bbb", "cc", "ddd": the second carries a bookmark over its text and an
// inline object; runs change format at every paragraph but the second and third share one.
void BuildFourParagraphs(CFStory& story)
{
    StoryBuilder build(story);
    auto a = build.Format(u"Arial");
    auto t = build.Format(u"Times");
    build.Mark(4, MarkKind::Bookmark, u"b");
    build.Paragraph(u"aa", Key(a));                                                           // 1..3
    build.Run(u"b", Key(t)).Run(u"bb", Key(t, 4, MarkKind::Bookmark)).Run(u"", Key(t)).End(); // 4..7
    build.Paragraph(u"cc", Key(a));                                                           // 8..10
    build.Paragraph(u"ddd", Key(t));                                                          // 11..14
    story.ObjectItems().push_back(std::make_unique<TestItem>(5));
    story.ObjectItems().push_back(std::make_unique<TestItem>(12));
    story.Anchors().push_back(AnchorRecord{0, 1, 9, 1, 0});
}

TEST(StoryEditing, DeletingParagraphsTakesWhatTheyCarry)
{
    TestOwner owner;
    CFStory story(owner);
    BuildFourParagraphs(story);
    story.DeleteRange(4, 7);
    EXPECT_EQ(story.Text(), u"aa\ncc\nddd\n");
    ASSERT_EQ(story.Paragraphs().size(), 3u);
    EXPECT_EQ(story.Paragraphs()[1].start, 4u);
    EXPECT_EQ(story.Paragraphs()[2].end, 10u);
    EXPECT_EQ(story.LastParagraphEnd(), 10u);
    // The Arial runs on both sides of the hole become one.
    EXPECT_EQ(Spans(story), (SpanList{{1, 6}, {7, 4}}));
    EXPECT_TRUE(story.OtherMarks().Empty());
    ASSERT_EQ(story.ObjectItems().size(), 1u);
    EXPECT_EQ(story.ObjectItems()[0]->position, 8u);
    EXPECT_EQ(story.Anchors()[0].position, 5u);
    EXPECT_EQ(owner.deleted, (std::vector<StoryRange>{{4, 7}}));

    // A range must begin the paragraph that ends in it.
    EXPECT_THROW(story.DeleteRange(2, 3), CFError);
}

TEST(StoryEditing, FormatsThatADeletionLeavesUnusedGoAndTheRestKeepTheirOrder)
{
    TestOwner owner;
    CFStory story(owner);
    StoryBuilder build(story);
    auto arial = build.Format(u"Arial");
    auto times = build.Format(u"Times");
    auto wide = Para(720);
    build.Paragraph(u"aa", Key(arial)).Paragraph(u"bb", Key(times), wide).Paragraph(u"cc", Key(arial));
    auto courier = build.Format(u"Courier");
    build.Paragraph(u"dd", Key(courier));
    story.DeleteRange(4, 6); // "bb": Times and the wide format are used no more
    // A format equal to a dropped one is a new one, after those that stayed.
    auto again = build.Format(u"Times");
    EXPECT_NE(again, times);
    build.Paragraph(u"ee", Key(again), wide);
    EXPECT_EQ(story.Text(), u"aa\ncc\ndd\nee\n");
    ASSERT_EQ(story.CharFormats().size(), 3u);
    EXPECT_EQ(story.CharFormats()[1].FaceName(), u"Courier");
    EXPECT_EQ(story.CharFormats()[2].FaceName(), u"Times");
    EXPECT_EQ(story.Runs().back().key.charFormatIndex, 3u);
    ASSERT_EQ(story.ParaFormats().size(), 2u);
    EXPECT_EQ(story.Paragraphs().back().paraFormatIndex, 2u);
    EXPECT_EQ(story.Paragraphs()[1].paraFormatIndex, 1u);
}

TEST(StoryEditing, SeveralRangesAtOnceAsOneAfterAnother)
{
    TestOwner batchOwner;
    CFStory batch(batchOwner);
    BuildFourParagraphs(batch);
    const StoryRange ranges[] = {{4, 7}, {11, 14}};
    batch.DeleteRanges(ranges);

    TestOwner oneOwner;
    CFStory one(oneOwner);
    BuildFourParagraphs(one);
    one.DeleteRange(11, 14);
    one.DeleteRange(4, 7);

    EXPECT_EQ(batch.Text(), one.Text());
    EXPECT_EQ(Spans(batch), Spans(one));
    ASSERT_EQ(batch.Paragraphs().size(), one.Paragraphs().size());
    for (std::size_t i = 0; i < one.Paragraphs().size(); ++i)
        EXPECT_EQ(batch.Paragraphs()[i].end, one.Paragraphs()[i].end);
    EXPECT_EQ(batch.CharFormats().size(), one.CharFormats().size());
    EXPECT_EQ(batch.ObjectItems().size(), one.ObjectItems().size());
    EXPECT_EQ(batchOwner.deleted, oneOwner.deleted);
}

TEST(StoryEditing, ReorderedParagraphsCarryTheirRunsAndObjects)
{
    TestOwner owner;
    CFStory story(owner);
    BuildFourParagraphs(story);
    story.ReorderRanges(std::vector<StoryRange>{{11, 14}, {4, 7}, {8, 10}}); // "ddd" before "bbb"
    EXPECT_EQ(story.Text(), u"aa\nddd\nbbb\ncc\n");
    ASSERT_EQ(story.Paragraphs().size(), 4u);
    EXPECT_EQ(story.Paragraphs()[1].start, 4u);
    EXPECT_EQ(story.Paragraphs()[1].end, 7u);
    EXPECT_EQ(story.Paragraphs()[2].end, 11u);
    EXPECT_EQ(story.ObjectItems()[0]->position, 5u); // was 12, in the moved range
    EXPECT_EQ(story.ObjectItems()[1]->position, 9u); // was 5, after the new place
    EXPECT_EQ(story.Anchors()[0].position, 13u);
    // The moved Times run joins the Times run that now follows it.
    ASSERT_GE(story.Runs().size(), 3u);
    EXPECT_EQ(story.Runs()[1].start, 4u);
    EXPECT_EQ(story.Runs()[1].length, 5u);
    EXPECT_EQ(story.Runs()[2].key.markId, 4u);
    std::uint32_t position = 1;
    for (const auto& run : story.Runs()) {
        EXPECT_EQ(run.start, position);
        position += run.length;
    }
    EXPECT_EQ(position, story.Length() + 1);

    // A paragraph that a range cuts, or ranges that overlap, are refused.
    EXPECT_THROW(story.ReorderRanges(std::vector<StoryRange>{{5, 7}, {1, 4}}), CFError);
    EXPECT_THROW(story.ReorderRanges(std::vector<StoryRange>{{1, 7}, {4, 10}}), CFError);
}

TEST(StoryEditing, AReorderKeepsTheMarkOnTheFirstPieceOfACutRun)
{
    TestOwner owner;
    CFStory story(owner);
    StoryBuilder build(story);
    auto a = build.Format(u"Arial");
    build.Mark(2, MarkKind::Hyperlink, u"x");
    build.Run(u"ab", Key(a)).Run(u"cdef", Key(a, 2, MarkKind::Hyperlink));
    // "cd" to the front keeps the mark; "ef", left behind, loses it and joins "ab".
    story.ReorderRanges(std::vector<StoryRange>{{3, 4}, {1, 2}});
    EXPECT_EQ(story.Text(), u"cdabef");
    EXPECT_EQ(Spans(story), (SpanList{{1, 2}, {3, 4}}));
    EXPECT_EQ(story.Runs()[0].key.markId, 2u);
    EXPECT_EQ(story.Runs()[1].key.markId, 0u);
    // The mark still has its record, and its runs are found again.
    EXPECT_EQ(story.OtherMarks().Count(), 1u);
    story.RemoveMark(2);
    EXPECT_EQ(Spans(story), (SpanList{{1, 6}}));
    EXPECT_TRUE(story.OtherMarks().Empty());
}

TEST(StoryEditing, AReorderPutsTheRecordsOfWhatMovedBackInTextOrder)
{
    TestOwner owner;
    CFStory story(owner);
    StoryBuilder build(story);
    auto a = build.Format(u"Arial");
    auto records = [&story] {
        std::vector<std::uint32_t> ids;
        story.OtherMarks().ForEach([&ids](const StoryMarkRecord& record, auto) { ids.push_back(record.id); });
        return ids;
    };
    build.Mark(1, MarkKind::Bookmark, u"one").Paragraph(u"aa", Key(a, 1, MarkKind::Bookmark));
    build.Mark(2, MarkKind::Bookmark, u"two").Paragraph(u"bb", Key(a, 2, MarkKind::Bookmark));
    build.Mark(3, MarkKind::Bookmark, u"three").Paragraph(u"cc", Key(a, 3, MarkKind::Bookmark));
    // A link whose text has not come yet.
    build.Mark(9, MarkKind::Hyperlink, u"http://x");
    story.ReorderRanges(std::vector<StoryRange>{{7, 9}, {4, 6}});
    EXPECT_EQ(story.Text(), u"aa\ncc\nbb\n");
    // In text order; the link that no run carries goes, as it would from a sort by the runs.
    EXPECT_EQ(records(), (std::vector<std::uint32_t>{1, 3, 2}));

    // A later mark follows, and the moved bookmarks are found by name as before.
    build.Mark(4, MarkKind::Bookmark, u"four").Paragraph(u"dd", Key(a, 4, MarkKind::Bookmark));
    EXPECT_EQ(records(), (std::vector<std::uint32_t>{1, 3, 2, 4}));
    EXPECT_EQ(story.TakeNamedMark(u"THREE"), 3u);
    EXPECT_EQ(records(), (std::vector<std::uint32_t>{1, 2, 4}));
    story.ReorderRanges(std::vector<StoryRange>{{10, 12}, {1, 3}, {7, 9}, {4, 6}});
    EXPECT_EQ(story.Text(), u"dd\naa\nbb\ncc\n");
    EXPECT_EQ(records(), (std::vector<std::uint32_t>{4, 1, 2}));
}

} // namespace
