#include "frame/library.h"

#include <atomic>

namespace {
// True until the load says otherwise: the filter's own platforms all have the wide call.
std::atomic<bool> ntPlatform{true};
} // namespace

bool IsNtPlatform()
{
    return ntPlatform.load(std::memory_order_relaxed);
}

void SetNtPlatform(bool nt)
{
    ntPlatform.store(nt, std::memory_order_relaxed);
}
