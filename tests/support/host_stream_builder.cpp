/*
 * Assembles the byte stream of a test document from values set through two builders.
 * TextBlockBuilder gathers text, runs, paragraphs, formats, table rows and marks, and
 * HostStreamBuilder gathers blocks, document settings, styles and sections. Nothing is serialised
 * until Build, where the stream builder writes its header, calls Build on every block, then writes
 * the settings and the section table, whose sections may hold further text blocks. Both write
 * through Output, which appends zero-filled records; lengths known only later are left as
 * placeholders and patched by offset. Calls that add text fix its positions at once, so their
 * order is the order in the document, and calls such as Format or ParagraphStyle apply to the
 * paragraph added last.
 */
#include "host_stream_builder.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <unordered_map>

namespace {

// A growing byte vector. A record reference from Emplace is valid until the next write.
class Output
{
public:
    template <typename T> T& Emplace()
    {
        const std::size_t at = Grow(sizeof(T));
        return *reinterpret_cast<T*>(bytes_.data() + at);
    }
    void PutU16(std::uint16_t v) { Emplace<Le16>() = v; }
    void PutU32(std::uint32_t v) { Emplace<Le32>() = v; }
    void PutUtf16(std::u16string_view text)
    {
        for (char16_t unit : text)
            PutU16(unit);
    }
    void PutBytes(const std::vector<std::uint8_t>& bytes)
    {
        const std::size_t at = Grow(bytes.size());
        std::copy(bytes.begin(), bytes.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(at));
    }
    // A u32 to fill in later.
    std::size_t Placeholder32()
    {
        const std::size_t at = bytes_.size();
        PutU32(0);
        return at;
    }
    // Overwrites bytes already written and never grows the vector, so `at` must be an offset with
    // four bytes behind it, as Placeholder32 returns. An offset stays right when later writes move
    // the storage, which a reference does not.
    void Patch32(std::size_t at, std::uint32_t v)
    {
        Le32 value(v);
        std::memcpy(bytes_.data() + at, &value, 4);
    }
    void Patch16(std::size_t at, std::uint16_t v)
    {
        Le16 value(v);
        std::memcpy(bytes_.data() + at, &value, 2);
    }
    std::size_t Size() const { return bytes_.size(); }
    std::vector<std::uint8_t> Take() { return std::move(bytes_); }

private:
    std::size_t Grow(std::size_t count)
    {
        const std::size_t at = bytes_.size();
        // The new bytes are zero, and the callers rely on it: record fields they leave unset read
        // as 0, and the face names get their terminator from it.
        bytes_.resize(at + count, 0);
        return at;
    }
    std::vector<std::uint8_t> bytes_;
};

// Counts and lengths pass through here so that an oversized document fails loudly instead of
// wrapping: 65535 is returned as it is, while 65536 throws rather than becoming 0.
std::uint16_t Narrow16(std::size_t v)
{
    if (v > 0xFFFF)
        throw std::length_error("host stream field beyond 16 bits");
    return static_cast<std::uint16_t>(v);
}

// Keeps the low byte of each UTF-16 unit, so a name beyond Latin-1 is altered here (U+0416 becomes
// 0x16) and is held in full only by PutFaceName's record. A long name is cut one short of the
// field, which leaves the zero already there as its terminator.
void PutFaceName8(CharFormat& format, std::u16string_view face)
{
    for (std::size_t i = 0; i < face.size() && i + 1 < sizeof format.faceName8; ++i)
        format.faceName8[i] = static_cast<char>(face[i]);
}

// Cuts a long name in the same way as PutFaceName8, but counts in array elements rather than bytes
// and keeps the 16-bit units whole.
void PutFaceName(CharFormatExtension& extension, std::u16string_view face)
{
    for (std::size_t i = 0; i < face.size() && i + 1 < std::size(extension.faceName); ++i)
        extension.faceName[i] = face[i];
}

void PutFont(CharFormat& format, const HostFont& font)
{
    format.font.height = font.height;
    format.font.weight = font.weight;
    format.font.italic = font.italic;
    format.font.underline = font.underline;
    format.font.strikeOut = font.strikeOut;
    format.font.charSet = font.charset;
    format.font.pitchAndFamily = font.pitchAndFamily;
}

// A row record and its cells, as a block's row table and its nested-row list hold them.
void PutTableRow(Output& out, std::uint16_t rows, const std::vector<HostCell>& cells)
{
    auto& head = out.Emplace<TableRowRecord>();
    head.rows = rows;
    // The head holds cells per row, not the total: six cells over two rows give 3. A `rows` of 0
    // counts the whole list as one row, which also avoids dividing by zero. With more than one row
    // the list has to hold a multiple of `rows`.
    head.cells = Narrow16(rows == 0 ? cells.size() : cells.size() / rows);
    for (const HostCell& item : cells) {
        auto& cell = out.Emplace<TableCellRecord>();
        cell.start = item.start;
        cell.end = item.end;
        cell.left = item.left;
        cell.width = item.width;
        cell.cellFormatIndex = item.format;
    }
}

} // namespace

