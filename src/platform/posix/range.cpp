// Readable and writable ranges from the kernel's list of this process's mappings, so that a
// bad address is found without touching it.
#include "platform/range.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace platform {
namespace {

struct Region
{
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
    bool readable = false;
    bool writable = false;
};

// "start-end perms offset dev inode path": only the first two fields matter.
Region ParseRegion(const char* line, std::size_t length)
{
    Region region;
    std::size_t p = 0;
    auto hex = [&](std::uintptr_t& value) {
        value = 0;
        for (; p < length; ++p) {
            const char c = line[p];
            const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
            if (digit < 0)
                break;
            value = value * 16 + static_cast<std::uintptr_t>(digit);
        }
    };
    hex(region.start);
    ++p; // '-'
    hex(region.end);
    ++p; // ' '
    region.readable = p < length && line[p] == 'r';
    region.writable = p + 1 < length && line[p + 1] == 'w';
    return region;
}

// Calls visit(region) for each mapping in ascending order until it returns false. Reads the
// list in pieces into a fixed buffer: no allocation, so it may run anywhere.
template <class Visit> void ForEachRegion(Visit&& visit)
{
    const int fd = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    char buffer[4096];
    std::size_t filled = 0;
    // The rest of a line longer than the buffer (a long file name), whose region was seen.
    bool skipping = false;
    for (;;) {
        const ssize_t got = ::read(fd, buffer + filled, sizeof buffer - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        filled += static_cast<std::size_t>(got);
        std::size_t lineStart = 0;
        for (std::size_t i = 0; i < filled; ++i) {
            if (buffer[i] != '\n')
                continue;
            if (!skipping && !visit(ParseRegion(buffer + lineStart, i - lineStart))) {
                ::close(fd);
                return;
            }
            skipping = false;
            lineStart = i + 1;
        }
        if (lineStart == 0 && filled == sizeof buffer) {
            // The region is known from the start of the line; the file name is not needed.
            if (!skipping && !visit(ParseRegion(buffer, filled))) {
                ::close(fd);
                return;
            }
            skipping = true;
            filled = 0;
            continue;
        }
        // Keep the unfinished line for the next piece.
        std::memmove(buffer, buffer + lineStart, filled - lineStart);
        filled -= lineStart;
    }
    ::close(fd);
}

bool IsGoodRange(const void* p, std::size_t count, bool forWriting)
{
    if (count == 0)
        return true;
    if (p == nullptr)
        return false;
    std::uintptr_t current = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t end = current + count;
    if (end < current)
        return false;
    bool good = false;
    ForEachRegion([&](const Region& region) {
        if (region.end <= current)
            return true;
        if (region.start > current || !region.readable || (forWriting && !region.writable))
            return false; // a gap or a protected region
        current = region.end;
        if (current >= end) {
            good = true;
            return false;
        }
        return true;
    });
    return good;
}

} // namespace

bool IsReadableRange(const void* p, std::size_t count)
{
    return IsGoodRange(p, count, false);
}

bool IsWritableRange(const void* p, std::size_t count)
{
    return IsGoodRange(p, count, true);
}

std::size_t ReadableRegionSize(const void* p)
{
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(p);
    std::size_t size = 0;
    if (p == nullptr)
        return 0;
    ForEachRegion([&](const Region& region) {
        if (region.end <= address)
            return true;
        if (region.start <= address && region.readable)
            size = region.end - address;
        return false;
    });
    return size;
}

} // namespace platform
