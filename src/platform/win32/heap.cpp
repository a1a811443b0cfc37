// The filter's heap on Windows: the C run-time library's own Win32 heap, asked of the run-time
// library by name so that a run-time without the call still loads the filter (it then gets a
// private heap).
#include "platform/heap.h"

#include <cstdint>
#include <cstring>

#include <windows.h>

namespace platform {
namespace {

using GetHeapHandleFunction = std::intptr_t(__cdecl*)();

// The bytes in front of an aligned block that lead back to the heap block around it.
struct AlignedPrefix
{
    void* block;
};

} // namespace

HeapHandle RuntimeHeap()
{
    HMODULE runtime = ::GetModuleHandleA("msvcrt.dll");
    if (runtime == nullptr)
        return nullptr;
    const auto getHeapHandle =
        reinterpret_cast<GetHeapHandleFunction>(::GetProcAddress(runtime, "_get_heap_handle"));
    if (getHeapHandle == nullptr)
        return nullptr;
    return reinterpret_cast<HeapHandle>(getHeapHandle());
}

HeapHandle CreatePrivateHeap(std::size_t initialSize)
{
    // Growable, and serialised: conversions may run on several host threads at once.
    return ::HeapCreate(0, initialSize, 0);
}

void DestroyPrivateHeap(HeapHandle heap)
{
    if (heap != nullptr)
        ::HeapDestroy(heap);
}

void* HeapAllocate(HeapHandle heap, std::size_t size, bool zeroFill) noexcept
{
    if (heap == nullptr)
        return nullptr;
    return ::HeapAlloc(heap, zeroFill ? HEAP_ZERO_MEMORY : 0, size);
}

void HeapRelease(HeapHandle heap, void* block) noexcept
{
    if (heap != nullptr && block != nullptr)
        ::HeapFree(heap, 0, block);
}

// The heap aligns to 8 bytes only: take enough more to move the block up to the alignment, and
// keep the heap block's address just in front of it.
void* HeapAllocateAligned(HeapHandle heap, std::size_t size, std::size_t alignment) noexcept
{
    if (heap == nullptr || alignment == 0 || (alignment & (alignment - 1)) != 0)
        return nullptr;
    const std::size_t extra = alignment - 1 + sizeof(AlignedPrefix);
    if (size > SIZE_MAX - extra)
        return nullptr;
    void* block = ::HeapAlloc(heap, HEAP_ZERO_MEMORY, size + extra);
    if (block == nullptr)
        return nullptr;
    const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(block) + sizeof(AlignedPrefix);
    const std::uintptr_t aligned = (first + alignment - 1) & ~static_cast<std::uintptr_t>(alignment - 1);
    const AlignedPrefix prefix = {block};
    std::memcpy(reinterpret_cast<void*>(aligned - sizeof(AlignedPrefix)), &prefix, sizeof prefix);
    return reinterpret_cast<void*>(aligned);
}

void HeapReleaseAligned(HeapHandle heap, void* block) noexcept
{
    if (heap == nullptr || block == nullptr)
        return;
    AlignedPrefix prefix = {};
    std::memcpy(&prefix, static_cast<std::uint8_t*>(block) - sizeof(AlignedPrefix), sizeof prefix);
    ::HeapFree(heap, 0, prefix.block);
}

} // namespace platform
