// Pictures turned into Windows metafile bits, for the presentations of embedded objects.
//
// Each conversion returns the metafile bits (no placeable header) or nothing when the picture
// cannot be had; each raises std::bad_alloc when memory runs out, which is no property of the
// picture.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace platform {

// A PNG drawn into a metafile at its own size in pixels (alpha dropped, not composited). Nothing
// for a damaged PNG, or one too large to decode or to draw.
std::optional<std::vector<std::uint8_t>> PngToMetafile(std::span<const std::uint8_t> png);

// An enhanced metafile converted for a Windows metafile reader, in the anisotropic mapping mode.
// Where the system offers the conversion it is used; elsewhere the EMF is carried whole in the
// standard comment escapes and its bitmaps are drawn as the metafile's own records.
std::optional<std::vector<std::uint8_t>> EmfToWmf(std::span<const std::uint8_t> emf);
// The conversion without the system: as described above, on every platform.
std::optional<std::vector<std::uint8_t>> EmfToWmfPortable(std::span<const std::uint8_t> emf);

// A packed DIB (BITMAPINFOHEADER of at least 40 bytes, colour table of 2^bitcount entries for 1 to
// 8 bits, then the rows) drawn into a metafile of its size in pixels. Nothing when the header is
// short, the width is not positive, the height is 0, or the rows run past the span.
std::optional<std::vector<std::uint8_t>> DibToMetafile(std::span<const std::uint8_t> dib);

} // namespace platform
