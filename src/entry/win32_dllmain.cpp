// Library load and unload on Windows, where DllMain takes the place of the load hooks of the
// shared object: it can refuse the load when no heap can be had.
#if defined(_WIN32)

#include "entry/library_state.h"

#include "frame/heap.h"
#include "frame/library.h"

#include <atomic>

#include <windows.h>

namespace {

std::atomic<bool> loaded{false};

// Whether the system is of the NT line, which has the wide case-mapping call.
bool IsNtSystem()
{
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof version;
    return ::GetVersionExA(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

} // namespace

// The run-time library calls it after the static initialisers have run.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID)
{
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        if (!InitHeap(1))
            return FALSE;
        SetNtPlatform(IsNtSystem());
        if (!StartupHook())
            return FALSE;
        loaded.store(true, std::memory_order_release);
        return TRUE;
    case DLL_PROCESS_DETACH:
        loaded.store(false, std::memory_order_release);
        DoneHeap();
        return TRUE;
    default: // the filter keeps nothing per thread
        return TRUE;
    }
}

bool LibraryReady()
{
    return loaded.load(std::memory_order_acquire) && HasHeap();
}

#endif
