// Result codes and the one exception type that carries them up to the entry points.
#pragma once

#include <cstdint>

enum class FilterResult : std::uint16_t
{
    Ok = 0,
    BadInput = 1,
    BadStructure = 2,
    OutOfMemory = 3,
    ReadFailed = 4,
    WriteFailed = 5,
    General = 9,
    BadVersion = 10,
};

// Raised through ThrowFilterError alone and caught only by the conversion guard.
class CFError
{
public:
    explicit CFError(std::uint32_t code) : code_(code) {}
    std::uint32_t Code() const { return code_; }
    FilterResult Result() const { return static_cast<FilterResult>(code_); }

private:
    std::uint32_t code_ = 0;
};

[[noreturn]] void ThrowFilterError(std::uint32_t code);
[[noreturn]] inline void ThrowFilterError(FilterResult code)
{
    ThrowFilterError(static_cast<std::uint32_t>(code));
}
[[noreturn]] void ThrowGeneralError();

// What the platform layer reports when a call fails: lack of memory, or anything else.
enum class PlatformFailure
{
    OutOfMemory,
    Other,
};
// Raises 3 for lack of memory and 9 for anything else; the filter's counterpart of a failed
// system call's check.
[[noreturn]] void ThrowPlatformFailure(PlatformFailure failure);
