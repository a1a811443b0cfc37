// The heap behind the filter's allocations: the run-time library's own, or a private one.
#pragma once

#include <cstddef>

namespace platform {

using HeapHandle = void*;

// The run-time library's heap; null when it has none.
HeapHandle RuntimeHeap();
// A private growable heap, or null.
HeapHandle CreatePrivateHeap(std::size_t initialSize);
void DestroyPrivateHeap(HeapHandle heap);

// `size` bytes (zero-filled when asked), or null; never raises.
void* HeapAllocate(HeapHandle heap, std::size_t size, bool zeroFill) noexcept;
void HeapRelease(HeapHandle heap, void* block) noexcept;

// A zero-filled block with an alignment above the heap's own (a power of two), or null; freed
// with HeapReleaseAligned.
void* HeapAllocateAligned(HeapHandle heap, std::size_t size, std::size_t alignment) noexcept;
void HeapReleaseAligned(HeapHandle heap, void* block) noexcept;

} // namespace platform
