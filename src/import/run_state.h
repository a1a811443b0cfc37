// The arguments of one import call, the options record as the run uses it, and the input bytes.
#pragma once

#include "frame/shared_buffer.h"
#include "platform/memory.h"

#include <cstdint>
#include <span>
#include <string>
#include <type_traits>

// Byte offsets of the fields of the host's options record (at least 450 bytes, packed).
namespace filter_options {
inline constexpr std::uint32_t kSize = 450;
inline constexpr std::uint32_t kHostVersion = 0;
inline constexpr std::uint32_t kLinkBasePath = 4;
inline constexpr std::uint32_t kDocumentPath = 8;
inline constexpr std::uint32_t kPageWidth = 12;
inline constexpr std::uint32_t kPageHeight = 16;
inline constexpr std::uint32_t kLeftMargin = 20;
inline constexpr std::uint32_t kTopMargin = 22;
inline constexpr std::uint32_t kRightMargin = 24;
inline constexpr std::uint32_t kBottomMargin = 26;
inline constexpr std::uint32_t kTitleHandle = 28;
inline constexpr std::uint32_t kBackgroundColor = 32;
inline constexpr std::uint32_t kResult = 36;
inline constexpr std::uint32_t kFlags = 182;
inline constexpr std::uint32_t kFallbackPath = 194;
inline constexpr std::uint32_t kHostWindow = 224;
inline constexpr std::uint32_t kFieldNames = 254;

// Bits of the flags field.
inline constexpr std::uint32_t kTitleHandleInUse = 0x80;
inline constexpr std::uint32_t kNoOleObjects = 0x10000;
inline constexpr std::uint32_t kFieldNamesValid = 0x80000;
} // namespace filter_options

// Handles travel in the 32-bit fields of the host's records and arguments: the host is a 32-bit
// program, whose handles are numbers of the handle table or the system's own pointers.
template <typename Handle = platform::MemoryHandle> Handle HandleFromField(std::uint32_t field)
{
    if constexpr (std::is_pointer_v<Handle>)
        return reinterpret_cast<Handle>(static_cast<std::uintptr_t>(field));
    else
        return static_cast<Handle>(field);
}

template <typename Handle> std::uint32_t FieldFromHandle(Handle handle)
{
    if constexpr (std::is_pointer_v<Handle>)
        return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(handle));
    else
        return static_cast<std::uint32_t>(handle);
}

struct ImportArguments
{
    platform::MemoryHandle inputHandle = platform::kNoMemory;
    platform::FileHandle inputFile = platform::kNoFile;
    const void* inputPointer = nullptr;
    std::uint32_t* versionWord = nullptr;
    std::uint32_t reserved = 0;      // kept, never read
    std::uint8_t* options = nullptr; // null when absent or not writable for all its bytes
    std::uint32_t flags = 0;         // the options record's flags, copied when the run starts
    std::uint32_t hostWindow = 0;    // kept when the host's window answers
};

struct RunState
{
    ImportArguments arguments;

    // Copies of the option strings, empty when absent.
    std::u16string linkBasePath;
    std::u16string documentPath;
    std::u16string fallbackPath;

    std::uint16_t hostVersion = 0; // 1400 to 1500 once the run has prepared
    int screenDpiX = 120;          // the screen's logical pixels per inch, for lengths given in pixels
    int screenDpiY = 120;

    // The input bytes: the locked input handle, the read file, or the host's memory. The archive
    // reads its entries in place, so they stay valid until the converter is destroyed.
    void* lockedInput = nullptr;
    CFSharedBuffer fileBuffer;
    std::span<const std::uint8_t> input;
};
