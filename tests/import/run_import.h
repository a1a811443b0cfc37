// Runs the converter over a package built in the test, with the handles of the linked platform.
#pragma once

#include "import/cf_import.h"
#include "platform/memory.h"
#include "support/docx_builder.h"

#include <cstdint>
#include <utility>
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

// The host stream that a finished import handed back in the version word, copied out; its
// block is freed.
inline std::vector<std::uint8_t> TakeHostStream(std::uint32_t word)
{
    const platform::MemoryHandle stream = word;
    std::vector<std::uint8_t> bytes;
    {
        const platform::MemoryLock lock(stream);
        bytes.assign(lock.Bytes(), lock.Bytes() + platform::MemSize(stream));
    }
    platform::MemFree(stream);
    return bytes;
}

// A whole import of a package given as bytes, such as one damaged after it was built; returns the
// host stream it made. Raises what the import raises.
inline std::vector<std::uint8_t> ImportPackageToStream(std::vector<std::uint8_t> zip,
                                                       std::uint32_t version = 1500)
{
    HostPackage package(std::move(zip), kPlatformHandles);
    std::uint32_t word = version;
    CFImport(package.MemoryHandle(), platform::kNoFile, nullptr, &word, nullptr, 0).Run();
    return TakeHostStream(word);
}

// The same for a package built in the test.
inline std::vector<std::uint8_t> ImportToStream(const DocxBuilder& docx, std::uint32_t version = 1500)
{
    return ImportPackageToStream(docx.Build(), version);
}

// What a run reads before the styles and the rest of the package: enough for tests that look at
// the main story's drawings as the main pass leaves them.
inline void ReadThroughMainPass(CFImport& import)
{
    import.PrepareImport();
    import.ReadDocProps();
    import.ReadMainDocument(ImportPhase::Prepass);
    import.ReadTheme();
    import.ReadMainDocument(ImportPhase::MainPass);
}
