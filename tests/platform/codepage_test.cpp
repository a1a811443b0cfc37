/*
 * Checks the conversions between UTF-16 and byte code pages against fixed strings, along with the
 * upper-casing of single UTF-16 units. In these tests a conversion returns false only for an
 * unknown page; text or bytes that cannot be converted still succeed, with a replacement in the
 * output. Results go into a string passed by reference, which is reused from call to call. One
 * test changes the locale, which the whole process shares, and sets it back at its end.
 */
#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <clocale>

namespace {

using namespace platform;

TEST(CodePage, KnownPages)
{
    for (const std::uint32_t page : {874u, 932u, 936u, 949u, 950u, 1200u, 1250u, 1251u, 1252u, 1253u, 1254u,
                                     1255u, 1256u, 1257u, 1258u, 65001u})
        EXPECT_TRUE(IsValidCodePage(page)) << page;
    for (const std::uint32_t page : {0u, 1u, 42u, 65000u, 99999u})
        EXPECT_FALSE(IsValidCodePage(page)) << page;
    // The ANSI page is expected to be 1252 on whatever machine the test runs, not one taken from
    // the system.
    EXPECT_EQ(AnsiCodePage(), 1252u);
}

TEST(CodePage, RoundTrips)
{
    struct Case
    {
        std::uint32_t page;
        const char16_t* text;
        const char* bytes;
    };
    // The bytes of page 1250 are split into two literals because a hex escape takes in every hex
    // digit after it: "\xF3d" would be read as one escape.
    const Case cases[] = {
        {1250, u"\u0141\u00F3d\u017A",
         "\xA3\xF3"
         "d\x9F"},
        {1251, u"\u041C\u0438\u0440", "\xCC\xE8\xF0"},
        {1253, u"\u03A9", "\xD9"},
        {1255, u"\u05D0", "\xE0"},
        {874, u"\u0E01", "\xA1"},
        {932, u"\u65E5\u672C", "\x93\xFA\x96\x7B"},
        {936, u"\u4E2D", "\xD6\xD0"},
        {949, u"\uD55C", "\xC7\xD1"},
        {950, u"\u4E2D", "\xA4\xA4"},
        {65001, u"\u00E9\u20AC", "\xC3\xA9\xE2\x82\xAC"},
        {1200, u"A\u20AC", "A\0\xAC\x20"},
        {1252, u"\u20AC\u0081\u017E\u00FF", "\x80\x81\x9E\xFF"},
    };
    for (const Case& c : cases) {
        // The UTF-16 bytes of page 1200 contain a zero, at which a length count would stop after 1
        // byte, so their length is given as 4.
        const std::string bytes(c.bytes, c.page == 1200 ? 4 : std::char_traits<char>::length(c.bytes));
        std::string narrow;
        ASSERT_TRUE(WideToCodePage(c.text, c.page, narrow)) << c.page;
        EXPECT_EQ(narrow, bytes) << c.page;
        std::u16string wide;
        ASSERT_TRUE(CodePageToWide(bytes, c.page, wide)) << c.page;
        EXPECT_EQ(wide, c.text) << c.page;
    }
}

TEST(CodePage, WhatAPageCannotHold)
{
    std::string narrow;
    bool usedDefault = false;
    ASSERT_TRUE(WideToCodePage(u"a\u4E2Db", 1252, narrow, &usedDefault));
    EXPECT_EQ(narrow, "a?b");
    EXPECT_TRUE(usedDefault);
    for (const std::uint32_t page : {1251u, 1252u}) {
        // U+1F600 takes two UTF-16 units, yet must give one "?" and not two.
        ASSERT_TRUE(WideToCodePage(u"\U0001F600", page, narrow, &usedDefault));
        EXPECT_EQ(narrow, "?") << "a surrogate pair is one character, page " << page;
    }

    std::u16string wide;
    // Page 1252 assigns no character to these five bytes. They map to the code points of the same
    // value, so no byte is lost on the way to UTF-16.
    ASSERT_TRUE(CodePageToWide("\x81\x8D\x8F\x90\x9D", 1252, wide));
    EXPECT_EQ(wide, u"\u0081\u008D\u008F\u0090\u009D");
    ASSERT_TRUE(CodePageToWide("a\x81", 932, wide));
    EXPECT_EQ(wide, u"a\uFFFD") << "a lead byte without its trail byte";
    // 0xC3 needs a trail byte, and "(" is not one, so the lead alone is replaced and "(" is kept.
    // The unfinished pair 0xE2 0x82 gives one U+FFFD for each byte.
    ASSERT_TRUE(CodePageToWide("\xC3(\xE2\x82", 65001, wide));
    EXPECT_EQ(wide, u"\uFFFD(\uFFFD\uFFFD");
    ASSERT_TRUE(WideToCodePage(std::u16string(1, char16_t{0xD800}), 65001, narrow));
    EXPECT_EQ(narrow, "\xEF\xBF\xBD") << "a lone surrogate";

    EXPECT_FALSE(WideToCodePage(u"x", 4242, narrow));
    EXPECT_FALSE(CodePageToWide("x", 4242, wide));
}

TEST(CodePage, IndependentOfTheLocale)
{
    // The name is copied into a string because the next setlocale call may overwrite the storage
    // it points to.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "C");
    std::string narrow;
    ASSERT_TRUE(WideToCodePage(u"\u00E9", 1252, narrow));
    EXPECT_EQ(narrow, "\xE9");
    EXPECT_EQ(UpperCaseUnit(u'\u00E9'), u'\u00C9');
    std::setlocale(LC_ALL, before.c_str());
}

TEST(CodePage, UpperCaseUnit)
{
    // Among the cases are a result outside Latin-1 (U+00FF gives U+0178), a letter with no
    // single-unit capital (U+00DF) and a lone surrogate; the last two must come back unchanged.
    const std::pair<char16_t, char16_t> cases[] = {
        {u'a', u'A'},
        {u'A', u'A'},
        {u'1', u'1'},
        {u'\u00E9', u'\u00C9'},
        {u'\u00FF', u'\u0178'},
        {u'\u00DF', u'\u00DF'},
        {u'\u0101', u'\u0100'},
        {u'\u0100', u'\u0100'},
        {u'\u03C9', u'\u03A9'},
        {u'\u0451', u'\u0401'},
        {u'\uFF41', u'\uFF21'},
        {u'\u4E2D', u'\u4E2D'},
        {char16_t{0xD800}, char16_t{0xD800}},
    };
    for (const auto& [unit, upper] : cases)
        EXPECT_EQ(UpperCaseUnit(unit), upper) << std::hex << unsigned{unit};
}

} // namespace
