// The three fixed records of a ZIP archive, as read and written. Every field is little-endian and the
// records are packed, so a record can be copied straight out of the archive and back into it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// A little-endian field stored as bytes: reading and writing it never depends on the host's byte order
// or alignment.
struct ZipU16
{
    std::uint8_t bytes[2] = {};

    constexpr operator std::uint16_t() const
    {
        return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
    }
    constexpr ZipU16& operator=(std::uint16_t v)
    {
        bytes[0] = static_cast<std::uint8_t>(v);
        bytes[1] = static_cast<std::uint8_t>(v >> 8);
        return *this;
    }
};
static_assert(sizeof(ZipU16) == 2);

struct ZipU32
{
    std::uint8_t bytes[4] = {};

    constexpr operator std::uint32_t() const
    {
        return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
               (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
    }
    constexpr ZipU32& operator=(std::uint32_t v)
    {
        bytes[0] = static_cast<std::uint8_t>(v);
        bytes[1] = static_cast<std::uint8_t>(v >> 8);
        bytes[2] = static_cast<std::uint8_t>(v >> 16);
        bytes[3] = static_cast<std::uint8_t>(v >> 24);
        return *this;
    }
};
static_assert(sizeof(ZipU32) == 4);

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
    ZipU32 signature;
    ZipU16 versionNeeded;
    ZipU16 flags;
    ZipU16 method;
    ZipU16 time;
    ZipU16 date;
    ZipU32 crc32;
    ZipU32 compressedSize;
    ZipU32 uncompressedSize;
    ZipU16 nameLength;
    ZipU16 extraLength;
    // followed by the name, the extra field and the entry's data
};
static_assert(sizeof(ZipLocalHeader) == 30);

struct ZipCentralHeader
{
    ZipU32 signature;
    ZipU16 versionMadeBy;
    ZipU16 versionNeeded;
    ZipU16 flags;
    ZipU16 method;
    ZipU16 time;
    ZipU16 date;
    ZipU32 crc32;
    ZipU32 compressedSize;
    ZipU32 uncompressedSize;
    ZipU16 nameLength;
    ZipU16 extraLength;
    ZipU16 commentLength;
    ZipU16 diskNumberStart;
    ZipU16 internalAttributes;
    ZipU32 externalAttributes;
    ZipU32 localHeaderOffset;
    // followed by the name, the extra field and the comment
};
static_assert(sizeof(ZipCentralHeader) == 46);

struct ZipEndRecord
{
    ZipU32 signature;
    ZipU16 diskNumber;
    ZipU16 directoryDisk;
    ZipU16 entriesOnDisk;
    ZipU16 totalEntries;
    ZipU32 directorySize;
    ZipU32 directoryOffset;
    ZipU16 commentLength;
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
    return ReadZipRecord<ZipU32>(at);
}
