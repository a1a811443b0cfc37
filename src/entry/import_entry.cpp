// QZ_Import: a DOCX package in, a host document stream out.
#include "vk15_dox.h"

#include "entry/library_state.h"
#include "frame/guard.h"
#include "frame/host_memory.h"
#include "import/cf_import.h"

extern "C" VK15_API uint16_t VK15_CALL QZ_Import(vk15_handle input, vk15_handle inputFile,
                                                 const void* inputPointer, uint32_t* versionWord,
                                                 void* options, uint32_t reserved)
{
    return RunConversion([&](ConverterSlot& slot) {
        if (!LibraryReady())
            ThrowGeneralError();
        // The output handle goes back through the version word.
        if (IsBadWriteRange(versionWord, sizeof *versionWord))
            ThrowGeneralError();
        slot.Make<CFImport>(input, inputFile, inputPointer, versionWord, options, reserved)->Run();
    });
}
