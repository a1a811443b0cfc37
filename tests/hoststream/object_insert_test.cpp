/*
 * Checks that objects added through BlockObjectInsertions end up in an already written text block,
 * and that ObjectArchiveStorage finds the data in an archive payload or returns nothing. A test
 * writes a block with CFStory, collects objects with AddObjectRecord or AddInlineObject, and calls
 * Apply on the block's buffer. Floating records only lengthen a list behind the text, while an
 * inline object adds a character and so shifts runs, paragraphs, cells, section references and
 * anchors. The results are read back with the test reader and with CFTextBlock.
 */
#include "hoststream/object_insert.h"

#include "hoststream/text_block.h"
#include "story_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Stands for an object already in the story. The position given must be that of its \x01
// character, counted from 1.
struct TestItem : StoryInlineItem
{
    explicit TestItem(std::uint32_t at) { position = at; }
};

// "ab" and "cd", the second a table cell and a hyperlink, in two sections:
// a=1 b=2 \n=3 c=4 d=5 \n=6, final mark 7.
TextBlockRecord TwoParagraphBlock(TestOwner& owner)
{
    owner.withSections = true;
    // The open end of 0 in the second section is written as the final mark's position, 7: the
    // inline test below sees it as 8 after one unit is added.
    owner.sections = {{1, 1, 3}, {2, 4, 0}};
    CFStory story(owner);
    StoryBuilder build(story);
    auto arial = build.Format(u"Arial");
    build.Mark(1, MarkKind::Hyperlink, u"http://a");
    build.Paragraph(u"ab", Key(arial));
    StoryRowEntry row;
    row.cellCount = 1;
    story.AddRow(row);
    story.Cells().push_back({4, 6, 0, 1440, 1});
    story.CellFormats().push_back(CellFormat{});
    build.Paragraph(u"cd", Key(arial, 1, MarkKind::Hyperlink));
    story.Close();
    std::vector<TextBlockRecord> out;
    story.WriteTextBlock(out, true);
    return std::move(out.front());
}

// Runs give a start and a length, paragraphs below a start and an inclusive end: 5 to 7 is {5, 3}
// here and {5, 7} there.
std::vector<std::pair<int, int>> RunSpans(const hosttest::Block& block)
{
    std::vector<std::pair<int, int>> spans;
    for (const auto& run : block.runs)
        spans.emplace_back(run.start, run.length);
    return spans;
}

std::vector<std::pair<int, int>> ParagraphSpans(const hosttest::Block& block)
{
    std::vector<std::pair<int, int>> spans;
    for (const auto& paragraph : block.paragraphs)
        spans.emplace_back(paragraph.start, paragraph.end);
    return spans;
}

// The widths of the block's object items, which name them in these tests.
std::vector<int> ItemWidths(const CFSharedBuffer& bytes)
{
    CFTextBlock block;
    block.Parse(bytes.Bytes());
    std::vector<int> widths;
    for (const auto& item : block.ObjectItems())
        widths.push_back(item.head.width);
    return widths;
}

void NameItem(std::span<std::uint8_t> entry, std::uint16_t width)
{
    reinterpret_cast<ObjectItemHead*>(entry.data())->width = width;
}

TEST(BlockObjectInsertions, FloatingRecordsFormOneListBeforeTheSectionReferences)
{
    TestOwner owner;
    TextBlockRecord record = TwoParagraphBlock(owner);
    const auto before = hosttest::ReadBlock(record.bytes.Bytes());
    CFTextBlock written;
    written.Parse(record.bytes.Bytes());
    const std::uint32_t restBefore = written.RestLength();

    BlockObjectInsertions insertions;
    EXPECT_TRUE(insertions.AddObjectRecord(60).empty()); // no room for a payload
    for (std::uint16_t anchor : {1, 4}) {
        auto entry = insertions.AddObjectRecord(64);
        ASSERT_EQ(entry.size(), 64u);
        auto& head = *reinterpret_cast<ObjectRecord*>(entry.data());
        head.anchorPosition = anchor;
        head.payloadSize = 4;
        std::memcpy(entry.data() + 60, "PICT", 4);
    }
    insertions.Apply(record.bytes);
    EXPECT_TRUE(insertions.Empty());

    CFTextBlock block;
    block.Parse(record.bytes.Bytes());
    EXPECT_TRUE(block.Has(BlockFlag::ObjectRecords));
    // The first records also bring the list's 2-byte count: 2 * 64 + 2 = 130 more bytes. A later
    // record joins that count, so below only its own 61 are added.
    EXPECT_EQ(block.RestLength(), restBefore + 2 * 64 + 2);
    EXPECT_EQ(block.BlockLength(), record.bytes.Size());
    EXPECT_LT(block.Offset(BlockPart::ObjectRecords), block.Offset(BlockPart::SectionRefs));
    std::vector<int> anchors;
    for (const auto& entry : block.ObjectRecords()) {
        anchors.push_back(entry.head.anchorPosition);
        EXPECT_EQ(std::memcmp(entry.payload.data(), "PICT", 4), 0);
    }
    EXPECT_EQ(anchors, (std::vector<int>{1, 4}));
    // Nothing else moved.
    const auto after = hosttest::ReadBlock(record.bytes.Bytes());
    EXPECT_EQ(after.text, before.text);
    EXPECT_EQ(after.sectionRefs, before.sectionRefs);
    EXPECT_EQ(RunSpans(after), RunSpans(before));
    EXPECT_EQ(after.objectRecordCount, 2u);

    // A later addition joins the list.
    BlockObjectInsertions more;
    more.AddObjectRecord(61);
    more.Apply(record.bytes);
    block.Parse(record.bytes.Bytes());
    EXPECT_EQ(block.ObjectRecords().Count(), 3u);
    EXPECT_EQ(block.RestLength(), restBefore + 2 * 64 + 2 + 61);
}

