// The three fixed records of a ZIP archive, as read and written. Every field is little-endian and the
// records are packed, so a record can be copied straight out of the archive and back into it.
#pragma once

#include "frame/endian.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

enum class ZipSignature : std::uint32_t
{
    LocalHeader = 0x04034B50,
    CentralHeader = 0x02014B50,
    DigitalSignature = 0x05054B50, // may follow the central directory; ends it early
    EndRecord = 0x06054B50,
};

enum class ZipMethod : std::uint16_t
{
    Stored = 0,
    Deflated = 8,
};

// Versions needed to extract that the reader accepts, and the one the writer declares.
enum class ZipVersion : std::uint16_t
{
    Stored = 10,
    Deflated = 20,
};

enum class ZipFlag : std::uint16_t
{
    DataDescriptor = 0x0008, // CRC and sizes follow the data; the central header holds them
};

// External attributes of a written entry with data: the archive bit of the writing host.
inline constexpr std::uint32_t kZipArchiveAttribute = 0x20;

struct ZipLocalHeader
{
    Le32 signature;
    Le16 versionNeeded;
    Le16 flags;
    Le16 method;
    Le16 time;
    Le16 date;
    Le32 crc32;
    Le32 compressedSize;
    Le32 uncompressedSize;
    Le16 nameLength;
    Le16 extraLength;
    // followed by the name, the extra field and the entry's data
};
static_assert(sizeof(ZipLocalHeader) == 30);

struct ZipCentralHeader
{
    Le32 signature;
    Le16 versionMadeBy;
    Le16 versionNeeded;
    Le16 flags;
    Le16 method;
    Le16 time;
    Le16 date;
    Le32 crc32;
    Le32 compressedSize;
    Le32 uncompressedSize;
    Le16 nameLength;
    Le16 extraLength;
    Le16 commentLength;
    Le16 diskNumberStart;
    Le16 internalAttributes;
    Le32 externalAttributes;
    Le32 localHeaderOffset;
    // followed by the name, the extra field and the comment
};
static_assert(sizeof(ZipCentralHeader) == 46);

struct ZipEndRecord
{
    Le32 signature;
    Le16 diskNumber;
    Le16 directoryDisk;
    Le16 entriesOnDisk;
    Le16 totalEntries;
    Le32 directorySize;
    Le32 directoryOffset;
    Le16 commentLength;
    // followed by the archive comment
};
static_assert(sizeof(ZipEndRecord) == 22);

// Copies a record out of archive bytes; the caller has checked that sizeof(Record) bytes are there.
template <typename Record> Record ReadZipRecord(const std::uint8_t* at)
{
    Record record;
    std::memcpy(&record, at, sizeof(Record));
    return record;
}

// The four signature bytes at `at`, which the caller has checked are there.
inline std::uint32_t ReadZipSignature(const std::uint8_t* at)
{
    return ReadZipRecord<Le32>(at);
}