CellFormat PlainCellFormat()
{
    CellFormat format{};
    format.backColor = kNoBackColor;
    return format;
}

ParaFormat PlainParaFormat()
{
    ParaFormat format{};
    format.lineSpacing = 100;
    // Every tab slot gets the end-of-list position, so the format starts with no tab stops; a slot
    // left at zero would not carry that marker.
    for (auto& tab : format.tabs) {
        tab.kind = static_cast<std::uint8_t>(TabKind::Left);
        tab.position = kTabListEnd;
    }
    return format;
}

ListAttributes NoList()
{
    ListAttributes list{};
    list.listKind = static_cast<std::uint16_t>(ListKind::None);
    return list;
}

// ---- Text blocks ----

TextBlockBuilder::TextBlockBuilder() : formats_(1) {}

// Returns a 1-based index, the size after the push. The constructor already puts one default font
// in the list, so the first call returns 2.
std::uint16_t TextBlockBuilder::AddFormat(const HostFont& font)
{
    formats_.push_back(font);
    return Narrow16(formats_.size());
}

// Replaces format 1, the one the constructor made, without shifting the indexes that AddFormat has
// handed out. A run that Paragraph adds by itself uses this format too.
TextBlockBuilder& TextBlockBuilder::FirstFormat(const HostFont& font)
{
    formats_[0] = font;
    return *this;
}

TextBlockBuilder& TextBlockBuilder::Paragraph(std::u16string_view text, std::uint16_t format)
{
    return Paragraph({HostRun{std::u16string(text), format}});
}

// Appends the texts of the runs, then a newline as the paragraph mark. Runs "ab" and "cde" at
// position 0 start at 0 and 2; the paragraph ends at 5, where its mark stands, and the next one
// starts at 6.
TextBlockBuilder& TextBlockBuilder::Paragraph(std::initializer_list<HostRun> runs)
{
    Para para;
    para.start = NextPosition();
    for (const HostRun& item : runs) {
        runs_.push_back({item.format, NextPosition(), Narrow16(item.text.size()), item.markId, item.textColor,
                         item.backColor, item.baselineOffset});
        text_ += item.text;
    }
    // The mark needs a run to cover it. An empty run list in a new block gets an empty run of
    // format 1 here, while in a later paragraph the last run already reaches this position and is
    // simply extended.
    if (runs_.empty() || runs_.back().start + runs_.back().length != NextPosition())
        runs_.push_back({1, NextPosition(), 0, 0});
    para.end = NextPosition();
    text_.push_back(u'\n');
    // The last run takes in the paragraph mark, so runs cover the text without gaps: "cde" ends
    // with length 4.
    ++runs_.back().length;
    paragraphs_.push_back(para);
    return *this;
}

// Adds a paragraph without a run of its own, by stretching the last run over it. After "ab", whose
// run has length 3, continuing with "cd" makes that one run 6 long across both paragraphs. With no
// run to stretch it falls back to Paragraph.
TextBlockBuilder& TextBlockBuilder::ContinuedParagraph(std::u16string_view text)
{
    if (runs_.empty())
        return Paragraph(text);
    Para para;
    para.start = NextPosition();
    text_ += text;
    para.end = NextPosition();
    text_.push_back(u'\n');
    runs_.back().length = static_cast<std::uint16_t>(runs_.back().length + text.size() + 1);
    paragraphs_.push_back(para);
    return *this;
}

// Records a run of length 0 at the current position. A following Paragraph with runs starts its
// first run at the same position, but ContinuedParagraph would stretch this empty run instead.
TextBlockBuilder& TextBlockBuilder::EmptyRun(std::uint16_t format, std::uint16_t markId)
{
    runs_.push_back({format, NextPosition(), 0, markId});
    return *this;
}

