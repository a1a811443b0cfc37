/*
 * Decodes the text blocks of a host stream into views on the stream's own bytes, steps through the
 * blocks of a story, and builds one constant empty block. Parse goes through a block front to
 * back, notes the offset at which a part stands, and converts the text last, because 8-bit text
 * needs the code page and the paragraphs read on the way. CFTextBlockWalk holds two such blocks: a
 * peek parses the following one into the look-ahead, and the next step copies it to the current
 * one. Start must come before the first step, and that step before the current block is used.
 */
#include "hoststream/text_block.h"

#include "frame/code_tables.h"
#include "hoststream/byte_io.h"
#include "platform/codepage.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace {

// Walks `count` entries of a head and its payload; raises when one runs past the reader.
template <typename Head> EntryList<Head> WalkEntries(ByteReader& reader, std::uint32_t count)
{
    auto start = reader.Offset();
    for (std::uint32_t i = 0; i < count; ++i) {
        const auto& head = reader.Read<Head>();
        auto payload = head.PayloadSize();
        // The size is compared in 64 bits, before the cast below. A table row entry of 65535 rows
        // by 65535 cells asks for 65535 * 65535 * 18 bytes, about 77 billion, which would wrap in
        // 32 bits and could pass the test.
        if (payload > reader.Remaining())
            reader.Fail();
        reader.Skip(static_cast<std::size_t>(payload));
    }
    // The list spans heads and payloads together, so its iterator can step by PayloadSize()
    // without checking bounds again.
    return {reader.All().subspan(start, reader.Offset() - start), count};
}

// For lists with their own count word: an empty list when the flag is clear.
template <typename Head> EntryList<Head> WalkCountedEntries(ByteReader& reader)
{
    auto count = reader.ReadU16();
    return WalkEntries<Head>(reader, count);
}

} // namespace

// A new field must be added here too. Reset works by assigning a default block, and the walk hands
// over its look-ahead through this operator, so a field left out would survive a Reset and get
// lost in that step. Apart from a converted text, the views point into the stream and are copied
// as they are.
CFTextBlock& CFTextBlock::operator=(const CFTextBlock& other)
{
    if (this == &other)
        return *this;
    next_ = other.next_;
    region_ = other.region_;
    std::memcpy(offsets_, other.offsets_, sizeof(offsets_));
    charCount_ = other.charCount_;
    restLength_ = other.restLength_;
    unitSize_ = other.unitSize_;
    flags_ = other.flags_;
    codePage_ = other.codePage_;
    // A widened text lives in the shared block, which this copy now holds as well.
    conversion_ = other.conversion_;
    text_ = other.text_;
    rawText_ = other.rawText_;
    textConverted_ = other.textConverted_;
    runs_ = other.runs_;
    charFormats_ = other.charFormats_;
    paragraphs_ = other.paragraphs_;
    paraFormats_ = other.paraFormats_;
    objectItems_ = other.objectItems_;
    tableRows_ = other.tableRows_;
    cellFormats_ = other.cellFormats_;
    marks_ = other.marks_;
    charFormatExtensions_ = other.charFormatExtensions_;
    codePageRecord_ = other.codePageRecord_;
    paraFormatExtensions_ = other.paraFormatExtensions_;
    runExtensions_ = other.runExtensions_;
    paragraphExtensions_ = other.paragraphExtensions_;
    nestedRows_ = other.nestedRows_;
    objectRecords_ = other.objectRecords_;
    sectionRefs_ = other.sectionRefs_;
    stringCount_ = other.stringCount_;
    stringBytes_ = other.stringBytes_;
    strings_ = other.strings_;
    stringsCollected_ = other.stringsCollected_;
    return *this;
}

void CFTextBlock::Reset()
{
    // The assignment below puts defaults into all fields, next_ included, so what must stay is
    // moved aside first. text_ is empty afterwards, even though conversion_ still holds the
    // widened units.
    auto conversion = std::move(conversion_);
    auto strings = std::move(strings_);
    auto collected = stringsCollected_;
    *this = CFTextBlock();
    conversion_ = std::move(conversion);
    strings_ = std::move(strings);
    stringsCollected_ = collected;
}

void CFTextBlock::Clear()
{
    Reset();
    conversion_.Release();
    strings_.clear();
    stringsCollected_ = false;
}

