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

#endif

#ifdef __cplusplus
}
#endif

#endif /* VK15_DOX_HANDLES_H */
