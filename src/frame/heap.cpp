#include "frame/heap.h"

#include "platform/heap.h"

#include <atomic>
#include <mutex>
#include <new>

namespace {

std::atomic<platform::HeapHandle> heap{nullptr};
bool ownHeap = false;

// The heap as the allocation calls see it: null when there is no heap yet or while allocations
// are counted, so that both cases cost the usual path nothing beyond the one test it makes anyway.
std::atomic<platform::HeapHandle> fastHeap{nullptr};

std::atomic<bool> counting{false};
std::atomic<std::uint64_t> counted{0};
std::atomic<std::uint64_t> failAtNumber{0};
std::atomic<bool> failureHappened{false};

void PublishFastHeap()
{
    fastHeap.store(counting.load(std::memory_order_acquire) ? nullptr : heap.load(std::memory_order_acquire),
                   std::memory_order_release);
}

// Constant-initialised, so usable by operator new before any dynamic initialiser has run.
std::mutex heapMutex;

} // namespace

bool InitHeap(std::size_t initialSize)
{
    if (heap.load(std::memory_order_acquire) != nullptr)
        return true;
    std::lock_guard lock(heapMutex);
    if (heap.load(std::memory_order_relaxed) != nullptr)
        return true;
    if (platform::HeapHandle runtime = platform::RuntimeHeap(); runtime != nullptr) {
        ownHeap = false;
        heap.store(runtime, std::memory_order_release);
        PublishFastHeap();
        return true;
    }
    if (platform::HeapHandle own = platform::CreatePrivateHeap(initialSize); own != nullptr) {
        ownHeap = true;
        heap.store(own, std::memory_order_release);
        PublishFastHeap();
        return true;
    }
    return false;
}

void DoneHeap()
{
    std::lock_guard lock(heapMutex);
    fastHeap.store(nullptr, std::memory_order_release);
    platform::HeapHandle current = heap.exchange(nullptr);
    if (current != nullptr && ownHeap)
        platform::DestroyPrivateHeap(current);
    ownHeap = false;
}

bool HasHeap()
{
    return heap.load(std::memory_order_acquire) != nullptr;
}

namespace {

// The heap for an allocation that the fast path did not serve: makes the heap when there is none,
// and numbers the allocation while counting. Null when the allocation is to fail.
platform::HeapHandle SlowPathHeap() noexcept
{
    platform::HeapHandle current = heap.load(std::memory_order_acquire);
    if (current == nullptr) {
        if (!InitHeap(1))
            return nullptr;
        current = heap.load(std::memory_order_acquire);
    }
    if (counting.load(std::memory_order_acquire)) {
        const std::uint64_t number = counted.fetch_add(1, std::memory_order_acq_rel) + 1;
        if (number == failAtNumber.load(std::memory_order_acquire)) {
            failureHappened.store(true, std::memory_order_release);
            return nullptr;
        }
    }
    return current;
}

} // namespace

void* HeapAllocSafe(std::size_t size, std::uint32_t flags) noexcept
{
    // A request of 0 bytes still gets a block of its own, as operator new requires.
    const std::size_t bytes = size == 0 ? 1 : size;
    const bool zeroFill = (flags & kHeapZeroMemory) != 0;
    if (platform::HeapHandle current = fastHeap.load(std::memory_order_acquire); current != nullptr)
        [[likely]]
        return platform::HeapAllocate(current, bytes, zeroFill);
    platform::HeapHandle current = SlowPathHeap();
    return current != nullptr ? platform::HeapAllocate(current, bytes, zeroFill) : nullptr;
}

void* HeapNew(std::size_t size, std::uint32_t flags)
{
    void* block = HeapAllocSafe(size, flags);
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
}

void HeapDelete(void* block) noexcept
{
    platform::HeapHandle current = heap.load(std::memory_order_acquire);
    if (block != nullptr && current != nullptr)
        platform::HeapRelease(current, block);
}

void* HeapAllocAlignedSafe(std::size_t size, std::size_t alignment) noexcept
{
    if (alignment == 0 || (alignment & (alignment - 1)) != 0)
        return nullptr;
    platform::HeapHandle current = fastHeap.load(std::memory_order_acquire);
    if (current == nullptr) [[unlikely]]
        current = SlowPathHeap();
    return current != nullptr ? platform::HeapAllocateAligned(current, size, alignment) : nullptr;
}

void* HeapNewAligned(std::size_t size, std::size_t alignment)
{
    void* block = HeapAllocAlignedSafe(size, alignment);
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
}

void HeapDeleteAligned(void* block) noexcept
{
    platform::HeapHandle current = heap.load(std::memory_order_acquire);
    if (block != nullptr && current != nullptr)
        platform::HeapReleaseAligned(current, block);
}

void HeapStartCounting(std::uint64_t failAt) noexcept
{
    std::lock_guard lock(heapMutex);
    counted.store(0, std::memory_order_release);
    failAtNumber.store(failAt, std::memory_order_release);
    failureHappened.store(false, std::memory_order_release);
    counting.store(true, std::memory_order_release);
    PublishFastHeap();
}

std::uint64_t HeapStopCounting() noexcept
{
    std::lock_guard lock(heapMutex);
    counting.store(false, std::memory_order_release);
    failAtNumber.store(0, std::memory_order_release);
    PublishFastHeap();
    return counted.load(std::memory_order_acquire);
}

bool HeapCountedFailureHappened() noexcept
{
    return failureHappened.load(std::memory_order_acquire);
}
