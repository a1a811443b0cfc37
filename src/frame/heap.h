// The one heap behind every allocation of the filter, set up when the library loads.
#pragma once

#include <cstddef>
#include <cstdint>

// The heap flag that asks for zero-filled memory; the filter passes it everywhere but in a few
// buffers that it fills at once.
inline constexpr std::uint32_t kHeapZeroMemory = 8;

// Makes sure that a heap exists: the run-time library's, or else a private one.
bool InitHeap(std::size_t initialSize);
// Gives the heap up; a private heap is destroyed.
void DoneHeap();
bool HasHeap();

// A block of `size` bytes, or null; never raises. A size of 0 still gives a block.
void* HeapAllocSafe(std::size_t size, std::uint32_t flags) noexcept;
// A block of `size` bytes; raises std::bad_alloc when there is none.
void* HeapNew(std::size_t size, std::uint32_t flags = kHeapZeroMemory);
// Frees a block of HeapAllocSafe or HeapNew; null, or a call without a heap, does nothing.
void HeapDelete(void* block) noexcept;

// Zero-filled blocks with an alignment above the heap's own (a power of two); freed with
// HeapDeleteAligned.
void* HeapNewAligned(std::size_t size, std::size_t alignment);
void* HeapAllocAlignedSafe(std::size_t size, std::size_t alignment) noexcept;
void HeapDeleteAligned(void* block) noexcept;

// ---- Counting and failing allocations, for tests ----
//
// While counting, every allocation of the heap (operator new and the calls above alike) is
// numbered from 1, and the one numbered `failAt` gives null, or std::bad_alloc through HeapNew;
// 0 fails none. Allocations that are not counted take the same path as before, so the shipped
// library pays nothing for this. Counting is process-wide: a test counts one conversion at a time.
void HeapStartCounting(std::uint64_t failAt) noexcept;
// Stops counting; returns the number of allocations counted (the failed one included).
std::uint64_t HeapStopCounting() noexcept;
// Whether the allocation chosen by HeapStartCounting has been failed.
bool HeapCountedFailureHappened() noexcept;
