/*
 * Both named failures become a FilterResult and pass through the single throw of CFError.
 */
#include "frame/error.h"

void ThrowFilterError(std::uint32_t code)
{
    throw CFError(code);
}

void ThrowGeneralError()
{
    // The scoped enum selects the header's inline overload, which casts 9 to the 32-bit code.
    ThrowFilterError(FilterResult::General);
}

void ThrowPlatformFailure(PlatformFailure failure)
{
    ThrowFilterError(failure == PlatformFailure::OutOfMemory ? FilterResult::OutOfMemory
                                                             : FilterResult::General);
}
