/*
 * Compares the character tables with fixed samples and then checks the single-byte widening of all
 * 256 values against the platform's converter, so an error in the table shows even where no sample
 * covers it.
 */
#include "frame/code_tables.h"

#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <string>

TEST(CodeTables, UnicodeToSymbol)
{
    // A result of 0 means that the character has no symbol code, as for U+0041, while U+004F maps
    // to its own value.
    const std::pair<char16_t, std::uint16_t> cases[] = {
        {0x2022, 0xB7}, {0x00A0, 0x20}, {0x0041, 0},    {0x004F, 0x4F}, {0x006F, 0x6F}, {0x0000, 0},
        {0x002A, 0x2A}, {0x003F, 0x3F}, {0x03A9, 0x57}, {0x3009, 0xF1}, {0x2666, 0xA8}, {0xFFFF, 0},
    };
    for (const auto& [unit, code] : cases)
        EXPECT_EQ(UnicodeToSymbol(unit), code) << std::hex << unsigned{unit};
}

TEST(CodeTables, WidenCp1252)
{
    EXPECT_EQ(WidenCp1252Byte(0x80), u'\u20AC');
    // Code page 1252 assigns no character to 0x9D, so it widens to the control character of the
    // same value.
    EXPECT_EQ(WidenCp1252Byte(0x9D), u'\u009D');
    EXPECT_EQ(WidenCp1252Byte(0xFF), u'\u00FF');
    const std::uint8_t bytes[] = {'A', 0x93, 0x81, 0x94};
    char16_t out[4] = {};
    WidenCp1252(bytes, out, 4);
    EXPECT_EQ(std::u16string(out, 4), u"A\u201C\u0081\u201D");
}

// The fast table must agree with the code page converter for every byte.
TEST(CodeTables, WidenCp1252AgreesWithTheCodePage)
{
    for (int b = 0; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        std::u16string wide;
        ASSERT_TRUE(platform::CodePageToWide(byte, 1252, wide));
        ASSERT_EQ(wide.size(), 1u) << b;
        EXPECT_EQ(wide[0], WidenCp1252Byte(static_cast<std::uint8_t>(b))) << b;
    }
}