TEST(BlockObjectInsertions, AnInlineObjectMovesEverythingAfterIt)
{
    TestOwner owner;
    TextBlockRecord record = TwoParagraphBlock(owner);
    BlockObjectInsertions insertions;
    // An item head takes 20 bytes, and AddInlineObject fills in the payload size, here the
    // remaining 8. Position 1 puts the object before the first character.
    auto item = insertions.AddInlineObject(20 + 8, 1);
    EXPECT_EQ(reinterpret_cast<const ObjectItemHead*>(item.data())->payloadSize, 8u);
    // A floating record anchored at the second paragraph follows it.
    auto floating = insertions.AddObjectRecord(61);
    // The anchor is given in positions before the insertion; Apply moves it along with the text,
    // from 4 to 5.
    reinterpret_cast<ObjectRecord*>(floating.data())->anchorPosition = 4;
    insertions.Apply(record.bytes);

    const auto block = hosttest::ReadBlock(record.bytes.Bytes());
    // The literal is split because a hex escape takes all hex digits that follow, and a and b are
    // such digits.
    EXPECT_EQ(block.text, std::u16string(u"\x01"
                                         u"ab\ncd\n\0",
                                         8));
    // The object joins the first run, which grows from 3 units to 4; the second run keeps its 3
    // and starts at 5 instead of 4.
    EXPECT_EQ(RunSpans(block), (std::vector<std::pair<int, int>>{{1, 4}, {5, 3}}));
    EXPECT_EQ(block.runs[0].text, u"\x01"
                                  u"ab\n");
    EXPECT_EQ(ParagraphSpans(block), (std::vector<std::pair<int, int>>{{1, 4}, {5, 7}, {8, 8}}));
    ASSERT_EQ(block.rows.size(), 1u);
    EXPECT_EQ(block.rows[0].cells[0].start, 5);
    EXPECT_EQ(block.rows[0].cells[0].end, 7);
    EXPECT_EQ(block.sectionRefs, (std::vector<hosttest::SectionRef>{{1, 1, 4}, {2, 5, 8}}));
    EXPECT_EQ(block.objectItemCount, 1u);
    CFTextBlock parsed;
    parsed.Parse(record.bytes.Bytes());
    EXPECT_EQ((*parsed.ObjectRecords().begin()).head.anchorPosition, 5);
    EXPECT_EQ(parsed.BlockLength(), record.bytes.Size());
}

TEST(BlockObjectInsertions, AnObjectAtTheEndOfAHyperlinkGetsARunWithoutTheMark)
{
    TestOwner owner;
    TextBlockRecord record = TwoParagraphBlock(owner);
    BlockObjectInsertions insertions;
    insertions.AddInlineObject(20, 1000); // beyond the text: before the final mark
    insertions.Apply(record.bytes);

    const auto block = hosttest::ReadBlock(record.bytes.Bytes());
    EXPECT_EQ(block.text, std::u16string(u"ab\ncd\n\x01\0", 8));
    // Runs are now {1, 3}, {4, 3} and {7, 1}. Had the object joined the second run, the hyperlink
    // would have grown to cover it; the new run keeps the format and drops only the mark.
    ASSERT_EQ(block.runs.size(), 3u);
    EXPECT_EQ(block.runs[1].markId, 1);
    EXPECT_EQ(block.runs[2].start, 7);
    EXPECT_EQ(block.runs[2].length, 1);
    EXPECT_EQ(block.runs[2].markId, 0);
    EXPECT_EQ(block.runs[2].format, block.runs[1].format);
    EXPECT_EQ(ParagraphSpans(block).back(), (std::pair<int, int>{7, 8}));
}

