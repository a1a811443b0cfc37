/*
 * Runs ReadHostStreamLayout over small streams and compares the offsets it finds, or the error
 * code it throws, with known values. HostStreamBuilder supplies a valid stream together with the
 * offsets of its parts; PatchHeader then changes the header or a test edits the bytes, and
 * LayoutCode turns the outcome into a number. The last test checks the test reader itself against
 * the builder.
 */
#include "hoststream/host_stream.h"

#include "support/host_stream_builder.h"
#include "support/host_stream_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

// Each call builds the same bytes afresh, so a test may damage one copy and take the undamaged
// offsets from another call.
BuiltHostStream SmallStream()
{
    HostStreamBuilder host;
    host.Block().Paragraph(u"Hello");
    host.Section();
    return host.Build();
}

// 0 stands for a layout read without error. Only CFError is caught; another exception leaves the
// helper and fails the test.
std::uint32_t LayoutCode(const std::vector<std::uint8_t>& bytes)
{
    try {
        ReadHostStreamLayout(bytes);
    } catch (const CFError& error) {
        return error.Code();
    }
    return 0;
}

void PatchHeader(std::vector<std::uint8_t>& bytes, const std::function<void(HostStreamHeader&)>& change)
{
    HostStreamHeader header;
    // Copying out and back avoids reading the header in place through a cast pointer. The bytes
    // must hold at least one whole header.
    std::memcpy(&header, bytes.data(), sizeof(header));
    change(header);
    std::memcpy(bytes.data(), &header, sizeof(header));
}

TEST(HostStreamLayout, FindsSettingsAndSectionsBehindTheBlocks)
{
    auto built = SmallStream();
    auto layout = ReadHostStreamLayout(built.bytes);
    EXPECT_EQ(layout.version, kHighestHostVersion);
    EXPECT_EQ(layout.blockCount, 1);
    EXPECT_EQ(layout.settingsStart, built.settingsOffset);
    EXPECT_EQ(layout.sectionTable, built.sectionTableOffset);
    EXPECT_EQ(layout.SettingsRecord().size(), layout.settingsSize);
}

TEST(HostStreamLayout, HeaderChecks)
{
    struct Case
    {
        const char* name;
        std::function<void(HostStreamHeader&)> change;
        std::uint32_t code;
    };
    const Case cases[] = {
        {"1500 is read", [](HostStreamHeader& h) { h.version = 1500; }, 0},
        {"1501 is too new", [](HostStreamHeader& h) { h.version = 1501; }, 10},
        {"1399 is refused", [](HostStreamHeader& h) { h.version = 1399; }, 1},
        {"no block", [](HostStreamHeader& h) { h.blockCount = 0; }, 1},
        {"header shorter than 14", [](HostStreamHeader& h) { h.headerLength = 13; }, 1},
        {"blocks beyond the stream", [](HostStreamHeader& h) { h.headerLength = 0x7FFFFFFF; }, 9},
        {"extra records beyond the stream",
         [](HostStreamHeader& h) {
             h.extraCount = 1;
             h.extraOffset = 0x7FFFFFFF;
         },
         9},
    };
    // Code 10 marks a version above the highest, 9 an offset outside the stream, and 1 a version,
    // block count or header length that is refused. Each case damages a fresh stream, so changes
    // do not add up.
    for (const auto& c : cases) {
        auto bytes = SmallStream().bytes;
        PatchHeader(bytes, c.change);
        EXPECT_EQ(LayoutCode(bytes), c.code) << c.name;
    }

    // Fourteen bytes are refused even with a valid header.
    auto bytes = SmallStream().bytes;
    bytes.resize(14);
    EXPECT_EQ(LayoutCode(bytes), 1u);
    // A stream cut inside its section table.
    bytes = SmallStream().bytes;
    bytes.resize(SmallStream().sectionTableOffset + 1);
    EXPECT_EQ(LayoutCode(bytes), 9u);
}

