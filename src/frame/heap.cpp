#include "frame/heap.h"

#include "platform/heap.h"

#include <atomic>
#include <mutex>
#include <new>

namespace {

std::atomic<platform::HeapHandle> heap{nullptr};
bool ownHeap = false;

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
        return true;
    }
    if (platform::HeapHandle own = platform::CreatePrivateHeap(initialSize); own != nullptr) {
        ownHeap = true;
        heap.store(own, std::memory_order_release);
        return true;
    }
    return false;
}

void DoneHeap()
{
    std::lock_guard lock(heapMutex);
    platform::HeapHandle current = heap.exchange(nullptr);
    if (current != nullptr && ownHeap)
        platform::DestroyPrivateHeap(current);
    ownHeap = false;
}

bool HasHeap()
{
    return heap.load(std::memory_order_acquire) != nullptr;
}

void* HeapAllocSafe(std::size_t size, std::uint32_t flags) noexcept
{
    platform::HeapHandle current = heap.load(std::memory_order_acquire);
    if (current == nullptr) {
        if (!InitHeap(1))
            return nullptr;
        current = heap.load(std::memory_order_acquire);
    }
    // A request of 0 bytes still gets a block of its own, as operator new requires.
    return platform::HeapAllocate(current, size == 0 ? 1 : size, (flags & kHeapZeroMemory) != 0);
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
    platform::HeapHandle current = heap.load(std::memory_order_acquire);
    if (current == nullptr) {
        if (!InitHeap(1))
            return nullptr;
        current = heap.load(std::memory_order_acquire);
    }
    return platform::HeapAllocateAligned(current, size, alignment);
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
