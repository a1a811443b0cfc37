// Reading an archive in place: finding and checking the end record, indexing the central directory,
// and taking an entry's bytes out.
//
// Nothing here trusts a size or an offset of the archive: every record, name and data range is checked
// against the input in 64-bit arithmetic before it is read.
#include "package/zip/zip_package.h"

#include <zlib.h>

#include <algorithm>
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
    ZipEntryReader reader(*this);
    if (const ZipStatus refused = reader.Open(); refused != ZipStatus::Ok)
        return refused;
    if (!TakeSize(out, static_cast<std::size_t>(central_.uncompressedSize)))
        return ZipStatus::NoMemory;
    reader.Read(out.data(), out.size());
    const ZipStatus status = reader.Finish();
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

struct ZipEntryReader::Stream
{
    z_stream z{};
    bool initialised = false;

    Stream() = default;
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
    ~Stream()
    {
        if (initialised)
            inflateEnd(&z);
    }
};

ZipEntryReader::ZipEntryReader(const Part& part) : part_(part) {}

ZipEntryReader::~ZipEntryReader() = default;

ZipStatus ZipEntryReader::Open()
{
    const ZipCentralHeader& central = part_.central_;
    const std::uint16_t method = central.method;
    size_ = central.uncompressedSize;
    const std::uint64_t compressed = central.compressedSize;
    const std::span<const std::uint8_t> data = part_.RawData();
    const bool stored = method == static_cast<std::uint16_t>(ZipMethod::Stored);
    open_ = false;
    if (!IsAcceptedMethod(method, central.versionNeeded))
        return status_ = ZipStatus::Unsupported;
    // The output never exceeds the declared size, so refusing that refuses what the stream holds.
    if (part_.IsTooExpansive())
        return status_ = ZipStatus::TooExpansive;
    // Refuse what the input cannot hold or the compressed bytes cannot yield before anything is
    // inflated.
    if (stored ? size_ > data.size() : compressed > data.size() || size_ > compressed * kMaxDeflateRatio)
        return status_ = ZipStatus::BadStream;
    if (!stored) {
        try {
            stream_ = std::make_unique<Stream>();
        } catch (const std::bad_alloc&) {
            return status_ = ZipStatus::NoMemory;
        }
        z_stream& z = stream_->z;
        if (const int init =
                inflateInit2_(&z, kRawDeflateWindowBits, ZLIB_VERSION, static_cast<int>(sizeof(z_stream)));
            init != Z_OK)
            return status_ = init == Z_MEM_ERROR ? ZipStatus::NoMemory : ZipStatus::NoInflater;
        stream_->initialised = true;
        if (compressed == 0)
            return status_ = ZipStatus::BadStream;
        z.next_in = const_cast<Bytef*>(data.data());
        z.avail_in = static_cast<uInt>(compressed);
    }
    open_ = true;
    return status_ = ZipStatus::Ok;
}

std::size_t ZipEntryReader::Read(std::uint8_t* into, std::size_t room)
{
    if (!open_ || ended_ || status_ != ZipStatus::Ok || room == 0)
        return 0;
    std::size_t given = 0;
    if (!stream_) {
        given = static_cast<std::size_t>(std::min<std::uint64_t>(room, size_ - given_));
        if (given != 0)
            std::memcpy(into, part_.RawData().data() + given_, given);
        ended_ = given_ + given == size_;
    } else {
        given = Inflate(into, room);
    }
    crc_ = ZipCrc32({into, given}, crc_);
    given_ += given;
    return given;
}

std::size_t ZipEntryReader::Inflate(std::uint8_t* into, std::size_t room)
{
    z_stream& z = stream_->z;
    // The stream gets no room past the declared size: it must end there.
    const auto limit = static_cast<std::size_t>(std::min<std::uint64_t>(room, size_ - given_));
    // zlib refuses a null output even when there is no room to write: give it a byte it will not use.
    std::uint8_t none = 0;
    std::size_t written = 0;
    int result = Z_OK;
    do {
        const std::size_t chunk = std::min<std::size_t>(limit - written, UINT32_MAX);
        z.next_out = chunk != 0 ? into + written : &none;
        z.avail_out = static_cast<uInt>(chunk);
        result = inflate(&z, Z_NO_FLUSH);
        written += chunk - z.avail_out;
    } while (result == Z_OK && (written < limit || limit < room));
    // A stream that ends before giving the whole declared size is as damaged as one that does not
    // end; the window that inflate takes on its first call may not be had.
    if (result == Z_STREAM_END && given_ + written == size_)
        ended_ = true;
    else if (result == Z_MEM_ERROR)
        status_ = ZipStatus::NoMemory;
    else if (result != Z_OK)
        status_ = ZipStatus::BadStream;
    return written;
}

ZipStatus ZipEntryReader::Finish()
{
    std::uint8_t rest[16384];
    while (open_ && status_ == ZipStatus::Ok && !ended_) {
        if (Read(rest, sizeof rest) == 0 && !ended_ && status_ == ZipStatus::Ok)
            status_ = ZipStatus::BadStream;
    }
    // The CRC covers every byte handed out, so that a local size below the central one cannot vouch
    // for a part of the data only.
    if (status_ == ZipStatus::Ok && (part_.local_.uncompressedSize > size_ || crc_ != part_.local_.crc32))
        status_ = ZipStatus::CrcMismatch;
    open_ = false;
    return status_;
}
