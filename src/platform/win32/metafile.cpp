// The conversion of enhanced metafiles by the system, against the screen, in the anisotropic
// mapping mode: what a Windows reader of the presentation gets from any other program.
#include "platform/metafile/metafile.h"
#include "platform/win32/screen_context.h"

#include <new>

#include <windows.h>

namespace platform {
namespace {

// An enhanced metafile and the screen's device context for the length of a scope.
class EnhancedMetafile
{
public:
    explicit EnhancedMetafile(std::span<const std::uint8_t> bytes)
        : metafile_(::SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data()))
    {
    }
    ~EnhancedMetafile()
    {
        if (metafile_ != nullptr)
            ::DeleteEnhMetaFile(metafile_);
    }
    EnhancedMetafile(const EnhancedMetafile&) = delete;
    EnhancedMetafile& operator=(const EnhancedMetafile&) = delete;

    HENHMETAFILE Get() const { return metafile_; }

private:
    HENHMETAFILE metafile_ = nullptr;
};

} // namespace

std::optional<std::vector<std::uint8_t>> EmfToWmf(std::span<const std::uint8_t> emf)
{
    if (emf.empty() || emf.size() > UINT32_MAX)
        return std::nullopt;
    const EnhancedMetafile metafile(emf);
    if (metafile.Get() == nullptr)
        return std::nullopt;
    const ScreenContext screen;
    if (screen.Get() == nullptr)
        return std::nullopt;
    const UINT size = ::GetWinMetaFileBits(metafile.Get(), 0, nullptr, MM_ANISOTROPIC, screen.Get());
    if (size == 0)
        return std::nullopt;
    std::vector<std::uint8_t> bits(size);
    const UINT written =
        ::GetWinMetaFileBits(metafile.Get(), size, bits.data(), MM_ANISOTROPIC, screen.Get());
    if (written == 0 || written > size)
        return std::nullopt;
    bits.resize(written);
    return bits;
}

} // namespace platform
