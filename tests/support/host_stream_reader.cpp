/*
 * Turns the bytes of a host stream into plain structures that own their data, so that a result
 * outlives the parsers and the input. ReadHostStream finds the main-story blocks by stepping from
 * each parsed block to the next, then reads the settings record, the styles and the section table.
 * ReadBlock converts one block, whether it comes from the main story or from a section's header or
 * footer. The two call each other: a text-box record carries a whole host stream, which ReadBlock
 * hands back to ReadHostStream.
 */
#include "host_stream_reader.h"

#include "hoststream/byte_io.h"
#include "hoststream/document_settings.h"
#include "hoststream/host_stream.h"
#include "hoststream/object_records.h"
#include "hoststream/sections.h"
#include "hoststream/text_block.h"

#include <cstring>

namespace hosttest {

namespace {

// Bytes after the last whole word are dropped: 10 bytes give 2 words. The copy through Le32 reads
// little-endian words from a span of any alignment.
std::vector<std::uint32_t> Words(std::span<const std::uint8_t> bytes)
{
    std::vector<std::uint32_t> words(bytes.size() / 4);
    for (std::size_t i = 0; i < words.size(); ++i) {
        Le32 word;
        std::memcpy(&word, bytes.data() + 4 * i, 4);
        words[i] = word;
    }
    return words;
}

std::u16string Slice(const std::u16string& text, std::uint32_t start, std::uint32_t length)
{
    // Positions are 1-based, so 0 names no character, and start - 1 would wrap without this check.
    // A length past the end is cut by substr: start 4 and length 9 in "Hello" give "lo".
    if (start == 0 || start > text.size())
        return {};
    return text.substr(start - 1, length);
}

} // namespace

std::u16string Mark::Text() const
{
    return Utf16UpToNul(data);
}

// The first mark wins if an id occurs twice. The pointer leads into `marks` and holds only as long
// as that vector is unchanged.
const Mark* Block::FindMark(std::uint16_t id) const
{
    for (const auto& mark : marks)
        if (mark.id == id)
            return &mark;
    return nullptr;
}

std::u16string HostStream::MainText() const
{
    std::u16string text;
    // Body drops one final mark per block and nothing is put in its place, so the last characters
    // of one block run straight into the first of the next.
    for (const auto& block : blocks)
        text += block.Body();
    return text;
}

Block ReadBlock(std::span<const std::uint8_t> bytes)
{
    CFTextBlock reader;
    reader.Parse(bytes, true);
    Block block;
    block.size = reader.Region().size();
    block.flags = reader.Flags();
    block.text.assign(reader.Text());

    auto runExtensions = reader.RunExtensions();
    for (std::size_t i = 0; i < reader.Runs().size(); ++i) {
        const auto& record = reader.Runs()[i];
        Run run;
        run.format = record.charFormatIndex;
        run.start = record.start;
        run.length = record.length;
        run.baselineOffset = record.baselineOffset;
        run.textColor = record.textColor;
        run.markId = record.markId;
        run.markState = record.markState;
        run.markKind = record.markKind;
        run.backColor = record.backColor;
        // The extension array may be absent or shorter than the runs; a run without an entry gets
        // style 0.
        run.style = i < runExtensions.size() ? runExtensions[i].styleIndex.Get() : std::uint16_t{0};
        run.text = Slice(block.text, run.start, run.length);
        block.runs.push_back(run);
    }
    auto charExtensions = reader.CharFormatExtensions();
    for (std::size_t i = 0; i < reader.CharFormats().size(); ++i) {
        const auto& record = reader.CharFormats()[i];
        CharFormatEntry format;
        format.font = record.font;
        // The 8-bit name may fill its array without a NUL, so the search for the end is bounded by
        // the array's size.
        format.faceName8.assign(record.faceName8, strnlen(record.faceName8, sizeof(record.faceName8)));
        if (i < charExtensions.size())
            format.faceName = UnitsUpToNul(charExtensions[i].faceName);
        block.charFormats.push_back(format);
    }
    auto paragraphExtensions = reader.ParagraphExtensions();
    for (std::size_t i = 0; i < reader.Paragraphs().size(); ++i) {
        const auto& record = reader.Paragraphs()[i];
        Paragraph paragraph;
        paragraph.format = record.paraFormatIndex;
        paragraph.start = record.start;
        paragraph.end = record.end;
        paragraph.style =
            i < paragraphExtensions.size() ? paragraphExtensions[i].styleIndex.Get() : std::uint16_t{0};
        // `end` is the position of the paragraph mark itself, hence the + 1: "Hello" with its mark
        // runs from 1 to 6 and gives 6 characters. With `end` before `start` the subtraction would
        // wrap, so the text stays empty.
        if (record.end >= record.start)
            paragraph.text = Slice(block.text, record.start, record.end - record.start + 1u);
        block.paragraphs.push_back(paragraph);
    }
    auto lists = reader.ParaFormatExtensions();
    for (std::size_t i = 0; i < reader.ParaFormats().size(); ++i) {
        ParaFormatEntry format;
        format.format = reader.ParaFormats()[i];
        // Without an extension entry `list` stays unset, which a test can tell from attributes
        // that say "no list".
        if (i < lists.size())
            format.list = lists[i].list;
        block.paraFormats.push_back(format);
    }
    for (const auto& entry : reader.TableRows()) {
        Row row;
        row.rows = entry.head.rows;
        // The braces fill Cell by position, so this order must follow the order of its fields.
        for (const auto& record : RowCells(entry))
            row.cells.push_back(
                {record.start, record.end, record.left, record.width, record.cellFormatIndex});
        block.rows.push_back(row);
    }
    for (const auto& format : reader.CellFormats())
        block.cellFormats.push_back(format.format);
    for (const auto& entry : reader.Marks()) {
        Mark mark;
        mark.id = entry.head.id;
        mark.kind = entry.head.kind;
        mark.value = entry.head.value;
        mark.data.assign(entry.payload.begin(), entry.payload.end());
        block.marks.push_back(mark);
    }
    for (const auto& ref : reader.SectionRefs())
        block.sectionRefs.push_back({ref.section, ref.first, ref.last});
    block.strings = reader.Strings();
    block.objectItemCount = reader.ObjectItems().Count();
    block.objectRecordCount = reader.ObjectRecords().Count();
    for (const auto& entry : reader.ObjectRecords()) {
        // The payload is a complete stream, so text boxes nested in it are read too, though only
        // its main text is kept. An error in the nested stream ends the reading of the outer one.
        if (entry.head.kind == static_cast<std::uint16_t>(ObjectKind::TextBox))
            block.textBoxes.push_back(ReadHostStream(entry.payload).MainText());
    }
    return block;
}

HostStream ReadHostStream(std::span<const std::uint8_t> bytes)
{
    auto layout = ReadHostStreamLayout(bytes);
    HostStream stream;
    stream.version = layout.version;

    auto rest = layout.FirstBlock();
    for (std::uint32_t i = 0; i < layout.blockCount; ++i) {
        CFTextBlock reader;
        // This first parse serves to find where the block ends; ReadBlock then parses exactly that
        // region again.
        reader.Parse(rest);
        stream.blocks.push_back(ReadBlock(reader.Region()));
        rest = reader.Next();
    }

    auto settings = ReadExportSettings(layout, HostSettingsInput{});
    // Without a head, the settings, title and path all stay empty.
    if (settings.head != nullptr) {
        stream.settings = *settings.head;
        auto record = layout.SettingsRecord();
        const auto& head = *settings.head;
        // The title starts where the record says its head ends, not at sizeof(head), and the path
        // follows it directly: with headLength 100 and titleBytes 12 the path starts at byte 112.
        stream.title = Utf16UpToNul(record.subspan(head.headLength, head.titleBytes));
        stream.documentPath = Utf16UpToNul(record.subspan(head.headLength + head.titleBytes, head.pathBytes));
    }
    for (const auto& style : settings.styles)
        stream.styles.push_back({style.Head(), style.name});
    stream.strings = settings.strings;

    // The entries as written: no defaults, and a table of no entries is read as it stands.
    ByteReader table(layout.SectionTable());
    // The table opens with a 16-bit count; the entries take up the rest.
    auto count = table.ReadU16();
    std::vector<HostSectionEntry> entries;
    ReadHostSections(entries, table.Rest(), count);
    for (const auto& entry : entries) {
        Section section;
        section.header = entry.header;
        // An empty span means that the section has no such story. Its optional then stays unset,
        // unlike a story whose block holds no text.
        for (int story = 0; story < kSectionStoryCount; ++story)
            if (!entry.blocks[story].empty())
                section.stories[story] = ReadBlock(entry.blocks[story]);
        section.columns = entry.columns;
        section.columnWidths = Words(entry.columnWidths);
        section.columnGaps = Words(entry.columnGaps);
        stream.sections.push_back(section);
    }
    return stream;
}

} // namespace hosttest