TEST(HostStreamLayout, StartsTheBlocksAtTheHeaderLength)
{
    auto bytes = SmallStream().bytes;
    // Everything behind the header moves by 6, so the first block starts at 14 + 6 = 20 and
    // headerLength has to say so.
    bytes.insert(bytes.begin() + 14, 6, 0xCC); // bytes 14 to 19 are not read
    PatchHeader(bytes, [](HostStreamHeader& h) { h.headerLength = 20; });
    auto layout = ReadHostStreamLayout(bytes);
    EXPECT_EQ(layout.firstBlock, 20u);
    EXPECT_EQ(layout.sectionTable, SmallStream().sectionTableOffset + 6);
}

TEST(HostStreamLayout, ExtraRecordsStandBeforeTheSettings)
{
    // Blocks that would not parse, then one extra record of 4 payload bytes, then the settings.
    auto built = SmallStream();
    std::vector<std::uint8_t> bytes(built.bytes.begin(), built.bytes.begin() + 14);
    // These 10 bytes stand where the blocks would be, which puts the extra record at 14 + 10 = 24.
    // As they do not parse, the settings can only be found through extraOffset and the payload
    // size.
    bytes.insert(bytes.end(), 10, 0xFF);
    auto extraOffset = bytes.size();
    ExtraRecordHead extra{};
    extra.payloadSize = 4;
    const auto* head = reinterpret_cast<const std::uint8_t*>(&extra);
    bytes.insert(bytes.end(), head, head + sizeof(extra));
    bytes.insert(bytes.end(), 4, 0xAB);
    auto settingsAt = bytes.size();
    bytes.insert(bytes.end(), built.bytes.begin() + static_cast<std::ptrdiff_t>(built.settingsOffset),
                 built.bytes.end());
    PatchHeader(bytes, [&](HostStreamHeader& h) {
        h.extraCount = 1;
        h.extraOffset = static_cast<std::uint32_t>(extraOffset);
    });
    auto layout = ReadHostStreamLayout(bytes);
    EXPECT_EQ(layout.settingsStart, settingsAt);
    EXPECT_EQ(layout.sectionTable, settingsAt + (built.sectionTableOffset - built.settingsOffset));

    // The blocks are not parsed here, but they must still begin inside the stream.
    PatchHeader(bytes, [](HostStreamHeader& h) { h.headerLength = 0x7FFFFFFF; });
    EXPECT_EQ(LayoutCode(bytes), 9u);
}

TEST(HostStreamLayout, TheTestReaderSeesTheWholeStream)
{
    HostStreamBuilder host;
    // Positions count from 1 with the final mark included: Hello, its line end, World and the mark
    // make 12, and Again with its mark makes 6.
    host.Block().Paragraph(u"Hello").Paragraph(u"World").SectionRef(1, 1, 12);
    host.Block().Paragraph(u"Again").SectionRef(1, 1, 6);
    host.Section().Story(SectionStory::Footer).Paragraph(u"Foot");
    host.Style(u"Normal").Title(u"T");
    auto stream = hosttest::ReadHostStream(host.Build().bytes);
    // Each block's last paragraph ends with its final mark.
    EXPECT_EQ(stream.MainText(), u"Hello\nWorldAgain");
    EXPECT_EQ(stream.blocks[0].paragraphs[1].text, std::u16string(u"World\0", 6));
    EXPECT_EQ(stream.title, u"T");
    ASSERT_EQ(stream.styles.size(), 1u);
    EXPECT_EQ(stream.styles[0].name, u"Normal");
    ASSERT_EQ(stream.sections.size(), 1u);
    ASSERT_TRUE(stream.sections[0].stories[static_cast<int>(SectionStory::Footer)].has_value());
    EXPECT_EQ(stream.sections[0].stories[static_cast<int>(SectionStory::Footer)]->Body(), u"Foot");
}

} // namespace
