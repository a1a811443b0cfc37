// Fixed desktop answers for Linux, so that a conversion gives the same bytes on every machine.
#include "platform/system.h"

#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

namespace platform {
namespace {

constexpr int kSystemColorCount = 31;

// The system colours of a default desktop, by index; 0xFFFFFFFF marks an index without one.
constexpr std::uint32_t kDefaultColors[kSystemColorCount] = {
    0x00C8C8C8, // 0 scroll bar
    0x00000000, // 1 desktop
    0x00D1B499, // 2 active caption
    0x00DBCDBF, // 3 inactive caption
    0x00F0F0F0, // 4 menu
    0x00FFFFFF, // 5 window
    0x00646464, // 6 window frame
    0x00000000, // 7 menu text
    0x00000000, // 8 window text
    0x00000000, // 9 caption text
    0x00B4B4B4, // 10 active border
    0x00FCF7F4, // 11 inactive border
    0x00ABABAB, // 12 application workspace
    0x00D77800, // 13 highlight
    0x00FFFFFF, // 14 highlight text
    0x00F0F0F0, // 15 button face
    0x00A0A0A0, // 16 button shadow
    0x006D6D6D, // 17 grey text
    0x00000000, // 18 button text
    0x00000000, // 19 inactive caption text
    0x00FFFFFF, // 20 button highlight
    0x00696969, // 21 3D dark shadow
    0x00E3E3E3, // 22 3D light
    0x00000000, // 23 tooltip text
    0x00E1FFFF, // 24 tooltip background
    0xFFFFFFFF, // 25 none
    0x00CC6600, // 26 hot-tracked item
    0x00EAD1B9, // 27 active caption gradient
    0x00F2E4D7, // 28 inactive caption gradient
    0x00FF9933, // 29 menu highlight
    0x00F0F0F0, // 30 menu bar
};
constexpr std::uint32_t kNoColor = 0xFFFFFFFF;

struct DesktopState
{
    std::mutex mutex;
    ScreenResolution dpi;
    std::uint32_t colors[kSystemColorCount] = {};
    std::map<std::u16string, FontSignature, std::less<>> fonts;

    DesktopState() { std::copy(std::begin(kDefaultColors), std::end(kDefaultColors), colors); }
};

DesktopState& State()
{
    static DesktopState* state = new DesktopState;
    return *state;
}

struct CharsetEntry
{
    std::uint32_t charset;
    CharsetInfo info;
};

constexpr CharsetEntry kCharsets[] = {
    {0, {1252, 0x1}},        // Western
    {2, {42, 0x80000000}},   // Symbol
    {128, {932, 0x20000}},   // Japanese
    {129, {949, 0x80000}},   // Korean
    {130, {1361, 0x200000}}, // Korean (Johab)
    {134, {936, 0x40000}},   // Simplified Chinese
    {136, {950, 0x100000}},  // Traditional Chinese
    {161, {1253, 0x8}},      // Greek
    {162, {1254, 0x10}},     // Turkish
    {163, {1258, 0x100}},    // Vietnamese
    {177, {1255, 0x20}},     // Hebrew
    {178, {1256, 0x40}},     // Arabic
    {186, {1257, 0x80}},     // Baltic
    {204, {1251, 0x4}},      // Cyrillic
    {222, {874, 0x10000}},   // Thai
    {238, {1250, 0x2}},      // Central European
};

std::atomic<int> waitCursorDepth{0};

} // namespace

ScreenResolution GetScreenDpi()
{
    DesktopState& state = State();
    std::lock_guard lock(state.mutex);
    return state.dpi;
}

void SetScreenDpiForTesting(ScreenResolution dpi)
{
    DesktopState& state = State();
    std::lock_guard lock(state.mutex);
    state.dpi = dpi;
}

std::optional<std::uint32_t> GetSystemColor(int index)
{
    if (index < 0 || index >= kSystemColorCount)
        return std::nullopt;
    DesktopState& state = State();
    std::lock_guard lock(state.mutex);
    const std::uint32_t color = state.colors[index];
    if (color == kNoColor)
        return std::nullopt;
    return color;
}

void SetSystemColorForTesting(int index, std::uint32_t colorRef)
{
    if (index < 0 || index >= kSystemColorCount)
        return;
    DesktopState& state = State();
    std::lock_guard lock(state.mutex);
    state.colors[index] = colorRef;
}

void ResetSystemColorsForTesting()
{
    DesktopState& state = State();
    std::lock_guard lock(state.mutex);
    std::copy(std::begin(kDefaultColors), std::end(kDefaultColors), state.colors);
}

std::optional<FontSignature> GetInstalledFontSignature(std::u16string_view face)
{
    DesktopState& state = State();
    std::lock_guard lock(state.mutex);
    const auto found = state.fonts.find(face);
    if (found == state.fonts.end())
        return std::nullopt;
    return found->second;
}

void AddInstalledFontForTesting(std::u16string_view face, const FontSignature& signature)
{
    DesktopState& state = State();
    std::lock_guard lock(state.mutex);
    state.fonts[std::u16string(face)] = signature;
}

void ClearInstalledFontsForTesting()
{
    DesktopState& state = State();
    std::lock_guard lock(state.mutex);
    state.fonts.clear();
}

std::optional<CharsetInfo> TranslateCharset(std::uint32_t charset)
{
    for (const CharsetEntry& entry : kCharsets) {
        if (entry.charset == charset)
            return entry.info;
    }
    return std::nullopt;
}

// No pointer is shown on Linux; the depth lets tests see that the guard puts the cursor back.
CursorToken ShowWaitCursor()
{
    return static_cast<CursorToken>(waitCursorDepth.fetch_add(1));
}

void RestoreCursor(CursorToken)
{
    waitCursorDepth.fetch_sub(1);
}

int WaitCursorDepth()
{
    return waitCursorDepth.load();
}

std::int32_t MulDiv(std::int32_t a, std::int32_t b, std::int32_t c)
{
    if (c == 0)
        return -1;
    const std::int64_t product = static_cast<std::int64_t>(a) * b;
    const bool negative = (product < 0) != (c < 0);
    const std::uint64_t magnitude = product < 0 ? 0 - static_cast<std::uint64_t>(product) : product;
    const std::uint64_t divisor =
        c < 0 ? 0 - static_cast<std::uint64_t>(static_cast<std::int64_t>(c)) : static_cast<std::uint64_t>(c);
    const std::uint64_t quotient = (magnitude + divisor / 2) / divisor;
    if (quotient > (negative ? 0x80000000ull : 0x7FFFFFFFull))
        return -1;
    return negative ? static_cast<std::int32_t>(0 - quotient) : static_cast<std::int32_t>(quotient);
}

} // namespace platform
