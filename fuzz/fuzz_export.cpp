// QZ_Export over arbitrary host streams. When the export succeeds the package must be one that
// the filter itself reads (fuzz_package.h). The handle checks of the import target apply as well.
#include "fuzz_package.h"

#include "vk15_dox.h"
#include "vk15_dox_handles.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > UINT32_MAX)
        return 0;
    const fuzz::HandleLeakCheck leaks;
    const vk15_handle stream = fuzz::HandleOf(std::span(data, size));
    if (stream == 0)
        return 0;
    vk15_handle output = 0;
    std::uint32_t outputSize = 0;
    const std::uint16_t result = QZ_Export(stream, VK15_NO_FILE, &output, nullptr, &outputSize);
    if (!fuzz::IsResultCode(result))
        fuzz::Fail("QZ_Export returned no result code");
    if (!fuzz::IsUnlocked(stream))
        fuzz::Fail("the host stream was freed or left locked");
    vk15_mem_free(stream);
    if (result == VK15_OK) {
        if (outputSize == 0 || outputSize > vk15_mem_size(output) || !fuzz::IsUnlocked(output))
            fuzz::Fail("a successful export handed back no package");
        const auto* bytes = static_cast<const std::uint8_t*>(vk15_mem_lock(output));
        fuzz::CheckPackage(std::span(bytes, outputSize));
        vk15_mem_unlock(output);
        vk15_mem_free(output);
    } else if (output != 0 || outputSize != 0) {
        fuzz::Fail("a failed export wrote its output arguments");
    }
    leaks.Check();
    return 0;
}
