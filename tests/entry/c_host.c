/*
 * A host written in C: the public headers must compile as strict C, give the records the same
 * layout as in C++, and let a C caller reach the library.
 */
#include "vk15_dox.h"
#include "vk15_dox_handles.h"

#include <stddef.h>
#include <string.h>

/* What the C compiler makes of the records, in the order the C++ side checks them. */
size_t vk15_c_layout(size_t* values, size_t count)
{
    const size_t layout[] = {
        sizeof(vk15_filter_info),
        offsetof(vk15_filter_info, fixed2),
        sizeof(vk15_filter_options),
        offsetof(vk15_filter_options, pageWidth),
        offsetof(vk15_filter_options, leftMargin),
        offsetof(vk15_filter_options, titleHandle),
        offsetof(vk15_filter_options, result),
        offsetof(vk15_filter_options, flags),
        offsetof(vk15_filter_options, fallbackPath),
        offsetof(vk15_filter_options, hostWindow),
        offsetof(vk15_filter_options, fieldNames),
        sizeof(vk15_handle),
        sizeof(vk15_rect),
        sizeof(vk15_minmaxinfo),
        offsetof(vk15_minmaxinfo, minTrackSize),
    };
    const size_t n = sizeof layout / sizeof layout[0];
    memcpy(values, layout, (count < n ? count : n) * sizeof(size_t));
    return n;
}

/* Asks the filter for its highest host version: 0 when anything fails. */
uint32_t vk15_c_highest_version(void)
{
    /* The prototypes as a C host relies on them: a mismatch does not compile. */
    uint16_t (*const importFunction)(vk15_handle, vk15_handle, const void*, uint32_t*, void*, uint32_t) =
        QZ_Import;
    uint16_t (*const exportFunction)(vk15_handle, vk15_handle, vk15_handle*, void*, uint32_t*) = QZ_Export;
    void (*const infoFunction)(void*) = GetFilterInfo;
    vk15_filter_info info;

    (void)importFunction;
    (void)exportFunction;
    memset(&info, 0, sizeof info);
    info.size = sizeof info;
    infoFunction(&info);
    if (info.size != 56 || info.lowestVersion != VK15_LOWEST_HOST_VERSION)
        return 0;
    /* The handle functions are there for a C host too. */
    {
        const vk15_handle memory = vk15_mem_alloc(4);
        if (memory == 0 || vk15_mem_lock(memory) == NULL)
            return 0;
        vk15_mem_unlock(memory);
        if (vk15_mem_free(memory) != 0)
            return 0;
    }
    return info.highestVersion;
}
