// GetFilterInfo: what the filter tells the host about itself.
#include "vk15_dox.h"

#include "frame/host_memory.h"

#include <algorithm>
#include <bit>
#include <cstring>

static_assert(sizeof(vk15_filter_info) == 56);
static_assert(std::endian::native == std::endian::little, "the record is written in the machine's order");

namespace {

constexpr std::uint32_t kFilledSize = sizeof(vk15_filter_info);

} // namespace

extern "C" VK15_API void VK15_CALL GetFilterInfo(void* info)
{
    if (IsBadReadRange(info, sizeof(std::uint32_t)))
        return;
    std::uint32_t size = 0;
    std::memcpy(&size, info, sizeof size);
    const std::uint32_t n = std::min(size, kFilledSize);
    if (n < sizeof(std::uint32_t) || IsBadWriteRange(info, n))
        return;

    vk15_filter_info image = {};
    image.size = n;
    image.lowestVersion = VK15_LOWEST_HOST_VERSION;
    image.highestVersion = VK15_HIGHEST_HOST_VERSION;
    image.fixed1 = 1;
    image.fixed2[0] = 4;
    image.fixed2[1] = 0;
    image.fixed2[2] = 31;
    image.fixed2[3] = 33;
    // A shorter record receives the leading part of the image only.
    std::memcpy(info, &image, n);
}
