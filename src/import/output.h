// The host document stream being assembled: its memory handle, owned by the converter until a
// successful run hands it to the host.
#pragma once

#include "platform/memory.h"

#include <cstdint>

struct OutputState
{
    platform::MemoryHandle handle = platform::kNoMemory;
    void* locked = nullptr;
};
