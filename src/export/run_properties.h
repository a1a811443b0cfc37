// Formatting of the values that run and paragraph properties carry.
#pragma once

#include <cstdint>
#include <string>

// The six hexadecimal digits RRGGBB of a COLORREF (0x00BBGGRR); "auto" above 0xFFFFFF.
std::u16string ColorToHex(std::uint32_t colour);
