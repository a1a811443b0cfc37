#include "hoststream/host_stream.h"

#include "hoststream/text_block.h"

std::span<const std::uint8_t> HostStreamLayout::SettingsRecord() const
{
    auto start = std::size_t{settingsStart} + 8;
    if (start > stream.size())
        return {};
    auto rest = stream.subspan(start);
    return rest.first(std::min<std::size_t>(rest.size(), settingsSize));
}

const HostStreamHeader& CheckHostStreamHeader(std::span<const std::uint8_t> stream)
{
    ByteReader reader(stream, FilterResult::BadInput);
    const auto& header = reader.Read<HostStreamHeader>();
    if (header.version > kHighestHostVersion)
        ThrowFilterError(FilterResult::BadVersion);
    if (header.version < kLowestHostVersion || header.blockCount == 0 ||
        header.headerLength < kHostStreamHeaderSize)
        ThrowFilterError(FilterResult::BadInput);
    return header;
}

HostStreamLayout ReadHostStreamLayout(std::span<const std::uint8_t> stream)
{
    if (stream.size() <= kHostStreamHeaderSize)
        ThrowFilterError(FilterResult::BadInput);
    const auto& header = CheckHostStreamHeader(stream);

    HostStreamLayout layout;
    layout.stream = stream;
    layout.version = header.version;
    layout.blockCount = header.blockCount;
    layout.firstBlock = header.headerLength;
    layout.extraCount = header.extraCount;
    layout.extraOffset = header.extraOffset;

    // Everything below is found by walking the stream; a walk that leaves it is damage. The
    // blocks begin inside the stream even when the extra records lead past them.
    if (layout.firstBlock > stream.size())
        ThrowFilterError(FilterResult::General);
    std::size_t position = 0;
    if (layout.extraCount != 0) {
        if (layout.extraOffset > stream.size())
            ThrowFilterError(FilterResult::General);
        ByteReader reader(stream.subspan(layout.extraOffset));
        for (std::uint32_t i = 0; i < layout.extraCount; ++i) {
            const auto& head = reader.Read<ExtraRecordHead>();
            if (head.PayloadSize() > reader.Remaining())
                reader.Fail();
            reader.Skip(head.payloadSize);
        }
        position = layout.extraOffset + reader.Offset();
    } else {
        CFTextBlock block;
        block.SetNext(stream.subspan(layout.firstBlock));
        for (std::uint32_t i = 0; i < layout.blockCount; ++i)
            block.ParseNext();
        position = stream.size() - block.Next().size();
    }

    ByteReader reader(stream.subspan(position));
    reader.ReadU32(); // reserved
    layout.settingsStart = static_cast<std::uint32_t>(position);
    layout.settingsSize = reader.ReadU32();
    // The section table follows the S bytes, whether or not the record itself is usable.
    if (layout.settingsSize > reader.Remaining())
        reader.Fail();
    reader.Skip(layout.settingsSize);
    if (reader.Remaining() < 2)
        reader.Fail();
    layout.sectionTable = static_cast<std::uint32_t>(position + reader.Offset());
    return layout;
}

void WriteHostStreamHeader(ByteWriter& out, std::uint16_t version, std::uint16_t blockCount)
{
    auto& header = out.Emplace<HostStreamHeader>();
    header.version = version;
    header.blockCount = blockCount;
    header.headerLength = kHostStreamHeaderSize;
}
