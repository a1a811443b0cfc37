// Whether memory that the host passes may be read or written, asked of the operating system:
// the memory itself is never touched, so an unmapped or protected address costs nothing.
#pragma once

#include <cstddef>

namespace platform {

// True when every byte of [p, p + count) lies in committed memory that may be read. A count of 0
// is always good; a null pointer with a count above 0 is not.
bool IsReadableRange(const void* p, std::size_t count);
// The same for writing; copy-on-write memory counts as writable.
bool IsWritableRange(const void* p, std::size_t count);
// The bytes from p to the end of the one readable region that holds p; 0 when p is not readable.
std::size_t ReadableRegionSize(const void* p);

} // namespace platform
