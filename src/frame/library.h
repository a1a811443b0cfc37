// What the library knows about the system it was loaded on; set once at load.
#pragma once

// Whether the system offers the wide case-mapping call (the Windows NT line; always on Linux).
bool IsNtPlatform();
void SetNtPlatform(bool nt);
