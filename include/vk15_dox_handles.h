/*
 * The handle table of the Linux build. The host of libvk15_dox.so passes memory and files as
 * 32-bit handles that it makes with these functions; on Windows the system's handles take
 * their place and this header is not used. Handle 0 is never valid.
 */
#ifndef VK15_DOX_HANDLES_H
#define VK15_DOX_HANDLES_H

#include "vk15_dox.h"

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if !defined(_WIN32)

/* A new zero-filled memory block of `size` bytes, or 0 when it cannot be had. */
VK15_API vk15_handle vk15_mem_alloc(uint32_t size);
/* The block's bytes, or null for an unknown handle. Locks nest. */
VK15_API void* vk15_mem_lock(vk15_handle memory);
/* Gives up one lock; returns the number of locks left. */
VK15_API uint32_t vk15_mem_unlock(vk15_handle memory);
/* The block's size in bytes, 0 for an unknown handle. */
VK15_API uint32_t vk15_mem_size(vk15_handle memory);
/* Frees the block; returns 0 on success, -1 for an unknown handle. */
VK15_API int vk15_mem_free(vk15_handle memory);

/* A file handle for an open descriptor, which stays the caller's to close. */
VK15_API vk15_handle vk15_file_from_fd(int fd);
/* Forgets a file handle; the descriptor stays open. */
VK15_API int vk15_file_release(vk15_handle file);

/*
 * The host's window. Where a Windows host would pass its window handle in the options record
 * (`hostWindow`), a Linux host passes any non-zero number and registers these two callbacks,
 * which the filter calls synchronously on the converting thread: `is_window` answers whether the
 * number names a window (non-zero for yes); `send_message` answers the messages the filter would
 * send to that window. The messages are 0x514, which measures a text box (wParam: the memory
 * handle of the text box's stream, locked for the call; lParam: a vk15_rect set to 0 that
 * receives the size in twips; a result with non-zero low 16 bits means measured) and
 * WM_GETMINMAXINFO, 0x24 (wParam 0; lParam: a vk15_minmaxinfo whose minTrackSize is read).
 * Registering null callbacks removes the window: no window is then valid.
 */
typedef struct vk15_rect
{
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
} vk15_rect;

typedef struct vk15_point
{
    int32_t x;
    int32_t y;
} vk15_point;

typedef struct vk15_minmaxinfo
{
    vk15_point reserved;
    vk15_point maxSize;
    vk15_point maxPosition;
    vk15_point minTrackSize;
    vk15_point maxTrackSize;
} vk15_minmaxinfo;

typedef int (*vk15_is_window_fn)(void* context, uint32_t window);
typedef intptr_t (*vk15_send_message_fn)(void* context, uint32_t window, uint32_t message, uintptr_t wParam,
                                         intptr_t lParam);

VK15_API void vk15_set_window_handler(vk15_is_window_fn is_window, vk15_send_message_fn send_message,
                                      void* context);

#endif

#ifdef __cplusplus
}
#endif

#endif /* VK15_DOX_HANDLES_H */