TEST(BlockObjectInsertions, ItemsFollowTheObjectCharactersInTextOrder)
{
    TestOwner owner;
    CFStory story(owner);
    StoryBuilder build(story);
    auto arial = build.Format(u"Arial");
    build.Paragraph(u"x\x01y", Key(arial)); // x=1, the existing object at 2, y=3
    story.ObjectItems().push_back(std::make_unique<TestItem>(2));
    story.Close();
    std::vector<TextBlockRecord> out;
    story.WriteTextBlock(out, true);
    TextBlockRecord& record = out.front();

    BlockObjectInsertions insertions;
    // Added as 100, 200, 300 but expected in the order of the characters: 300 at the front, then
    // the existing item, then 100 and 200 between it and y. Positions refer to the text before the
    // insertion, so the third call still says 1.
    NameItem(insertions.AddInlineObject(20, 3), 100);
    NameItem(insertions.AddInlineObject(20, 3), 200); // the same place: after the first
    NameItem(insertions.AddInlineObject(20, 1), 300);
    insertions.Apply(record.bytes);

    const auto block = hosttest::ReadBlock(record.bytes.Bytes());
    EXPECT_EQ(block.text, std::u16string(u"\x01x\x01\x01\x01y\n\0", 8));
    EXPECT_EQ(ItemWidths(record.bytes), (std::vector<int>{300, 2, 100, 200}));
    EXPECT_EQ(RunSpans(block), (std::vector<std::pair<int, int>>{{1, 7}}));
}

TEST(BlockObjectInsertions, TextBeyondSixteenBitPositionsIsRefused)
{
    TestOwner owner;
    CFStory story(owner);
    StoryBuilder build(story);
    build.Paragraph(std::u16string(65532, u'a'), Key(build.Format(u"Arial")));
    story.Close(); // 65534 units with the final mark
    std::vector<TextBlockRecord> out;
    story.WriteTextBlock(out, true);

    CFSharedBuffer copy;
    // One object brings the text to 65535 units, the largest 16-bit value; two would need position
    // 65536 and have to fail. The copy keeps the first Apply from changing the block that the
    // second one uses.
    copy.CopyFrom(out.front().bytes);
    BlockObjectInsertions one;
    one.AddInlineObject(20, 5);
    one.Apply(copy); // the last position there is
    EXPECT_EQ(hosttest::ReadBlock(copy.Bytes()).text.size(), 65535u);

    BlockObjectInsertions two;
    two.AddInlineObject(20, 5);
    two.AddInlineObject(20, 6);
    try {
        two.Apply(out.front().bytes);
        FAIL() << "no error";
    } catch (const CFError& error) {
        EXPECT_EQ(error.Code(), static_cast<std::uint32_t>(FilterResult::General));
    }
}

// An archive of `data` bytes whose first word is the payload's size less `form`.
std::vector<std::uint8_t> Archive(std::uint32_t data, std::uint32_t trailer, std::uint32_t form,
                                  const char* className = "CQzobjItem")
{
    // The head is 42 bytes, so data 54 and trailer 4 make 100, and with form 4 the first word
    // becomes 96.
    std::vector<std::uint8_t> payload(sizeof(CQzobjItem) + data + trailer, 0);
    auto& head = *reinterpret_cast<CQzobjItem*>(payload.data());
    head.archiveSize = static_cast<std::uint32_t>(payload.size() - form);
    head.classNameLength = 10;
    std::memcpy(head.className, className, 10);
    head.storageSize = data;
    return payload;
}

TEST(ObjectArchiveStorage, TakesBothFirstWordsAndKeepsTheDataInside)
{
    struct Case
    {
        const char* name;
        std::vector<std::uint8_t> payload;
        std::uint32_t expected;
    };
    auto pastPayload = Archive(10, 0, 4);
    // The payload has 42 + 10 = 52 bytes. A storage size of 30 is below the first word, yet 42 +
    // 30 = 72 runs past the end, so comparing with the first word is not enough.
    reinterpret_cast<CQzobjItem*>(pastPayload.data())->storageSize = 30; // below the first word (48)
    const Case cases[] = {
        {"as the host writes it", Archive(54, 4, 4), 54},
        {"as the import writes it", Archive(600, 16, 16), 600},
        {"another first word", Archive(600, 16, 12), 0},
        {"another class", Archive(600, 16, 16, "CQzobjIteX"), 0},
        {"data past the payload", pastPayload, 0},
        {"only the head", std::vector<std::uint8_t>(42, 0), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ObjectArchiveStorage(c.payload).size(), c.expected) << c.name;
    // A payload of 104 bytes whose first word is 100 passes; one byte more, and it does not.
    auto exact = Archive(54, 4, 4);
    ASSERT_EQ(exact.size(), 100u);
    // The trailer grows to 8 bytes and the first word stays 4 below the size, so the data is
    // found. With 105 bytes the difference is 5, which matches neither accepted form.
    exact.resize(104);
    reinterpret_cast<CQzobjItem*>(exact.data())->archiveSize = 100;
    EXPECT_EQ(ObjectArchiveStorage(exact).size(), 54u);
    exact.push_back(0);
    EXPECT_EQ(ObjectArchiveStorage(exact).size(), 0u);
}

} // namespace
