/*
 * Builds raw blocks byte by byte, damages some of them, and checks what the reader finds or which
 * error code it throws. RawBlock supplies the bytes, CFTextBlock parses one block and exposes its
 * parts, and CFTextBlockWalk steps through several blocks laid end to end. Expected offsets are
 * written as sums of part sizes, so a change to the layout shows up in them. Refusals seen here
 * carry code 1 for a missing mandatory table and code 9 for data that does not fit its bounds.
 */
#include "hoststream/text_block.h"

#include "frame/error.h"

#include "raw_block.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Gives 0 when the block parses and the error's code otherwise. Exceptions of other types pass
// through and fail the test.
std::uint32_t ParseCode(const std::vector<std::uint8_t>& bytes)
{
    try {
        CFTextBlock reader;
        reader.Parse(bytes);
    } catch (const CFError& error) {
        return error.Code();
    }
    return 0;
}

TEST(TextBlockReader, FindsEveryPartInItsOrder)
{
    RawBlock raw;
    raw.text = u"Hello";
    raw.rowCells = {2, 1};
    raw.cellFormatCount = 2;
    raw.marks = {{3, MarkKind::Hyperlink, Utf16Bytes(u"x")}};
    raw.flags = BlockFlag::CharFormatExtensions | BlockFlag::ParaFormatExtensions | BlockFlag::RunExtensions |
                BlockFlag::ParagraphExtensions | BlockFlag::NestedRows | BlockFlag::ObjectRecords |
                BlockFlag::SectionRefs | BlockFlag::StringList;
    SectionRefRecord ref{};
    ref.section = 1;
    ref.first = 1;
    ref.last = 6;
    raw.refs = {ref};
    raw.strings = {u"one", u"two"};
    raw.slack = 3;
    auto bytes = raw.Build();
    bytes.push_back(0xEE); // the next block's first byte

    CFTextBlock reader;
    reader.Parse(bytes, true);
    EXPECT_EQ(reader.Text(), std::u16string_view(u"Hello\0", 6));
    // The head takes 4 bytes and "Hello" with its NUL 12, so the rest length is at 16. The runs
    // start 4 + 18 bytes after that.
    EXPECT_EQ(reader.Offset(BlockPart::RestLength), 4u + 12u);
    EXPECT_EQ(reader.Offset(BlockPart::Runs), 4u + 12u + 4u + 18u);
    EXPECT_EQ(reader.TableRows().Count(), 2u);
    // Two rows of 12 bytes are followed by their cells, 2 + 1 of them at 18 bytes each.
    EXPECT_EQ(reader.TableRows().Bytes().size(), 12u * 2 + 18u * 3);
    EXPECT_EQ(reader.CellFormats().size(), 2u);
    ASSERT_EQ(reader.Marks().Count(), 1u);
    EXPECT_EQ((*reader.Marks().begin()).head.id, 3);
    // The payload is the letter and its NUL, two bytes each.
    EXPECT_EQ((*reader.Marks().begin()).payload.size(), 4u);
    EXPECT_EQ(reader.RunExtensions().size(), 1u);
    EXPECT_EQ(reader.ParagraphExtensions().size(), 1u);
    ASSERT_EQ(reader.SectionRefs().size(), 1u);
    EXPECT_EQ(reader.SectionRefs()[0].last, 6);
    EXPECT_EQ(reader.Strings(), (std::vector<std::u16string>{u"one", u"two"}));
    // Each word has three letters and a NUL, so 8 bytes apiece.
    EXPECT_EQ(reader.StringBytes().size(), 16u);
    // The parts end before the end that restLength gives; the next block starts there.
    EXPECT_EQ(reader.BlockLength() + 3, reader.Region().size());
    ASSERT_EQ(reader.Next().size(), 1u);
    EXPECT_EQ(reader.Next()[0], 0xEE);

    // Parsing again with strings collected keeps one copy of them.
    reader.Parse(bytes, true);
    EXPECT_EQ(reader.Strings().size(), 2u);
}

TEST(TextBlockReader, CellFormatsNeedRows)
{
    RawBlock raw;
    raw.cellFormatCount = 3; // no rows: the reader goes on to the marks
    raw.marks = {{1, MarkKind::PageNumber, {}}};
    auto bytes = raw.Build();
    CFTextBlock reader;
    reader.Parse(bytes);
    EXPECT_TRUE(reader.CellFormats().empty());
    EXPECT_EQ(reader.Marks().Count(), 1u);
}

