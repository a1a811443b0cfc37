// Runs the converter over a package built in the test, with the handles of the linked platform.
#pragma once

#include "import/cf_import.h"
#include "platform/memory.h"
#include "support/docx_builder.h"

#include <cstdint>
#include <vector>

inline const HandleApi kPlatformHandles = {
    [](std::uint32_t size) { return platform::MemAlloc(size); },
    [](vk15_handle memory) { return platform::MemLock(memory); },
    [](vk15_handle memory) { return platform::MemUnlock(memory); },
    [](vk15_handle memory) { return platform::MemSize(memory); },
    [](vk15_handle memory) { return platform::MemFree(memory) ? 0 : -1; },
    [](int fd) { return platform::FileFromDescriptor(fd); },
    [](vk15_handle file) { return platform::FileRelease(file) ? 0 : -1; },
};

// A whole import; returns the host stream it made. Raises what the import raises.
inline std::vector<std::uint8_t> ImportToStream(const DocxBuilder& docx, std::uint32_t version = 1500)
{
    HostPackage package(docx.Build(), kPlatformHandles);
    std::uint32_t word = version;
    CFImport(package.MemoryHandle(), platform::kNoFile, nullptr, &word, nullptr, 0).Run();
    const platform::MemoryHandle stream = word;
    std::vector<std::uint8_t> bytes;
    {
        const platform::MemoryLock lock(stream);
        bytes.assign(lock.Bytes(), lock.Bytes() + platform::MemSize(stream));
    }
    platform::MemFree(stream);
    return bytes;
}
