// Integer arithmetic at the edges of the records' fields: values are worked out in 64 bits and
// stored in the 32 or 16 bits that a record holds.
#pragma once

#include <cstdint>
#include <limits>

// The nearest 32-bit value.
constexpr std::int32_t ClampToInt32(std::int64_t v)
{
    if (v > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (v < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

// The nearest 32-bit value, rounded toward zero; NaN gives the smallest.
constexpr std::int32_t ClampToInt32(double v)
{
    // NaN compares false with everything.
    if (!(v > -2147483648.0))
        return std::numeric_limits<std::int32_t>::min();
    if (!(v < 2147483647.0))
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(v);
}

// The low 16 bits, which is what a 16-bit field keeps of a wider value.
constexpr std::uint16_t Low16(std::int64_t v)
{
    return static_cast<std::uint16_t>(static_cast<std::uint64_t>(v) & 0xFFFF);
}

// -v, where the most negative value, which has no opposite, gives the largest.
constexpr std::int32_t Negated(std::int32_t v)
{
    return v == std::numeric_limits<std::int32_t>::min() ? std::numeric_limits<std::int32_t>::max() : -v;
}
