// The global operator new and delete of the shipped library: every allocation of the filter
// comes from its heap, zero-filled. The version script keeps these symbols local, so the host's
// own allocations are not affected.
//
// Sanitizer builds keep the sanitizer's allocator instead: it checks every new against its
// delete, and its memory is not zero-filled, which shows that no code depends on zeroed memory.
// A program that must see the filter's heap behind operator new even then (the allocation-failure
// test) defines VK15_HEAP_BEHIND_NEW.
#include "frame/heap.h"

#include <cstddef>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define VK15_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VK15_ADDRESS_SANITIZER 1
#endif
#endif

#if !defined(VK15_ADDRESS_SANITIZER) || defined(VK15_HEAP_BEHIND_NEW)

void* operator new(std::size_t size)
{
    return HeapNew(size, kHeapZeroMemory);
}

void* operator new[](std::size_t size)
{
    return HeapNew(size, kHeapZeroMemory);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return HeapAllocSafe(size, kHeapZeroMemory);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return HeapAllocSafe(size, kHeapZeroMemory);
}

void* operator new(std::size_t size, std::align_val_t alignment)
{
    return HeapNewAligned(size, static_cast<std::size_t>(alignment));
}

void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return HeapNewAligned(size, static_cast<std::size_t>(alignment));
}

void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return HeapAllocAlignedSafe(size, static_cast<std::size_t>(alignment));
}

void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return HeapAllocAlignedSafe(size, static_cast<std::size_t>(alignment));
}

void operator delete(void* block) noexcept
{
    HeapDelete(block);
}

void operator delete[](void* block) noexcept
{
    HeapDelete(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    HeapDelete(block);
}

void operator delete[](void* block, std::size_t) noexcept
{
    HeapDelete(block);
}

void operator delete(void* block, const std::nothrow_t&) noexcept
{
    HeapDelete(block);
}

void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    HeapDelete(block);
}

void operator delete(void* block, std::align_val_t) noexcept
{
    HeapDeleteAligned(block);
}

void operator delete[](void* block, std::align_val_t) noexcept
{
    HeapDeleteAligned(block);
}

void operator delete(void* block, std::size_t, std::align_val_t) noexcept
{
    HeapDeleteAligned(block);
}

void operator delete[](void* block, std::size_t, std::align_val_t) noexcept
{
    HeapDeleteAligned(block);
}

void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept
{
    HeapDeleteAligned(block);
}

void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept
{
    HeapDeleteAligned(block);
}

#endif
