// Processor faults (bad memory access, stack overflow, arithmetic and illegal-instruction traps)
// caught for the length of one guarded call on the calling thread.
//
// The host's own handlers stay in force for every other thread and are put back when the last
// guarded call of the process ends. Fault catching is the last net of the shipped library, never
// a way to handle input: when VK15_NO_FAULT_GUARD is defined (sanitizer and fuzzer builds) a fault
// is not caught.
#pragma once

namespace platform {

using GuardedFunction = void (*)(void* context);

// Runs fn(context). Returns true when a processor fault ended it early: the call was abandoned
// at the fault, and the frames between this call and the fault were left without running their
// destructors. fn must not let a C++ exception escape. The thread stays usable afterwards, also
// for a later overflow of its stack. Without the guard, fn simply runs.
#if defined(VK15_NO_FAULT_GUARD)
inline constexpr bool kFaultGuardEnabled = false;
inline bool RunWithFaultGuard(GuardedFunction fn, void* context) noexcept
{
    fn(context);
    return false;
}
#else
inline constexpr bool kFaultGuardEnabled = true;
bool RunWithFaultGuard(GuardedFunction fn, void* context) noexcept;
#endif

} // namespace platform