// Needs a paragraph to exist already. One call is enough to make Build write an extension record
// for every paragraph of the block, not just for this one.
TextBlockBuilder& TextBlockBuilder::ParagraphStyle(std::uint16_t style)
{
    paragraphs_.back().style = style;
    paragraphStyles_ = true;
    return *this;
}

// Needs a paragraph to exist already. Each call stores a new entry, even for equal formats, and
// gives the last paragraph its 1-based index. A single entry with a list kind makes Build write
// the list records for all entries.
TextBlockBuilder& TextBlockBuilder::Format(const ParaFormat& format, const ListAttributes& list)
{
    paraFormats_.push_back({format, list});
    paragraphs_.back().format = Narrow16(paraFormats_.size());
    if (list.listKind != static_cast<std::uint16_t>(ListKind::None))
        paraFormatExtensions_ = true;
    return *this;
}

TextBlockBuilder& TextBlockBuilder::Strings(std::vector<std::u16string> strings)
{
    strings_ = std::move(strings);
    // Kept apart from the strings themselves, so that an empty list is still written, as a count
    // of 0, and differs from a block with no list.
    stringList_ = true;
    return *this;
}

TextBlockBuilder& TextBlockBuilder::SectionRef(std::uint16_t section, std::uint16_t first, std::uint16_t last)
{
    SectionRefRecord ref{};
    ref.section = section;
    ref.first = first;
    ref.last = last;
    refs_.push_back(ref);
    return *this;
}

TextBlockBuilder& TextBlockBuilder::Mark(std::uint16_t id, MarkKind kind, std::uint32_t value,
                                         std::u16string_view data)
{
    marks_.push_back({id, kind, value, std::u16string(data)});
    return *this;
}

// Returns a 1-based index, to be given to Cell as its format.
std::uint16_t TextBlockBuilder::AddCellFormat(const CellFormat& format)
{
    cellFormats_.push_back(format);
    return Narrow16(cellFormats_.size());
}

// Adds the cell's text as a paragraph right away, but only returns the cell; it joins a table when
// the caller passes it to TableRow or NestedRow. Cells therefore have to be made in text order.
HostCell TextBlockBuilder::Cell(std::u16string_view text, std::int32_t left, std::int32_t width,
                                std::uint16_t format)
{
    HostCell cell;
    cell.start = NextPosition();
    Paragraph(text);
    // Steps back over the paragraph mark, so `end` is the mark's own position: "ab" placed at 10
    // gives start 10 and end 12, and the next text begins at 13.
    cell.end = static_cast<std::uint16_t>(NextPosition() - 1);
    cell.left = left;
    cell.width = width;
    cell.format = format;
    return cell;
}

TextBlockBuilder& TextBlockBuilder::TableRow(std::vector<HostCell> cells, std::uint16_t rows)
{
    tableRows_.push_back({rows, std::move(cells)});
    return *this;
}

TextBlockBuilder& TextBlockBuilder::NestedRow(std::vector<HostCell> cells, std::uint16_t rows)
{
    nestedRows_.push_back({rows, std::move(cells)});
    return *this;
}

// Drops both the flag and the extension records, which leaves the font names only in their
// shortened 8-bit form.
TextBlockBuilder& TextBlockBuilder::WithoutCharFormatExtensions()
{
    charFormatExtensions_ = false;
    return *this;
}

