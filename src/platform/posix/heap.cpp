// The filter's heap on Linux is the C library's: it always exists, so no private heap is made.
#include "platform/heap.h"

#include <cstdlib>
#include <cstring>

namespace platform {
namespace {
// Stands for the C library's heap, which has no handle of its own.
char runtimeHeap;
} // namespace

HeapHandle RuntimeHeap()
{
    return &runtimeHeap;
}

HeapHandle CreatePrivateHeap(std::size_t)
{
    return nullptr;
}

void DestroyPrivateHeap(HeapHandle) {}

void* HeapAllocate(HeapHandle heap, std::size_t size, bool zeroFill) noexcept
{
    if (heap != &runtimeHeap)
        return nullptr;
    return zeroFill ? std::calloc(size, 1) : std::malloc(size);
}

void HeapRelease(HeapHandle heap, void* block) noexcept
{
    if (heap == &runtimeHeap)
        std::free(block);
}

// posix_memalign gives memory that free() takes, so a block is freed the same way whichever
// operator new of the process made it.
void* HeapAllocateAligned(HeapHandle heap, std::size_t size, std::size_t alignment) noexcept
{
    if (heap != &runtimeHeap)
        return nullptr;
    if (alignment < sizeof(void*))
        alignment = sizeof(void*);
    void* block = nullptr;
    if (::posix_memalign(&block, alignment, size == 0 ? 1 : size) != 0)
        return nullptr;
    std::memset(block, 0, size);
    return block;
}

void HeapReleaseAligned(HeapHandle heap, void* block) noexcept
{
    HeapRelease(heap, block);
}

} // namespace platform