TEST(TextBlockReader, TextOfEveryKind)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        bool codePageRecord;
        std::uint32_t codePage;
        // The limit is the converted length with its NUL: "abcde" gives 6, so an end of 6 is
        // accepted and 7 is refused with code 9.
        std::uint16_t lastEnd; // 0: n + 1
        std::u16string expected;
        std::uint32_t code;
    };
    const Case cases[] = {
        {"1252 by the filter's table", "\x80x", true, 1252, 0, u"\u20ACx", 0},
        {"1250 by the system", "\x8A", true, 1250, 0, u"\u0160", 0},
        {"no record: the ANSI page", "\x80", false, 0, 0, u"\u20AC", 0},
        {"a record of 0: the ANSI page", "a", true, 0, 0, u"a", 0},
        {"last paragraph fits the converted length", "abcde", false, 0, 6, u"abcde", 0},
        {"last paragraph one beyond", "abcde", false, 0, 7, u"", 9},
        {"no characters", "", false, 0, 0, u"", 0},
    };
    for (const auto& c : cases) {
        RawBlock raw;
        raw.eightBit = true;
        raw.text8 = c.bytes;
        raw.lastParagraphEnd = c.lastEnd;
        if (c.codePageRecord) {
            raw.flags |= static_cast<std::uint16_t>(BlockFlag::CodePage);
            raw.codePage = c.codePage;
        }
        auto bytes = raw.Build();
        EXPECT_EQ(ParseCode(bytes), c.code) << c.name;
        if (c.code != 0)
            continue;
        CFTextBlock reader;
        reader.Parse(bytes);
        std::u16string expected = c.expected;
        // The NUL is part of the text the reader returns, so even a block without characters
        // yields one unit.
        expected.push_back(u'\0');
        EXPECT_EQ(reader.Text(), expected) << c.name;
        // The raw text keeps the stored one-byte characters and their terminator, apart from the
        // converted UTF-16 copy.
        EXPECT_EQ(reader.RawText().size(), c.bytes.size() + 1) << c.name;
    }

    // A UTF-16 block keeps its text whatever its code-page record says.
    RawBlock wide;
    wide.text = u"\u20AC";
    wide.flags |= static_cast<std::uint16_t>(BlockFlag::CodePage);
    wide.codePage = 1250;
    auto wideBytes = wide.Build();
    CFTextBlock reader;
    reader.Parse(wideBytes);
    EXPECT_EQ(reader.Text()[0], u'\u20AC');
    // A page of 0 is reported because the record's 1250 plays no part in reading UTF-16.
    EXPECT_EQ(reader.CodePage(), 0u);
}

TEST(TextBlockReader, TextAtAnOddAddressIsReadUnitByUnit)
{
    RawBlock raw;
    raw.text = u"\u0141ad";
    auto block = raw.Build();
    // One leading byte moves the block to an odd offset, so its 16-bit units are unaligned and
    // cannot be viewed in place as char16_t.
    std::vector<std::uint8_t> shifted(1, 0);
    shifted.insert(shifted.end(), block.begin(), block.end());
    CFTextBlock reader;
    reader.Parse(std::span<const std::uint8_t>(shifted).subspan(1));
    EXPECT_EQ(reader.Text(), std::u16string_view(u"\u0141ad\0", 4));

    // A copy of the reader shares the text it read.
    CFTextBlock copy;
    copy = reader;
    // Clearing the first reader must not take the text away from the copy, which would otherwise
    // be left with a dangling view.
    reader.Clear();
    EXPECT_EQ(copy.Text(), std::u16string_view(u"\u0141ad\0", 4));
}

