/*
 * Builds stories in memory, writes them out as text blocks and parses the bytes back to check what
 * each block holds. A test sets up the owner, fills the story through StoryBuilder, closes it,
 * writes it and reads the records with ReadRecord. Writing empties the story, so expectations are
 * given as numbers worked out beforehand. Positions are 1-based with inclusive ends, and a block's
 * text length includes its final NUL. Most of the numbers follow from where a long story is cut,
 * and from how runs, marks, rows and sections are renumbered within each piece.
 */
#include "hoststream/story.h"

#include "story_fixture.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace {

struct TestItem : StoryInlineItem
{
    explicit TestItem(std::uint32_t at) { position = at; }
};

TEST(StoryWriting, AStoryReadsBackAsItWasBuilt)
{
    TestOwner owner;
    // The list texts are written only when this flag is set, and the fixture's default flags lack
    // it.
    owner.flags |= static_cast<std::uint16_t>(BlockFlag::ParaFormatExtensions);
    owner.strings = {u"unused", u"Chapter ", u")"};
    CFStory story(owner);
    StoryBuilder build(story);
    auto arial = build.Format(u"Arial");
    auto times = build.Format(u"Times New Roman");
    build.Mark(1, MarkKind::Hyperlink, u"http://a");
    auto list = Para(720);
    list.list.listKind = static_cast<std::uint16_t>(ListKind::Decimal);
    // These are numbers in the owner's list, so 2 is "Chapter " and 3 is ")". The first string is
    // there to make the block's own numbers differ from the document's.
    list.list.prefixString = 2;
    list.list.suffixString = 3;

    StoryRunKey styled = Key(times);
    styled.styleIndex = 3;
    styled.textColor = 0x000000FF;
    // End repeats the last key, so the hyperlink's run is "world" plus the paragraph mark,
    // characters 7 to 12.
    build.Run(u"Hello ", Key(arial)).Run(u"world", Key(arial, 1, MarkKind::Hyperlink)).End(Para(), 2);
    build.Run(u"One", styled).End(list, 5);
    // A table of one row with two cells, one paragraph each.
    StoryRowEntry row;
    row.cellCount = 2;
    EXPECT_EQ(story.AddRow(row), 1u);
    // The cell ranges are fixed before their text exists. "Hello world" and its mark end at 12 and
    // "One" with its mark at 16, so the cells cover 17 to 20 and 21 to 24. A change to the earlier
    // text must move these numbers too.
    story.Cells().push_back({17, 20, 0, 1440, 1});
    story.Cells().push_back({21, 24, 1440, 2880, 2});
    story.CellFormats().push_back(CellFormat{});
    story.CellFormats().push_back(CellFormat{});
    story.CellFormats()[1].backColor = 0x00FF0000;
    build.Paragraph(u"cel", Key(arial)).Paragraph(u"cel", Key(arial));
    story.ObjectItems().push_back(std::make_unique<TestItem>(3));
    story.Anchors().push_back(AnchorRecord{0, 1, 2, 7, 0});
    story.Close();

    std::vector<TextBlockRecord> out;
    story.WriteTextBlocks(out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].anchors.size(), 1u);
    EXPECT_TRUE(story.Text().empty()); // written and emptied
    EXPECT_EQ(owner.resets, 1);

    auto block = ReadRecord(out[0]);
    EXPECT_EQ(block.size, out[0].bytes.Size());
    // The explicit length keeps the final NUL: 12 + 4 + 4 + 4 characters and the NUL make 25.
    EXPECT_EQ(block.text, std::u16string(u"Hello world\nOne\ncel\ncel\n\0", 25));
    EXPECT_TRUE(block.Has(BlockFlag::StringList));
    EXPECT_FALSE(block.Has(BlockFlag::SectionRefs));
    // The two cell paragraphs share one key and so one run. With "Hello ", the link and the styled
    // text that makes four.
    ASSERT_EQ(block.runs.size(), 4u);
    EXPECT_EQ(block.runs[1].text, u"world\n");
    EXPECT_EQ(block.runs[1].markId, 1);
    EXPECT_EQ(block.runs[1].markKind, static_cast<std::uint8_t>(MarkKind::Hyperlink));
    EXPECT_EQ(block.runs[2].style, 3);
    EXPECT_EQ(block.runs[2].textColor, 0x000000FFu);
    EXPECT_EQ(block.runs[2].format, 2);
    EXPECT_EQ(block.charFormats[1].faceName, u"Times New Roman");
    EXPECT_EQ(block.charFormats[1].font.height, -200);
    // Four paragraphs were built; the fifth is the closing one, which starts at the final mark.
    ASSERT_EQ(block.paragraphs.size(), 5u);
    EXPECT_EQ(block.paragraphs[1].text, u"One\n");
    EXPECT_EQ(block.paragraphs[1].style, 5);
    EXPECT_EQ(block.paragraphs[4].start, 25);
    // The closing paragraph takes the last format without borders or list, which here equals the
    // plain one, so no third format appears.
    ASSERT_EQ(block.paraFormats.size(), 2u);
    ASSERT_TRUE(block.paraFormats[1].list.has_value());
    EXPECT_EQ(block.paraFormats[1].format.leftIndent, 720);
    // The list texts travel with the block, numbered in its own list.
    EXPECT_EQ(block.paraFormats[1].list->prefixString, 1);
    EXPECT_EQ(block.paraFormats[1].list->suffixString, 2);
    EXPECT_EQ(block.strings, (std::vector<std::u16string>{u"Chapter ", u")"}));
    ASSERT_EQ(block.rows.size(), 1u);
    ASSERT_EQ(block.rows[0].cells.size(), 2u);
    EXPECT_EQ(block.rows[0].cells[1].start, 21);
    EXPECT_EQ(block.rows[0].cells[1].width, 2880);
    EXPECT_EQ(block.rows[0].cells[1].format, 2);
    EXPECT_EQ(block.cellFormats[1].backColor, 0x00FF0000u);
    ASSERT_EQ(block.marks.size(), 1u);
    EXPECT_EQ(block.marks[0].Text(), u"http://a");
    EXPECT_EQ(block.objectItemCount, 1u);
}