void CFTextBlock::Parse(std::span<const std::uint8_t> bytes, bool collectStrings)
{
    // `bytes` may be this block's own next_ or region_. The span came by value, so clearing the
    // fields does not change it.
    Clear();
    auto offset = [](BlockPart part) { return static_cast<int>(part); };

    ByteReader head(bytes);
    const auto& blockHead = head.Read<TextBlockHead>();
    charCount_ = blockHead.charCount;
    unitSize_ = blockHead.textKind == static_cast<std::uint16_t>(TextKind::Utf16) ? 2 : 1;
    offsets_[offset(BlockPart::Text)] = static_cast<std::uint32_t>(head.Offset());
    // The final paragraph mark adds one unit: 5 characters take 6 bytes as 8-bit text and 12 as
    // UTF-16.
    auto textBytes = head.TakeBytes(std::size_t{charCount_ + 1} * unitSize_);
    offsets_[offset(BlockPart::RestLength)] = static_cast<std::uint32_t>(head.Offset());
    restLength_ = head.ReadU32();
    const auto tablesStart = head.Offset();
    // A block without runs, formats or paragraphs is unusable input, whatever its length says.
    offsets_[offset(BlockPart::Counts)] = static_cast<std::uint32_t>(tablesStart);
    const auto& counts = head.Read<TextBlockCounts>();
    if (counts.runCount == 0 || counts.charFormatCount == 0 || counts.paragraphCount == 0 ||
        counts.paraFormatCount == 0)
        ThrowFilterError(FilterResult::BadInput);
    flags_ = counts.flags;
    // restLength_ counts from just after its own field, so it includes the counts. Comparing it
    // with the bytes left, instead of adding it to tablesStart, cannot overflow.
    if (restLength_ > bytes.size() - tablesStart)
        head.Fail();
    // Everything after restLength must stand inside the L bytes that it announces.
    region_ = bytes.first(tablesStart + restLength_);
    // The next block begins where restLength_ says, even when the parts read below end earlier;
    // BlockLength() gives that earlier end.
    next_ = bytes.subspan(region_.size());

    // The tables get a reader of their own that ends with region_. The first one reaches to the
    // end of the stream and would run on into the following block without failing.
    ByteReader reader(region_);
    reader.Skip(tablesStart);
    reader.Skip(sizeof(TextBlockCounts));

    // Called before the count or flag of an optional part is tested, so an absent part gets the
    // same offset as the part after it.
    auto mark = [&](BlockPart part) { offsets_[offset(part)] = static_cast<std::uint32_t>(reader.Offset()); };
    mark(BlockPart::Runs);
    runs_ = reader.Take<RunRecord>(counts.runCount);
    mark(BlockPart::CharFormats);
    charFormats_ = reader.Take<CharFormat>(counts.charFormatCount);
    mark(BlockPart::Paragraphs);
    paragraphs_ = reader.Take<ParagraphRecord>(counts.paragraphCount);
    mark(BlockPart::ParaFormats);
    paraFormats_ = reader.Take<ParaFormat>(counts.paraFormatCount);
    mark(BlockPart::ObjectItems);
    objectItems_ = WalkEntries<ObjectItemHead>(reader, counts.objectItemCount);
    mark(BlockPart::TableRows);
    if (counts.tableRowCount != 0)
        tableRows_ = WalkEntries<TableRowRecord>(reader, counts.tableRowCount);
    mark(BlockPart::CellFormats);
    // Without table rows a nonzero cellFormatCount is ignored, and the marks are read from this
    // same offset.
    if (counts.tableRowCount != 0)
        cellFormats_ = reader.Take<BlockCellFormat>(counts.cellFormatCount);
    mark(BlockPart::Marks);
    marks_ = WalkEntries<MarkRecord>(reader, counts.markCount);

    mark(BlockPart::CharFormatExtensions);
    // This extension table has no count word of its own; its length comes from the table that it
    // extends. The same holds for the paragraph format, run and paragraph extensions below.
    if (Has(BlockFlag::CharFormatExtensions))
        charFormatExtensions_ = reader.Take<CharFormatExtension>(counts.charFormatCount);
    mark(BlockPart::CodePage);
    if (Has(BlockFlag::CodePage)) {
        // The record is read for a UTF-16 block too, since the reader must get past it, but
        // codePage_ then stays 0.
        codePageRecord_ = &reader.Read<CodePageRecord>();
        if (unitSize_ == 1) {
            codePage_ = codePageRecord_->codePage;
            // Windows-1252 is accepted without asking the platform, because Widen8BitText has a
            // separate path for it. A page of 0, or one the platform rejects, is replaced by the
            // system's ANSI code page.
            if (codePage_ != platform::kCodePageWindows1252 &&
                (codePage_ == 0 || !platform::IsValidCodePage(codePage_)))
                codePage_ = platform::AnsiCodePage();
        }
    }
    mark(BlockPart::ParaFormatExtensions);
    if (Has(BlockFlag::ParaFormatExtensions))
        paraFormatExtensions_ = reader.Take<ParaFormatExtension>(counts.paraFormatCount);
    mark(BlockPart::RunExtensions);
    if (Has(BlockFlag::RunExtensions))
        runExtensions_ = reader.Take<RunExtension>(counts.runCount);
    mark(BlockPart::ParagraphExtensions);
    if (Has(BlockFlag::ParagraphExtensions))
        paragraphExtensions_ = reader.Take<ParagraphExtension>(counts.paragraphCount);
    mark(BlockPart::NestedRows);
    if (Has(BlockFlag::NestedRows))
        nestedRows_ = WalkCountedEntries<TableRowRecord>(reader);
    mark(BlockPart::ObjectRecords);
    if (Has(BlockFlag::ObjectRecords))
        objectRecords_ = WalkCountedEntries<ObjectRecord>(reader);
    mark(BlockPart::SectionRefs);
    if (Has(BlockFlag::SectionRefs)) {
        auto count = reader.ReadU16();
        sectionRefs_ = reader.Take<SectionRefRecord>(count);
    }
    mark(BlockPart::StringList);
    if (Has(BlockFlag::StringList)) {
        stringCount_ = reader.ReadU16();
        auto start = reader.Offset();
        for (std::uint32_t i = 0; i < stringCount_; ++i) {
            // The strings are stepped over even when nobody wants them: only their NULs tell where
            // the list ends.
            auto text = reader.TakeUtf16z();
            if (collectStrings)
                strings_.push_back(std::move(text));
        }
        stringBytes_ = region_.subspan(start, reader.Offset() - start);
    }
    stringsCollected_ = collectStrings;
    mark(BlockPart::End);

    if (unitSize_ == 1) {
        Widen8BitText(textBytes);
    } else if (reinterpret_cast<std::uintptr_t>(textBytes.data()) % alignof(char16_t) == 0) {
        text_ = {reinterpret_cast<const char16_t*>(textBytes.data()), charCount_ + 1};
    } else {
        // The text stands at an odd address: read it unit by unit into the conversion buffer.
        auto* out = reinterpret_cast<char16_t*>(conversion_.Resize((charCount_ + 1) * 2, 0));
        for (std::size_t i = 0; i <= charCount_; ++i)
            out[i] = static_cast<char16_t>(textBytes[2 * i] | (textBytes[2 * i + 1] << 8));
        text_ = {out, charCount_ + 1};
        textConverted_ = true;
    }
}

