// Processor faults caught for the length of a guarded call, through a structured-exception
// frame of the guard's own on the calling thread.
//
// The frame is registered at the head of the thread's handler chain for as long as the guarded
// call runs, so the system offers it a fault only after every handler that the faulting code
// registered itself has declined it: system code that expects and handles a fault keeps doing so,
// and other threads are not touched at all. The handler does not unwind: it points the faulting
// context at a resume routine placed on the abandoned part of the stack and lets the system
// continue there, which leaves the exception dispatcher cleanly. The resume routine drops the
// handler records of the abandoned frames and jumps back into the guard. As on Linux, the frames
// between the guard and the fault are left without running their destructors.
//
// A stack overflow uses up the thread's guard page. The guard puts it back once it is out of the
// exhausted stack, so that a later overflow on the same thread is caught the same way.
#include "platform/faults.h"

#if !defined(VK15_NO_FAULT_GUARD)

#include <cstdint>

#include <windows.h>

namespace platform {
namespace {

// What the system walks: the next record, and the handler. Laid out as the system expects.
struct HandlerRecord
{
    HandlerRecord* next;
    void* handler;
};

struct GuardFrame
{
    HandlerRecord record = {}; // the chain points here, so it comes first
    void* jump[5] = {};        // __builtin_setjmp's buffer
    std::uintptr_t resumeStack = 0;
    DWORD code = 0;
    std::uint16_t fpuControl = 0;
};

// The faults of the processor itself: memory, arithmetic and instruction traps.
constexpr DWORD kProcessorFaults[] = {
    EXCEPTION_ACCESS_VIOLATION,
    EXCEPTION_IN_PAGE_ERROR,
    EXCEPTION_STACK_OVERFLOW,
    EXCEPTION_DATATYPE_MISALIGNMENT,
    EXCEPTION_ARRAY_BOUNDS_EXCEEDED,
    EXCEPTION_ILLEGAL_INSTRUCTION,
    EXCEPTION_PRIV_INSTRUCTION,
    EXCEPTION_INT_DIVIDE_BY_ZERO,
    EXCEPTION_INT_OVERFLOW,
    EXCEPTION_FLT_DENORMAL_OPERAND,
    EXCEPTION_FLT_DIVIDE_BY_ZERO,
    EXCEPTION_FLT_INEXACT_RESULT,
    EXCEPTION_FLT_INVALID_OPERATION,
    EXCEPTION_FLT_OVERFLOW,
    EXCEPTION_FLT_STACK_CHECK,
    EXCEPTION_FLT_UNDERFLOW,
    0xC00002B4 /* multiple SSE faults */,
    0xC00002B5 /* multiple SSE traps */,
};

constexpr DWORD kUnwindFlags = 0x2 | 0x4; // the record is offered for unwinding, not for handling
constexpr DWORD kDirectionFlag = 0x400;

bool IsProcessorFault(DWORD code)
{
    for (const DWORD fault : kProcessorFaults) {
        if (fault == code)
            return true;
    }
    return false;
}

// The head of the calling thread's handler chain, at offset 0 of its thread block.
HandlerRecord* HandlerChain()
{
    HandlerRecord* head = nullptr;
    __asm__ volatile("movl %%fs:0, %0" : "=r"(head));
    return head;
}

void SetHandlerChain(HandlerRecord* head)
{
    __asm__ volatile("movl %0, %%fs:0" : : "r"(head) : "memory");
}

// Runs on the stack below the guard, in place of the faulting code, with an ordinary frame of
// its own; the only way out is the jump back into the guard.
[[noreturn]] __attribute__((noinline, force_align_arg_pointer, cdecl)) void
ResumeAfterFault(GuardFrame* frame)
{
    // The handler records of the abandoned frames go; the guard's own is the head again.
    SetHandlerChain(&frame->record);
    // The fault may have struck in the middle of floating-point work: empty the register stack
    // and keep the caller's precision and rounding.
    __asm__ volatile("fninit\n\tfldcw %0" : : "m"(frame->fpuControl));
    __builtin_longjmp(frame->jump, 1);
}

extern "C" EXCEPTION_DISPOSITION __cdecl OnGuardedException(EXCEPTION_RECORD* record, void* establisher,
                                                            CONTEXT* context, void*)
{
    if ((record->ExceptionFlags & kUnwindFlags) != 0 || !IsProcessorFault(record->ExceptionCode))
        return ExceptionContinueSearch;
    auto* frame = static_cast<GuardFrame*>(establisher);
    frame->code = record->ExceptionCode;
    // A call frame for ResumeAfterFault: a return address that is never used, then its argument,
    // aligned as at the entry of any function.
    const std::uintptr_t stack = ((frame->resumeStack - 64) & ~std::uintptr_t{15}) - 4;
    auto** slots = reinterpret_cast<void**>(stack);
    slots[0] = nullptr;
    slots[1] = frame;
    context->Esp = static_cast<DWORD>(stack);
    context->Eip = static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(&ResumeAfterFault));
    context->EFlags &= ~kDirectionFlag;
    return ExceptionContinueExecution;
}

// Calls fn with a frame pointer of its own, below which everything is given up after a fault.
__attribute__((noinline)) void Invoke(GuardFrame* frame, GuardedFunction fn, void* context)
{
    frame->resumeStack = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    fn(context);
    __asm__ volatile("" ::: "memory"); // keeps the call from becoming a jump without a frame
}

// Puts the guard page back at the low end of the thread's committed stack after an overflow.
void RestoreStackGuard()
{
    SYSTEM_INFO system = {};
    ::GetSystemInfo(&system);
    const std::uintptr_t page = system.dwPageSize;
    MEMORY_BASIC_INFORMATION region = {};
    const volatile char here = 0;
    if (::VirtualQuery(const_cast<const char*>(&here), &region, sizeof region) == 0)
        return;
    const auto hereAddress = reinterpret_cast<std::uintptr_t>(&here);
    auto address = reinterpret_cast<std::uintptr_t>(region.AllocationBase);
    while (address < hereAddress) {
        if (::VirtualQuery(reinterpret_cast<void*>(address), &region, sizeof region) == 0)
            return;
        const bool committed = region.State == MEM_COMMIT && region.Protect != PAGE_NOACCESS;
        if (committed) {
            if ((region.Protect & PAGE_GUARD) != 0)
                return; // still in place
            // Not while the guard itself stands on that page or the one above.
            if (hereAddress < address + 2 * page)
                return;
            DWORD previous = 0;
            ::VirtualProtect(reinterpret_cast<void*>(address), page, PAGE_READWRITE | PAGE_GUARD, &previous);
            return;
        }
        address = reinterpret_cast<std::uintptr_t>(region.BaseAddress) + region.RegionSize;
    }
}

// Kept apart so that nothing of its caller's state lives across the jump.
__attribute__((noinline)) bool CallCatching(GuardedFunction fn, void* context)
{
    GuardFrame frame;
    __asm__ volatile("fnstcw %0" : "=m"(frame.fpuControl));
    frame.record.next = HandlerChain();
    frame.record.handler = reinterpret_cast<void*>(&OnGuardedException);
    if (__builtin_setjmp(frame.jump) != 0) {
        SetHandlerChain(frame.record.next);
        if (frame.code == EXCEPTION_STACK_OVERFLOW)
            RestoreStackGuard();
        return true;
    }
    SetHandlerChain(&frame.record);
    Invoke(&frame, fn, context);
    SetHandlerChain(frame.record.next);
    return false;
}

} // namespace

bool RunWithFaultGuard(GuardedFunction fn, void* context) noexcept
{
    return CallCatching(fn, context);
}

} // namespace platform

#endif