TEST(StoryWriting, StringListsNeedVersion1500AndListExtensions)
{
    const std::uint16_t listFlags = BlockFlag::CharFormatExtensions | BlockFlag::ParaFormatExtensions;
    // Each case meets one of the two conditions and misses the other: the first has the list flag
    // but an older version, the second has version 1500 but no paragraph-format extensions.
    const std::pair<std::uint16_t, std::uint16_t> cases[] = {
        {1400, listFlags}, {1500, BlockFlag::CharFormatExtensions | BlockFlag::RunExtensions}};
    for (auto [version, flags] : cases) {
        TestOwner owner;
        owner.version = version;
        owner.flags = flags;
        owner.strings = {u"x"};
        CFStory story(owner);
        StoryBuilder build(story);
        auto list = Para();
        list.list.prefixString = 1;
        build.Paragraph(u"a", Key(build.Format(u"Arial")), list);
        story.Close();
        std::vector<TextBlockRecord> out;
        story.WriteTextBlocks(out);
        auto block = ReadRecord(out[0]);
        EXPECT_FALSE(block.Has(BlockFlag::StringList)) << version;
        // The flags come out as the owner gave them, so leaving out the strings changes no other
        // announcement.
        EXPECT_EQ(block.flags, flags) << version;
    }
}

// A main story of paragraphs of `length` characters each, `count` of them, closed.
void Paragraphs(CFStory& story, std::uint32_t count, std::uint32_t length, char16_t fill = u'x')
{
    StoryBuilder build(story);
    auto f = build.Format(u"Arial");
    // The builder adds the paragraph mark, so the text is one shorter than the length. The length
    // must be at least 1, because 0 would wrap around in the unsigned subtraction.
    std::u16string text(length - 1, fill);
    for (std::uint32_t i = 0; i < count; ++i)
        build.Paragraph(text, Key(f));
}

std::vector<std::uint32_t> BlockLengths(const std::vector<TextBlockRecord>& out)
{
    std::vector<std::uint32_t> lengths;
    for (const auto& record : out)
        lengths.push_back(static_cast<std::uint32_t>(ReadRecord(record).text.size()));
    return lengths;
}

