// Builds a small host document stream by hand, so that an export test reads as the document it
// converts:
//
//     HostStreamBuilder host;
//     host.Block().Paragraph(u"Hello").Paragraph(u"World");
//     host.Section();
//     BuiltHostStream stream = host.Build();
//
// Every record is written through the stream's own record declarations. The builder writes what
// it is told: a test of a damaged stream leaves a part out, or changes the built bytes at the
// offsets that BuiltHostStream reports.
#pragma once

#include "hoststream/records.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A character format of a block: a face name, a height in twips (negative: character height).
struct HostFont
{
    std::u16string face = u"Arial";
    std::int16_t height = -200;
    std::uint8_t charset = 0;
    std::uint8_t pitchAndFamily = 0x22;
    std::uint16_t weight = kWeightNormal;
    std::uint8_t italic = 0;
    std::uint8_t underline = 0; // Underline
    std::uint8_t strikeOut = 0;
};

struct HostRun
{
    std::u16string text;
    std::uint16_t format = 1; // 1-based character format of the block
    std::uint16_t markId = 0;
    std::uint32_t textColor = kAutoTextColor;
    std::uint32_t backColor = kNoBackColor;
    std::int16_t baselineOffset = 0;
};

// The paragraph format that paragraphs and styles have unless told otherwise: single line
// spacing and no tab stops.
ParaFormat PlainParaFormat();
// List attributes of a paragraph that is no list item.
ListAttributes NoList();

// A record of the host style sheet. By default a paragraph style that shows text as the block's
// first character format does (Arial, 10 pt, automatic colours), with no list.
struct HostStyle
{
    std::u16string name;
    StyleKind kind = StyleKind::Paragraph;
    std::uint16_t basedOn = 0; // 1-based, 0 none
    std::uint16_t next = 0;    // 1-based, 0 the style itself
    HostFont font;
    std::int16_t baselineOffset = 0;
    std::uint32_t textColor = kAutoTextColor;
    std::uint32_t backColor = kNoBackColor;
    ParaFormat paraFormat = PlainParaFormat();
    ListAttributes list = NoList();
    std::uint32_t propertyMask = 0; // StyleProperty bits of a character style
};

// One cell of a table row record: its text range (block positions, the end being its last
// paragraph mark), its left edge and width in twips and its 1-based cell format.
struct HostCell
{
    std::uint16_t start = 0;
    std::uint16_t end = 0;
    std::int32_t left = 0;
    std::int32_t width = 0;
    std::uint16_t format = 1;
};

// A cell format without borders, insets or shading, as a table's default format is.
CellFormat PlainCellFormat();

class TextBlockBuilder
{
public:
    TextBlockBuilder();

    // A character format; returns its 1-based index. Format 1 (Arial, 10 pt) is there from the start.
    std::uint16_t AddFormat(const HostFont& font);
    // Replaces format 1.
    TextBlockBuilder& FirstFormat(const HostFont& font);

    // A paragraph of one run, or of several. The paragraph mark (U+000A, or U+0000 for the block's
    // last paragraph) joins the last run.
    TextBlockBuilder& Paragraph(std::u16string_view text, std::uint16_t format = 1);
    TextBlockBuilder& Paragraph(std::initializer_list<HostRun> runs);
    // A paragraph whose characters continue the last run, its format and mark included, as a run
    // that goes on past a paragraph mark does.
    TextBlockBuilder& ContinuedParagraph(std::u16string_view text);
    // A run of no characters before the next run of the current paragraph.
    TextBlockBuilder& EmptyRun(std::uint16_t format, std::uint16_t markId = 0);
    // The style (1-based host style) of the paragraph added last; gives the block its paragraph
    // extensions.
    TextBlockBuilder& ParagraphStyle(std::uint16_t style);
    // The paragraph format, and the list attributes, of the paragraph added last. List
    // attributes of a list give the block its paragraph-format extensions.
    TextBlockBuilder& Format(const ParaFormat& format, const ListAttributes& list = NoList());
    // The block's string list, which list attributes refer to (1-based).
    TextBlockBuilder& Strings(std::vector<std::u16string> strings);

    // A section reference; positions are 1-based in the block's text.
    TextBlockBuilder& SectionRef(std::uint16_t section, std::uint16_t first, std::uint16_t last);
    // A mark record with its data. Runs of its id carry its kind, unless that is Plain.
    TextBlockBuilder& Mark(std::uint16_t id, MarkKind kind, std::uint32_t value,
                           std::u16string_view data = {});
    // Leaves out the character-format extensions (faces come from the 8-bit names alone).
    TextBlockBuilder& WithoutCharFormatExtensions();

