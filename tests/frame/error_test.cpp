/*
 * Checks that a thrown BadVersion comes back as number 10 and as its enumerator.
 */
#include "frame/error.h"

#include <gtest/gtest.h>

TEST(FilterError, CarriesItsCode)
{
    try {
        ThrowFilterError(FilterResult::BadVersion);
        FAIL();
    } catch (const CFError& error) {
        EXPECT_EQ(error.Code(), 10u);
        EXPECT_EQ(error.Result(), FilterResult::BadVersion);
    }
}