TEST(StoryWriting, LongStoriesAreCutAtParagraphEnds)
{
    for (auto [lastLength, blocks] : {std::pair{499u, 1u}, std::pair{500u, 2u}}) {
        // 29999 or 30000 characters and the final mark.
        TestOwner owner;
        CFStory story(owner);
        // 59 paragraphs of 500 make 29500 characters. A last one of 499 gives 29999 and a single
        // block, while 500 gives 30000, the first length that is cut.
        Paragraphs(story, 59, 500);
        Paragraphs(story, 1, lastLength);
        story.Close();
        std::vector<TextBlockRecord> out;
        story.WriteTextBlocks(out);
        EXPECT_EQ(out.size(), blocks) << story.Length();
    }
    {
        // Paragraphs of 500: cut at the first end from 20000 on; each piece ends with a closing
        // paragraph of its own.
        TestOwner owner;
        CFStory story(owner);
        Paragraphs(story, 100, 500);
        story.Close();
        std::vector<TextBlockRecord> out;
        story.WriteTextBlocks(out);
        // Of 50000 characters the first cut takes 20000 and leaves 30000, still enough to be cut
        // again. The second leaves 10000, which stay whole. Each piece then gains one final mark.
        EXPECT_EQ(BlockLengths(out), (std::vector<std::uint32_t>{20001, 20001, 10001}));
        auto first = ReadRecord(out[0]);
        // Forty paragraphs of 500 fill the 20000 characters, and the closing one makes 41.
        EXPECT_EQ(first.paragraphs.size(), 41u);
        EXPECT_EQ(first.paragraphs.back().start, 20001);
        EXPECT_EQ(first.text.back(), u'\0');
    }
    {
        // A bookmark over the paragraph that ends at 20000 moves the cut to the next end.
        TestOwner owner;
        CFStory story(owner);
        StoryBuilder build(story);
        auto f = build.Format(u"Arial");
        std::u16string text(499, u'x');
        for (int i = 0; i < 100; ++i) {
            // Index 39 is the fortieth paragraph, characters 19501 to 20000. Its mark rules out
            // the cut at 20000, so the piece ends at 20500 and has 20501 characters with the final
            // mark.
            if (i == 39) {
                build.Mark(1, MarkKind::Bookmark, u"b");
                build.Paragraph(text, Key(f, 1, MarkKind::Bookmark));
            } else {
                build.Paragraph(text, Key(f));
            }
        }
        story.Close();
        std::vector<TextBlockRecord> out;
        story.WriteTextBlocks(out);
        EXPECT_EQ(BlockLengths(out)[0], 20501u);
        EXPECT_EQ(ReadRecord(out[0]).marks.size(), 1u);
        // The mark has no run in the second piece, so its record is not repeated there.
        EXPECT_TRUE(ReadRecord(out[1]).marks.empty());
    }
}

TEST(StoryWriting, MarkRecordsGoWithTheBlockOfTheirRuns)
{
    // The records stand in the buffer in another order than their runs in the text.
    TestOwner owner;
    owner.flags = 0; // the character-format extensions are announced all the same
    CFStory story(owner);
    StoryBuilder build(story);
    auto f = build.Format(u"Arial");
    build.Mark(7, MarkKind::Bookmark, u"late").Mark(3, MarkKind::Bookmark, u"early");
    std::u16string text(499, u'x');
    for (int i = 0; i < 100; ++i) {
        // Paragraph 5 covers characters 2501 to 3000, in the first block, and paragraph 90 covers
        // 45001 to 45500, in the third. The middle block, 20001 to 40000, carries no mark, hence
        // the null name below.
        auto mark = i == 5 ? 3u : i == 90 ? 7u : 0u;
        build.Paragraph(text, Key(f, mark, mark != 0 ? MarkKind::Bookmark : MarkKind::Plain));
    }
    story.Close();
    std::vector<TextBlockRecord> out;
    story.WriteTextBlocks(out);
    ASSERT_EQ(out.size(), 3u);
    const char16_t* names[] = {u"early", nullptr, u"late"};
    for (std::size_t b = 0; b < out.size(); ++b) {
        auto block = ReadRecord(out[b]);
        EXPECT_TRUE(block.Has(BlockFlag::CharFormatExtensions));
        EXPECT_EQ(block.charFormats[0].faceName, u"Arial");
        ASSERT_EQ(block.marks.size(), names[b] != nullptr ? 1u : 0u) << "block " << b;
        if (names[b] == nullptr)
            continue;
        EXPECT_EQ(block.marks[0].Text(), names[b]);
        std::uint16_t carried = 0;
        for (const auto& run : block.runs)
            carried = run.markId != 0 ? run.markId : carried;
        // The run is compared with the record of its own block and not with 3 or 7, because what
        // matters is that the two agree within the block.
        EXPECT_EQ(carried, block.marks[0].id) << "block " << b;
    }
}

