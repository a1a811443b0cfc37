#include "frame/guard.h"

#include "platform/faults.h"
#include "platform/system.h"

#include <new>
#include <stdexcept>

void ConverterSlot::Hold(void* object, void (*destroy)(void*))
{
    Destroy(); // one converter per conversion; a second one replaces the first
    object_ = object;
    destroy_ = destroy;
}

void ConverterSlot::Destroy()
{
    if (object_ == nullptr)
        return;
    void* object = object_;
    void (*destroy)(void*) = destroy_;
    object_ = nullptr;
    destroy_ = nullptr;
    destroy(object);
}

namespace {

struct GuardedRun
{
    ConversionBody body = nullptr;
    void* context = nullptr;
    ConverterSlot slot;
    std::uint32_t result = 0;
    // Kept outside the guarded call, so that the cursor is put back even after a fault.
    platform::CursorToken cursor = 0;
    bool cursorShown = false;
};

void RunBody(void* context)
{
    auto& run = *static_cast<GuardedRun*>(context);
    try {
        // Inside the guard: a fault while the cursor is shown ends the call like any other.
        run.cursor = platform::ShowWaitCursor();
        run.cursorShown = true;
        run.body(run.context, run.slot);
    } catch (const CFError& error) {
        run.result = error.Code();
    } catch (const std::bad_alloc&) {
        run.result = static_cast<std::uint32_t>(FilterResult::OutOfMemory);
    } catch (const std::length_error&) {
        // A container asked for more than it can address: in a 32-bit process, memory ran out.
        run.result = static_cast<std::uint32_t>(FilterResult::OutOfMemory);
    } catch (...) {
        run.result = static_cast<std::uint32_t>(FilterResult::General);
    }
}

// Whatever the converter's destructor raises, or a fault inside it, is ignored: the result of
// the conversion is already settled.
void DestroyConverter(void* context)
{
    auto& run = *static_cast<GuardedRun*>(context);
    try {
        run.slot.Destroy();
    } catch (...) {
    }
}

} // namespace

std::uint16_t RunConversionGuarded(ConversionBody body, void* context) noexcept
{
    GuardedRun run;
    run.body = body;
    run.context = context;
    if (platform::RunWithFaultGuard(RunBody, &run))
        run.result = static_cast<std::uint32_t>(FilterResult::General);
    // After a fault the converter is still deleted: it frees what the conversion built, and a
    // fault in its destructor is caught like any other.
    if (!run.slot.Empty())
        platform::RunWithFaultGuard(DestroyConverter, &run);
    if (run.cursorShown)
        platform::RestoreCursor(run.cursor);
    return static_cast<std::uint16_t>(run.result & 0xFFFF);
}
