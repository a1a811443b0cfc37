// Objects added to a text block after it was written: floating object records (the block's
// object-record list) and inline objects placed in the line (an object item with its U+0001).
//
// Floating objects are laid out once their story has become blocks, because their positions
// depend on the written text. A block may receive thousands of them, so the additions are
// collected first and the block is rebuilt once, every count, size and position kept
// consistent. Positions given here are those of the block as it was written.
#pragma once

#include "frame/shared_buffer.h"
#include "hoststream/records.h"

#include <cstdint>
#include <span>
#include <vector>

class BlockObjectInsertions
{
public:
    // A zeroed floating record of `size` bytes (the 60-byte head and its payload) whose payload
    // size is already set, for the caller to fill; empty when `size` leaves no room for a
    // payload. The
    // record's anchor position is read as a position of the block as written, and follows the
    // inline objects added before it. The span is valid until the next addition.
    std::span<std::uint8_t> AddObjectRecord(std::uint32_t size);
    // A zeroed object item of `size` bytes (the 20-byte head and its payload) whose payload size
    // is already set; its U+0001 goes before the character at `position` (beyond the text: before
    // the final paragraph mark). Objects added at one position keep the order of these calls.
    std::span<std::uint8_t> AddInlineObject(std::uint32_t size, std::uint32_t position);

    bool Empty() const { return records_.empty() && inlines_.empty(); }
    std::size_t RecordCount() const { return records_.size(); }
    std::size_t InlineCount() const { return inlines_.size(); }

    // Rebuilds `block` (a block as the story writer makes it: UTF-16 text) with every addition,
    // and forgets them. Raises 9 when the text would no longer fit 16-bit positions or the block
    // its 32-bit sizes, 1 or 9 when the block does not parse.
    void Apply(CFSharedBuffer& block);

private:
    struct Inline
    {
        std::uint32_t position = 0;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<std::vector<std::uint8_t>> records_;
    std::vector<Inline> inlines_;
};

// The object data (the storage) when `payload` (an object's payload after its head) is an
// embedded-object archive, else nothing. The archive's first word is taken in both forms it comes
// in: the payload's size less 4, as the host writes it, and less 16 (the archive up to the end of
// its data, without the four trailing words), as the import writes it. The data must lie inside
// the payload. Each payload is judged on its own bytes.
std::span<const std::uint8_t> ObjectArchiveStorage(std::span<const std::uint8_t> payload);
