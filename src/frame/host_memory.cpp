#include "frame/host_memory.h"

#include "frame/error.h"
#include "platform/range.h"
#include "platform/system.h"

#include <algorithm>
#include <cstring>

bool IsBadReadRange(const void* p, std::size_t count)
{
    return !platform::IsReadableRange(p, count);
}

bool IsBadWriteRange(const void* p, std::size_t count)
{
    return !platform::IsWritableRange(p, count);
}

std::uint32_t ReadableSize(const void* p)
{
    const std::size_t size = platform::ReadableRegionSize(p);
    return static_cast<std::uint32_t>(std::min<std::size_t>(size, UINT32_MAX));
}

bool WriteAll(platform::FileHandle file, const void* buffer, std::uint32_t count, std::uint32_t resultCode)
{
    const auto written = platform::FileWrite(file, buffer, count);
    if (written && *written == count)
        return true;
    if (resultCode != 0)
        ThrowFilterError(resultCode);
    return false;
}

bool IsCompoundFile(std::span<const std::uint8_t> bytes)
{
    return bytes.size() > 512 &&
           std::memcmp(bytes.data(), kCompoundFileSignature, sizeof kCompoundFileSignature) == 0;
}

void GetScreenResolution(int& horizontal, int& vertical)
{
    horizontal = 120;
    vertical = 120;
    const platform::ScreenResolution dpi = platform::GetScreenDpi();
    horizontal = dpi.x;
    vertical = dpi.y;
}
