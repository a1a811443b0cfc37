/*
 * Runs small bodies through RunConversion and checks the 16-bit result that comes out, whether the
 * body returns, throws or causes a processor fault. A body may build a converter in the slot it is
 * handed, and the guard destroys that converter before it returns. The fault tests also check what
 * the guard borrows from its host: the wait cursor, the signal handlers and the thread's signal
 * stack must be as before afterwards. Those tests share the volatile globals and are skipped where
 * fault catching is switched off.
 */
#include "frame/guard.h"

#include "frame/heap.h"
#include "platform/faults.h"
#include "platform/system.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csetjmp>
#include <csignal>
#include <new>
#include <stdexcept>
#include <thread>

namespace {

// A converter that records its life and can be told to raise.
struct Probe
{
    int constructed = 0;
    int destroyed = 0;
};

// Writes its counts to a Probe owned by the test, because the converter itself is gone by the time
// the counts are read.
class TestConverter
{
public:
    TestConverter(Probe& probe, bool raiseInConstructor, bool raiseInDestructor)
        : probe_(probe), raiseInDestructor_(raiseInDestructor)
    {
        // Throws before the count goes up. An object whose constructor throws was never complete,
        // so its destructor does not run and both counts stay 0.
        if (raiseInConstructor)
            ThrowFilterError(FilterResult::BadStructure);
        ++probe_.constructed;
    }
    // Destructors are noexcept by default, and without this mark the throw below would end the
    // process.
    ~TestConverter() noexcept(false)
    {
        // Counted before the throw, so that a raising destructor is still seen to have run.
        ++probe_.destroyed;
        if (raiseInDestructor_)
            throw std::runtime_error("destructor");
    }

private:
    Probe& probe_;
    bool raiseInDestructor_ = false;
};

TEST(ConversionGuard, MapsWhatTheBodyRaises)
{
    struct Case
    {
        const char* name;
        void (*raise)();
        std::uint16_t result;
    };
    // Filter errors keep their own number, the failures of memory all give 3, and anything else
    // gives 9, even a thrown int.
    const Case cases[] = {
        {"nothing", [] {}, 0},
        {"CFError", [] { ThrowFilterError(FilterResult::BadVersion); }, 10},
        {"CFError 4", [] { ThrowFilterError(FilterResult::ReadFailed); }, 4},
        {"bad_alloc", [] { throw std::bad_alloc(); }, 3},
        {"failed allocation", [] { (void)HeapNew(SIZE_MAX - 16); }, 3},
        {"platform memory failure", [] { ThrowPlatformFailure(PlatformFailure::OutOfMemory); }, 3},
        {"platform failure", [] { ThrowPlatformFailure(PlatformFailure::Other); }, 9},
        {"std exception", [] { throw std::runtime_error("x"); }, 9},
        {"int", [] { throw 42; }, 9},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RunConversion([&] { c.raise(); }), c.result) << c.name;
}

TEST(ConversionGuard, DeletesTheConverterWhateverTheRun)
{
    for (const bool runFails : {false, true}) {
        Probe probe;
        const auto result = RunConversion([&](ConverterSlot& slot) {
            slot.Make<TestConverter>(probe, false, false);
            if (runFails)
                ThrowFilterError(FilterResult::BadInput);
        });
        EXPECT_EQ(result, runFails ? 1 : 0);
        EXPECT_EQ(probe.constructed, 1);
        EXPECT_EQ(probe.destroyed, 1);
    }
}

TEST(ConversionGuard, ConstructorThatRaisesLeavesNothingToDelete)
{
    Probe probe;
    const auto result =
        RunConversion([&](ConverterSlot& slot) { slot.Make<TestConverter>(probe, true, false); });
    EXPECT_EQ(result, 2);
    EXPECT_EQ(probe.constructed, 0);
    EXPECT_EQ(probe.destroyed, 0);
}

TEST(ConversionGuard, DestructorThatRaisesKeepsTheResult)
{
    // With 0 the destructor's exception must not turn success into a failure; with 5 it must not
    // replace the error already raised.
    for (const std::uint16_t code : {0, 5}) {
        Probe probe;
        const auto result = RunConversion([&](ConverterSlot& slot) {
            slot.Make<TestConverter>(probe, false, true);
            if (code != 0)
                ThrowFilterError(code);
        });
        EXPECT_EQ(result, code);
        EXPECT_EQ(probe.destroyed, 1);
    }
}

TEST(ConversionGuard, ShowsTheWaitCursorAndPutsItBack)
{
    const int before = platform::WaitCursorDepth();
    int during = -1;
    RunConversion([&] { during = platform::WaitCursorDepth(); });
    EXPECT_EQ(during, before + 1);
    EXPECT_EQ(platform::WaitCursorDepth(), before);
    // The cursor must also come back when the body leaves by an exception.
    RunConversion([] { ThrowGeneralError(); });
    EXPECT_EQ(platform::WaitCursorDepth(), before);
}

// ---- Processor faults ----

volatile int* volatile nowhere = nullptr;
// Volatile, so that the compiler cannot know the divisor is 0 and has to emit the division.
// Storing the quotient in a volatile keeps it from being dropped.
volatile int zero = 0;
volatile int quotient = 0;
volatile int depthLimit = 1 << 30;

// Adding to the result after the call keeps the recursion from becoming a loop, and the volatile
// array makes each level use at least 1024 bytes. The limit of 2^30 levels would need 2^40 bytes,
// so the stack ends first.
int Overflow(int depth)
{
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    if (depth > depthLimit)
        return frame[0];
    return Overflow(depth + 1) + frame[0];
}

std::uint16_t BadAccess()
{
    return RunConversion([] { *nowhere = 1; });
}

std::uint16_t StackOverflow()
{
    return RunConversion([] { (void)Overflow(0); });
}

std::uint16_t DivisionByZero()
{
    return RunConversion([] { quotient = 100 / zero; });
}

class FaultGuard : public ::testing::Test
{
protected:
    // A skip in SetUp also keeps the test body from running.
    void SetUp() override
    {
        if (!platform::kFaultGuardEnabled)
            GTEST_SKIP() << "fault catching is off in this build";
    }
};

TEST_F(FaultGuard, FaultsEndTheConversionWithGeneralFailure)
{
    const int cursorDepth = platform::WaitCursorDepth();
    EXPECT_EQ(BadAccess(), 9);
    EXPECT_EQ(DivisionByZero(), 9);
    EXPECT_EQ(platform::WaitCursorDepth(), cursorDepth) << "the cursor comes back after a fault";
    EXPECT_EQ(RunConversion([] {}), 0) << "the thread must stay usable";
}

// The second overflow shows that the first one left the thread able to catch another.
TEST_F(FaultGuard, StackOverflowTwiceOnOneThread)
{
    EXPECT_EQ(StackOverflow(), 9);
    EXPECT_EQ(RunConversion([] {}), 0);
    EXPECT_EQ(StackOverflow(), 9);
    EXPECT_EQ(BadAccess(), 9);
}

TEST_F(FaultGuard, WorksOnOtherThreads)
{
    // Written by the worker and read only after join, so no lock is needed.
    std::uint16_t results[4] = {};
    std::thread worker([&] {
        results[0] = StackOverflow();
        results[1] = StackOverflow();
        results[2] = BadAccess();
        results[3] = RunConversion([] {});
    });
    worker.join();
    EXPECT_EQ(results[0], 9);
    EXPECT_EQ(results[1], 9);
    EXPECT_EQ(results[2], 9);
    EXPECT_EQ(results[3], 0);
}

TEST_F(FaultGuard, FaultInTheConverterDestructorIsIgnored)
{
    struct Faulty
    {
        ~Faulty() { *nowhere = 2; }
    };
    EXPECT_EQ(RunConversion([](ConverterSlot& slot) { slot.Make<Faulty>(); }), 0);
    EXPECT_EQ(RunConversion([] {}), 0);
}

// Only its address matters: the test compares it with the handler installed after the conversion.
void HostHandler(int) {}

TEST_F(FaultGuard, KeepsAndRestoresTheHostHandlers)
{
    struct sigaction host = {};
    host.sa_handler = HostHandler;
    sigemptyset(&host.sa_mask);
    struct sigaction saved = {};
    ASSERT_EQ(sigaction(SIGSEGV, &host, &saved), 0);
    EXPECT_EQ(BadAccess(), 9);
    struct sigaction after = {};
    sigaction(SIGSEGV, nullptr, &after);
    EXPECT_EQ(after.sa_handler, &HostHandler);
    // Puts back the handler found at the start, so that later tests do not run with this one.
    sigaction(SIGSEGV, &saved, nullptr);

    stack_t altStack = {};
    // With a null first argument the call changes nothing and only reports the current stack. The
    // check counts on a thread that had no signal stack of its own before.
    sigaltstack(nullptr, &altStack);
    EXPECT_NE(altStack.ss_flags & SS_DISABLE, 0) << "the thread's signal stack is put back";
}

// The host's own handler: it takes the thread back to where it stood before the fault.
thread_local sigjmp_buf* hostJump = nullptr;
std::atomic<int> hostFaults{0};

// Jumps away, because returning would run the faulting store again and fault without end.
void HostFaultHandler(int, siginfo_t*, void*)
{
    ++hostFaults;
    siglongjmp(*hostJump, 1);
}

TEST_F(FaultGuard, FaultsOfOtherThreadsGoToTheHost)
{
    struct sigaction host = {};
    host.sa_sigaction = HostFaultHandler;
    host.sa_flags = SA_SIGINFO;
    sigemptyset(&host.sa_mask);
    struct sigaction saved = {};
    ASSERT_EQ(sigaction(SIGSEGV, &host, &saved), 0);
    hostFaults = 0;

    std::atomic<bool> converting{false};
    std::atomic<bool> otherDone{false};
    std::thread converter([&] {
        const auto result = RunConversion([&] {
            // Set inside the body, so the other thread faults only while a conversion is under
            // way; the loop then keeps it under way until that fault is dealt with.
            converting = true;
            while (!otherDone)
                std::this_thread::yield();
        });
        EXPECT_EQ(result, 0);
    });
    std::thread other([&] {
        while (!converting)
            std::this_thread::yield();
        sigjmp_buf jump;
        // The handler runs on the thread that faulted, so the thread-local pointer leads it to
        // this buffer.
        hostJump = &jump;
        // Returns 0 at first and 1 after the jump, which skips the store. The second argument
        // saves the signal mask; without it SIGSEGV would stay blocked on this thread after the
        // handler was left.
        if (sigsetjmp(jump, 1) == 0)
            *nowhere = 3;
        otherDone = true;
    });
    other.join();
    converter.join();
    EXPECT_EQ(hostFaults.load(), 1) << "the fault of a thread outside the guard reached the host's handler";
    sigaction(SIGSEGV, &saved, nullptr);
}

} // namespace
