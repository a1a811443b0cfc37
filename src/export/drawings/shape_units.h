// Lengths and names that the picture, object and text-box writers share.
#pragma once

#include <cstdint>
#include <string>

inline constexpr std::int64_t kEmuPerTwip = 635;

constexpr std::int64_t TwipsToEmu(std::int64_t twips)
{
    return twips * kEmuPerTwip;
}

// A length scaled by a percentage; 0 means not scaled.
constexpr std::int64_t ScaledLength(std::int32_t length, std::uint16_t percent)
{
    return percent != 0 ? std::int64_t{length} * percent / 100 : length;
}

// Twips as points in general notation with at most six significant digits (567 twips give
// "28.35"), without a unit.
std::u16string PointsText(std::int64_t twips);
// The horizontal placement that an object's flags ask for: "center", "left" or "right"; null for
// none.
const char16_t* PlacementName(std::uint16_t flags);
