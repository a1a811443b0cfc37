// The state of the loaded library, for the exported functions.
#pragma once

// True once the load has set up the heap; a conversion without it fails with 9.
bool LibraryReady();

// The import's start-up hook, run last at load; false refuses the library.
bool StartupHook();
