#include "frame/shared_buffer.h"

#include "frame/heap.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

namespace {

struct BlockHeader
{
    std::uint32_t refCount;
    std::uint32_t unused;
};
static_assert(sizeof(BlockHeader) == 8);

std::uint32_t& CountOf(void* block)
{
    return static_cast<BlockHeader*>(block)->refCount;
}

std::uint8_t* DataOf(void* block)
{
    return static_cast<std::uint8_t*>(block) + sizeof(BlockHeader);
}

} // namespace

CFSharedBuffer::CFSharedBuffer(const CFSharedBuffer& other)
    : data_(other.data_), block_(other.block_), size_(other.size_), capacity_(other.capacity_),
      growthStep_(other.growthStep_)
{
    if (block_ != nullptr)
        std::atomic_ref<std::uint32_t>(CountOf(block_)).fetch_add(1);
}

CFSharedBuffer::CFSharedBuffer(CFSharedBuffer&& other) noexcept
{
    Take(other);
}

CFSharedBuffer& CFSharedBuffer::operator=(const CFSharedBuffer& other)
{
    if (&other == this)
        return *this;
    if (other.block_ != nullptr)
        std::atomic_ref<std::uint32_t>(CountOf(other.block_)).fetch_add(1);
    Release();
    CopyFields(other);
    return *this;
}

void CFSharedBuffer::CopyFields(const CFSharedBuffer& other) noexcept
{
    data_ = other.data_;
    block_ = other.block_;
    size_ = other.size_;
    capacity_ = other.capacity_;
    growthStep_ = other.growthStep_;
}

std::uint32_t CFSharedBuffer::RefCount() const
{
    if (block_ == nullptr)
        return 0;
    return std::atomic_ref<std::uint32_t>(CountOf(block_)).load();
}

void* CFSharedBuffer::NewBlock(std::uint32_t n)
{
    if (n > SIZE_MAX - sizeof(BlockHeader))
        throw std::bad_alloc();
    void* block = HeapNew(std::size_t{n} + sizeof(BlockHeader), kHeapZeroMemory);
    CountOf(block) = 1;
    return block;
}

void CFSharedBuffer::Release() noexcept
{
    if (block_ != nullptr && HasHeap()) {
        const std::uint32_t before = std::atomic_ref<std::uint32_t>(CountOf(block_)).fetch_sub(1);
        if (static_cast<std::int32_t>(before) <= 1)
            HeapDelete(block_);
    }
    data_ = nullptr;
    block_ = nullptr;
    size_ = 0;
    capacity_ = 0;
}

void CFSharedBuffer::Take(CFSharedBuffer& other) noexcept
{
    if (&other == this)
        return;
    Release();
    CopyFields(other);
    other.data_ = nullptr;
    other.block_ = nullptr;
    other.size_ = 0;
    other.capacity_ = 0;
    other.growthStep_ = 0;
}

void CFSharedBuffer::Attach(void* block, std::uint32_t capacity)
{
    block_ = block;
    data_ = DataOf(block);
    capacity_ = capacity;
}

std::uint8_t* CFSharedBuffer::Resize(std::uint32_t newSize, std::uint32_t flags)
{
    const std::uint32_t n = newSize;
    const std::uint32_t old = size_;
    const bool unshare = (flags & ResizeUnshare) != 0 && n > 0 && RefCount() > 1;
    if (n <= capacity_ && !unshare) {
        if (n >= old) {
            // The bytes between the old and the new size are whatever the block holds there.
        } else if (n == 0) {
            Release();
        } else {
            if ((flags & ResizeZeroTail) != 0 && (flags & ResizeDiscard) != 0 && (flags & ResizeZeroAll) == 0)
                flags |= ResizeZeroAll;
            if ((flags & ResizeExact) != 0 && (flags & (ResizeZeroAll | ResizeDiscard)) != 0) {
                Release();
                Attach(NewBlock(n), n);
                size_ = n;
            } else if ((flags & ResizeExact) != 0) {
                void* block = NewBlock(n);
                std::memcpy(DataOf(block), data_, n);
                Release();
                Attach(block, n);
            } else if ((flags & (ResizeZeroTail | ResizeZeroAll)) != 0) {
                std::memset(data_ + n, 0, old - n);
            }
        }
    } else {
        // The spare capacity must not carry the size past what a 32-bit size can say.
        const std::uint64_t wanted = std::uint64_t{n} + growthStep_;
        if (wanted > UINT32_MAX)
            throw std::bad_alloc();
        const auto capacity = static_cast<std::uint32_t>(wanted);
        std::uint32_t kept = std::min(old, n);
        if ((flags & (ResizeZeroAll | ResizeDiscard)) != 0) {
            Release();
            kept = 0;
        }
        void* block = NewBlock(capacity);
        if (block_ != nullptr) {
            std::memcpy(DataOf(block), data_, kept);
            Release();
        }
        Attach(block, capacity);
        size_ = kept;
        if ((flags & (ResizeZeroTail | ResizeZeroAll)) != 0)
            std::memset(data_ + kept, 0, capacity - kept);
    }
    if ((flags & ResizeZeroAll) != 0 && size_ != 0 && n != 0)
        std::memset(data_, 0, size_);
    size_ = block_ != nullptr ? n : 0;
    return data_;
}

void CFSharedBuffer::CopyFrom(const CFSharedBuffer& other)
{
    // Copying a buffer from itself changes nothing (and must not discard its bytes first).
    if (&other == this)
        return;
    const std::uint32_t step = other.growthStep_;
    growthStep_ = 0;
    Resize(other.size_, ResizeDiscard | ResizeUnshare);
    if (other.size_ != 0)
        std::memcpy(data_, other.data_, other.size_);
    growthStep_ = step;
}
