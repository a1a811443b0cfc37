// QZ_Import over a sound package whose XML parts come from the input (see fuzz_docx.h). Besides
// the sanitizers' findings, a run fails when the result is no result code, when a success hands
// back no stream, when the input handle is freed or left locked, or when a memory handle is left
// behind.
#include "fuzz_docx.h"

#include "vk15_dox.h"
#include "vk15_dox_handles.h"

#include <cstdint>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::uint8_t> package = fuzz::BuildDocx(fuzz::SplitPieces(std::span(data, size)));
    if (package.empty())
        return 0;

    const fuzz::HandleLeakCheck leaks;
    const vk15_handle input = fuzz::HandleOf(package);
    if (input == 0)
        return 0;
    std::uint32_t versionWord = VK15_HIGHEST_HOST_VERSION;
    const std::uint16_t result = QZ_Import(input, VK15_NO_FILE, nullptr, &versionWord, nullptr, 0);
    if (!fuzz::IsResultCode(result))
        fuzz::Fail("QZ_Import returned no result code");
    if (!fuzz::IsUnlocked(input))
        fuzz::Fail("the input handle was freed or left locked");
    vk15_mem_free(input);
    if (result == VK15_OK) {
        const vk15_handle output = versionWord;
        if (vk15_mem_size(output) == 0 || vk15_mem_free(output) != 0)
            fuzz::Fail("a successful import handed back no stream");
    } else if (versionWord != VK15_HIGHEST_HOST_VERSION) {
        fuzz::Fail("a failed import wrote the version word");
    }
    leaks.Check();
    return 0;
}
