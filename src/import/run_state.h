// The arguments of one import call, the options record as the run uses it, and the input bytes.
#pragma once

#include "frame/shared_buffer.h"
#include "platform/memory.h"
#include "vk15_dox.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <type_traits>

// Where the fields of the host's options record stand (at least 450 bytes, packed; the record
// may be unaligned, so its fields are read and written byte by byte).
namespace filter_options {
inline constexpr std::uint32_t kSize = sizeof(vk15_filter_options);
inline constexpr std::uint32_t kHostVersion = offsetof(vk15_filter_options, hostVersion);
inline constexpr std::uint32_t kLinkBasePath = offsetof(vk15_filter_options, linkBasePath);
inline constexpr std::uint32_t kDocumentPath = offsetof(vk15_filter_options, documentPath);
inline constexpr std::uint32_t kPageWidth = offsetof(vk15_filter_options, pageWidth);
inline constexpr std::uint32_t kPageHeight = offsetof(vk15_filter_options, pageHeight);
inline constexpr std::uint32_t kLeftMargin = offsetof(vk15_filter_options, leftMargin);
inline constexpr std::uint32_t kTopMargin = offsetof(vk15_filter_options, topMargin);
inline constexpr std::uint32_t kRightMargin = offsetof(vk15_filter_options, rightMargin);
inline constexpr std::uint32_t kBottomMargin = offsetof(vk15_filter_options, bottomMargin);
inline constexpr std::uint32_t kTitleHandle = offsetof(vk15_filter_options, titleHandle);
inline constexpr std::uint32_t kBackgroundColor = offsetof(vk15_filter_options, backgroundColor);
inline constexpr std::uint32_t kResult = offsetof(vk15_filter_options, result);
inline constexpr std::uint32_t kFlags = offsetof(vk15_filter_options, flags);
inline constexpr std::uint32_t kFallbackPath = offsetof(vk15_filter_options, fallbackPath);
inline constexpr std::uint32_t kHostWindow = offsetof(vk15_filter_options, hostWindow);
inline constexpr std::uint32_t kFieldNames = offsetof(vk15_filter_options, fieldNames);
static_assert(kSize == 450 && kFlags == 182 && kFallbackPath == 194 && kFieldNames == 254);

// Bits of the flags field.
inline constexpr std::uint32_t kTitleHandleInUse = VK15_OPTION_TITLE_HANDLE;
inline constexpr std::uint32_t kNoOleObjects = VK15_OPTION_NO_OLE_OBJECTS;
inline constexpr std::uint32_t kFieldNamesValid = VK15_OPTION_FIELD_NAMES;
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
