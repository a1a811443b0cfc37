// CFSharedBuffer: a reference-counted byte buffer whose copies share one block.
//
// It is not copied when written to: a holder that changes bytes that others share unshares the
// block first (ResizeUnshare, or CopyFrom). The block is one heap allocation: a 32-bit reference
// count, an unused 32-bit word, then the data bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

class CFSharedBuffer
{
public:
    // Flags of Resize.
    enum ResizeFlags : std::uint32_t
    {
        ResizeZeroTail = 1, // bytes beyond the kept contents are zeroed
        ResizeZeroAll = 2,  // at the end, the bytes that the buffer held are zeroed
        ResizeExact = 4,    // when shrinking, the storage shrinks to exactly the new size
        ResizeDiscard = 8,  // the old contents are not needed
        ResizeUnshare = 16, // a block shared with another buffer is not written in place
    };

    CFSharedBuffer() = default;
    // Shares the other buffer's block.
    CFSharedBuffer(const CFSharedBuffer& other);
    // Takes the other buffer's block.
    CFSharedBuffer(CFSharedBuffer&& other) noexcept;
    ~CFSharedBuffer() { Release(); }

    // Shares the other buffer's block (and takes its growth step).
    CFSharedBuffer& operator=(const CFSharedBuffer& other);
    CFSharedBuffer& operator=(CFSharedBuffer&& other) noexcept
    {
        Take(other);
        return *this;
    }

    // The block's reference count, 0 without a block.
    std::uint32_t RefCount() const;
    // Gives up this buffer's reference; the growth step stays.
    void Release() noexcept;
    // Moves the other buffer's block, size, capacity and growth step into this one.
    void Take(CFSharedBuffer& other) noexcept;
    // Changes the size; returns the data pointer (null when the buffer ends without a block).
    // Raises std::bad_alloc when a new block cannot be had.
    std::uint8_t* Resize(std::uint32_t newSize, std::uint32_t flags);
    // Makes this buffer an unshared copy of the other one's bytes.
    void CopyFrom(const CFSharedBuffer& other);

    std::uint8_t* Data() const { return data_; }
    std::uint32_t Size() const { return size_; }
    std::uint32_t Capacity() const { return capacity_; }
    std::uint32_t GrowthStep() const { return growthStep_; }
    void SetGrowthStep(std::uint32_t step) { growthStep_ = step; }
    bool Empty() const { return size_ == 0; }
    std::span<std::uint8_t> Bytes() const { return {data_, size_}; }

    // A new block with room for n data bytes and count 1; raises std::bad_alloc.
    static void* NewBlock(std::uint32_t n);

private:
    void Attach(void* block, std::uint32_t capacity);
    // Points this buffer, released before, at the other's block, size, capacity and growth step.
    void CopyFields(const CFSharedBuffer& other) noexcept;

    std::uint8_t* data_ = nullptr;
    void* block_ = nullptr;
    std::uint32_t size_ = 0;
    std::uint32_t capacity_ = 0;
    std::uint32_t growthStep_ = 0;
};
