// Hand-made text blocks for the reader's tests: each part is written from its record
// declaration, and a test can damage any count or size.
#pragma once

#include "hoststream/records.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// One mark as Build writes it: a MarkRecord followed directly by data. A declaredLength other than
// all ones lets the record claim more or less data than follows.
struct RawMark
{
    std::uint16_t id = 1;
    MarkKind kind = MarkKind::Bookmark;
    std::vector<std::uint8_t> data;
    std::uint32_t declaredLength = 0xFFFFFFFF; // dataLength as written; all ones: the data's size
};

// The defaults describe a block around the text ab. The run, paragraph, character format and
// paragraph format counts set both the number in the head and the records written, so they agree;
// lastParagraphEnd, declaredLength in a mark and lengthDelta are there to make the block
// contradict itself.
struct RawBlock
{
    std::u16string text = u"ab"; // without the final mark
    std::string text8;           // used when eightBit
    bool eightBit = false;
    std::uint16_t runCount = 1;
    std::uint16_t charFormatCount = 1;
    std::uint16_t paragraphCount = 1;
    std::uint16_t paraFormatCount = 1;
    std::uint16_t lastParagraphEnd = 0;  // 0: n + 1
    std::vector<std::uint16_t> rowCells; // one row record per entry, with that many cells
    std::uint16_t cellFormatCount = 0;
    std::vector<RawMark> marks;
    std::uint16_t flags = static_cast<std::uint16_t>(BlockFlag::CharFormatExtensions);
    std::uint32_t codePage = 0;
    // refs, strings and codePage are written only when flags holds their bit; filling them alone
    // changes nothing.
    std::vector<SectionRefRecord> refs;
    std::vector<std::u16string> strings;
    std::uint32_t slack = 0;      // bytes after the last part, counted in restLength
    std::int32_t lengthDelta = 0; // added to restLength as written

    std::vector<std::uint8_t> Build() const
    {
        std::vector<std::uint8_t> out;
        // Appends a record's bytes as they lie in memory, so it suits only plain records without
        // pointers.
        auto put = [&out](const auto& record) {
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(&record);
            out.insert(out.end(), bytes, bytes + sizeof(record));
        };
        auto putU16 = [&](std::uint16_t v) { put(Le16(v)); };
        auto putU32 = [&](std::uint32_t v) { put(Le32(v)); };
        auto zeros = [&](std::size_t n) { out.insert(out.end(), n, 0); };

        TextBlockHead head{};
        auto n = eightBit ? text8.size() : text.size();
        // The count leaves out the final mark and is cut to 16 bits: 65537 units would be written
        // as 1.
        head.charCount = static_cast<std::uint16_t>(n);
        head.textKind = eightBit ? 0 : static_cast<std::uint16_t>(TextKind::Utf16);
        put(head);
        if (eightBit) {
            out.insert(out.end(), text8.begin(), text8.end());
            out.push_back(0);
        } else {
            for (auto unit : text)
                putU16(unit);
            putU16(0);
        }
        // The length is known only at the end, so 4 bytes are reserved here. An offset is kept and
        // not a pointer, because out moves in memory as it grows.
        auto lengthAt = out.size();
        putU32(0);

        TextBlockCounts counts{};
        counts.runCount = runCount;
        counts.charFormatCount = charFormatCount;
        counts.paragraphCount = paragraphCount;
        counts.paraFormatCount = paraFormatCount;
        counts.tableRowCount = static_cast<std::uint16_t>(rowCells.size());
        counts.cellFormatCount = cellFormatCount;
        counts.markCount = static_cast<std::uint16_t>(marks.size());
        counts.flags = flags;
        put(counts);
        for (std::uint16_t i = 0; i < runCount; ++i) {
            RunRecord run{};
            run.charFormatIndex = 1;
            run.start = 1;
            // The first run covers the n units without the final mark; further ones are empty and
            // also start at 1.
            run.length = static_cast<std::uint16_t>(i == 0 ? n : 0);
            put(run);
        }
        zeros(sizeof(CharFormat) * charFormatCount);
        for (std::uint16_t i = 0; i < paragraphCount; ++i) {
            ParagraphRecord paragraph{};
            paragraph.paraFormatIndex = 1;
            paragraph.start = 1;
            // Position n + 1 is the final mark, so ab ends at 3. With several paragraphs all of
            // them get this same span.
            paragraph.end = static_cast<std::uint16_t>(lastParagraphEnd != 0 ? lastParagraphEnd : n + 1);
            put(paragraph);
        }
        zeros(sizeof(ParaFormat) * paraFormatCount);
        for (auto cells : rowCells) {
            TableRowRecord row{};
            row.rows = 1;
            row.cells = cells;
            put(row);
            zeros(sizeof(TableCellRecord) * cells);
        }
        // Without rows the cell formats are left out, even if the head gives a count for them.
        if (!rowCells.empty())
            zeros(sizeof(BlockCellFormat) * cellFormatCount);
        for (const auto& mark : marks) {
            MarkRecord record{};
            record.id = mark.id;
            record.kind = static_cast<std::uint8_t>(mark.kind);
            record.dataLength = mark.declaredLength == 0xFFFFFFFF
                                    ? static_cast<std::uint32_t>(mark.data.size())
                                    : mark.declaredLength;
            put(record);
            out.insert(out.end(), mark.data.begin(), mark.data.end());
        }
        // From here on the flags alone tell which parts exist, and nothing in the bytes names a
        // part, so the order of these steps is the format the reader must find.
        if (HasFlag(flags, BlockFlag::CharFormatExtensions))
            zeros(sizeof(CharFormatExtension) * charFormatCount);
        if (HasFlag(flags, BlockFlag::CodePage)) {
            CodePageRecord record{};
            record.codePage = codePage;
            put(record);
        }
        if (HasFlag(flags, BlockFlag::ParaFormatExtensions))
            zeros(sizeof(ParaFormatExtension) * paraFormatCount);
        if (HasFlag(flags, BlockFlag::RunExtensions))
            zeros(sizeof(RunExtension) * runCount);
        if (HasFlag(flags, BlockFlag::ParagraphExtensions))
            zeros(sizeof(ParagraphExtension) * paragraphCount);
        if (HasFlag(flags, BlockFlag::NestedRows))
            putU16(0);
        if (HasFlag(flags, BlockFlag::ObjectRecords))
            putU16(0);
        if (HasFlag(flags, BlockFlag::SectionRefs)) {
            putU16(static_cast<std::uint16_t>(refs.size()));
            for (const auto& ref : refs)
                put(ref);
        }
        if (HasFlag(flags, BlockFlag::StringList)) {
            putU16(static_cast<std::uint16_t>(strings.size()));
            for (const auto& s : strings) {
                for (auto unit : s)
                    putU16(unit);
                putU16(0);
            }
        }
        zeros(slack);
        // restLength counts what follows the field itself, hence the 4. A negative lengthDelta
        // wraps in unsigned arithmetic and still subtracts: 100 with -1 becomes 99.
        auto rest =
            static_cast<std::uint32_t>(out.size() - lengthAt - 4) + static_cast<std::uint32_t>(lengthDelta);
        Le32 length(rest);
        std::memcpy(out.data() + lengthAt, &length, 4);
        return out;
    }
};

// Low byte first, closed by a NUL unit, so an empty text gives two zero bytes.
inline std::vector<std::uint8_t> Utf16Bytes(std::u16string_view text)
{
    std::vector<std::uint8_t> bytes;
    for (auto unit : text) {
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}
