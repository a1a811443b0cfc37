// Linux has no metafile conversion of its own.
#include "platform/metafile/metafile.h"

namespace platform {

std::optional<std::vector<std::uint8_t>> EmfToWmf(std::span<const std::uint8_t> emf)
{
    return EmfToWmfPortable(emf);
}

} // namespace platform