// Works on a copy, so the paragraph added to an empty block never reaches the builder, and Build
// can be called again or after further additions.
std::vector<std::uint8_t> TextBlockBuilder::Build() const
{
    // A block without paragraphs still has its final one.
    TextBlockBuilder copy = *this;
    if (copy.paragraphs_.empty())
        copy.Paragraph(u"");
    std::u16string text = copy.text_;
    text.back() = u'\0'; // the final paragraph mark

    Output out;
    auto& head = out.Emplace<TextBlockHead>();
    // The closing zero is written but not counted: a block with the one paragraph "ab" writes
    // three units and a count of 2, while its run still has length 3.
    head.charCount = Narrow16(text.size() - 1);
    head.textKind = static_cast<std::uint16_t>(TextKind::Utf16);
    out.PutUtf16(text);
    const std::size_t restLength = out.Placeholder32();

    // Each flag announces an optional table written further down, so its condition here must stay
    // the same as the one that guards the table there. Bit 0 stands for the character format
    // extensions.
    std::uint16_t flags = static_cast<std::uint16_t>(charFormatExtensions_ ? 1u : 0u);
    if (copy.paraFormatExtensions_)
        flags = flags | BlockFlag::ParaFormatExtensions;
    if (copy.paragraphStyles_)
        flags = flags | BlockFlag::ParagraphExtensions;
    if (!copy.nestedRows_.empty())
        flags = flags | BlockFlag::NestedRows;
    if (!copy.refs_.empty())
        flags = flags | BlockFlag::SectionRefs;
    if (copy.stringList_)
        flags = flags | BlockFlag::StringList;
    auto& counts = out.Emplace<TextBlockCounts>();
    counts.runCount = Narrow16(copy.runs_.size());
    counts.charFormatCount = Narrow16(copy.formats_.size());
    counts.paragraphCount = Narrow16(copy.paragraphs_.size());
    counts.paraFormatCount = Narrow16(copy.paraFormats_.size());
    counts.tableRowCount = Narrow16(copy.tableRows_.size());
    counts.cellFormatCount = Narrow16(copy.cellFormats_.size());
    counts.markCount = Narrow16(copy.marks_.size());
    counts.flags = flags;

    // A run carries its mark's kind, as the import's runs do.
    std::unordered_map<std::uint16_t, MarkKind> markKinds;
    // Plain marks are left out, so their runs keep a kind of 0. If two marks share an id, emplace
    // keeps the kind of the first.
    for (const MarkEntry& mark : copy.marks_)
        if (mark.kind != MarkKind::Plain)
            markKinds.emplace(mark.id, mark.kind);
    for (const Run& item : copy.runs_) {
        auto& run = out.Emplace<RunRecord>();
        run.charFormatIndex = item.format;
        run.start = item.start;
        run.length = item.length;
        run.baselineOffset = item.baselineOffset;
        run.textColor = item.textColor;
        run.markId = item.markId;
        // Mark id 0 means a run without a mark, so it gets no kind even if a mark was added with
        // that id.
        if (const auto kind = markKinds.find(item.markId); item.markId != 0 && kind != markKinds.end())
            run.markKind = static_cast<std::uint8_t>(kind->second);
        run.backColor = item.backColor;
    }
    for (const HostFont& font : copy.formats_) {
        auto& format = out.Emplace<CharFormat>();
        PutFont(format, font);
        PutFaceName8(format, font.face);
    }
    for (const Para& item : copy.paragraphs_) {
        auto& paragraph = out.Emplace<ParagraphRecord>();
        paragraph.paraFormatIndex = item.format;
        paragraph.start = item.start;
        paragraph.end = item.end;
    }
    for (const ParaFormatEntry& entry : copy.paraFormats_)
        out.Emplace<ParaFormat>() = entry.format;
    // Cell formats stand only behind table rows.
    if (!copy.tableRows_.empty()) {
        for (const RowEntry& row : copy.tableRows_)
            PutTableRow(out, row.rows, row.cells);
        for (const CellFormat& format : copy.cellFormats_)
            out.Emplace<BlockCellFormat>().format = format;
    }
    for (const MarkEntry& item : copy.marks_) {
        auto& mark = out.Emplace<MarkRecord>();
        mark.id = item.id;
        mark.kind = static_cast<std::uint8_t>(item.kind);
        mark.value = item.value;
        // Counted in bytes with the closing zero: three characters give 2 * 3 + 2 = 8. Empty data
        // gives 0 and writes no terminator either. All fields must be set before the data is
        // written, since that may move the record.
        mark.dataLength = static_cast<std::uint32_t>(item.data.empty() ? 0 : 2 * item.data.size() + 2);
        if (!item.data.empty()) {
            out.PutUtf16(item.data);
            out.PutU16(0);
        }
    }
    // These records carry no index, so they follow the order and number of the character formats
    // above. The same holds for the paragraph format and paragraph extensions below.
    if (charFormatExtensions_)
        for (const HostFont& font : copy.formats_)
            PutFaceName(out.Emplace<CharFormatExtension>(), font.face);
    if (copy.paraFormatExtensions_)
        for (const ParaFormatEntry& entry : copy.paraFormats_)
            out.Emplace<ParaFormatExtension>().list = entry.list;
    if (copy.paragraphStyles_)
        for (const Para& item : copy.paragraphs_)
            out.Emplace<ParagraphExtension>().styleIndex = item.style;
    // This table and the two after it each start with their own 16-bit count and are left out
    // entirely, count included, when their flag is clear.
    if (!copy.nestedRows_.empty()) {
        out.PutU16(Narrow16(copy.nestedRows_.size()));
        for (const RowEntry& row : copy.nestedRows_)
            PutTableRow(out, row.rows, row.cells);
    }
    if (!copy.refs_.empty()) {
        out.PutU16(Narrow16(copy.refs_.size()));
        for (const SectionRefRecord& ref : copy.refs_)
            out.Emplace<SectionRefRecord>() = ref;
    }
    if (copy.stringList_) {
        out.PutU16(Narrow16(copy.strings_.size()));
        for (const std::u16string& entry : copy.strings_) {
            out.PutUtf16(entry);
            out.PutU16(0);
        }
    }
    // The length covers what follows the field itself, hence the 4 bytes taken off for it.
    out.Patch32(restLength, static_cast<std::uint32_t>(out.Size() - restLength - 4));
    return out.Take();
}

