/*
 * Checks the platform's replacements for system queries: scaled division, screen resolution,
 * system colours, installed fonts and character sets. Colours and fonts live in state shared by
 * the process, so the test that changes them puts them back before it ends.
 */
#include "platform/system.h"

#include <gtest/gtest.h>

namespace {

using namespace platform;

TEST(System, MulDivRoundsHalfAwayFromZero)
{
    struct Case
    {
        std::int32_t a, b, c, result;
    };
    // 10 * 1 / 4 is 2.5 and becomes 3, with a minus sign -3, while 2.25 becomes 2. A zero divisor
    // or a result beyond 32 bits gives -1. The product itself may exceed 32 bits, as INT32_MAX
    // squared does, provided the quotient fits.
    const Case cases[] = {
        {1440, 120, 1440, 120},
        {10, 1, 4, 3},
        {-10, 1, 4, -3},
        {10, -1, 4, -3},
        {9, 1, 4, 2},
        {7, 1, 0, -1},
        {INT32_MAX, 2, 1, -1},
        {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},
        {INT32_MIN, 1, 1, INT32_MIN},
        {-9, -1, 4, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.result) << c.a << " " << c.b << " " << c.c;
}

TEST(System, FixedAnswersThatTestsCanSet)
{
    EXPECT_EQ(GetScreenDpi().x, 120);
    EXPECT_EQ(GetSystemColor(8), 0x000000u) << "window text";
    EXPECT_EQ(GetSystemColor(5), 0xFFFFFFu) << "window";
    EXPECT_FALSE(GetSystemColor(25).has_value());
    EXPECT_FALSE(GetSystemColor(31).has_value());
    SetSystemColorForTesting(8, 0x123456);
    EXPECT_EQ(GetSystemColor(8), 0x123456u);
    ResetSystemColorsForTesting();
    EXPECT_EQ(GetSystemColor(8), 0u);

    EXPECT_FALSE(GetInstalledFontSignature(u"Arial").has_value()) << "no fonts unless a test adds them";
    FontSignature signature;
    signature.codePageRanges[0] = 0x1;
    AddInstalledFontForTesting(u"Arial", signature);
    ASSERT_TRUE(GetInstalledFontSignature(u"Arial").has_value());
    EXPECT_EQ(GetInstalledFontSignature(u"Arial")->codePageRanges[0], 0x1u);
    EXPECT_FALSE(GetInstalledFontSignature(u"arial").has_value());
    ClearInstalledFontsForTesting();

    EXPECT_EQ(TranslateCharset(204)->codePage, 1251u);
    EXPECT_EQ(TranslateCharset(128)->codePage, 932u);
    EXPECT_EQ(TranslateCharset(0)->codePageRangeBit, 0x1u);
    EXPECT_FALSE(TranslateCharset(77).has_value());
}

} // namespace
