// The ZIP archive of a DOCX package: read in place from the caller's memory on import, built from
// deflated entries and written in one pass on export.
#pragma once

#include "package/zip/zip_records.h"
#include "platform/memory.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Status of the entry operations. Callers turn these into result codes: a part that is being parsed
// fails with ReadFailed; the picture and object loaders turn NoMemory into OutOfMemory.
enum class ZipStatus : std::uint32_t
{
    Ok = 0,
    NoCentralHeader = 1,
    BadSignature = 2,
    NoLocalHeader = 3, // or one whose name or extra field runs past the input
    NoMemory = 4,      // the output cannot be created, or is too large to be one entry
    BadStream = 5,     // the deflate stream is damaged or incomplete, or the data runs past the input
    Unsupported = 6,   // method or version needed
    CrcMismatch = 7,
    NoInflater = 8, // the inflater or deflater cannot be set up
    // The entry would grow past kMaxBombFreeSize at more than kMaxInflateRatio times its compressed
    // size: a decompression bomb, refused before anything is inflated.
    TooExpansive = 9,
};

// No entry of a real package comes near these: the largest XML part seen is under 2 MiB, the largest
// ratio 33 to 1. An entry that passes both does not cost much more than its share of the input.
inline constexpr std::uint64_t kMaxBombFreeSize = std::uint64_t{16} * 1024 * 1024;
inline constexpr std::uint64_t kMaxInflateRatio = 200;

// An entry's uncompressed bytes. Unlike a vector it is not zeroed when it takes its size: the copy
// or the inflate that follows writes every byte, and a failed one leaves the buffer empty.
class ZipData
{
public:
    ZipData() = default;
    ZipData(ZipData&&) noexcept = default;
    ZipData& operator=(ZipData&&) noexcept = default;

    std::uint8_t* data() { return bytes_.get(); }
    const std::uint8_t* data() const { return bytes_.get(); }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const std::uint8_t* begin() const { return bytes_.get(); }
    const std::uint8_t* end() const { return bytes_.get() + size_; }
    std::span<const std::uint8_t> Bytes() const { return {bytes_.get(), size_}; }
    operator std::span<const std::uint8_t>() const { return Bytes(); }

    // `size` bytes whose contents are undefined until written; raises std::bad_alloc.
    void Allocate(std::size_t size);
    void Clear();

private:
    std::unique_ptr<std::uint8_t[]> bytes_;
    std::size_t size_ = 0;
};

class ZipEntryDeflater;

// One entry. Read from an archive it borrows its data from the archive's memory, so it must not
// outlive the input of the ZipPackage that handed it out; made by SetData it owns its compressed bytes.
// Copies of a borrowing entry share the data; copies of an owning one copy it.
class Part
{
public:
    Part();

    // Takes the entry whose central record is `central` (at least its 46 fixed bytes plus name, extra
    // and comment) and whose local header starts `local`, which runs to the end of the input: nothing
    // past it is read. A local header whose name or extra field does not fit gives NoLocalHeader.
    ZipStatus Parse(std::span<const std::uint8_t> central, std::span<const std::uint8_t> local);

    // Whether the entry would inflate too far for its compressed size (TooExpansive).
    bool IsTooExpansive() const;
    // The entry's uncompressed bytes, checked against its CRC-32. On any status but Ok `out` is empty.
    // A ZipData is filled without being zeroed first; a vector is zeroed as it grows.
    ZipStatus GetData(ZipData& out) const;
    ZipStatus GetData(std::vector<std::uint8_t>& out) const;

    // Compresses `source` into bytes that the entry owns. An empty source gives an entry without data
    // (stored, sizes and CRC 0). A source of 4 GiB or more gives NoMemory.
    ZipStatus SetData(std::span<const std::uint8_t> source);
    // The same with a deflater of the caller's, restarted for this entry.
    ZipStatus SetData(std::span<const std::uint8_t> source, ZipEntryDeflater& deflater);

    // Sets the entry's name (a package part name without its leading "/") in UTF-8. False for an empty
    // name or one longer than a ZIP name can be; the entry must then not be added.
    bool SetName(std::u16string_view name);
    bool SetName(std::string_view utf8Name);

    const std::string& Name() const { return name_; }
    const ZipCentralHeader& CentralHeader() const { return central_; }
    const ZipLocalHeader& LocalHeader() const { return local_; }
    ZipMethod Method() const { return static_cast<ZipMethod>(static_cast<std::uint16_t>(central_.method)); }
    std::uint32_t Crc32() const { return crc32_; }
    std::uint32_t CompressedSize() const { return compressedSize_; }
    std::uint32_t UncompressedSize() const { return uncompressedSize_; }
    bool OwnsData() const { return ownsData_; }
    // The entry's compressed bytes: owned ones, or what the input holds from the data's start on
    // (which may be more than the compressed size, or less for a damaged archive).
    std::span<const std::uint8_t> RawData() const { return ownsData_ ? std::span(owned_) : borrowed_; }

private:
    friend class ZipEntryDeflater;
    friend class ZipEntryReader;

    template <typename Buffer> ZipStatus Extract(Buffer& out) const;
    // Leaves the entry stored and without data.
    void ClearData();

    ZipCentralHeader central_;
    ZipLocalHeader local_;
    std::span<const std::uint8_t> borrowed_;
    std::vector<std::uint8_t> owned_;
    std::uint32_t crc32_ = 0;
    std::uint32_t compressedSize_ = 0;
    std::uint32_t uncompressedSize_ = 0;
    std::string name_;
    bool ownsData_ = false;
};

