#include "frame/error.h"

void ThrowFilterError(std::uint32_t code)
{
    throw CFError(code);
}

void ThrowGeneralError()
{
    ThrowFilterError(FilterResult::General);
}
