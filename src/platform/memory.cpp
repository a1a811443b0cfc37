// What the memory handles of every system share: they are made, locked and freed through the
// functions of this system's table.
#include "platform/memory.h"

#include <cstring>

namespace platform {

MemoryHandle MemFromBytes(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() > UINT32_MAX)
        return kNoMemory;
    const MemoryHandle memory = MemAlloc(static_cast<std::uint32_t>(bytes.size()));
    if (memory == kNoMemory || bytes.empty())
        return memory;
    {
        MemoryLock lock(memory);
        if (lock) {
            std::memcpy(lock.Data(), bytes.data(), bytes.size());
            return memory;
        }
    }
    MemFree(memory);
    return kNoMemory;
}

} // namespace platform
