// An embedded object's compound file joined with the preview picture that its shape shows: the
// host draws an object from the metafile presentation cached in its own storage, so the preview
// is converted to a Windows metafile and cached there before the storage is handed on.
#pragma once

#include "package/xml/vocabulary.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// Objects of this size or less are no compound file worth keeping.
inline constexpr std::size_t kMinOleStorageSize = 512;

// Twips to HIMETRIC, rounded as the host's extents are.
std::int32_t TwipsToHimetric(std::int32_t twips);

// The preview as Windows metafile bits: a PNG or an EMF converted, a WMF taken as it stands (after
// its placeable header when it has one). Nothing for any other type or a picture that cannot be
// converted.
std::optional<std::vector<std::uint8_t>>
PreviewMetafile(ContentTypeIndex type, std::span<const std::uint8_t> bytes, bool hasPlaceableHeader);

// The object's storage with `metafile` cached as its content presentation, extents from the
// shape's size in twips. Nothing when the storage cannot be read or written again.
std::optional<std::vector<std::uint8_t>> CachePreviewInStorage(std::span<const std::uint8_t> compoundFile,
                                                               std::span<const std::uint8_t> metafile,
                                                               std::int32_t widthTwips,
                                                               std::int32_t heightTwips);