// Gives an entry's uncompressed bytes piece by piece, as they are inflated, with the checks of
// Part::GetData, so that a reader of them never needs the whole at once. The entry must outlive it.
class ZipEntryReader
{
public:
    explicit ZipEntryReader(const Part& part);
    ~ZipEntryReader();
    ZipEntryReader(const ZipEntryReader&) = delete;
    ZipEntryReader& operator=(const ZipEntryReader&) = delete;

    // What GetData refuses before it inflates anything (the method, a size that the input
    // cannot hold, a decompression bomb), and the inflater's set-up: Ok, or the status that
    // GetData gives. Nothing is read before it has answered Ok.
    ZipStatus Open();
    // Writes the next bytes to `into` and returns how many: all of `room` unless the entry ends
    // sooner, 0 at its end. Once the stream turns out damaged it gives nothing more.
    std::size_t Read(std::uint8_t* into, std::size_t room);
    // Reads whatever is left and gives the status that GetData would have given: Ok only when
    // every byte came out of a whole stream and the CRC vouches for them.
    ZipStatus Finish();

private:
    struct Stream;
    std::size_t Inflate(std::uint8_t* into, std::size_t room);

    const Part& part_;
    std::unique_ptr<Stream> stream_;
    std::uint64_t size_ = 0; // the central uncompressed size
    std::uint64_t given_ = 0;
    std::uint32_t crc_ = 0;
    ZipStatus status_ = ZipStatus::Ok;
    bool open_ = false;
    bool ended_ = false; // every byte was given, and a deflate stream reached its end
};

// Compresses an entry's bytes as they are produced, piece by piece, into the same entry that
// Part::SetData on all of them at once would make, without holding the uncompressed whole.
class ZipEntryDeflater
{
public:
    // `expectedSize`, the uncompressed size when it is known, only sizes the first buffer.
    explicit ZipEntryDeflater(std::size_t expectedSize = 0);
    ~ZipEntryDeflater();
    ZipEntryDeflater(const ZipEntryDeflater&) = delete;
    ZipEntryDeflater& operator=(const ZipEntryDeflater&) = delete;

    // The next piece. After a status other than Ok the deflater takes nothing more, and Finish
    // gives that status again.
    ZipStatus Append(std::span<const std::uint8_t> bytes);
    // Ends the stream and gives `part` its data, as SetData would (no data at all gives an entry
    // without data; 4 GiB or more gives NoMemory). The part's name is left alone. A finished
    // deflater takes nothing more until it is restarted.
    ZipStatus Finish(Part& part);
    // Makes the deflater ready for a new entry, as a new one would be, but with the compressor's
    // state and output buffer of the last: an archive of many small parts sets up one deflater.
    void Restart(std::size_t expectedSize = 0);
    // Ok until a piece or the end could not be compressed.
    ZipStatus Status() const { return status_; }

private:
    struct Stream;
    ZipStatus Grow();

    std::unique_ptr<Stream> stream_;
    std::vector<std::uint8_t> out_;
    std::size_t expectedSize_ = 0;
    std::uint64_t total_ = 0;
    std::uint32_t crc_ = 0;
    ZipStatus status_ = ZipStatus::Ok;
};

class ZipPackage
{
public:
    // Ordered by unsigned bytes, the order in which entries are written.
    using EntryMap = std::map<std::string, Part, std::less<>>;

    ZipPackage();

    // Reading. Checks and indexes the archive in `input`, which must outlive the package and every
    // Part taken from it. False when it is no usable archive.
    bool Load(std::span<const std::uint8_t> input);
    bool FindEndRecord();
    bool ValidateEndRecord(std::size_t candidate);
    bool ReadCentralDirectory();

    // Finds an entry by package part name, with or without its one leading "/"; names are compared
    // byte for byte. On success `out` becomes a copy of the entry that shares its data.
    bool GetPart(std::u16string_view name, Part& out) const;
    bool FindPart(std::string_view utf8Name, Part& out) const;
    // The entry itself, or null; no copy.
    const Part* FindEntry(std::string_view utf8Name) const;

    // Writing. Stores a copy of the entry under its name; false, with the archive unchanged, when the
    // name is empty or already present, or when the entry was read from an archive (its headers are
    // that archive's).
    bool AddPart(const Part& part);
    bool AddPart(Part&& part);

    // The size of the written archive, 0 without entries. It may exceed what a ZIP archive can hold:
    // see CanWrite.
    std::uint64_t ComputeSize() const;
    // Whether the archive can be written: it has entries, at most 65535 of them, and all its offsets
    // and its size fit in 32 bits.
    bool CanWrite() const;
    // Serialises the archive into `destination`, which must be exactly ComputeSize bytes; false, with
    // nothing written, when it is not or when CanWrite is false.
    bool Write(std::span<std::uint8_t> destination) const;
    // The written archive; empty when CanWrite is false.
    std::vector<std::uint8_t> SaveToBytes() const;
    // The written archive in a new memory block that the caller owns; returns its size. 0, with `out`
    // set to kNoMemory, when memory cannot be had or CanWrite is false (an empty archive included).
    std::uint32_t SaveToHGlobal(platform::MemoryHandle& out) const;

    const EntryMap& Entries() const { return entries_; }
    const ZipEndRecord& EndRecord() const { return end_; }

private:
    ZipEndRecord end_;
    EntryMap entries_;
    std::span<const std::uint8_t> input_;
    // Bytes of central records that the search for the end record may still walk; it bounds the
    // search by the input's size however many false end records the input holds.
    std::uint64_t searchBudget_ = UINT64_MAX;
};

// CRC-32 as ZIP uses it (initial value 0), over any length; `previous`, the CRC of the bytes
// before, continues it.
std::uint32_t ZipCrc32(std::span<const std::uint8_t> bytes, std::uint32_t previous = 0);
