// Reading an archive in place: finding and checking the end record, indexing the central directory,
// and taking an entry's bytes out.
//
// Nothing here trusts a size or an offset of the archive: every record, name and data range is checked
// against the input in 64-bit arithmetic before it is read.
#include "package/zip/zip_package.h"

#include <zlib.h>

#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

// Raw deflate: no zlib header or trailer around the stream.
constexpr int kRawDeflateWindowBits = -15;

// Deflate cannot expand its input by more than this factor: a 258-byte match costs at least two bits.
// A declared size beyond it is a lie, refused before anything is allocated for it.
constexpr std::uint64_t kMaxDeflateRatio = 1032;

// How many times its own size the end-record search may walk in central records.
constexpr std::uint64_t kSearchBudgetFactor = 4;

std::uint64_t CentralRecordLength(const ZipCentralHeader& central)
{
    return sizeof(ZipCentralHeader) + std::uint64_t{central.nameLength} + central.extraLength +
           central.commentLength;
}

// What stepping onto the next record of a central directory found.
enum class CentralStep
{
    Record,    // a central header, read into the caller's record
    Signature, // the digital signature that may close the directory: the walk ends well
    Bad,
};

// Steps onto the record `walked` bytes into the directory at `dirOffset`: its signature must end by
// `limit`, and a central header must fit in what is left of the directory.
CentralStep ReadCentralStep(const std::uint8_t* base, std::uint64_t limit, std::uint64_t dirOffset,
                            std::uint64_t dirSize, std::uint64_t walked, ZipCentralHeader& header)
{
    const std::uint64_t at = dirOffset + walked;
    if (at + 4 > limit)
        return CentralStep::Bad;
    const std::uint32_t signature = ReadZipSignature(base + at);
    if (signature != static_cast<std::uint32_t>(ZipSignature::CentralHeader))
        return signature == static_cast<std::uint32_t>(ZipSignature::DigitalSignature)
                   ? CentralStep::Signature
                   : CentralStep::Bad;
    if (walked + sizeof(ZipCentralHeader) > dirSize)
        return CentralStep::Bad;
    header = ReadZipRecord<ZipCentralHeader>(base + at);
    return CentralStep::Record;
}

bool IsAcceptedMethod(std::uint16_t method, std::uint16_t versionNeeded)
{
    struct Accepted
    {
        ZipMethod method;
        ZipVersion version;
    };
    static constexpr Accepted kAccepted[] = {
        {ZipMethod::Deflated, ZipVersion::Deflated},
        {ZipMethod::Stored, ZipVersion::Stored},
        {ZipMethod::Stored, ZipVersion::Deflated},
    };
    // Only the low byte is the version; some writers put their host system into the high byte, as
    // they do in the version that made the entry.
    const std::uint16_t version = versionNeeded & 0xFF;
    for (const Accepted& a : kAccepted) {
        if (method == static_cast<std::uint16_t>(a.method) &&
            version == static_cast<std::uint16_t>(a.version))
            return true;
    }
    return false;
}

} // namespace

bool ZipPackage::Load(std::span<const std::uint8_t> input)
{
    if (input.data() == nullptr)
        return false;
    input_ = input;
    entries_.clear();
    if (!FindEndRecord())
        return false;
    return ReadCentralDirectory();
}

bool ZipPackage::FindEndRecord()
{
    const std::size_t size = input_.size();
    if (size <= sizeof(ZipEndRecord))
        return false;
    // Every false candidate may walk a long directory before it fails; the budget keeps the whole
    // search linear in the input. An input that exhausts it is refused.
    searchBudget_ = kSearchBudgetFactor * size;
    bool found = false;
    for (std::size_t candidate = size - sizeof(ZipEndRecord); candidate > 0 && searchBudget_ > 0;
         --candidate) {
        if (ValidateEndRecord(candidate)) {
            end_ = ReadZipRecord<ZipEndRecord>(input_.data() + candidate);
            found = true;
            break;
        }
    }
    searchBudget_ = UINT64_MAX;
    return found;
}

