// What a conversion asks of the desktop: screen resolution, system colours, installed fonts and
// the wait cursor. On Linux the answers are fixed, so that output is reproducible; tests may set
// them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

// ---- Screen ----

struct ScreenResolution
{
    int x = 120; // logical pixels per inch
    int y = 120;
};
ScreenResolution GetScreenDpi();
void SetScreenDpiForTesting(ScreenResolution dpi);

// ---- System colours ----

// The COLORREF (0x00BBGGRR) of a Windows system-colour index, or nothing when the index has none.
std::optional<std::uint32_t> GetSystemColor(int index);
void SetSystemColorForTesting(int index, std::uint32_t colorRef);
// Puts every system colour back to its fixed answer.
void ResetSystemColorsForTesting();

// ---- Fonts and character sets ----

struct FontSignature
{
    std::uint32_t unicodeRanges[4] = {};
    std::uint32_t codePageRanges[2] = {};
};

// The signature of an installed font whose face is exactly `face`; nothing when no such font is
// installed. Linux reports no installed fonts unless a test registers one.
std::optional<FontSignature> GetInstalledFontSignature(std::u16string_view face);
void AddInstalledFontForTesting(std::u16string_view face, const FontSignature& signature);
void ClearInstalledFontsForTesting();

struct CharsetInfo
{
    std::uint32_t codePage = 0;
    std::uint32_t codePageRangeBit = 0; // the bit of FontSignature::codePageRanges[0]
};
// The ANSI code page and signature bit of a Windows character set, nothing for an unknown one.
std::optional<CharsetInfo> TranslateCharset(std::uint32_t charset);

// ---- Cursor ----

// The cursor that was current before ShowWaitCursor; given back to RestoreCursor.
using CursorToken = std::uintptr_t;
CursorToken ShowWaitCursor();
void RestoreCursor(CursorToken previous);
// How many wait cursors are shown now (for tests).
int WaitCursorDepth();

// ---- Arithmetic ----

// a * b / c in 64 bits, rounded half away from zero; -1 when c is 0 or the result overflows.
std::int32_t MulDiv(std::int32_t a, std::int32_t b, std::int32_t c);

} // namespace platform
