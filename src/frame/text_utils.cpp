#include "frame/text_utils.h"

#include "frame/library.h"
#include "frame/search.h"
#include "platform/codepage.h"
#include "platform/range.h"

#include <algorithm>
#include <cstring>

namespace {

// The shared reading rule of WStrToInt and WStrToInt64, over unsigned words of either width.
template <class Unsigned> Unsigned ReadDecimal(std::u16string_view s, bool saturate, Unsigned positiveLimit)
{
    const Unsigned negativeLimit = positiveLimit + 1;
    const Unsigned tenth = static_cast<Unsigned>(~Unsigned{0}) / 10; // 0x19999999...
    std::size_t i = 0;
    while (i < s.size() && IsBlank(s[i]))
        ++i;
    if (i == s.size())
        return 0;
    bool negative = false;
    if (s[i] == u'-' || s[i] == u'+') {
        negative = s[i] == u'-';
        if (++i == s.size())
            return 0;
    }
    Unsigned v = 0;
    for (; i < s.size() && IsAsciiDigit(s[i]); ++i) {
        const Unsigned digit = static_cast<Unsigned>(s[i] - u'0');
        if (v > tenth || (v == tenth && digit > 5)) {
            if (!saturate)
                return static_cast<Unsigned>(~Unsigned{0});
            return negative ? negativeLimit : positiveLimit;
        }
        v = v * 10 + digit;
    }
    if (!negative)
        return saturate && v > positiveLimit ? positiveLimit : v;
    if (saturate && v > negativeLimit)
        return negativeLimit;
    return static_cast<Unsigned>(Unsigned{0} - v);
}

std::u16string_view Terminated(const char16_t* s)
{
    return s == nullptr ? std::u16string_view() : std::u16string_view(s);
}

} // namespace

std::int32_t WStrToInt(std::u16string_view s, bool saturate)
{
    return static_cast<std::int32_t>(ReadDecimal<std::uint32_t>(s, saturate, 0x7FFFFFFFu));
}

std::int32_t WStrToInt(const char16_t* s, bool saturate)
{
    return WStrToInt(Terminated(s), saturate);
}

std::int64_t WStrToInt64(std::u16string_view s, bool saturate)
{
    return static_cast<std::int64_t>(ReadDecimal<std::uint64_t>(s, saturate, 0x7FFFFFFFFFFFFFFFull));
}

std::int64_t WStrToInt64(const char16_t* s, bool saturate)
{
    return WStrToInt64(Terminated(s), saturate);
}

void UIntToWStr(std::uint32_t v, char16_t* buffer, unsigned radix, bool negative)
{
    if (radix < 2 || radix > 36)
        radix = 10;
    char16_t* p = buffer;
    if (negative) {
        *p++ = u'-';
        v = 0u - v;
    }
    char16_t* first = p;
    do {
        const unsigned digit = v % radix;
        *p++ = static_cast<char16_t>(digit < 10 ? u'0' + digit : u'a' + (digit - 10));
        v /= radix;
    } while (v != 0);
    *p = 0;
    std::reverse(first, p);
}

std::u16string UIntToWStr(std::uint32_t v, unsigned radix, bool negative)
{
    char16_t buffer[kUIntToWStrBufferSize];
    UIntToWStr(v, buffer, radix, negative);
    return buffer;
}

std::u16string IntToWStr(std::int32_t v)
{
    return UIntToWStr(static_cast<std::uint32_t>(v), 10, v < 0);
}

namespace {

// The upper case of one unit through the ANSI code page, for systems without the wide call:
// only a unit that goes to the page and back unchanged is mapped.
char16_t UpperThroughAnsi(char16_t c)
{
    const std::uint32_t ansi = platform::AnsiCodePage();
    std::string bytes;
    bool usedDefault = false;
    if (!platform::WideToCodePage(std::u16string_view(&c, 1), ansi, bytes, &usedDefault) || bytes.empty() ||
        bytes.size() > 3 || usedDefault)
        return c;
    std::u16string back;
    if (!platform::CodePageToWide(bytes, ansi, back) || back != std::u16string_view(&c, 1))
        return c;
    // The page's own upper case of those bytes.
    const char16_t upper = platform::UpperCaseUnit(c);
    std::string upperBytes;
    usedDefault = false;
    if (!platform::WideToCodePage(std::u16string_view(&upper, 1), ansi, upperBytes, &usedDefault) ||
        usedDefault)
        return c;
    std::u16string result;
    if (!platform::CodePageToWide(upperBytes, ansi, result) || result.size() != 1)
        return c;
    return result[0];
}

} // namespace

