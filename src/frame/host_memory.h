// The filter's border with the host: checks of memory that the host passes, whole writes to its
// files, compound-file recognition and the screen resolution.
#pragma once

#include "platform/memory.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// True when the range may not be read (or written). A count of 0 is never bad; a null pointer
// with a count above 0 always is. The memory is not touched.
bool IsBadReadRange(const void* p, std::size_t count);
bool IsBadWriteRange(const void* p, std::size_t count);
// How many bytes from p onward may be read within the memory region that holds p; 0 when none.
std::uint32_t ReadableSize(const void* p);

// The UTF-16 text, up to its NUL, that a text field of the options record names. With the
// handle table the field holds a memory handle whose block holds the text, which ends at the
// block's end when no NUL comes first; where handles are the system's, it is a plain pointer,
// read no further than readable memory. Empty when the field is 0, names no block, or runs into
// memory that cannot be read.
std::u16string ReadOptionString(std::uint32_t field);

// Writes the whole buffer to the file. On a failed or short write: raises `resultCode` when it
// is not 0, else returns false.
bool WriteAll(platform::FileHandle file, const void* buffer, std::uint32_t count, std::uint32_t resultCode);

// The OLE compound-file signature: the first bytes of every compound file.
inline constexpr std::uint8_t kCompoundFileSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
// True when the bytes are more than 512 and begin with the compound-file signature.
bool IsCompoundFile(std::span<const std::uint8_t> bytes);

// The screen's logical pixels per inch.
void GetScreenResolution(int& horizontal, int& vertical);
