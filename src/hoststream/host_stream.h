// The outer layout of a host document stream: the header, the main story's text blocks, a
// reserved word, the document settings record and the section table (and, in streams the host
// writes, an area of extra records).
#pragma once

#include "hoststream/byte_io.h"
#include "hoststream/records.h"

#include <cstdint>
#include <span>

inline constexpr std::uint32_t kHostStreamHeaderSize = sizeof(HostStreamHeader);

// Where the parts of a checked stream stand; offsets are from the stream's first byte.
struct HostStreamLayout
{
    std::span<const std::uint8_t> stream;
    std::uint16_t version = 0;
    std::uint16_t blockCount = 0;
    std::uint32_t firstBlock = 0; // the header's headerLength
    std::uint16_t extraCount = 0;
    std::uint32_t extraOffset = 0;
    std::uint32_t settingsStart = 0; // the reserved word before the settings record
    std::uint32_t settingsSize = 0;  // S, the bytes after the size word
    std::uint32_t sectionTable = 0;  // the section count word

    std::span<const std::uint8_t> FirstBlock() const { return stream.subspan(firstBlock); }
    // The S bytes of the settings record, cut at the stream's end.
    std::span<const std::uint8_t> SettingsRecord() const;
    // From the section count word to the end of the stream.
    std::span<const std::uint8_t> SectionTable() const { return stream.subspan(sectionTable); }
};

// Checks a header: a version above 1500 raises 10; below 1400, no text block, or a header length
// below 14 raises 1; fewer than 14 bytes raise 1.
const HostStreamHeader& CheckHostStreamHeader(std::span<const std::uint8_t> stream);

// Checks the stream (fewer than 15 bytes raise 1, then the header) and finds its parts. With
// extra records the settings record stands behind them; otherwise behind the main story's text
// blocks, each of which is parsed and so checked (1 or 9). A section table that does not fit in
// the stream raises 9.
HostStreamLayout ReadHostStreamLayout(std::span<const std::uint8_t> stream);

// The header of a stream that the import writes.
void WriteHostStreamHeader(ByteWriter& out, std::uint16_t version, std::uint16_t blockCount);