TEST(StoryWriting, ALongParagraphIsBrokenAtASoftBreakOrAt60000)
{
    struct Case
    {
        const char* name;
        // This is a 0-based index into the text, so 45000 is character 45001. The first block then
        // has 45001 characters and its final mark.
        std::uint32_t softBreakIndex; // 0: none
        char16_t at60000;
        std::uint32_t firstText; // the first block's characters, final mark included
        char16_t firstLast;      // the character before the final mark
    };
    const Case cases[] = {
        {"soft break", 45000, u'x', 45001 + 1, u'\n'},
        {"forced", 0, u'x', 60000 + 2, u'\n'},
        {"forced before a surrogate pair", 0, u'\xD83D', 59999 + 2, u'\n'},
    };
    for (const auto& c : cases) {
        TestOwner owner;
        CFStory story(owner);
        StoryBuilder build(story);
        std::u16string text(69999, u'x');
        if (c.softBreakIndex != 0)
            text[c.softBreakIndex] = kLineBreak;
        text[59999] = c.at60000;
        // The pair takes characters 60000 and 60001. A cut after 60000 would split it, so the
        // break comes after 59999 and both halves open the second block.
        if (c.at60000 == u'\xD83D')
            text[60000] = u'\xDE00';
        build.Paragraph(text, Key(build.Format(u"Arial")));
        story.Close();
        std::vector<TextBlockRecord> out;
        story.WriteTextBlocks(out);
        ASSERT_EQ(out.size(), 2u) << c.name;
        auto first = ReadRecord(out[0]);
        EXPECT_EQ(first.text.size(), c.firstText) << c.name;
        // A soft break is turned into the paragraph mark in place, whereas a forced break has one
        // inserted after the text.
        EXPECT_EQ(first.text[first.text.size() - 2], c.firstLast) << c.name;
        EXPECT_EQ(first.paragraphs[0].end, c.firstText - 1) << c.name;
        // The piece's runs cover its text up to its final mark.
        EXPECT_EQ(first.runs.back().start + first.runs.back().length, c.firstText) << c.name;
        auto second = ReadRecord(out[1]);
        // The final marks are left out of the sum. The text and its mark are 70000 characters; a
        // soft break keeps that total, and a forced break adds the inserted mark, giving 70001.
        EXPECT_EQ(first.text.size() - 1 + second.text.size() - 1, 70000u + (c.softBreakIndex == 0 ? 1 : 0))
            << c.name;
        if (c.at60000 == u'\xD83D') {
            EXPECT_EQ(second.text.substr(0, 2), u"\xD83D\xDE00");
        }
    }
}