// ---- The stream ----

DocumentSettingsHead HostStreamBuilder::DefaultHead()
{
    DocumentSettingsHead head{};
    head.headLength = sizeof(DocumentSettingsHead);
    for (auto& margin : head.margins)
        margin = -1;
    head.pageColour = kNoPageColour;
    return head;
}

HostStreamBuilder& HostStreamBuilder::Version(std::uint16_t version)
{
    version_ = version;
    return *this;
}

// The block is serialised only by the stream's Build, so it is filled through the returned
// reference after this call.
TextBlockBuilder& HostStreamBuilder::Block()
{
    return blocks_.emplace_back();
}

HostStreamBuilder& HostStreamBuilder::Page(std::uint32_t width, std::uint32_t height)
{
    head_.pageWidth = width;
    head_.pageHeight = height;
    return *this;
}

HostStreamBuilder& HostStreamBuilder::Margins(std::int16_t left, std::int16_t top, std::int16_t right,
                                              std::int16_t bottom)
{
    head_.margins[0] = left;
    head_.margins[1] = top;
    head_.margins[2] = right;
    head_.margins[3] = bottom;
    return *this;
}

HostStreamBuilder& HostStreamBuilder::PageColour(std::uint32_t colour)
{
    head_.pageColour = colour;
    return *this;
}

HostStreamBuilder& HostStreamBuilder::Title(std::u16string title)
{
    title_ = std::move(title);
    return *this;
}

HostStreamBuilder& HostStreamBuilder::Style(std::u16string name)
{
    HostStyle style;
    style.name = std::move(name);
    return Style(style);
}

HostStreamBuilder& HostStreamBuilder::Style(const HostStyle& style)
{
    styles_.push_back(style);
    return *this;
}

HostStreamBuilder& HostStreamBuilder::StyleStrings(std::vector<std::u16string> strings)
{
    styleStrings_ = std::move(strings);
    return *this;
}

HostSection& HostStreamBuilder::Section()
{
    return sections_.emplace_back();
}

