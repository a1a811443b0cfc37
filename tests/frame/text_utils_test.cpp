/*
 * Tests text helpers: number parsing and formatting, case mapping, trimming, entity lookup, a
 * guarded string length and code page conversion. The helpers are mostly tested on their own, with
 * tables where edge cases matter. SetNtPlatform is the exception: it changes how later
 * WCharToUpper calls behave, so the test that switches it off must switch it on again.
 */
#include "frame/text_utils.h"

#include "frame/library.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

namespace {

TEST(TextUtils, WStrToInt)
{
    struct Case
    {
        const char16_t* text;
        std::int32_t plain;
        std::int32_t saturated;
    };
    // Leading spaces and tabs are skipped, a no-break space is not, and reading stops at the first
    // non-digit. Without saturation a value that fits 32 bits wraps: 2147483648 gives INT32_MIN
    // and -2147483649 gives 0x7FFFFFFF. A magnitude beyond 32 bits gives -1 whatever its sign, so
    // 4294967296 is -1 and not 0.
    const Case cases[] = {
        {u"", 0, 0},
        {u"  -42abc", -42, -42},
        {u"+", 0, 0},
        {u"-x", 0, 0},
        {u"abc", 0, 0},
        {u"12pt", 12, 12},
        {u"12.5", 12, 12},
        {u" \t7", 7, 7},
        {u"\u00A07", 0, 0},
        {u"2147483647", 0x7FFFFFFF, 0x7FFFFFFF},
        {u"2147483648", INT32_MIN, 0x7FFFFFFF},
        {u"4294967295", -1, 0x7FFFFFFF},
        {u"4294967296", -1, 0x7FFFFFFF},
        {u"-2147483648", INT32_MIN, INT32_MIN},
        {u"-2147483649", 0x7FFFFFFF, INT32_MIN},
        {u"-99999999999", -1, INT32_MIN},
    };
    for (const Case& c : cases) {
        const std::string label(c.text, c.text + std::char_traits<char16_t>::length(c.text));
        EXPECT_EQ(WStrToInt(c.text, false), c.plain) << label;
        EXPECT_EQ(WStrToInt(c.text, true), c.saturated) << label;
        EXPECT_EQ(WStrToInt(std::u16string_view(c.text), true), c.saturated) << label;
    }
    EXPECT_EQ(WStrToInt(nullptr), 0);
    EXPECT_EQ(WStrToInt(std::u16string_view(u"123", 2), false), 12) << "a view ends where it ends";
}

TEST(TextUtils, WStrToInt64)
{
    EXPECT_EQ(WStrToInt64(u"-9144000", false), -9144000);
    EXPECT_EQ(WStrToInt64(u"9223372036854775807", false), INT64_MAX);
    EXPECT_EQ(WStrToInt64(u"9223372036854775808", false), INT64_MIN);
    EXPECT_EQ(WStrToInt64(u"9223372036854775808", true), INT64_MAX);
    // This is 2 to the power of 64, one more than 64 bits can hold, and gives -1 as in the 32-bit
    // version. The value 2 to the power of 63 above still fits unsigned and wraps to INT64_MIN.
    EXPECT_EQ(WStrToInt64(u"18446744073709551616", false), -1);
    EXPECT_EQ(WStrToInt64(u"-18446744073709551616", true), INT64_MIN);
    EXPECT_EQ(WStrToInt64(u"-9223372036854775809", true), INT64_MIN);
}

TEST(TextUtils, UIntToWStr)
{
    EXPECT_EQ(UIntToWStr(255, 16), u"ff");
    EXPECT_EQ(UIntToWStr(0), u"0");
    EXPECT_EQ(UIntToWStr(0xFFFFFFFBu, 10, true), u"-5") << "the flag negates the 32-bit value";
    // Base 2 gives the longest digit string, 32 units for a full 32-bit value.
    EXPECT_EQ(UIntToWStr(0xFFFFFFFF, 2), std::u16string(32, u'1'));
    EXPECT_EQ(IntToWStr(INT32_MIN), u"-2147483648");
    char16_t buffer[kUIntToWStrBufferSize];
    UIntToWStr(35, buffer, 36, false);
    // Building the string from the bare pointer relies on the terminator that the call writes. In
    // base 36 the digit for 35 is "z".
    EXPECT_EQ(std::u16string(buffer), u"z");
}

TEST(TextUtils, CaseTrimAndReplace)
{
    EXPECT_EQ(WCharToUpper(u'7'), u'7');
    EXPECT_EQ(WCharToUpper(u'Q'), u'Q');
    EXPECT_EQ(WCharToUpper(u'q'), u'Q');
    EXPECT_EQ(WCharToUpper(u'\u00E9'), u'\u00C9');
    EXPECT_EQ(WCharToUpper(u'\u0436'), u'\u0416');

    // Without the wide call only what the ANSI page holds is mapped.
    SetNtPlatform(false);
    EXPECT_EQ(WCharToUpper(u'\u00E9'), u'\u00C9');
    // Both cases of this letter exist in Windows-1252, whereas the Cyrillic letter on the next
    // line has no place there and comes back unchanged.
    EXPECT_EQ(WCharToUpper(u'\u0161'), u'\u0160');
    EXPECT_EQ(WCharToUpper(u'\u0436'), u'\u0436');
    SetNtPlatform(true);

    std::u16string word = u"Ab\u00E9z";
    EXPECT_TRUE(ToUpperAscii(word));
    EXPECT_EQ(word, u"AB\u00E9Z");
    // The result tells whether anything changed, so a second call on the same word returns false.
    EXPECT_FALSE(ToUpperAscii(word));
    EXPECT_TRUE(ToLowerAscii(word));
    EXPECT_EQ(word, u"ab\u00E9z");

    std::u16string blanks = u"   ";
    EXPECT_EQ(TrimSpaces(blanks), 0u);
    EXPECT_EQ(blanks, u"");
    std::u16string tabs = u" \t a \t ";
    // Only U+0020 is trimmed, so the tabs stop it at both ends and five units remain: tab, space,
    // "a", space, tab.
    EXPECT_EQ(TrimSpaces(tabs), 5u);
    EXPECT_EQ(tabs, u"\t a \t");

    std::u16string path = u"a\\b\\c";
    ReplaceChar(path, u'\\', u'/');
    EXPECT_EQ(path, u"a/b/c");
}

TEST(TextUtils, EntityToChar)
{
    struct Case
    {
        const char16_t* name;
        char16_t unit;
    };
    // Names come without "&" and ";" and must match exactly, case included. Numbers are decimal:
    // 32 is accepted, while 31, 65536 and larger values give "X". Anything malformed or unknown
    // gives 0.
    const Case cases[] = {
        {u"#65", u'A'},  {u"#31", u'X'},   {u"#65536", u'X'}, {u"#99999999999", u'X'},
        {u"#", 0},       {u"#x41", 0},     {u"#6a", 0},       {u"amp", u'&'},
        {u"AMP", 0},     {u"apos", u'\''}, {u"gt", u'>'},     {u"lt", u'<'},
        {u"nbsp", 0xA0}, {u"quot", u'"'},  {u"", 0},          {u"ampx", 0},
        {u"#32", u' '},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EntityToChar(c.name), c.unit)
            << std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name));
}

