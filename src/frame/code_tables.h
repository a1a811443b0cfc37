// Fixed character mappings that no platform call gives in the form the converters need.
#pragma once

#include <cstddef>
#include <cstdint>

// The Symbol-font code of a character, 0 when the font has none.
std::uint16_t UnicodeToSymbol(char16_t unit);

// The UTF-16 unit of one Windows-1252 byte; the five undefined bytes keep their value.
char16_t WidenCp1252Byte(std::uint8_t byte);
// `count` bytes in, `count` units out, no terminator.
void WidenCp1252(const std::uint8_t* bytes, char16_t* out, std::size_t count);