void CFTextBlock::Widen8BitText(std::span<const std::uint8_t> raw)
{
    rawText_ = raw;
    auto* out = reinterpret_cast<char16_t*>(conversion_.Resize(
        2 * charCount_ + 2, CFSharedBuffer::ResizeZeroAll | CFSharedBuffer::ResizeZeroTail));
    // The final unit is not converted from `raw` and stays 0, as do the units that a multi-byte
    // text leaves over. If 10 bytes hold two double-byte characters and six single ones, 8 units
    // are written, the last paragraph must end at 9, and text_ still spans 11 units.
    std::memset(out, 0, 2 * std::size_t{charCount_} + 2);
    text_ = {out, charCount_ + 1};
    textConverted_ = true;
    if (charCount_ == 0)
        return;
    if (codePage_ == platform::kCodePageWindows1252) {
        WidenCp1252(raw.data(), out, charCount_);
        return;
    }
    // codePage_ is still 0 here when the block has no code-page record.
    auto codePage = codePage_ == 0 ? platform::AnsiCodePage() : codePage_;
    std::u16string wide;
    // The size test keeps the copy below inside the buffer. A failed or overlong conversion counts
    // as empty text, which the last test then rejects unless the last paragraph ends at 1.
    if (!platform::CodePageToWide({reinterpret_cast<const char*>(raw.data()), charCount_}, codePage, wide) ||
        wide.size() > charCount_)
        wide.clear();
    std::copy(wide.begin(), wide.end(), out);
    // The paragraphs count UTF-16 characters, so the conversion must give exactly as many.
    if (wide.size() + 1 != paragraphs_.back().end)
        ThrowFilterError(FilterResult::General);
}

// ---- The exporter's walk ----

void CFTextBlockWalk::Start(std::span<const std::uint8_t> first, std::uint32_t blockCount)
{
    current_.Clear();
    lookAhead_.Clear();
    lookAheadValid_ = false;
    // Has to follow Clear, which forgets next_ as well.
    current_.SetNext(first);
    blocksLeft_ = blockCount + 1; // the first NextTextBlock makes the first block current
}

