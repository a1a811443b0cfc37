// Code pages by their Windows numbers, converted independently of the process locale, and the
// upper-case mapping of one UTF-16 unit.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

inline constexpr std::uint32_t kCodePageWindows1252 = 1252;
inline constexpr std::uint32_t kCodePageUtf16 = 1200;
inline constexpr std::uint32_t kCodePageUtf8 = 65001;

// The ANSI code page of the system: 1252 on Linux.
std::uint32_t AnsiCodePage();
// Whether the code page can be converted.
bool IsValidCodePage(std::uint32_t codePage);

// Wide text to the code page. Characters that the page lacks become "?" (and set *usedDefault
// when given). False, with `out` empty, when the code page is unknown.
bool WideToCodePage(std::u16string_view text, std::uint32_t codePage, std::string& out,
                    bool* usedDefault = nullptr);
// Code-page bytes to wide text. A byte that a single-byte page leaves undefined becomes the unit
// of the same value; an invalid sequence of a multi-byte page becomes U+FFFD. False, with `out`
// empty, when the code page is unknown.
bool CodePageToWide(std::string_view bytes, std::uint32_t codePage, std::u16string& out);

// The simple upper-case mapping of one UTF-16 unit (units without one come back unchanged).
char16_t UpperCaseUnit(char16_t unit);

} // namespace platform
