// Floating objects, laid out once their story has become text blocks: where each stands against
// the paragraph and table cell of its anchor, and the records that carry it in the block.
#pragma once

#include "hoststream/object_insert.h"
#include "hoststream/text_block.h"
#include "platform/memory.h"

#include <cstdint>

// The memory block of a text box's nested stream, which the host may read while it measures the
// box. The block belongs to the converter until the box is written, and a failure on the way
// frees it with the converter.
class TextBoxStreamBlock
{
public:
    TextBoxStreamBlock() = default;
    TextBoxStreamBlock(const TextBoxStreamBlock&) = delete;
    TextBoxStreamBlock& operator=(const TextBoxStreamBlock&) = delete;
    ~TextBoxStreamBlock() { Free(); }

    // A new zero-filled block, locked; raises 3 when it cannot be had.
    std::uint8_t* Allocate(std::uint32_t size);
    void Free();

    platform::MemoryHandle Handle() const { return handle_; }
    std::uint8_t* Bytes() const { return bytes_; }
    std::uint32_t Size() const { return size_; }

private:
    platform::MemoryHandle handle_ = platform::kNoMemory;
    std::uint8_t* bytes_ = nullptr;
    std::uint32_t size_ = 0;
};

struct FloatingState
{
    TextBoxStreamBlock textBoxStream;
    // The records and inline text boxes of the block being laid out, added to it at once.
    BlockObjectInsertions insertions;
};
