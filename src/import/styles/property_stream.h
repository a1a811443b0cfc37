// The property stream: the paragraph, run and table properties of styles, list levels and
// table-style conditions, kept as the properties that were actually present, so that they can be
// applied later on top of other properties, as often as needed, leaving absent ones alone.
//
// A stream is a sequence of 32-bit entries, each starting with the ElementId of its property:
//   simple     element, value
//   attributes element, {AttributeId, value}..., kStreamGroupEnd
//   borders    element, {side ElementId, {AttributeId, value}..., kStreamGroupEnd}..., kStreamGroupEnd
//   margins    element, {side ElementId, width pairs..., kStreamGroupEnd}..., kStreamGroupEnd
//   tab stop   ElementId::tab, {AttributeId, value}..., kStreamGroupEnd (one entry per stop)
// Values are already converted: on/off as 0 or 1, keywords as positions (-1 unknown), colours
// as COLORREF, fonts as indexes into the font list. CharProps::Merge and ParaProps::Merge apply
// a stream; they stop at the first id they do not handle.
#pragma once

#include "import/text/char_props.h"
#include "import/text/para_props.h"

#include <cstdint>
#include <span>
#include <vector>

using PropertyTokens = std::vector<std::int32_t>;

inline constexpr std::int32_t kStreamGroupEnd = -1;
// An id that no merge handles: a compacted stream ends with it when its source stopped early,
// so that whatever is appended after it stays unapplied, as it would have in the source.
inline constexpr std::int32_t kStreamStop = -2;

// A stream with the same effect, whether merged with or without toggling, that holds each
// property once (tab stops once per position): what a style inherits along a long chain of bases
// or a list level applies to every paragraph stays small.
void CompactCharTokens(std::span<const std::int32_t> tokens, PropertyTokens& out);
void CompactParaTokens(std::span<const std::int32_t> tokens, PropertyTokens& out);