void CFTextBlockWalk::NextTextBlock(bool collectStrings)
{
    // The blocks of the story are counted; what follows the last of them is no block.
    if (blocksLeft_ <= 1)
        ThrowFilterError(FilterResult::General);
    // For a story of 2 blocks Start sets 3; two steps bring it to 2 and then 1, and a third step
    // raises.
    --blocksLeft_;
    if (lookAheadValid_) {
        if (collectStrings && !lookAhead_.StringsCollected() && lookAhead_.StringCount() != 0) {
            // Region() ends with the block itself, so parsing it again leaves next_ empty. The
            // true continuation is saved first and put back.
            auto next = lookAhead_.Next();
            lookAhead_.Parse(lookAhead_.Region(), true);
            lookAhead_.SetNext(next);
        }
        // The copy shares the conversion buffer, so clearing lookAhead_ below does not take the
        // text away from current_.
        current_ = lookAhead_;
    } else {
        current_.ParseNext(collectStrings);
    }
    lookAheadValid_ = false;
    lookAhead_.Clear();
}

const CFTextBlock* CFTextBlockWalk::PeekNext()
{
    if (!HasNext())
        return nullptr;
    if (!lookAheadValid_) {
        lookAhead_.Parse(current_.Next(), false);
        // Set only once Parse has returned, so a block that raised is not taken for a parsed one.
        // The result is valid until NextTextBlock, which clears the look-ahead.
        lookAheadValid_ = true;
    }
    return &lookAhead_;
}

bool CFTextBlockWalk::NextBlockContinuesMark(std::uint32_t openMarkId)
{
    if (openMarkId == 0)
        return false;
    const auto* next = PeekNext();
    // Run 0 exists, because Parse raises on a run count of 0.
    return next != nullptr && next->Runs()[0].markId == openMarkId;
}

// ---- The built-in empty block ----

namespace {

// The parts are written in the order in which Parse reads them. The five records after the counts
// take 20 + 50 + 6 + 62 + 80 = 218 of the 246 bytes; the array size must change with the parts,
// since the rest length is computed from it.
std::array<std::uint8_t, 246> MakeEmptyBlock()
{
    std::array<std::uint8_t, 246> bytes{};
    ByteWriter out(bytes);
    auto& head = out.Emplace<TextBlockHead>();
    head.charCount = 0;
    head.textKind = static_cast<std::uint16_t>(TextKind::Utf16);
    // The text of no characters is just its final paragraph mark, one UTF-16 unit.
    out.PutU16(0);
    // Leaves out the four bytes of the length field itself, as Parse counts from behind it.
    out.PutU32(static_cast<std::uint32_t>(bytes.size() - out.Offset() - 4));
    auto& counts = out.Emplace<TextBlockCounts>();
    counts.runCount = 1;
    counts.charFormatCount = 1;
    counts.paragraphCount = 1;
    counts.paraFormatCount = 1;
    counts.flags = static_cast<std::uint16_t>(BlockFlag::CharFormatExtensions);
    auto& run = out.Emplace<RunRecord>();
    run.charFormatIndex = 1;
    // Positions count from 1, so in an empty text the paragraph mark stands at 1, and the
    // paragraph below both starts and ends there.
    run.start = 1;
    run.textColor = kAutoTextColor;
    run.backColor = kNoBackColor;
    auto& format = out.Emplace<CharFormat>();
    format.font.height = -200;
    format.font.weight = kWeightNormal;
    format.font.quality = 2;
    format.font.pitchAndFamily = kFamilyRoman | kVariablePitch;
    std::memcpy(format.faceName8, "Arial", 5);
    auto& paragraph = out.Emplace<ParagraphRecord>();
    paragraph.paraFormatIndex = 1;
    paragraph.start = 1;
    paragraph.end = 1;
    auto& paraFormat = out.Emplace<ParaFormat>();
    paraFormat.lineSpacing = 100;
    for (int i = 0; i < kTabStopCount; ++i) {
        paraFormat.tabs[i].kind = static_cast<std::uint8_t>(TabKind::Left);
        // The stops lie 1134 twips, about 2 cm, apart: 1134, 2268 and so on to 15876. The last is
        // below kTabListEnd, so all of them count as real stops.
        paraFormat.tabs[i].position = static_cast<std::uint16_t>(1134 * (i + 1));
    }
    auto& extension = out.Emplace<CharFormatExtension>();
    constexpr std::u16string_view arial = u"Arial";
    for (std::size_t i = 0; i < arial.size(); ++i)
        extension.faceName[i] = arial[i];
    return bytes;
}

} // namespace

std::span<const std::uint8_t> BuiltInEmptyBlock()
{
    // Built on the first call and kept at one address, which IsBuiltInEmptyBlock compares; views
    // parsed from it stay valid until the program ends.
    static const auto block = MakeEmptyBlock();
    return block;
}