TEST(TextBlockReader, DamagedBlocksAreRefused)
{
    struct Case
    {
        const char* name;
        std::function<void(RawBlock&)> damage;
        std::uint32_t code;
    };
    const Case cases[] = {
        {"no runs", [](RawBlock& b) { b.runCount = 0; }, 1},
        {"no character formats", [](RawBlock& b) { b.charFormatCount = 0; }, 1},
        {"no paragraphs", [](RawBlock& b) { b.paragraphCount = 0; }, 1},
        {"no paragraph formats", [](RawBlock& b) { b.paraFormatCount = 0; }, 1},
        // The counts decide before the length does.
        {"no runs and restLength past the stream",
         [](RawBlock& b) {
             b.runCount = 0;
             // Both faults are present, and the expected code 1 shows which check comes first.
             b.lengthDelta = 1000;
         },
         1},
        {"restLength past the stream", [](RawBlock& b) { b.lengthDelta = 1; }, 9},
        {"tables past restLength", [](RawBlock& b) { b.lengthDelta = -1; }, 9},
        {"mark data past the block",
         [](RawBlock& b) {
             // The record claims far more data than the 4 bytes it has. A length this large also
             // tests that the bounds check does not overflow when it is added to an offset.
             b.marks = {{1, MarkKind::Bookmark, Utf16Bytes(u"a"), 0x7FFFFFF0}};
         },
         9},
        {"string without its NUL",
         [](RawBlock& b) {
             b.flags |= static_cast<std::uint16_t>(BlockFlag::StringList);
             b.strings = {u"abc"};
             // Removing two bytes takes away exactly the NUL of the last string.
             b.lengthDelta = -2;
         },
         9},
        {"more cell formats than the block holds",
         [](RawBlock& b) {
             b.rowCells = {1};
             b.cellFormatCount = 1;
             b.lengthDelta = -28;
         },
         9},
    };
    for (const auto& c : cases) {
        RawBlock raw;
        c.damage(raw);
        auto bytes = raw.Build();
        // Cutting the stream along with the stated length keeps the two consistent, so the refusal
        // has to come from the part that no longer fits. The cast wraps the negative value, and
        // the unsigned addition then subtracts: -2 removes two bytes.
        if (c.code == 9 && raw.lengthDelta < 0)
            bytes.resize(bytes.size() + static_cast<std::size_t>(raw.lengthDelta)); // the stream ends there
        EXPECT_EQ(ParseCode(bytes), c.code) << c.name;
    }

    // A head cut short.
    EXPECT_EQ(ParseCode({0x02, 0x00, 0x02}), 9u);
}

TEST(TextBlockWalk, LooksAheadOnceAndFollowsMarks)
{
    RawBlock first;
    first.text = u"one";
    RawBlock second;
    second.text = u"two";
    second.flags |= static_cast<std::uint16_t>(BlockFlag::StringList);
    second.strings = {u"s"};
    auto bytes = first.Build();
    auto more = second.Build();
    // The second block's first run carries mark 5.
    RunRecord run{};
    // "two" and its NUL take 8 bytes, hence the 8 in the offset. The record is copied out, changed
    // and copied back, which keeps its other fields and needs no alignment.
    std::memcpy(&run, more.data() + 4 + 8 + 4 + 18, sizeof(run));
    run.markId = 5;
    std::memcpy(more.data() + 4 + 8 + 4 + 18, &run, sizeof(run));
    bytes.insert(bytes.end(), more.begin(), more.end());

    CFTextBlockWalk walk;
    walk.Start(bytes, 2);
    walk.NextTextBlock(false);
    EXPECT_EQ(walk.Current().Text()[0], u'o');
    // This looks into the second block while the first stays current. Mark 0 means no mark and so
    // never continues.
    EXPECT_TRUE(walk.NextBlockContinuesMark(5));
    EXPECT_FALSE(walk.NextBlockContinuesMark(4));
    EXPECT_FALSE(walk.NextBlockContinuesMark(0));
    // The look-ahead did not collect strings; asking for them parses that block again.
    walk.NextTextBlock(true);
    EXPECT_EQ(walk.Current().Text()[0], u't');
    EXPECT_EQ(walk.Current().Strings().size(), 1u);
    EXPECT_EQ(walk.PeekNext(), nullptr);
    // The current block carries mark 5, but the question is about the one after it, and there is
    // none.
    EXPECT_FALSE(walk.NextBlockContinuesMark(5));

    // A story of one block stops there, though another block follows it.
    CFTextBlockWalk one;
    // The count given to Start limits the walk, not the bytes, so the second block is left alone
    // and asking for it throws.
    one.Start(bytes, 1);
    one.NextTextBlock(false);
    EXPECT_FALSE(one.HasNext());
    EXPECT_THROW(one.NextTextBlock(false), CFError);
}

} // namespace
