// Library load and unload: the heap and what the filter notes about the system.
#include "entry/library_state.h"

#include "frame/heap.h"
#include "frame/library.h"

#include <atomic>

namespace {

std::atomic<bool> loaded{false};

// Runs when the library is loaded, after its static initialisers.
__attribute__((constructor)) void OnLibraryLoad()
{
    // A shared object cannot refuse its load; without a heap the conversions refuse instead.
    if (!InitHeap(1))
        return;
    SetNtPlatform(true);
    loaded.store(StartupHook(), std::memory_order_release);
}

__attribute__((destructor)) void OnLibraryUnload()
{
    loaded.store(false, std::memory_order_release);
    DoneHeap();
}

} // namespace

bool LibraryReady()
{
    return loaded.load(std::memory_order_acquire) && HasHeap();
}
