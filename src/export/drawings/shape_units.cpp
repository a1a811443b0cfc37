/*
 * Turns twips into point text and an object's flag bits into a placement word; both functions work
 * from their argument alone, keep no state and leave the unit and the attribute to the caller.
 */
#include "export/drawings/shape_units.h"

#include "export/drawings/objects.h"

#include <charconv>

namespace {

std::u16string Widen(const char* begin, const char* end)
{
    return std::u16string(begin, end);
}

} // namespace

std::u16string PointsText(std::int64_t twips)
{
    // The locale-independent form of printf's %g.
    char buffer[32];
    // Six digits with sign, point and exponent fit in 32 characters; to_chars adds no NUL, so
    // result.ptr marks the end.
    const auto result = std::to_chars(std::begin(buffer), std::end(buffer), static_cast<double>(twips) / 20.0,
                                      std::chars_format::general, 6);
    return Widen(buffer, result.ptr);
}

const char16_t* PlacementName(std::uint16_t flags)
{
    // Centre wins over the sides, as the host reads the bits.
    constexpr struct
    {
        ExportObjectFlag flag;
        const char16_t* name;
    } kPlacements[] = {{ExportObjectFlag::PlaceCenter, u"center"},
                       {ExportObjectFlag::PlaceLeft, u"left"},
                       {ExportObjectFlag::PlaceRight, u"right"}};
    for (const auto& placement : kPlacements)
        if (HasFlag(flags, placement.flag))
            return placement.name;
    return nullptr;
}
