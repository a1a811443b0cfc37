// Memory and file handles: how host data passes in and out of a conversion.
//
// On Linux a handle is a 32-bit number from one process-wide table (the host makes them through
// vk15_dox_handles.h); on Windows it would be the system's global memory or file handle. Handle 0
// is never valid, every handle is checked against the table, and the table is thread-safe.
#pragma once

#include "vk15_dox.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <type_traits>

namespace platform {

using MemoryHandle = vk15_handle;
using FileHandle = vk15_handle;

inline constexpr MemoryHandle kNoMemory = 0;
// The host's "no file": all bits set. Not constexpr: where handles are pointers, the value is
// made by a cast from an integer.
inline const FileHandle kNoFile = VK15_NO_FILE;

// A handle held in a 32-bit field of the options record, and back.
// (Templates, so that only the branch of this build's handle type is compiled.)
template <typename Handle = MemoryHandle> Handle HandleFromField(std::uint32_t field)
{
    if constexpr (std::is_pointer_v<Handle>)
        return reinterpret_cast<Handle>(static_cast<std::uintptr_t>(field));
    else
        return static_cast<Handle>(field);
}
template <typename Handle = MemoryHandle> std::uint32_t FieldFromHandle(Handle handle)
{
    if constexpr (std::is_pointer_v<Handle>)
        return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(handle));
    else
        return static_cast<std::uint32_t>(handle);
}

// ---- Memory handles ----

// A new zero-filled block of `size` bytes (0 is allowed), or kNoMemory when it cannot be had.
MemoryHandle MemAlloc(std::uint32_t size);
// The block's bytes, or null for an unknown handle. Locks nest; the bytes stay where they are
// for the whole life of the block.
void* MemLock(MemoryHandle memory);
// Gives up one lock; returns the number of locks left (0 also for an unknown handle).
std::uint32_t MemUnlock(MemoryHandle memory);
// The block's size in bytes, 0 for an unknown handle.
std::uint32_t MemSize(MemoryHandle memory);
// Whether the handle names a memory block of the table.
bool MemIsValid(MemoryHandle memory);
// Frees the block; false for an unknown handle.
bool MemFree(MemoryHandle memory);

// Holds one lock for its lifetime.
class MemoryLock
{
public:
    explicit MemoryLock(MemoryHandle memory) : memory_(memory), data_(MemLock(memory)) {}
    ~MemoryLock()
    {
        if (data_ != nullptr)
            MemUnlock(memory_);
    }
    MemoryLock(const MemoryLock&) = delete;
    MemoryLock& operator=(const MemoryLock&) = delete;

    void* Data() const { return data_; }
    std::uint8_t* Bytes() const { return static_cast<std::uint8_t*>(data_); }
    explicit operator bool() const { return data_ != nullptr; }

private:
    MemoryHandle memory_ = kNoMemory;
    void* data_ = nullptr;
};

// A new handle holding a copy of `bytes`, or kNoMemory when memory cannot be had.
MemoryHandle MemFromBytes(std::span<const std::uint8_t> bytes);

// ---- File handles ----

// A handle for an open descriptor, which stays the caller's; kNoMemory (0) when refused.
FileHandle FileFromDescriptor(int fd);
// Forgets a file handle; false for an unknown handle. The descriptor stays open.
bool FileRelease(FileHandle file);

// Reads up to `count` bytes at the current position; the number read, or nothing on failure.
std::optional<std::uint32_t> FileRead(FileHandle file, void* buffer, std::uint32_t count);
// Writes `count` bytes at the current position; the number written, or nothing on failure.
std::optional<std::uint32_t> FileWrite(FileHandle file, const void* buffer, std::uint32_t count);
// The current position, or nothing for an unknown handle or a file that cannot seek.
std::optional<std::uint64_t> FilePosition(FileHandle file);
// The file's size in bytes, or nothing.
std::optional<std::uint64_t> FileSize(FileHandle file);
// Cuts the file at its current position, so that nothing stays behind it; false when the file
// cannot be cut there (an unknown handle, a pipe or a device).
bool FileSetEnd(FileHandle file);

} // namespace platform
