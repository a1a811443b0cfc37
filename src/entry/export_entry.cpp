// QZ_Export: a host document stream in, a DOCX package out.
#include "vk15_dox.h"

#include "entry/library_state.h"
#include "export/cf_export.h"
#include "frame/guard.h"

// The parameters are captured by reference and used only while RunConversion runs.
extern "C" VK15_API uint16_t VK15_CALL QZ_Export(vk15_handle hostStream, vk15_handle outputFile,
                                                 vk15_handle* outputHandle, void* options,
                                                 uint32_t* outputSize)
{
    return RunConversion([&](ConverterSlot& slot) {
        // The test sits inside the callback, so a library without its heap leaves through
        // ThrowGeneralError, and RunExport is not reached.
        if (!LibraryReady())
            ThrowGeneralError();
        RunExport(slot, hostStream, outputFile, outputHandle, options, outputSize);
    });
}