char16_t WCharToUpper(char16_t c)
{
    if (c < u'a')
        return c;
    if (c <= u'z')
        return static_cast<char16_t>(c - 32);
    if (IsNtPlatform())
        return platform::UpperCaseUnit(c);
    return UpperThroughAnsi(c);
}

bool ToUpperAscii(std::span<char16_t> s)
{
    bool changed = false;
    for (char16_t& c : s) {
        if (c >= u'a' && c <= u'z') {
            c = static_cast<char16_t>(c - 32);
            changed = true;
        }
    }
    return changed;
}

bool ToLowerAscii(std::span<char16_t> s)
{
    bool changed = false;
    for (char16_t& c : s) {
        if (c >= u'A' && c <= u'Z') {
            c = static_cast<char16_t>(c + 32);
            changed = true;
        }
    }
    return changed;
}

std::size_t TrimSpaces(std::u16string& s)
{
    const std::size_t first = s.find_first_not_of(u' ');
    if (first == std::u16string::npos) {
        s.clear();
        return 0;
    }
    // In place: values are trimmed as they are read, and a copy would cost an allocation.
    s.erase(s.find_last_not_of(u' ') + 1);
    s.erase(0, first);
    return s.size();
}

void ReplaceChar(std::span<char16_t> s, char16_t a, char16_t b)
{
    std::replace(s.begin(), s.end(), a, b);
}

const EntityName kEntityNames[6] = {
    {u"amp", u'&'}, {u"apos", u'\''}, {u"gt", u'>'}, {u"lt", u'<'}, {u"nbsp", u'\u00A0'}, {u"quot", u'"'},
};

char16_t EntityToChar(std::u16string_view name)
{
    if (name.empty())
        return 0;
    if (name[0] == u'#') {
        const std::u16string_view digits = name.substr(1);
        if (digits.empty() || !std::all_of(digits.begin(), digits.end(), IsAsciiDigit))
            return 0;
        const std::int32_t v = WStrToInt(digits, false);
        return v >= 32 && v <= 65535 ? static_cast<char16_t>(v) : u'X';
    }
    const int found = BSearchWStrNRecords(name, std::span<const EntityName>(kEntityNames));
    return found < 0 ? 0 : kEntityNames[found].unit;
}

std::uint32_t SafeWcsLen(const char16_t* p)
{
    constexpr std::uint32_t kUnreadable = 0xFFFFFFFF;
    if (p == nullptr)
        return kUnreadable;
    // Read only what the system says is readable, one region at a time.
    const auto* q = reinterpret_cast<const std::uint8_t*>(p);
    std::size_t available = 0;
    for (std::uint32_t n = 0; n < kUnreadable; ++n) {
        if (available < 2) {
            if (!platform::IsReadableRange(q, 2))
                return kUnreadable;
            available = std::max<std::size_t>(platform::ReadableRegionSize(q), 2);
        }
        char16_t unit = 0;
        std::memcpy(&unit, q, sizeof unit);
        if (unit == 0)
            return n;
        q += 2;
        available -= 2;
    }
    return kUnreadable;
}

std::string WideToMultiByte(std::u16string_view s, std::uint32_t codePage)
{
    std::string out;
    if (s.empty() || !platform::WideToCodePage(s, codePage, out))
        return {};
    return out;
}

std::u16string MultiByteToWide(std::string_view s, std::uint32_t codePage)
{
    std::u16string out;
    if (s.empty() || !platform::CodePageToWide(s, codePage, out))
        return {};
    return out;
}

std::string ToUtf8(std::u16string_view s)
{
    return WideToMultiByte(s, platform::kCodePageUtf8);
}

std::u16string FromUtf8(std::string_view s)
{
    return MultiByteToWide(s, platform::kCodePageUtf8);
}

// By the prefix function of head, a separator that no character equals, and tail.
std::size_t Overlap(std::u16string_view tail, std::u16string_view head, std::vector<std::int32_t>& prefix)
{
    const std::size_t n = head.size() + 1 + tail.size();
    const auto at = [&](std::size_t i) -> std::int32_t {
        if (i < head.size())
            return head[i];
        return i == head.size() ? -1 : tail[i - head.size() - 1];
    };
    prefix.assign(n, 0);
    for (std::size_t i = 1; i < n; ++i) {
        auto k = static_cast<std::size_t>(prefix[i - 1]);
        while (k > 0 && at(i) != at(k))
            k = static_cast<std::size_t>(prefix[k - 1]);
        if (at(i) == at(k))
            ++k;
        prefix[i] = static_cast<std::int32_t>(k);
    }
    return static_cast<std::size_t>(prefix[n - 1]);
}
