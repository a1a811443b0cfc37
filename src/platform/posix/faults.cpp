// Processor faults caught for the length of a guarded call.
//
// A fault handler cannot go back to the faulting instruction, and a C++ exception cannot be
// thrown through a signal frame (the compiler does not expect one at an arbitrary instruction,
// and after a stack overflow there is no stack left to unwind on). So the handler runs on an
// alternate signal stack and jumps with siglongjmp back into RunWithFaultGuard: that leaves the
// exhausted stack behind, restores the signal mask saved by sigsetjmp (the fault signal is
// blocked while its handler runs) and needs nothing from the faulting frames. Linux keeps no
// guard page that a fault uses up, so a later overflow on the same thread is caught the same way.
// The frames between the guard and the fault are abandoned without their destructors: what they
// held leaks. That is the price of the last net, which sound code never reaches.
//
// The handlers are process-wide, but catching is per thread: each guarded thread owns a slot
// found by its thread id, which the handler reads without locks or allocation. A fault on any
// other thread goes to the handler the host had installed.
#include "platform/faults.h"

#if !defined(VK15_NO_FAULT_GUARD)

#include <atomic>
#include <csetjmp>
#include <csignal>
#include <cstddef>
#include <mutex>

#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
constexpr std::size_t kSignalCount = sizeof kFaultSignals / sizeof kFaultSignals[0];
// Enough for the handler and for a host handler that it passes a fault on to.
constexpr std::size_t kAltStackSize = std::size_t{64} * 1024;

struct GuardSlot
{
    std::atomic<pid_t> thread{0};
    sigjmp_buf* volatile jump = nullptr; // written by the owning thread, read by its handler
    int depth = 0;                       // nested guarded calls on the owning thread
};

// More guarded conversions at once than this run without fault catching.
GuardSlot slots[64];

std::mutex installMutex;
int installCount = 0;
struct sigaction hostActions[kSignalCount];

pid_t CurrentThread()
{
    return static_cast<pid_t>(::syscall(SYS_gettid));
}

std::size_t SignalIndex(int signal)
{
    for (std::size_t i = 0; i < kSignalCount; ++i) {
        if (kFaultSignals[i] == signal)
            return i;
    }
    return 0;
}

// A fault that is not ours: give it to the host's handler, or let the default action happen.
void PassOn(int signal, siginfo_t* info, void* context)
{
    const struct sigaction& host = hostActions[SignalIndex(signal)];
    if ((host.sa_flags & SA_SIGINFO) != 0 && host.sa_sigaction != nullptr) {
        host.sa_sigaction(signal, info, context);
        return;
    }
    if (host.sa_handler != SIG_DFL && host.sa_handler != SIG_IGN) {
        host.sa_handler(signal);
        return;
    }
    const bool sent = info == nullptr || info->si_code <= 0;
    if (host.sa_handler == SIG_IGN && sent)
        return;
    // The default action: with it in place, the faulting instruction faults again on return.
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    if (sent) // no instruction will fault again
        ::raise(signal);
}

void OnFault(int signal, siginfo_t* info, void* context)
{
    // Only a fault that an instruction raised is caught; a signal that was sent goes on.
    if (info == nullptr || info->si_code <= 0) {
        PassOn(signal, info, context);
        return;
    }
    const pid_t self = CurrentThread();
    for (GuardSlot& slot : slots) {
        if (slot.thread.load(std::memory_order_relaxed) == self) {
            sigjmp_buf* jump = slot.jump;
            if (jump != nullptr)
                siglongjmp(*jump, 1);
            break;
        }
    }
    PassOn(signal, info, context);
}

void InstallHandlers()
{
    std::lock_guard lock(installMutex);
    if (installCount++ > 0)
        return;
    for (std::size_t i = 0; i < kSignalCount; ++i) {
        struct sigaction action = {};
        action.sa_sigaction = OnFault;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        ::sigaction(kFaultSignals[i], &action, &hostActions[i]);
    }
}