// Also reports where each block, the settings and the section table begin, so that a caller can
// find these places in the bytes.
BuiltHostStream HostStreamBuilder::Build() const
{
    BuiltHostStream built;
    Output out;
    auto& header = out.Emplace<HostStreamHeader>();
    header.version = version_;
    header.blockCount = Narrow16(blocks_.size());
    header.headerLength = sizeof(HostStreamHeader);
    for (const TextBlockBuilder& block : blocks_) {
        built.blockOffsets.push_back(out.Size());
        out.PutBytes(block.Build());
    }

    built.settingsOffset = out.Size();
    out.PutU32(0); // reserved
    const std::size_t settingsSize = out.Placeholder32();
    // Taken after the reserved word and the size field, so the patched size leaves out those 8
    // bytes.
    const std::size_t settingsStart = out.Size();
    auto& head = out.Emplace<DocumentSettingsHead>();
    // Copies the caller's settings whole, so the lengths and counts below must be set afterwards
    // or this would overwrite them.
    head = head_;
    // An empty title takes no bytes at all, not even a terminator, whereas "AB" takes 6.
    head.titleBytes = Narrow16(title_.empty() ? 0 : 2 * title_.size() + 2);
    head.styleCount = Narrow16(styles_.size());
    head.stringCount = Narrow16(styleStrings_.size());
    // Must match what the loop after the styles writes. An empty string still counts its
    // terminator here, so "ab" and "" make 6 + 2 = 8 bytes.
    std::size_t stringBytes = 0;
    for (const std::u16string& text : styleStrings_)
        stringBytes += 2 * text.size() + 2;
    head.stringBytes = static_cast<std::uint32_t>(stringBytes);
    if (!title_.empty()) {
        out.PutUtf16(title_);
        out.PutU16(0);
    }
    for (const HostStyle& item : styles_) {
        auto& style = out.Emplace<HostStyleRecord>();
        const std::size_t nameBytes = 2 * item.name.size() + 2;
        // Spans the fixed record and the name behind it with its closing zero, so it gives the
        // distance to the next style.
        style.recordSize = static_cast<std::uint32_t>(sizeof(HostStyleRecord) + nameBytes);
        style.kind = static_cast<std::uint16_t>(item.kind);
        style.basedOn = item.basedOn;
        PutFont(style.charFormat, item.font);
        PutFaceName8(style.charFormat, item.font.face);
        PutFaceName(style.charFormatExtension, item.font.face);
        style.baselineOffset = item.baselineOffset;
        style.textColor = item.textColor;
        style.backColor = item.backColor;
        style.paraFormat = item.paraFormat;
        style.paraFormatExtension.list = item.list;
        style.next = item.next;
        style.nameBytes = Narrow16(nameBytes);
        style.propertyMask = item.propertyMask;
        out.PutUtf16(item.name);
        out.PutU16(0);
    }
    for (const std::u16string& text : styleStrings_) {
        out.PutUtf16(text);
        out.PutU16(0);
    }
    out.Patch32(settingsSize, static_cast<std::uint32_t>(out.Size() - settingsStart));

    built.sectionTableOffset = out.Size();
    out.PutU16(Narrow16(sections_.size()));
    for (const HostSection& item : sections_) {
        // Kept as an offset because the stories written below can move the section header in
        // memory.
        const std::size_t entryStart = out.Size();
        auto& section = out.Emplace<SectionHeader>();
        section.headSize = sizeof(SectionHeader);
        for (int i = 0; i < 4; ++i) {
            section.distances[i] = item.distances[i];
            section.margins[i] = item.margins[i];
            section.inheritFrom[i] = item.inheritFrom[i];
        }
        section.pageWidth = item.pageWidth;
        section.pageHeight = item.pageHeight;
        section.sectionFlags = item.flags;
        std::uint16_t kinds = 0;
        for (int story = 0; story < kSectionStoryCount; ++story) {
            if (!item.stories[story])
                continue;
            // Bit n stands for story n, and the stories follow in ascending order: with only
            // stories 0 and 2 present the value is 1 + 4 = 5.
            kinds = static_cast<std::uint16_t>(kinds | (1u << story));
            out.PutBytes(item.stories[story]->Build());
        }
        // Streams of an earlier version get no column record, and any widths or gaps set on the
        // section are then neither written nor flagged.
        if (version_ >= kListsVersion) {
            auto& columns = out.Emplace<ColumnRecord>();
            columns.columnCount = item.columnCount;
            columns.lineBetween = item.lineBetween;
            columns.columnSpacing = item.columnSpacing;
            if (!item.columnWidths.empty())
                kinds = static_cast<std::uint16_t>(kinds |
                                                   static_cast<std::uint16_t>(SectionContent::ColumnWidths));
            if (!item.columnGaps.empty())
                kinds = static_cast<std::uint16_t>(kinds |
                                                   static_cast<std::uint16_t>(SectionContent::ColumnGaps));
            // Widths come before gaps, each without a count of its own; only the bits in `kinds`
            // tell which of the two lists is there.
            for (std::uint32_t width : item.columnWidths)
                out.PutU32(width);
            for (std::uint32_t gap : item.columnGaps)
                out.PutU32(gap);
        }
        // Written through offsets: the reference to the header may have moved since.
        out.Patch32(entryStart + offsetof(SectionHeader, entrySize),
                    static_cast<std::uint32_t>(out.Size() - entryStart));
        // Patched last because the bits are complete only once the stories and columns have been
        // written.
        out.Patch16(entryStart + offsetof(SectionHeader, contentKinds), kinds);
    }
    built.bytes = out.Take();
    return built;
}