bool ZipPackage::ValidateEndRecord(std::size_t candidate)
{
    const std::uint64_t e = candidate;
    if (e + sizeof(ZipEndRecord) > input_.size())
        return false;
    const std::uint8_t* base = input_.data();
    if (ReadZipSignature(base + e) != static_cast<std::uint32_t>(ZipSignature::EndRecord))
        return false;
    const auto end = ReadZipRecord<ZipEndRecord>(base + e);
    if (end.diskNumber != 0 || end.directoryDisk != 0)
        return false;
    if (end.totalEntries == 0)
        return false;
    const std::uint64_t dirOffset = end.directoryOffset;
    const std::uint64_t dirSize = end.directorySize;
    if (dirSize >= e || dirOffset >= e || dirOffset + dirSize > e)
        return false;

    std::uint64_t walked = 0;
    for (unsigned i = 0; i < end.totalEntries; ++i) {
        ZipCentralHeader central{};
        if (const CentralStep step = ReadCentralStep(base, e, dirOffset, dirSize, walked, central);
            step != CentralStep::Record)
            return step == CentralStep::Signature;
        const std::uint64_t length = CentralRecordLength(central);
        if (length >= searchBudget_) {
            searchBudget_ = 0;
            return false;
        }
        searchBudget_ -= length;
        const std::uint64_t local = central.localHeaderOffset;
        if (local >= e || (local >= dirOffset && local <= dirOffset + dirSize))
            return false;
        if (length > dirSize || walked + length > dirSize)
            return false;
        // local < e, and the end record's 22 bytes follow e, so the four bytes are in the input.
        if (ReadZipSignature(base + local) != static_cast<std::uint32_t>(ZipSignature::LocalHeader))
            return false;
        walked += length;
    }
    return true;
}

bool ZipPackage::ReadCentralDirectory()
{
    const std::uint8_t* base = input_.data();
    const std::uint64_t size = input_.size();
    const std::uint64_t dirOffset = end_.directoryOffset;
    const std::uint64_t dirSize = end_.directorySize;
    if (dirOffset + dirSize > size)
        return false;

    std::uint64_t walked = 0;
    for (unsigned i = 0; i < end_.totalEntries; ++i) {
        ZipCentralHeader header{};
        if (const CentralStep step = ReadCentralStep(base, size, dirOffset, dirSize, walked, header);
            step != CentralStep::Record)
            return step == CentralStep::Signature;
        const std::uint64_t at = dirOffset + walked;
        const std::uint64_t length = CentralRecordLength(header);
        if (walked + length > dirSize)
            return false;
        const std::uint64_t localOffset = header.localHeaderOffset;
        std::span<const std::uint8_t> local;
        if (localOffset < size)
            local = input_.subspan(static_cast<std::size_t>(localOffset));
        Part part;
        if (part.Parse(input_.subspan(static_cast<std::size_t>(at), static_cast<std::size_t>(length)),
                       local) == ZipStatus::Ok) {
            // The first entry of a name wins; later ones are skipped.
            std::string key = part.Name();
            entries_.try_emplace(std::move(key), std::move(part));
        }
        walked += length;
    }
    return true;
}

ZipStatus Part::Parse(std::span<const std::uint8_t> central, std::span<const std::uint8_t> local)
{
    if (central.size() < sizeof(ZipCentralHeader))
        return ZipStatus::NoCentralHeader;
    const auto c = ReadZipRecord<ZipCentralHeader>(central.data());
    if (c.signature != static_cast<std::uint32_t>(ZipSignature::CentralHeader))
        return ZipStatus::BadSignature;
    central_ = c;

    if (local.size() < sizeof(ZipLocalHeader))
        return ZipStatus::NoLocalHeader;
    local_ = ReadZipRecord<ZipLocalHeader>(local.data());
    if (local_.signature != static_cast<std::uint32_t>(ZipSignature::LocalHeader))
        return ZipStatus::BadSignature;
    const std::uint64_t dataStart =
        sizeof(ZipLocalHeader) + std::uint64_t{local_.nameLength} + local_.extraLength;
    if (dataStart > local.size())
        return ZipStatus::NoLocalHeader;

    // The name is the local header's: that is the one an archive tool shows for the data.
    name_.assign(reinterpret_cast<const char*>(local.data()) + sizeof(ZipLocalHeader), local_.nameLength);
    borrowed_ = local.subspan(static_cast<std::size_t>(dataStart));
    owned_.clear();
    ownsData_ = false;

    if ((local_.flags & static_cast<std::uint16_t>(ZipFlag::DataDescriptor)) != 0) {
        local_.crc32 = static_cast<std::uint32_t>(central_.crc32);
        local_.compressedSize = static_cast<std::uint32_t>(central_.compressedSize);
        local_.uncompressedSize = static_cast<std::uint32_t>(central_.uncompressedSize);
    }
    crc32_ = central_.crc32;
    compressedSize_ = central_.compressedSize;
    uncompressedSize_ = central_.uncompressedSize;
    return ZipStatus::Ok;
}

