// QZ_Import: a DOCX package in, a host document stream out. The converter is not built yet.
#include "vk15_dox.h"

#include "frame/guard.h"

extern "C" VK15_API uint16_t VK15_CALL QZ_Import(vk15_handle, vk15_handle, const void*, uint32_t*, void*,
                                                 uint32_t)
{
    return RunConversion([] { ThrowGeneralError(); });
}
