/*
 * Tests memory that the host hands in, reads text out of its options and reports how writes to its
 * files ended. The range checks and the size query go straight to the platform layer. An option
 * field takes one of two routes, picked at compile time by whether memory handles are pointers;
 * both end in a string of the filter's own.
 */
#include "frame/host_memory.h"

#include "frame/error.h"
#include "frame/text_utils.h"
#include "platform/range.h"
#include "platform/system.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

bool IsBadReadRange(const void* p, std::size_t count)
{
    return !platform::IsReadableRange(p, count);
}

bool IsBadWriteRange(const void* p, std::size_t count)
{
    return !platform::IsWritableRange(p, count);
}

// A region of 4 GB or more gives UINT32_MAX; a plain cast would turn exactly 4 GB into 0.
std::uint32_t ReadableSize(const void* p)
{
    const std::size_t size = platform::ReadableRegionSize(p);
    return static_cast<std::uint32_t>(std::min<std::size_t>(size, UINT32_MAX));
}

namespace {

// A template, so that only the branch of this build's handle type is compiled.
template <typename Handle> std::u16string OptionStringOf(std::uint32_t field)
{
    if (field == 0)
        return {};
    if constexpr (std::is_pointer_v<Handle>) {
        // Where handles are pointers, the field is the host's pointer itself.
        // NOLINTNEXTLINE(performance-no-int-to-ptr)
        const auto* text = reinterpret_cast<const char16_t*>(static_cast<std::uintptr_t>(field));
        const std::uint32_t length = SafeWcsLen(text);
        return length == 0xFFFFFFFF ? std::u16string() : std::u16string(text, length);
    } else {
        const auto handle = static_cast<Handle>(field);
        // Held until the text is copied, since the bytes belong to the locked block.
        const platform::MemoryLock lock(handle);
        if (!lock)
            return {};
        const std::uint8_t* bytes = lock.Bytes();
        // Whole units only: a 7-byte block gives 3, and its last byte is ignored.
        const std::uint32_t units = platform::MemSize(handle) / 2;
        std::size_t length = 0;
        while (length < units && (bytes[2 * length] | bytes[2 * length + 1]) != 0)
            ++length;
        std::u16string text(length, u'\0');
        for (std::size_t i = 0; i < length; ++i)
            text[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
        return text;
    }
}

} // namespace

std::u16string ReadOptionString(std::uint32_t field)
{
    return OptionStringOf<platform::MemoryHandle>(field);
}

bool WriteAll(platform::FileHandle file, const void* buffer, std::uint32_t count, std::uint32_t resultCode)
{
    // A short write counts as a failure, and the bytes that did go out are not taken back.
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
    // Both outputs hold 120 should the query below raise.
    horizontal = 120;
    vertical = 120;
    const platform::ScreenResolution dpi = platform::GetScreenDpi();
    horizontal = dpi.x;
    vertical = dpi.y;
}