TEST(TextUtils, SafeWcsLenStopsAtUnreadableMemory)
{
    EXPECT_EQ(SafeWcsLen(nullptr), 0xFFFFFFFFu);
    EXPECT_EQ(SafeWcsLen(u"four"), 4u);

    // A string that runs to the end of a readable page, followed by a page that cannot be read.
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    auto* memory = static_cast<char*>(
        mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(memory, MAP_FAILED);
    ASSERT_EQ(mprotect(memory + page, page, PROT_NONE), 0);
    // Three units before the page boundary, so the string fills the last six readable bytes.
    auto* units = reinterpret_cast<char16_t*>(memory + page) - 3;
    units[0] = u'a';
    units[1] = u'b';
    units[2] = u'c';
    // With no terminator among the three units, the fourth read falls on the protected page. The
    // result is the same value as for a null pointer.
    EXPECT_EQ(SafeWcsLen(units), 0xFFFFFFFFu);
    // The terminator is now the last readable unit, so the length is found without touching the
    // next page.
    units[2] = 0;
    EXPECT_EQ(SafeWcsLen(units), 2u);
    munmap(memory, 2 * page);
}

TEST(TextUtils, CodePageConversion)
{
    EXPECT_EQ(WideToMultiByte(u"word/document.xml", 65001), "word/document.xml");
    // The literal is split because a hex escape takes every hex digit that follows, and the "d" of
    // "dia" would become part of "\xA9".
    EXPECT_EQ(WideToMultiByte(u"m\u00E9dia/\u20AC.png", 65001), "m\xC3\xA9"
                                                                "dia/\xE2\x82\xAC.png");
    EXPECT_EQ(WideToMultiByte(u"\u20AC", 1252), "\x80");
    EXPECT_EQ(WideToMultiByte(u"", 1252), "");
    EXPECT_EQ(WideToMultiByte(u"x", 12345), "") << "an unknown code page gives nothing";
    // Byte 0x81 has no character in Windows-1252 and comes through as the unit of the same value.
    EXPECT_EQ(MultiByteToWide("\x80\x81", 1252), u"\u20AC\u0081");
    EXPECT_EQ(MultiByteToWide("\xC8\xE2\xE0\xED", 1251), u"\u0418\u0432\u0430\u043D");
    // The first character is a surrogate pair in UTF-16 and four bytes in UTF-8, so the round trip
    // has to join the pair and split it again.
    EXPECT_EQ(FromUtf8(ToUtf8(u"\U0001F600 ok")), u"\U0001F600 ok");
}

} // namespace
