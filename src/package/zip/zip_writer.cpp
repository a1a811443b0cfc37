// Building an archive: deflating entries, and writing them with their central directory in one pass.
#include "package/zip/zip_package.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr int kRawDeflateWindowBits = -15;
constexpr int kDeflateMemoryLevel = 8;

// Entry counts of the end record are 16-bit.
constexpr std::size_t kMaxEntries = 0xFFFF;

std::uint8_t* Put(std::uint8_t* at, const void* bytes, std::size_t n)
{
    if (n != 0)
        std::memcpy(at, bytes, n);
    return at + n;
}

} // namespace

ZipStatus Part::SetData(std::span<const std::uint8_t> source)
{
    // Whatever data the entry had goes; without new data it is stored and empty.
    owned_ = {};
    borrowed_ = {};
    ownsData_ = false;
    crc32_ = compressedSize_ = uncompressedSize_ = 0;
    local_.crc32 = central_.crc32 = 0;
    local_.compressedSize = central_.compressedSize = 0;
    local_.uncompressedSize = central_.uncompressedSize = 0;
    local_.method = central_.method = static_cast<std::uint16_t>(ZipMethod::Stored);
    central_.externalAttributes = 0;
    if (source.empty())
        return ZipStatus::Ok;
    // A size past 32 bits would wrap in the headers.
    if (source.size() > UINT32_MAX)
        return ZipStatus::NoMemory;

    // Room for deflate's worst case, so that one call finishes. A buffer above 4 GiB is of no use:
    // a compressed size that does not fit 32 bits is refused anyway.
    const std::uint64_t n = source.size();
    const std::uint64_t room = std::min<std::uint64_t>(n + n * 1001 / 1000 + 12, UINT32_MAX);
    try {
        owned_.resize(static_cast<std::size_t>(room));
    } catch (const std::bad_alloc&) {
        owned_ = {};
        return ZipStatus::NoMemory;
    }
    ownsData_ = true;
    uncompressedSize_ = static_cast<std::uint32_t>(n);
    local_.uncompressedSize = uncompressedSize_;
    central_.uncompressedSize = uncompressedSize_;

    const ZipStatus status = Deflate(source);
    if (status != ZipStatus::Ok) {
        owned_ = {};
        ownsData_ = false;
        return status;
    }
    crc32_ = ZipCrc32(source);
    local_.crc32 = crc32_;
    central_.crc32 = crc32_;
    return ZipStatus::Ok;
}

ZipStatus Part::Deflate(std::span<const std::uint8_t> source)
{
    if (!ownsData_ || owned_.empty() || source.size() > UINT32_MAX)
        return ZipStatus::NoMemory;
    z_stream stream{};
    if (deflateInit2_(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kRawDeflateWindowBits, kDeflateMemoryLevel,
                      Z_DEFAULT_STRATEGY, ZLIB_VERSION, static_cast<int>(sizeof(z_stream))) != Z_OK) {
        deflateEnd(&stream);
        return ZipStatus::NoInflater;
    }
    stream.next_in = const_cast<Bytef*>(source.data());
    stream.avail_in = static_cast<uInt>(source.size());
    stream.next_out = owned_.data();
    stream.avail_out = static_cast<uInt>(owned_.size());
    const int result = deflate(&stream, Z_FINISH);
    const std::uint64_t produced = stream.total_out;
    deflateEnd(&stream);
    if (result != Z_STREAM_END)
        return ZipStatus::BadStream;

    // Keep exactly the compressed bytes, so that copies and the archive carry no slack.
    owned_.resize(static_cast<std::size_t>(produced));
    owned_.shrink_to_fit();
    compressedSize_ = static_cast<std::uint32_t>(produced);
    local_.compressedSize = compressedSize_;
    central_.compressedSize = compressedSize_;
    local_.method = central_.method = static_cast<std::uint16_t>(ZipMethod::Deflated);
    central_.externalAttributes = kZipArchiveAttribute;
    return ZipStatus::Ok;
}