    // A cell format for table cells; returns its 1-based index.
    std::uint16_t AddCellFormat(const CellFormat& format);
    // A paragraph that is the whole text of a cell, and that cell.
    HostCell Cell(std::u16string_view text, std::int32_t left, std::int32_t width, std::uint16_t format = 1);
    // A row record of `rows` rows, each of cells.size() / rows cells, in the block's row table or
    // in its nested-row list.
    TextBlockBuilder& TableRow(std::vector<HostCell> cells, std::uint16_t rows = 1);
    TextBlockBuilder& NestedRow(std::vector<HostCell> cells, std::uint16_t rows = 1);

    // The position that the next character takes.
    std::uint16_t NextPosition() const { return static_cast<std::uint16_t>(text_.size() + 1); }
    // The position of the block's final paragraph mark, once built.
    std::uint16_t FinalPosition() const { return NextPosition(); }

    std::vector<std::uint8_t> Build() const;

private:
    struct Run
    {
        std::uint16_t format = 1;
        std::uint16_t start = 0;
        std::uint16_t length = 0;
        std::uint16_t markId = 0;
        std::uint32_t textColor = kAutoTextColor;
        std::uint32_t backColor = kNoBackColor;
        std::int16_t baselineOffset = 0;
    };
    struct Para
    {
        std::uint16_t start = 0;
        std::uint16_t end = 0; // its mark
        std::uint16_t style = 0;
        std::uint16_t format = 1; // 1-based paragraph format
    };
    struct ParaFormatEntry
    {
        ParaFormat format = PlainParaFormat();
        ListAttributes list = NoList();
    };
    struct MarkEntry
    {
        std::uint16_t id = 0;
        MarkKind kind = MarkKind::Plain;
        std::uint32_t value = 0;
        std::u16string data;
    };

    std::vector<HostFont> formats_;
    std::u16string text_; // every paragraph ends with U+000A here; the last one's becomes U+0000
    std::vector<Run> runs_;
    std::vector<Para> paragraphs_;
    std::vector<SectionRefRecord> refs_;
    std::vector<MarkEntry> marks_;
    struct RowEntry
    {
        std::uint16_t rows = 1;
        std::vector<HostCell> cells;
    };
    std::vector<RowEntry> tableRows_;
    std::vector<RowEntry> nestedRows_;
    std::vector<CellFormat> cellFormats_;
    std::vector<ParaFormatEntry> paraFormats_ = std::vector<ParaFormatEntry>(1);
    std::vector<std::u16string> strings_;
    bool charFormatExtensions_ = true;
    bool paragraphStyles_ = false;
    bool paraFormatExtensions_ = false;
    bool stringList_ = false;
};

// One entry of the section table.
struct HostSection
{
    std::uint32_t pageWidth = 0; // 0: the document's
    std::uint32_t pageHeight = 0;
    std::uint16_t margins[4] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}; // left, top, right, bottom
    std::int16_t distances[4] = {-1, -1, -1, -1};                // by SectionStory
    std::uint32_t flags = static_cast<std::uint32_t>(SectionFlag::EqualColumns);
    std::uint16_t inheritFrom[4] = {};
    // Stories by SectionStory: header, first-page header, footer, first-page footer.
    std::optional<TextBlockBuilder> stories[4];

    // Written from version 1500 on.
    std::uint16_t columnCount = 1;
    std::uint16_t lineBetween = 0;
    std::uint32_t columnSpacing = 0;
    std::vector<std::uint32_t> columnWidths; // written when not empty
    std::vector<std::uint32_t> columnGaps;

    TextBlockBuilder& Story(SectionStory story) { return stories[static_cast<int>(story)].emplace(); }
};

struct BuiltHostStream
{
    std::vector<std::uint8_t> bytes;
    std::vector<std::size_t> blockOffsets; // of the main story's blocks
    std::size_t settingsOffset = 0;        // the reserved word before the settings record
    std::size_t sectionTableOffset = 0;    // the section count word
};

class HostStreamBuilder
{
public:
    HostStreamBuilder& Version(std::uint16_t version);
    // A new main-story block.
    TextBlockBuilder& Block();

    HostStreamBuilder& Page(std::uint32_t width, std::uint32_t height);
    HostStreamBuilder& Margins(std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom);
    HostStreamBuilder& PageColour(std::uint32_t colour);
    HostStreamBuilder& Title(std::u16string title);
    // A paragraph style record with this name.
    HostStreamBuilder& Style(std::u16string name);
    HostStreamBuilder& Style(const HostStyle& style);
    // The style sheet's string list, which the list attributes of styles refer to (1-based).
    HostStreamBuilder& StyleStrings(std::vector<std::u16string> strings);

    // A new section entry.
    HostSection& Section();

    BuiltHostStream Build() const;

private:
    static DocumentSettingsHead DefaultHead();

    std::uint16_t version_ = kHighestHostVersion;
    // Deques, so that the builders handed out stay where they are.
    std::deque<TextBlockBuilder> blocks_;
    DocumentSettingsHead head_ = DefaultHead();
    std::u16string title_;
    std::vector<HostStyle> styles_;
    std::vector<std::u16string> styleStrings_;
    std::deque<HostSection> sections_;
};
