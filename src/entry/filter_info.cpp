#include "vk15_dox.h"

// Filled in by the frame; this file only keeps the library linkable until then.
extern "C" VK15_API void VK15_CALL GetFilterInfo(void*) {}
