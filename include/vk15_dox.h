/*
 * vk15_dox: the DOCX filter as the host sees it.
 *
 * Three functions, two records and the result codes. The header compiles as C and as C++.
 * On Windows the functions use the standard calling convention and every handle is the
 * system's own; on Linux a handle is a 32-bit number from the table in vk15_dox_handles.h.
 */
#ifndef VK15_DOX_H
#define VK15_DOX_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#define VK15_CALL __stdcall
#if defined(VK15_BUILDING_LIBRARY)
#define VK15_API __declspec(dllexport)
#else
#define VK15_API __declspec(dllimport)
#endif
typedef void* vk15_handle; /* HGLOBAL or HANDLE */
#else
#define VK15_CALL
#if defined(VK15_BUILDING_LIBRARY)
#define VK15_API __attribute__((visibility("default")))
#else
#define VK15_API
#endif
typedef uint32_t vk15_handle; /* a handle of vk15_dox_handles.h */
#endif

/* No input file given to QZ_Import, or no output file given to QZ_Export. */
#define VK15_NO_FILE ((vk15_handle)(uintptr_t)0xFFFFFFFFu)

/* Result codes of QZ_Import and QZ_Export. No other value is returned. */
enum
{
    VK15_OK = 0,
    VK15_BAD_INPUT = 1,     /* the input is unusable */
    VK15_BAD_STRUCTURE = 2, /* the document's structure is inconsistent */
    VK15_OUT_OF_MEMORY = 3, /* memory or a memory handle cannot be had */
    VK15_READ_FAILED = 4,   /* reading the input failed */
    VK15_WRITE_FAILED = 5,  /* writing the output failed, or it cannot be handed back */
    VK15_GENERAL = 9,       /* any other failure */
    VK15_BAD_VERSION = 10   /* host format version outside 1400 to 1500 */
};

#define VK15_LOWEST_HOST_VERSION 1400
#define VK15_HIGHEST_HOST_VERSION 1500

/*
 * What GetFilterInfo fills. The host sets `size` to the size of its record; the filter writes
 * at most 56 bytes and, for a record of 56 bytes or more, sets `size` to 56.
 */
#pragma pack(push, 1)
typedef struct vk15_filter_info
{
    uint32_t size;
    uint32_t lowestVersion;  /* 1400 */
    uint32_t highestVersion; /* 1500 */
    uint32_t fixed1;         /* 1 */
    uint16_t fixed2[4];      /* 4, 0, 31, 33 */
    uint8_t reserved[32];
} vk15_filter_info;

/*
 * The optional options record, at least 450 bytes, little-endian and packed. Fields not named
 * here are left alone. A pointer field is a plain pointer on Windows and a memory handle whose
 * block holds the value on Linux; a handle field is the system's handle or a table handle.
 */
typedef struct vk15_filter_options
{
    uint16_t hostVersion;     /*   0 */
    uint16_t unused2;         /*   2 */
    uint32_t linkBasePath;    /*   4: UTF-16, NUL-terminated */
    uint32_t documentPath;    /*   8: UTF-16, NUL-terminated */
    uint32_t pageWidth;       /*  12: twips */
    uint32_t pageHeight;      /*  16: twips */
    int16_t leftMargin;       /*  20 */
    int16_t topMargin;        /*  22 */
    int16_t rightMargin;      /*  24 */
    int16_t bottomMargin;     /*  26 */
    uint32_t titleHandle;     /*  28: memory handle of a UTF-16 title (flags bit 7) */
    uint32_t backgroundColor; /*  32: COLORREF, 0x80000000 for none */
    uint32_t result;          /*  36 */
    uint8_t unused40[142];    /*  40 */
    uint32_t flags;           /* 182 */
    uint8_t unused186[8];     /* 186 */
    uint32_t fallbackPath;    /* 194: UTF-16, NUL-terminated */
    uint8_t unused198[26];    /* 198 */
    uint32_t hostWindow;      /* 224 */
    uint8_t unused228[26];    /* 228 */
    uint32_t fieldNames;      /* 254: UTF-16 names, each NUL-terminated, ended by an empty one */
    uint8_t unused258[192];   /* 258 */
} vk15_filter_options;
#pragma pack(pop)

#define VK15_OPTION_TITLE_HANDLE 0x80u      /* flags bit 7: titleHandle is in use */
#define VK15_OPTION_NO_OLE_OBJECTS 0x10000u /* flags bit 16: embedded objects are not imported */
#define VK15_OPTION_FIELD_NAMES 0x80000u    /* flags bit 19: fieldNames is valid */

/*
 * Converts a DOCX package into a host document stream. The package comes from `input` (a memory
 * handle), else from `inputFile` (read from its position to its end; VK15_NO_FILE for none), else
 * from `inputPointer`. `versionWord` brings the wanted host version in its low 16 bits and
 * receives the handle of the host stream after success. `options` may be null.
 */
VK15_API uint16_t VK15_CALL QZ_Import(vk15_handle input, vk15_handle inputFile, const void* inputPointer,
                                      uint32_t* versionWord, void* options, uint32_t reserved);

/*
 * Converts a host document stream into a DOCX package, written to `outputFile` or, when that is
 * VK15_NO_FILE, handed back as a new memory handle through `outputHandle`. `outputSize`
 * receives the package size after success. `options` may be null.
 */
VK15_API uint16_t VK15_CALL QZ_Export(vk15_handle hostStream, vk15_handle outputFile,
                                      vk15_handle* outputHandle, void* options, uint32_t* outputSize);

/* Fills the description record; a record that cannot be read or written is left untouched. */
VK15_API void VK15_CALL GetFilterInfo(void* info);

#ifdef __cplusplus
}
#endif

#endif /* VK15_DOX_H */
