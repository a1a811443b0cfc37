// Memory and file handles on Windows are the system's own: global memory handles and file
// handles that the host opened. Nothing is kept in a table; the system checks every handle.
#include "platform/memory.h"

#include <cstring>

#include <io.h>
#include <windows.h>

namespace platform {
namespace {

HGLOBAL Global(MemoryHandle memory)
{
    return static_cast<HGLOBAL>(memory);
}

HANDLE File(FileHandle file)
{
    return static_cast<HANDLE>(file);
}

bool IsNoFile(FileHandle file)
{
    return file == nullptr || file == INVALID_HANDLE_VALUE;
}

// WriteFile and ReadFile take at most 4 GiB less one byte, which a 32-bit count always is.
constexpr std::uint32_t kMaxChunk = 0x7FFFF000;

} // namespace

MemoryHandle MemAlloc(std::uint32_t size)
{
    // A movable block of 0 bytes is created discarded and cannot be locked; an empty block is
    // made fixed instead, so that locking it gives an address as for any other block.
    const UINT flags = size == 0 ? GMEM_FIXED | GMEM_ZEROINIT : GMEM_MOVEABLE | GMEM_ZEROINIT;
    return ::GlobalAlloc(flags, size);
}

void* MemLock(MemoryHandle memory)
{
    if (memory == kNoMemory)
        return nullptr;
    return ::GlobalLock(Global(memory));
}

std::uint32_t MemUnlock(MemoryHandle memory)
{
    if (!MemIsValid(memory))
        return 0;
    ::GlobalUnlock(Global(memory));
    return ::GlobalFlags(Global(memory)) & GMEM_LOCKCOUNT;
}

std::uint32_t MemSize(MemoryHandle memory)
{
    if (memory == kNoMemory)
        return 0;
    return static_cast<std::uint32_t>(::GlobalSize(Global(memory)));
}

bool MemIsValid(MemoryHandle memory)
{
    return memory != kNoMemory && ::GlobalFlags(Global(memory)) != GMEM_INVALID_HANDLE;
}

bool MemFree(MemoryHandle memory)
{
    if (!MemIsValid(memory))
        return false;
    return ::GlobalFree(Global(memory)) == nullptr;
}

// The C run-time's descriptors stand on system handles; the handle stays the descriptor's.
FileHandle FileFromDescriptor(int fd)
{
    if (fd < 0)
        return nullptr;
    const intptr_t handle = ::_get_osfhandle(fd);
    if (handle == -1 || handle == 0)
        return nullptr;
    return reinterpret_cast<FileHandle>(handle);
}

// A system handle stays the host's: there is nothing to forget, only whether it is a handle.
bool FileRelease(FileHandle file)
{
    if (IsNoFile(file))
        return false;
    DWORD flags = 0;
    return ::GetHandleInformation(File(file), &flags) != FALSE;
}

std::optional<std::uint32_t> FileRead(FileHandle file, void* buffer, std::uint32_t count)
{
    if (IsNoFile(file))
        return std::nullopt;
    // Reads until the count is reached or the file ends, as for a pipe that delivers in pieces.
    std::uint32_t done = 0;
    while (done < count) {
        DWORD got = 0;
        const DWORD ask = count - done < kMaxChunk ? count - done : kMaxChunk;
        if (!::ReadFile(File(file), static_cast<std::uint8_t*>(buffer) + done, ask, &got, nullptr)) {
            if (::GetLastError() == ERROR_BROKEN_PIPE) // the writing end was closed: the end
                break;
            return std::nullopt;
        }
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

std::optional<std::uint32_t> FileWrite(FileHandle file, const void* buffer, std::uint32_t count)
{
    if (IsNoFile(file))
        return std::nullopt;
    std::uint32_t done = 0;
    while (done < count) {
        DWORD put = 0;
        const DWORD ask = count - done < kMaxChunk ? count - done : kMaxChunk;
        if (!::WriteFile(File(file), static_cast<const std::uint8_t*>(buffer) + done, ask, &put, nullptr))
            return done == 0 ? std::nullopt : std::optional<std::uint32_t>(done);
        if (put == 0)
            break;
        done += put;
    }
    return done;
}

std::optional<std::uint64_t> FilePosition(FileHandle file)
{
    if (IsNoFile(file) || ::GetFileType(File(file)) != FILE_TYPE_DISK)
        return std::nullopt;
    LONG high = 0;
    ::SetLastError(NO_ERROR);
    const DWORD low = ::SetFilePointer(File(file), 0, &high, FILE_CURRENT);
    if (low == INVALID_SET_FILE_POINTER && ::GetLastError() != NO_ERROR)
        return std::nullopt;
    return (static_cast<std::uint64_t>(static_cast<DWORD>(high)) << 32) | low;
}

std::optional<std::uint64_t> FileSize(FileHandle file)
{
    if (IsNoFile(file) || ::GetFileType(File(file)) != FILE_TYPE_DISK)
        return std::nullopt;
    DWORD high = 0;
    ::SetLastError(NO_ERROR);
    const DWORD low = ::GetFileSize(File(file), &high);
    if (low == INVALID_FILE_SIZE && ::GetLastError() != NO_ERROR)
        return std::nullopt;
    return (static_cast<std::uint64_t>(high) << 32) | low;
}

bool FileSetEnd(FileHandle file)
{
    if (IsNoFile(file) || ::GetFileType(File(file)) != FILE_TYPE_DISK)
        return false;
    return ::SetEndOfFile(File(file)) != FALSE;
}

} // namespace platform