bool ZipPackage::AddPart(const Part& part)
{
    // An entry read from an archive carries that archive's headers and borrowed bytes; only entries
    // made here can be written.
    if (part.Name().empty() || (!part.OwnsData() && part.RawData().data() != nullptr))
        return false;
    return entries_.try_emplace(part.Name(), part).second;
}

bool ZipPackage::AddPart(Part&& part)
{
    if (part.Name().empty() || (!part.OwnsData() && part.RawData().data() != nullptr))
        return false;
    std::string key = part.Name();
    return entries_.try_emplace(std::move(key), std::move(part)).second;
}

std::uint64_t ZipPackage::ComputeSize() const
{
    if (entries_.empty())
        return 0;
    std::uint64_t size = sizeof(ZipEndRecord);
    for (const auto& [name, part] : entries_)
        size += sizeof(ZipLocalHeader) + sizeof(ZipCentralHeader) + 2 * std::uint64_t{name.size()} +
                part.CompressedSize();
    return size;
}

bool ZipPackage::CanWrite() const
{
    // Every offset lies inside the archive, so a size that fits 32 bits makes them all fit.
    return !entries_.empty() && entries_.size() <= kMaxEntries && ComputeSize() <= UINT32_MAX;
}

bool ZipPackage::Write(std::span<std::uint8_t> destination) const
{
    if (!CanWrite() || destination.size() != ComputeSize())
        return false;
    std::uint8_t* at = destination.data();
    std::uint32_t offset = 0;
    for (const auto& [name, part] : entries_) {
        at = Put(at, &part.LocalHeader(), sizeof(ZipLocalHeader));
        at = Put(at, name.data(), name.size());
        at = Put(at, part.RawData().data(), part.CompressedSize());
        offset += static_cast<std::uint32_t>(sizeof(ZipLocalHeader) + name.size() + part.CompressedSize());
    }

    const std::uint32_t directoryOffset = offset;
    std::uint32_t directorySize = 0;
    offset = 0;
    for (const auto& [name, part] : entries_) {
        ZipCentralHeader central = part.CentralHeader();
        central.localHeaderOffset = offset;
        at = Put(at, &central, sizeof(ZipCentralHeader));
        at = Put(at, name.data(), name.size());
        directorySize += static_cast<std::uint32_t>(sizeof(ZipCentralHeader) + name.size());
        offset += static_cast<std::uint32_t>(sizeof(ZipLocalHeader) + name.size() + part.CompressedSize());
    }

    ZipEndRecord end = end_;
    end.diskNumber = 0;
    end.directoryDisk = 0;
    end.entriesOnDisk = static_cast<std::uint16_t>(entries_.size());
    end.totalEntries = static_cast<std::uint16_t>(entries_.size());
    end.directorySize = directorySize;
    end.directoryOffset = directoryOffset;
    end.commentLength = 0;
    Put(at, &end, sizeof(ZipEndRecord));
    return true;
}

std::vector<std::uint8_t> ZipPackage::SaveToBytes() const
{
    std::vector<std::uint8_t> bytes;
    if (!CanWrite())
        return bytes;
    try {
        bytes.resize(static_cast<std::size_t>(ComputeSize()));
    } catch (const std::bad_alloc&) {
        return {};
    }
    Write(bytes);
    return bytes;
}

std::uint32_t ZipPackage::SaveToHGlobal(platform::MemoryHandle& out) const
{
    out = platform::kNoMemory;
    if (!CanWrite())
        return 0;
    const auto size = static_cast<std::uint32_t>(ComputeSize());
    const platform::MemoryHandle memory = platform::MemAlloc(size);
    if (memory == platform::kNoMemory)
        return 0;
    {
        const platform::MemoryLock lock(memory);
        if (!lock) {
            platform::MemFree(memory);
            return 0;
        }
        Write(std::span(lock.Bytes(), size));
    }
    out = memory;
    return size;
}