void RemoveHandlers()
{
    std::lock_guard lock(installMutex);
    if (--installCount > 0)
        return;
    for (std::size_t i = 0; i < kSignalCount; ++i) {
        // Put the host's handler back only where ours is still in force: a handler that the host
        // installed meanwhile stays.
        struct sigaction current = {};
        ::sigaction(kFaultSignals[i], nullptr, &current);
        if ((current.sa_flags & SA_SIGINFO) != 0 && current.sa_sigaction == OnFault)
            ::sigaction(kFaultSignals[i], &hostActions[i], nullptr);
    }
}

GuardSlot* ClaimSlot(pid_t self)
{
    for (GuardSlot& slot : slots) {
        if (slot.thread.load(std::memory_order_relaxed) == self)
            return &slot;
    }
    for (GuardSlot& slot : slots) {
        pid_t expected = 0;
        if (slot.thread.compare_exchange_strong(expected, self))
            return &slot;
    }
    return nullptr;
}

// The alternate signal stack for the length of a guarded call, when the thread has none.
class AltStack
{
public:
    AltStack()
    {
        stack_t current = {};
        if (::sigaltstack(nullptr, &current) != 0 || (current.ss_flags & SS_ONSTACK) != 0)
            return;
        if ((current.ss_flags & SS_DISABLE) == 0 && current.ss_size >= kAltStackSize)
            return; // the host's own stack serves
        const long page = ::sysconf(_SC_PAGESIZE);
        const std::size_t guard = page > 0 ? static_cast<std::size_t>(page) : 4096;
        void* memory = ::mmap(nullptr, kAltStackSize + guard, PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED)
            return;
        // A guard page below, so that an overflow of the signal stack faults at once.
        ::mprotect(memory, guard, PROT_NONE);
        stack_t ours = {};
        ours.ss_sp = static_cast<char*>(memory) + guard;
        ours.ss_size = kAltStackSize;
        if (::sigaltstack(&ours, nullptr) != 0) {
            ::munmap(memory, kAltStackSize + guard);
            return;
        }
        previous_ = current;
        memory_ = memory;
        mapped_ = kAltStackSize + guard;
    }
    ~AltStack()
    {
        if (memory_ == nullptr)
            return;
        if ((previous_.ss_flags & SS_DISABLE) != 0) {
            stack_t off = {};
            off.ss_flags = SS_DISABLE;
            ::sigaltstack(&off, nullptr);
        } else {
            ::sigaltstack(&previous_, nullptr);
        }
        ::munmap(memory_, mapped_);
    }
    AltStack(const AltStack&) = delete;
    AltStack& operator=(const AltStack&) = delete;

private:
    stack_t previous_ = {};
    void* memory_ = nullptr;
    std::size_t mapped_ = 0;
};

// Kept apart so that nothing of its caller's state lives across the jump.
__attribute__((noinline)) bool CallCatching(GuardSlot* slot, GuardedFunction fn, void* context)
{
    sigjmp_buf jump;
    sigjmp_buf* const outer = slot->jump;
    if (sigsetjmp(jump, 1) != 0) {
        slot->jump = outer;
        return true;
    }
    slot->jump = &jump;
    fn(context);
    slot->jump = outer;
    return false;
}

} // namespace

bool RunWithFaultGuard(GuardedFunction fn, void* context) noexcept
{
    const pid_t self = CurrentThread();
    GuardSlot* slot = ClaimSlot(self);
    if (slot == nullptr) {
        fn(context);
        return false;
    }
    ++slot->depth;
    bool faulted = false;
    {
        AltStack altStack;
        InstallHandlers();
        faulted = CallCatching(slot, fn, context);
        RemoveHandlers();
    }
    if (--slot->depth == 0)
        slot->thread.store(0);
    return faulted;
}

} // namespace platform

#endif
