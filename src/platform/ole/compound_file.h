// OLE compound files ("structured storage"): a reader and a writer of the whole file in memory.
//
// A compound file is a tree of storages and streams. The reader takes every stream's bytes, every
// storage and the class id, state bits and times of each entry; the writer lays them out again, so
// that a read-write round trip keeps all of them (the sector layout itself is made anew). Both
// sector sizes are handled: 512 bytes (version 3) and 4096 bytes (version 4).
//
// The reader trusts nothing in the file: a chain that loops, leaves the file or is shared by two
// streams, a directory tree with a cycle or an entry out of range, and a size beyond what the file
// holds are all refused with an error. Its time is linear in the size of the file.
//
// Entries live in one flat list and are named by their index, so no part of the tree is walked by
// recursion however deep a hostile file nests its storages.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The compound-file signature: the first eight bytes of every compound file.
inline constexpr std::array<std::uint8_t, 8> kCompoundSignature = {0xD0, 0xCF, 0x11, 0xE0,
                                                                   0xA1, 0xB1, 0x1A, 0xE1};

using ClassId = std::array<std::uint8_t, 16>; // a CLSID as stored: little-endian fields

enum class CompoundEntryKind : std::uint8_t
{
    Unused = 0, // a removed entry; it is not written
    Storage = 1,
    Stream = 2,
    Root = 5,
};

// Why the reader refused a file.
enum class CompoundError
{
    None,
    NotCompound, // no signature, or too short for a header
    BadHeader,   // version, byte order, sector sizes or counts that cannot be
    BadFat,      // the allocation tables' own sectors out of range or looping
    BadChain,    // a stream's chain out of range, looping, too short or shared
    BadDirectory,
    BadSize, // a stream longer than the file can hold
};

using CompoundEntryId = std::uint32_t;
inline constexpr CompoundEntryId kCompoundRoot = 0;

struct CompoundEntry
{
    CompoundEntryKind kind = CompoundEntryKind::Unused;
    std::u16string name;  // at most 31 units
    ClassId classId = {}; // storages and the root; zero for streams
    std::uint32_t stateBits = 0;
    std::uint64_t created = 0; // FILETIME
    std::uint64_t modified = 0;
    std::vector<std::uint8_t> data;        // a stream's bytes
    std::vector<CompoundEntryId> children; // a storage's entries, in the file's name order
    CompoundEntryId parent = kCompoundRoot;
};

class CompoundFile
{
public:
    // An empty file: a root storage without entries, written with 512-byte sectors.
    CompoundFile();

    // Reads a whole compound file. Nothing (and the reason in `error`) for a file that is not one
    // or that is damaged in any of the ways above.
    static std::optional<CompoundFile> Read(std::span<const std::uint8_t> bytes,
                                            CompoundError* error = nullptr);
    // The whole file. Empty only when an entry cannot be written: a name longer than 31 units, a
    // stream of 4 GiB or more in a file of 512-byte sectors, or a file past 2^32 sectors or past
    // what memory can hold.
    std::vector<std::uint8_t> Write() const;

    // 512 or 4096; a file read keeps its own, and Write uses it.
    std::uint32_t SectorSize() const { return sectorSize_; }
    void SetSectorSize(std::uint32_t size) { sectorSize_ = size == 4096 ? 4096 : 512; }

    const CompoundEntry& Entry(CompoundEntryId id) const { return entries_[id]; }
    CompoundEntry& Entry(CompoundEntryId id) { return entries_[id]; }
    const CompoundEntry& Root() const { return entries_[kCompoundRoot]; }
    CompoundEntry& Root() { return entries_[kCompoundRoot]; }
    // Every entry, removed ones included; ids index this list.
    std::size_t EntryCount() const { return entries_.size(); }

    // The child of a storage with this name, compared as the file format does (upper-cased);
    // nothing when there is none.
    std::optional<CompoundEntryId> Find(CompoundEntryId storage, std::u16string_view name) const;
    // The stream's bytes; nothing when there is no stream of that name in the storage.
    std::optional<std::span<const std::uint8_t>> StreamData(CompoundEntryId storage,
                                                            std::u16string_view name) const;
    // Makes the named stream hold `data`, replacing a stream of that name; nothing when a storage
    // has the name or the name is longer than 31 units.
    std::optional<CompoundEntryId> SetStream(CompoundEntryId storage, std::u16string_view name,
                                             std::vector<std::uint8_t> data);
    // The named storage, added when new; nothing when a stream has the name or it is too long.
    std::optional<CompoundEntryId> AddStorage(CompoundEntryId storage, std::u16string_view name);
    // Removes the named entry with everything below it; false when there is none.
    bool Remove(CompoundEntryId storage, std::u16string_view name);

private:
    std::vector<CompoundEntry> entries_;
    std::uint32_t sectorSize_ = 512;
};

// The order of names inside a storage: shorter names first, then by upper-cased code units.
int CompareCompoundNames(std::u16string_view a, std::u16string_view b);

// True when the bytes begin with the compound-file signature.
bool HasCompoundSignature(std::span<const std::uint8_t> bytes);

} // namespace platform
