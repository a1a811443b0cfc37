// Picture and object items as the host's blocks carry them: an object item (a 20-byte head) in
// the line, or the payload of a floating object record (a 60-byte head). The payload is a picture
// (its bytes, or the name of a linked file) or the archive of an embedded object's storage.
#pragma once

#include "import/drawings/drawing_model.h"

#include <array>
#include <cstdint>

// The head that an item's payload follows.
enum class ItemHead : std::uint32_t
{
    Inline = 20,   // ObjectItemHead
    Floating = 60, // ObjectRecord, filled by the floating layout before the item is written
};

// The key of the placeable header that a Windows metafile part may begin with.
inline constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;

// Whether the item holds the placeable header of its metafile part.
bool HasPlaceableHeader(const ImportObjectItem& item);

// The placeable header that a metafile without one gets: a box of 192 by 192 units at 96 units
// per inch, from the left and top the item holds.
std::array<std::uint8_t, 22> SynthesizedPlaceableHeader(const ImportObjectItem& item);
