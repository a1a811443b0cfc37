// Whole conversions as a host runs them, through the exported functions and memory handles, for
// tests that link the shipped library or the entry points themselves.
#pragma once

#include "vk15_dox.h"
#include "vk15_dox_handles.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <span>
#include <vector>

struct HostConversion
{
    std::uint16_t result = 0;
    std::vector<std::uint8_t> output; // the host stream or the package, after success
    bool outputHandleSet = false;     // whether the filter handed back a handle at all
};

namespace host_conversion {

// A new memory handle holding `bytes`; 0 when the table cannot give one.
inline vk15_handle MemoryOf(std::span<const std::uint8_t> bytes)
{
    const vk15_handle memory = vk15_mem_alloc(static_cast<std::uint32_t>(bytes.size()));
    if (memory == 0)
        return 0;
    if (!bytes.empty())
        std::memcpy(vk15_mem_lock(memory), bytes.data(), bytes.size());
    vk15_mem_unlock(memory);
    return memory;
}

// The bytes of a handle that the filter handed back, which is then freed.
inline std::vector<std::uint8_t> TakeMemory(vk15_handle memory)
{
    std::vector<std::uint8_t> bytes(vk15_mem_size(memory));
    if (const void* data = vk15_mem_lock(memory); data != nullptr && !bytes.empty())
        std::memcpy(bytes.data(), data, bytes.size());
    vk15_mem_unlock(memory);
    vk15_mem_free(memory);
    return bytes;
}

} // namespace host_conversion

// `around` brackets the call of the exported function alone, the handles made for it and the
// copies of its output outside.
struct AroundCall
{
    std::function<void()> before;
    std::function<void()> after;
};

inline HostConversion HostImport(std::span<const std::uint8_t> package, const AroundCall& around = {},
                                 std::uint32_t version = 1500)
{
    HostConversion conversion;
    const vk15_handle input = host_conversion::MemoryOf(package);
    std::uint32_t versionWord = version;
    if (around.before)
        around.before();
    conversion.result = QZ_Import(input, VK15_NO_FILE, nullptr, &versionWord, nullptr, 0);
    if (around.after)
        around.after();
    vk15_mem_free(input);
    conversion.outputHandleSet = versionWord != version;
    if (conversion.result == VK15_OK)
        conversion.output = host_conversion::TakeMemory(static_cast<vk15_handle>(versionWord));
    return conversion;
}

inline HostConversion HostExport(std::span<const std::uint8_t> stream, const AroundCall& around = {})
{
    HostConversion conversion;
    const vk15_handle input = host_conversion::MemoryOf(stream);
    vk15_handle output = 0;
    std::uint32_t size = 0;
    if (around.before)
        around.before();
    conversion.result = QZ_Export(input, VK15_NO_FILE, &output, nullptr, &size);
    if (around.after)
        around.after();
    vk15_mem_free(input);
    conversion.outputHandleSet = output != 0 || size != 0;
    if (conversion.result == VK15_OK) {
        conversion.output = host_conversion::TakeMemory(output);
        conversion.output.resize(size);
    }
    return conversion;
}
