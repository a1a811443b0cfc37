// Readable and writable ranges, region by region, from the system's description of the address
// space: a bad address is found without touching it.
#include "platform/range.h"

#include <cstdint>

#include <windows.h>

namespace platform {
namespace {

// Protections that forbid the access: no access, execute only, and guard pages (whose first
// touch faults), and for writing also the read-only kinds. Copy-on-write pages may be written.
constexpr DWORD kUnreadable = PAGE_NOACCESS | PAGE_EXECUTE | PAGE_GUARD;
constexpr DWORD kUnwritable = kUnreadable | PAGE_READONLY | PAGE_EXECUTE_READ;

bool IsGoodRegion(const MEMORY_BASIC_INFORMATION& region, DWORD forbidden)
{
    return region.State == MEM_COMMIT && (region.Protect & forbidden) == 0;
}

bool IsGoodRange(const void* p, std::size_t count, DWORD forbidden)
{
    if (count == 0)
        return true;
    if (p == nullptr)
        return false;
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t end = start + count;
    if (end < start)
        return false;
    std::uintptr_t current = start;
    while (current < end) {
        MEMORY_BASIC_INFORMATION region = {};
        if (::VirtualQuery(reinterpret_cast<const void*>(current), &region, sizeof region) == 0)
            return false;
        if (!IsGoodRegion(region, forbidden))
            return false;
        const std::uintptr_t next = reinterpret_cast<std::uintptr_t>(region.BaseAddress) + region.RegionSize;
        if (next <= current) // the top of the address space
            return next == 0;
        current = next;
    }
    return true;
}

} // namespace

bool IsReadableRange(const void* p, std::size_t count)
{
    return IsGoodRange(p, count, kUnreadable);
}

bool IsWritableRange(const void* p, std::size_t count)
{
    return IsGoodRange(p, count, kUnwritable);
}

std::size_t ReadableRegionSize(const void* p)
{
    if (p == nullptr)
        return 0;
    MEMORY_BASIC_INFORMATION region = {};
    if (::VirtualQuery(p, &region, sizeof region) == 0 || !IsGoodRegion(region, kUnreadable))
        return 0;
    return reinterpret_cast<std::uintptr_t>(region.BaseAddress) + region.RegionSize -
           reinterpret_cast<std::uintptr_t>(p);
}

} // namespace platform
