// Small functions on UTF-16 text that both converters share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// ---- Numbers ----

// Decimal number after leading blanks and tabs and an optional sign, up to the first other unit.
// On overflow: -1, or with `saturate` the nearest 32-bit limit. No digits give 0. The pointer
// form reads up to the terminator (null gives 0), the view form up to the view's end.
std::int32_t WStrToInt(const char16_t* s, bool saturate = false);
std::int32_t WStrToInt(std::u16string_view s, bool saturate);
std::int64_t WStrToInt64(const char16_t* s, bool saturate = false);
std::int64_t WStrToInt64(std::u16string_view s, bool saturate);

// The value of a hexadecimal digit in either case; -1 for any other unit.
constexpr int HexDigitValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// Enough units for any result of UIntToWStr: a sign, 32 binary digits and the terminator.
inline constexpr std::size_t kUIntToWStrBufferSize = 34;
// Writes v in the radix (2 to 36; digits 0-9 then a-z), terminated; with `negative` a minus
// sign and the 32-bit negation of v.
void UIntToWStr(std::uint32_t v, char16_t* buffer, unsigned radix, bool negative);
// The same as a string.
std::u16string UIntToWStr(std::uint32_t v, unsigned radix = 10, bool negative = false);
// A signed decimal value as text.
std::u16string IntToWStr(std::int32_t v);

// ---- Character classes ----

constexpr bool IsAsciiDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}
constexpr bool IsAsciiLower(char16_t c)
{
    return c >= u'a' && c <= u'z';
}
constexpr bool IsAsciiLetter(char16_t c)
{
    return IsAsciiLower(c) || (c >= u'A' && c <= u'Z');
}
// A space or a tab.
constexpr bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t';
}
// The first position from `i` on that holds no blank (the view's size when none does).
constexpr std::size_t SkipBlanks(std::u16string_view s, std::size_t i)
{
    while (i < s.size() && IsBlank(s[i]))
        ++i;
    return i;
}

// The largest k for which the last k characters of `tail` are the first k of `head`, in time
// linear in both; `scratch` is working space.
std::size_t Overlap(std::u16string_view tail, std::u16string_view head, std::vector<std::int32_t>& scratch);

// ---- Case, trimming, replacing ----

// The four characters that XML counts as white space.
constexpr bool IsXmlSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

char16_t WCharToUpper(char16_t c);
// a-z to A-Z (or the reverse) in place; whether anything changed.
bool ToUpperAscii(std::span<char16_t> s);
bool ToLowerAscii(std::span<char16_t> s);
// Removes leading and trailing U+0020 only; returns the new length.
std::size_t TrimSpaces(std::u16string& s);
void ReplaceChar(std::span<char16_t> s, char16_t a, char16_t b);

// ---- Entities ----

struct EntityName
{
    const char16_t* name;
    char16_t unit;
};
// The named entities, sorted by name.
extern const EntityName kEntityNames[6];
// The unit of an entity name given without "&" and ";": a named one, or "#" and decimal digits
// (32 to 65535; other values give "X"); 0 for anything else.
char16_t EntityToChar(std::u16string_view name);

// ---- Host memory and code pages ----

// Units before the terminator of a string in memory that may be unreadable; 0xFFFFFFFF for a
// null pointer or when the string runs into memory that cannot be read.
std::uint32_t SafeWcsLen(const char16_t* p);

// The whole text in the code page, without a terminator; empty when it cannot be converted.
std::string WideToMultiByte(std::u16string_view s, std::uint32_t codePage);
// Code-page bytes as wide text; empty when the code page is unknown.
std::u16string MultiByteToWide(std::string_view s, std::uint32_t codePage);

// UTF-8 <-> UTF-16 (code page 65001), the form of ZIP entry names and XML text.
std::string ToUtf8(std::u16string_view s);
std::u16string FromUtf8(std::string_view s);
