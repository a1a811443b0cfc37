// QZ_Export: a host document stream in, a DOCX package out. The converter is not built yet.
#include "vk15_dox.h"

#include "frame/guard.h"

extern "C" VK15_API uint16_t VK15_CALL QZ_Export(vk15_handle, vk15_handle, vk15_handle*, void*, uint32_t*)
{
    return RunConversion([] { ThrowGeneralError(); });
}