// A story that starts with a table of one row whose two cells end at `rowEnd`, followed by
// paragraphs up to `total` characters.
void TableThenText(CFStory& story, std::uint32_t rowEnd, std::uint32_t total)
{
    StoryBuilder build(story);
    auto f = build.Format(u"Arial");
    // The cells cover 1 to half and half + 1 to rowEnd, and each paragraph text is one shorter
    // than its cell to leave room for the mark. For an odd rowEnd the second cell is longer: 65535
    // splits into 32767 and 32768.
    auto half = rowEnd / 2;
    story.CellFormats().push_back(CellFormat{});
    StoryRowEntry row;
    row.cellCount = 2;
    story.AddRow(row);
    story.Cells().push_back({1, half, 0, 100, 1});
    story.Cells().push_back({half + 1, rowEnd, 100, 100, 1});
    build.Paragraph(std::u16string(half - 1, u'a'), Key(f));
    build.Paragraph(std::u16string(rowEnd - half - 1, u'b'), Key(f));
    // Paragraphs of 1000 are added and the last is shortened to land exactly on total. With one
    // character missing, the text is empty and the mark alone fills the gap.
    while (story.Length() < total)
        build.Paragraph(std::u16string(std::min<std::uint32_t>(999, total - story.Length() - 1), u'c'),
                        Key(f));
    story.Close();
}

TEST(StoryWriting, TableRowsAreCutAtTheirEnds)
{
    TestOwner owner;
    CFStory story(owner);
    TableThenText(story, 25000, 45000);
    std::vector<TextBlockRecord> out;
    story.WriteTextBlocks(out);
    // The row runs past 20000 and cannot be divided at its inner cell boundary at 12500, so the
    // first piece ends with the row at 25000. The remaining 20000 characters are too few for
    // another cut.
    EXPECT_EQ(BlockLengths(out), (std::vector<std::uint32_t>{25001, 20001}));
    auto first = ReadRecord(out[0]);
    ASSERT_EQ(first.rows.size(), 1u);
    EXPECT_EQ(first.rows[0].cells[1].end, 25000);
    EXPECT_EQ(first.cellFormats.size(), 1u);
    EXPECT_TRUE(ReadRecord(out[1]).rows.empty());

    // A row that ends where the final mark could no longer fit is refused.
    CFStory tooLong(owner);
    // The row ends at 65535, so the final mark would stand at 65536, beyond what a 16-bit position
    // can hold.
    TableThenText(tooLong, 65535, 70000);
    out.clear();
    EXPECT_THROW(tooLong.WriteTextBlocks(out), CFError);
}

TEST(StoryWriting, SectionReferencesFollowTheCuts)
{
    TestOwner owner;
    owner.withSections = true;
    // Each entry gives the section, its first character and its last. A last of 0 leaves the
    // section open, so it reaches the end of whatever has been written.
    owner.sections = {{1, 1, 25000}, {2, 25001, 0}};
    CFStory story(owner);
    Paragraphs(story, 40, 1000);
    story.Close();
    std::vector<TextBlockRecord> out;
    story.WriteTextBlocks(out);
    ASSERT_EQ(out.size(), 2u);
    auto first = ReadRecord(out[0]);
    auto second = ReadRecord(out[1]);
    // The first section goes on past the first block; the second runs to the end of the last.
    EXPECT_EQ(first.sectionRefs, (std::vector<hosttest::SectionRef>{{1, 1, 20001}}));
    // Positions restart in each block. The cut is at 20000, so the first section's end at 25000
    // becomes 5000 and the second section starts at 5001.
    EXPECT_EQ(second.sectionRefs, (std::vector<hosttest::SectionRef>{{1, 1, 5000}, {2, 5001, 20001}}));
    // The open section stays, for the blocks to come.
    EXPECT_EQ(owner.sections.size(), 1u);
}

TEST(StoryWriting, ASectionStartingAtTheBlockEndIsAnnounced)
{
    TestOwner owner;
    owner.withSections = true;
    owner.sections = {{1, 1, 20000}, {2, 20001, 0}};
    CFStory story(owner);
    Paragraphs(story, 40, 1000);
    story.Close();
    std::vector<TextBlockRecord> out;
    story.WriteTextBlocks(out);
    auto first = ReadRecord(out[0]);
    // Position 20001 is the first block's final mark, so the second section appears there with a
    // range of one character, and again from 1 in the next block.
    EXPECT_EQ(first.sectionRefs, (std::vector<hosttest::SectionRef>{{1, 1, 20000}, {2, 20001, 20001}}));
    EXPECT_EQ(ReadRecord(out[1]).sectionRefs, (std::vector<hosttest::SectionRef>{{2, 1, 20001}}));
}

