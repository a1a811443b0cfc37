// Building an archive: deflating entries, and writing them with their central directory in one pass.
#include "package/zip/zip_package.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr int kRawDeflateWindowBits = -15;
constexpr int kDeflateMemoryLevel = 8;

// The first output buffer of a deflater, at least.
constexpr std::uint64_t kFirstOutput = std::uint64_t{64} * 1024;
// The largest output buffer that a deflater keeps for its next entry.
constexpr std::size_t kKeptOutput = std::size_t{1} << 20;

// Entry counts of the end record are 16-bit.
constexpr std::size_t kMaxEntries = 0xFFFF;

std::uint8_t* Put(std::uint8_t* at, const void* bytes, std::size_t n)
{
    if (n != 0)
        std::memcpy(at, bytes, n);
    return at + n;
}

} // namespace

void Part::ClearData()
{
    owned_ = {};
    borrowed_ = {};
    ownsData_ = false;
    crc32_ = compressedSize_ = uncompressedSize_ = 0;
    local_.crc32 = central_.crc32 = 0;
    local_.compressedSize = central_.compressedSize = 0;
    local_.uncompressedSize = central_.uncompressedSize = 0;
    local_.method = central_.method = static_cast<std::uint16_t>(ZipMethod::Stored);
    central_.externalAttributes = 0;
}

ZipStatus Part::SetData(std::span<const std::uint8_t> source)
{
    // Whatever data the entry had goes; without new data it is stored and empty.
    ClearData();
    if (source.empty())
        return ZipStatus::Ok;
    // A size past 32 bits would wrap in the headers.
    if (source.size() > UINT32_MAX)
        return ZipStatus::NoMemory;
    ZipEntryDeflater deflater(source.size());
    deflater.Append(source);
    return deflater.Finish(*this);
}

ZipStatus Part::SetData(std::span<const std::uint8_t> source, ZipEntryDeflater& deflater)
{
    ClearData();
    deflater.Restart(source.size());
    if (source.empty())
        return ZipStatus::Ok;
    if (source.size() > UINT32_MAX)
        return ZipStatus::NoMemory;
    deflater.Append(source);
    return deflater.Finish(*this);
}

// ---- Deflating piece by piece ----

struct ZipEntryDeflater::Stream
{
    z_stream z{};
    bool started = false;
};

ZipEntryDeflater::ZipEntryDeflater(std::size_t expectedSize)
    : stream_(std::make_unique<Stream>()), expectedSize_(expectedSize)
{
}

ZipEntryDeflater::~ZipEntryDeflater()
{
    if (stream_->started)
        deflateEnd(&stream_->z);
}

// Makes room for more output. The buffer starts at a fraction of what is expected, since XML
// shrinks to a small part of its size, and doubles when it is full: a compressed size that is not
// known in advance costs no buffer of the uncompressed size.
ZipStatus ZipEntryDeflater::Grow()
{
    z_stream& z = stream_->z;
    const std::size_t produced = out_.size() - z.avail_out;
    if (out_.size() >= UINT32_MAX) {
        // A compressed size past 32 bits cannot be written.
        status_ = ZipStatus::BadStream;
        return status_;
    }
    const std::uint64_t wanted = out_.empty()
                                     ? std::max<std::uint64_t>(kFirstOutput, expectedSize_ / 8 + kFirstOutput)
                                     : std::uint64_t{out_.size()} * 2;
    const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(wanted, UINT32_MAX));
    try {
        out_.resize(size);
    } catch (const std::bad_alloc&) {
        status_ = ZipStatus::NoMemory;
        return status_;
    }
    z.next_out = out_.data() + produced;
    z.avail_out = static_cast<uInt>(size - produced);
    return ZipStatus::Ok;
}

ZipStatus ZipEntryDeflater::Append(std::span<const std::uint8_t> bytes)
{
    if (status_ != ZipStatus::Ok || bytes.empty())
        return status_;
    if (bytes.size() > UINT32_MAX - total_) {
        status_ = ZipStatus::NoMemory;
        return status_;
    }
    z_stream& z = stream_->z;
    if (!stream_->started) {
        const int init =
            deflateInit2_(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kRawDeflateWindowBits, kDeflateMemoryLevel,
                          Z_DEFAULT_STRATEGY, ZLIB_VERSION, static_cast<int>(sizeof(z_stream)));
        if (init != Z_OK) {
            deflateEnd(&z);
            // The deflater's window and tables are memory like any other.
            status_ = init == Z_MEM_ERROR ? ZipStatus::NoMemory : ZipStatus::NoInflater;
            return status_;
        }
        stream_->started = true;
    }
    total_ += bytes.size();
    crc_ = static_cast<std::uint32_t>(crc32(crc_, bytes.data(), static_cast<uInt>(bytes.size())));
    z.next_in = const_cast<Bytef*>(bytes.data());
    z.avail_in = static_cast<uInt>(bytes.size());
    while (z.avail_in > 0) {
        if (z.avail_out == 0 && Grow() != ZipStatus::Ok)
            return status_;
        const int result = deflate(&z, Z_NO_FLUSH);
        if (result != Z_OK && result != Z_BUF_ERROR) {
            status_ = ZipStatus::BadStream;
            return status_;
        }
    }
    return ZipStatus::Ok;
}

ZipStatus ZipEntryDeflater::Finish(Part& part)
{
    part.ClearData();
    if (status_ != ZipStatus::Ok || total_ == 0)
        return status_;
    z_stream& z = stream_->z;
    for (;;) {
        if (z.avail_out == 0 && Grow() != ZipStatus::Ok)
            return status_;
        const int result = deflate(&z, Z_FINISH);
        if (result == Z_STREAM_END)
            break;
        if (result != Z_OK && result != Z_BUF_ERROR) {
            status_ = ZipStatus::BadStream;
            return status_;
        }
    }
    const std::size_t produced = out_.size() - z.avail_out;

    // The entry holds exactly the compressed bytes, so that copies and the archive carry no
    // slack; the buffer stays for a next entry unless it grew large.
    try {
        part.owned_.assign(out_.begin(), out_.begin() + static_cast<std::ptrdiff_t>(produced));
    } catch (const std::bad_alloc&) {
        status_ = ZipStatus::NoMemory;
        return status_;
    }
    if (out_.size() > kKeptOutput)
        out_ = {};
    part.ownsData_ = true;
    part.uncompressedSize_ = static_cast<std::uint32_t>(total_);
    part.local_.uncompressedSize = part.central_.uncompressedSize = part.uncompressedSize_;
    part.crc32_ = crc_;
    part.local_.crc32 = part.central_.crc32 = crc_;
    part.compressedSize_ = static_cast<std::uint32_t>(produced);
    part.local_.compressedSize = part.central_.compressedSize = part.compressedSize_;
    part.local_.method = part.central_.method = static_cast<std::uint16_t>(ZipMethod::Deflated);
    part.central_.externalAttributes = kZipArchiveAttribute;
    status_ = ZipStatus::BadStream; // a deflater makes one entry until it is restarted
    return ZipStatus::Ok;
}

void ZipEntryDeflater::Restart(std::size_t expectedSize)
{
    z_stream& z = stream_->z;
    // A reset compressor makes the bytes that a new one with the same parameters makes.
    if (stream_->started && deflateReset(&z) != Z_OK) {
        deflateEnd(&z);
        stream_->started = false;
    }
    z.next_out = out_.data();
    z.avail_out = static_cast<uInt>(std::min<std::size_t>(out_.size(), UINT32_MAX));
    expectedSize_ = expectedSize;
    total_ = 0;
    crc_ = 0;
    status_ = ZipStatus::Ok;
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
