// Little-endian integer fields that may stand at any byte offset.
//
// The records of the host stream and of the ZIP archive are byte-packed, so their 16- and 32-bit
// fields often stand at odd offsets. A record is declared as a struct of these fields (alignment
// 1, no padding) and its size is asserted next to it; readers and writers share the declaration,
// and neither depends on the machine's byte order or alignment.
#pragma once

#include "platform/le_fields.h"

#include <type_traits>

// The platform layer's field type, under the names that the filter's records use.
template <typename T> using LeInt = platform::LeField<T>;

using Le16 = LeInt<std::uint16_t>;
using LeI16 = LeInt<std::int16_t>;
using Le32 = LeInt<std::uint32_t>;
using LeI32 = LeInt<std::int32_t>;

static_assert(sizeof(Le16) == 2 && alignof(Le16) == 1);
static_assert(sizeof(Le32) == 4 && alignof(Le32) == 1);
static_assert(std::is_trivially_copyable_v<Le32>);

// A record type that may be laid over stream bytes.
template <typename T>
inline constexpr bool kIsPackedRecord = alignof(T) == 1 && std::is_trivially_copyable_v<T>;