TEST(StoryWriting, HeadersAreTruncatedToWholeParagraphsThatFit)
{
    struct Case
    {
        std::uint32_t count;
        std::uint32_t length;
        std::uint32_t text; // of the block, final mark included
    };
    // The second case has a paragraph that ends exactly at 65535: the final mark would not fit.
    for (const auto& c : {Case{700, 100, 65501}, Case{5, 13107, 52429}}) {
        TestOwner owner;
        CFStory story(owner);
        StoryBuilder build(story);
        build.Mark(1, MarkKind::Bookmark, u"late");
        Paragraphs(story, c.count, c.length);
        // Format 1 is the font added by Paragraphs, the first in this story. The marked paragraph
        // comes last so that truncation removes it, and its mark record has to go with it.
        build.Run(u"y", Key(1, 1, MarkKind::Bookmark)).End();
        story.Close();
        story.Truncate(0xFFFF);
        std::vector<TextBlockRecord> out;
        story.WriteTextBlock(out, true);
        auto block = ReadRecord(out[0]);
        EXPECT_EQ(block.text.size(), c.text);
        // The closing paragraph starts at the final mark, so its start equals the length of the
        // shortened text.
        EXPECT_EQ(block.paragraphs.back().start, c.text);
        EXPECT_TRUE(block.marks.empty()); // its runs were cut away
    }
}

TEST(StoryWriting, MarkIdsFitEachBlock)
{
    // Every character carries a mark of its own: about 70000 marks, more than 16 bits can number.
    // One mark spans the cut at 60000.
    TestOwner owner;
    CFStory story(owner);
    StoryBuilder build(story);
    auto f = build.Format(u"Arial");
    std::uint32_t id = 100000;
    for (int p = 0; p < 700; ++p) {
        for (int i = 0; i < 99; ++i) {
            // Paragraph 599 ends at 60000. Its last x is character 59999 and its paragraph mark
            // repeats that key; the next paragraph's first x is 60001. Mark 1 therefore has runs
            // on both sides of the cut.
            bool spanning = (p == 599 && i == 98) || (p == 600 && i == 0);
            auto mark = spanning ? 1 : ++id;
            build.Mark(mark, MarkKind::Plain);
            build.Run(u"x", Key(f, mark));
        }
        build.End();
    }
    story.Close();
    std::vector<TextBlockRecord> out;
    story.WriteTextBlocks(out);
    // Cuts fall at 20000, 40000 and 60000. After the second, 30000 characters are left, just
    // enough for a third.
    ASSERT_EQ(out.size(), 4u);
    std::uint16_t lastMark = 0;
    for (std::size_t b = 0; b < out.size(); ++b) {
        auto block = ReadRecord(out[b]);
        std::unordered_set<std::uint16_t> ids;
        for (const auto& mark : block.marks)
            EXPECT_TRUE(ids.insert(mark.id).second) << "block " << b;
        for (const auto& run : block.runs) {
            if (run.markId != 0) {
                EXPECT_EQ(ids.count(run.markId), 1u) << "block " << b;
            }
        }
        if (b == 3) {
            EXPECT_EQ(block.runs.front().markId, lastMark) << "the mark across the cut keeps its id";
        }
        // This is set after the check above, so block 3 is compared with the last run of block 2.
        lastMark = block.runs.back().markId;
    }
}

TEST(StoryWriting, CountsBeyond16BitsAreRefused)
{
    TestOwner owner;
    CFStory story(owner);
    StoryBuilder build(story);
    auto f = build.Format(u"Arial");
    auto g = build.Format(u"Times");
    // The formats alternate because neighbouring runs with equal keys would be joined. The 70000
    // empty runs add no text, so the story is far too short to be cut and one block would need a
    // run count above 65535.
    for (int i = 0; i < 70000; ++i)
        build.Run(u"", Key(i % 2 == 0 ? f : g));
    build.Run(u"x", Key(f)).End();
    story.Close();
    std::vector<TextBlockRecord> out;
    EXPECT_THROW(story.WriteTextBlocks(out), CFError);
}

} // namespace