namespace {

// Gives the buffer its size; false when memory cannot be had. A vector is zeroed as it grows; a
// ZipData is not.
bool TakeSize(std::vector<std::uint8_t>& out, std::size_t size)
{
    try {
        out.resize(size);
    } catch (const std::bad_alloc&) {
        out = {};
        return false;
    }
    return true;
}

bool TakeSize(ZipData& out, std::size_t size)
{
    try {
        out.Allocate(size);
    } catch (const std::bad_alloc&) {
        out.Clear();
        return false;
    }
    return true;
}

// Empty, keeping the vector's storage for the next entry.
void Discard(std::vector<std::uint8_t>& out)
{
    out.clear();
}

void Discard(ZipData& out)
{
    out.Clear();
}

} // namespace

void ZipData::Allocate(std::size_t size)
{
    Clear();
    if (size == 0)
        return;
    bytes_ = std::make_unique_for_overwrite<std::uint8_t[]>(size);
    size_ = size;
}

void ZipData::Clear()
{
    bytes_.reset();
    size_ = 0;
}

template <typename Buffer> ZipStatus Part::Extract(Buffer& out) const
{
    Discard(out);
    const std::uint16_t method = central_.method;
    if (!IsAcceptedMethod(method, central_.versionNeeded))
        return ZipStatus::Unsupported;

    const std::uint64_t size = central_.uncompressedSize;
    const std::uint64_t compressed = central_.compressedSize;
    const std::span<const std::uint8_t> data = RawData();
    // The output never exceeds the declared size, so refusing that refuses what the stream holds.
    if (IsTooExpansive())
        return ZipStatus::TooExpansive;
    // Refuse what the input cannot hold or the compressed bytes cannot yield before allocating.
    if (method == static_cast<std::uint16_t>(ZipMethod::Stored)) {
        if (size > data.size())
            return ZipStatus::BadStream;
    } else if (compressed > data.size() || size > compressed * kMaxDeflateRatio) {
        return ZipStatus::BadStream;
    }

    if (!TakeSize(out, static_cast<std::size_t>(size)))
        return ZipStatus::NoMemory;

    ZipStatus status = ZipStatus::Ok;
    if (method == static_cast<std::uint16_t>(ZipMethod::Stored)) {
        if (size != 0)
            std::memcpy(out.data(), data.data(), static_cast<std::size_t>(size));
    } else {
        status = Inflate(std::span<std::uint8_t>(out.data(), out.size()));
    }
    // The CRC covers every byte handed out, so that a local size below the central one cannot vouch
    // for a part of the data only.
    if (status == ZipStatus::Ok &&
        (local_.uncompressedSize > size ||
         ZipCrc32(std::span<const std::uint8_t>(out.data(), out.size())) != local_.crc32))
        status = ZipStatus::CrcMismatch;
    if (status != ZipStatus::Ok)
        Discard(out);
    return status;
}

bool Part::IsTooExpansive() const
{
    const std::uint64_t size = central_.uncompressedSize;
    const std::uint64_t compressed = central_.compressedSize;
    return central_.method == static_cast<std::uint16_t>(ZipMethod::Deflated) && size > kMaxBombFreeSize &&
           size > compressed * kMaxInflateRatio;
}

ZipStatus Part::GetData(ZipData& out) const
{
    return Extract(out);
}

ZipStatus Part::GetData(std::vector<std::uint8_t>& out) const
{
    return Extract(out);
}

ZipStatus Part::Inflate(std::span<std::uint8_t> output) const
{
    z_stream stream{};
    if (const int init =
            inflateInit2_(&stream, kRawDeflateWindowBits, ZLIB_VERSION, static_cast<int>(sizeof(z_stream)));
        init != Z_OK)
        return init == Z_MEM_ERROR ? ZipStatus::NoMemory : ZipStatus::NoInflater;

    const std::uint32_t compressed = central_.compressedSize;
    const std::span<const std::uint8_t> data = RawData();
    ZipStatus status = ZipStatus::BadStream;
    if (compressed != 0 && compressed <= data.size() && output.size() <= UINT32_MAX) {
        // zlib refuses a null output even when there is no room to write: give it a byte it will not use.
        std::uint8_t none = 0;
        stream.next_in = const_cast<Bytef*>(data.data());
        stream.avail_in = compressed;
        stream.next_out = output.empty() ? &none : output.data();
        stream.avail_out = static_cast<uInt>(output.size());
        int result = Z_OK;
        do {
            result = inflate(&stream, Z_NO_FLUSH);
        } while (result == Z_OK);
        // A stream that ends before filling the whole declared size is as damaged as one that
        // does not end; the window that inflate takes on its first call may not be had.
        if (result == Z_STREAM_END && stream.total_out == output.size())
            status = ZipStatus::Ok;
        else if (result == Z_MEM_ERROR)
            status = ZipStatus::NoMemory;
    }
    inflateEnd(&stream);
    return status;
}
