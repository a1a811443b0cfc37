#include "entry/library_state.h"

// The import has nothing to prepare at load.
bool StartupHook()
{
    return true;
}
