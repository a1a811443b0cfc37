// Reads a host document stream back into plain structures, so that a test of the import can say
// what it expects in a line or two:
//
//     HostStream stream = ReadHostStream(bytes);
//     EXPECT_EQ(stream.blocks[0].paragraphs[1].format, 2);
//     EXPECT_EQ(stream.blocks[0].paragraphs[1].text, u"Second\n");
//
// It reads through the stream's own readers, so a damaged stream raises CFError as the export
// would. Indexes stay 1-based as the stream holds them.
#pragma once

#include "hoststream/records.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace hosttest {

struct Run
{
    std::uint16_t format = 0; // 1-based character format
    std::uint16_t start = 0;
    std::uint16_t length = 0;
    std::int16_t baselineOffset = 0;
    std::uint32_t textColor = 0;
    std::uint16_t markId = 0;
    std::uint8_t markState = 0;
    std::uint8_t markKind = 0;
    std::uint32_t backColor = 0;
    std::uint16_t style = 0; // from the run extensions, 0 without them
    std::u16string text;     // the run's characters
};

struct CharFormatEntry
{
    LogFontHead font{};
    std::string faceName8;
    std::u16string faceName; // from the extension, empty without it
};

struct Paragraph
{
    std::uint16_t format = 0; // 1-based paragraph format
    std::uint16_t start = 0;
    std::uint16_t end = 0;
    std::uint16_t style = 0; // from the paragraph extensions, 0 without them
    std::u16string text;     // with its paragraph mark
};

struct ParaFormatEntry
{
    ParaFormat format{};
    std::optional<ListAttributes> list; // with the paragraph-format extensions
};

struct Cell
{
    std::uint16_t start = 0;
    std::uint16_t end = 0;
    std::int32_t left = 0;
    std::int32_t width = 0;
    std::uint16_t format = 0;
};

struct Row
{
    std::uint16_t rows = 0;
    std::vector<Cell> cells;
};

struct Mark
{
    std::uint16_t id = 0;
    std::uint8_t kind = 0;
    std::uint32_t value = 0;
    std::vector<std::uint8_t> data;
    // The data as NUL-terminated UTF-16 text.
    std::u16string Text() const;
};

struct SectionRef
{
    std::uint16_t section = 0;
    std::uint16_t first = 0;
    std::uint16_t last = 0;
    bool operator==(const SectionRef&) const = default;
};

struct Block
{
    std::size_t size = 0; // bytes, head to the end that restLength gives
    std::uint16_t flags = 0;
    std::u16string text; // n characters and the final mark
    std::vector<Run> runs;
    std::vector<CharFormatEntry> charFormats;
    std::vector<Paragraph> paragraphs;
    std::vector<ParaFormatEntry> paraFormats;
    std::vector<Row> rows;
    std::vector<CellFormat> cellFormats;
    std::vector<Mark> marks;
    std::vector<SectionRef> sectionRefs;
    std::vector<std::u16string> strings;
    std::uint32_t objectItemCount = 0;
    std::uint32_t objectRecordCount = 0;
    // The main text of the nested stream of each text-box record, in record order.
    std::vector<std::u16string> textBoxes;

    bool Has(BlockFlag flag) const { return HasFlag(flags, flag); }
    // The text without the final mark.
    std::u16string Body() const { return text.substr(0, text.empty() ? 0 : text.size() - 1); }
    const Mark* FindMark(std::uint16_t id) const;
};

// A section entry as written, without the defaults that the export applies.
struct Section
{
    SectionHeader header{};
    std::array<std::optional<Block>, 4> stories; // by SectionStory
    ColumnRecord columns{};
    std::vector<std::uint32_t> columnWidths;
    std::vector<std::uint32_t> columnGaps;
};

struct StyleEntry
{
    HostStyleRecord head{};
    std::u16string name;
};

struct HostStream
{
    std::uint16_t version = 0;
    std::vector<Block> blocks;
    std::optional<DocumentSettingsHead> settings; // empty when the record fails its checks
    std::u16string title;
    std::u16string documentPath;
    std::vector<StyleEntry> styles;
    std::vector<std::u16string> strings;
    std::vector<Section> sections;

    // The text of the main story, blocks joined, without their final marks.
    std::u16string MainText() const;
};

Block ReadBlock(std::span<const std::uint8_t> bytes);
HostStream ReadHostStream(std::span<const std::uint8_t> bytes);

} // namespace hosttest
