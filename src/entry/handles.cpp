// The handle table, as the Linux host sees it.
#include "vk15_dox_handles.h"

#include "platform/memory.h"
#include "platform/window.h"

extern "C" {

VK15_API vk15_handle vk15_mem_alloc(uint32_t size)
{
    return platform::MemAlloc(size);
}

VK15_API void* vk15_mem_lock(vk15_handle memory)
{
    return platform::MemLock(memory);
}

VK15_API uint32_t vk15_mem_unlock(vk15_handle memory)
{
    return platform::MemUnlock(memory);
}

VK15_API uint32_t vk15_mem_size(vk15_handle memory)
{
    return platform::MemSize(memory);
}

VK15_API int vk15_mem_free(vk15_handle memory)
{
    // The platform call answers true for success; the C interface turns that into 0, and a refused
    // handle into -1.
    return platform::MemFree(memory) ? 0 : -1;
}

VK15_API vk15_handle vk15_file_from_fd(int fd)
{
    return platform::FileFromDescriptor(fd);
}

VK15_API int vk15_file_release(vk15_handle file)
{
    return platform::FileRelease(file) ? 0 : -1;
}

VK15_API void vk15_set_window_handler(vk15_is_window_fn is_window, vk15_send_message_fn send_message,
                                      void* context)
{
    // The braces fill the record by position, so its members must stay in the order is_window,
    // send_message, context. Null callbacks are passed on as they are.
    platform::SetWindowHandler(platform::WindowHandler{is_window, send_message, context});
}

} // extern "C"
