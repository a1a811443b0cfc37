/*
 * Reads a compound file into a flat list of entries, lets streams and storages in that list be
 * found, added, replaced and removed, and writes the list out as a new file. Read goes from the
 * header through the allocation tables to the directory and copies the stream bytes out, refusing
 * sectors or records that are used twice. Entries refer to one another by index: a storage lists
 * its children, and a child names its parent. Write settles the whole layout first (directory
 * positions, then sizes, then sector numbers) and fills in the bytes last.
 */
#include "platform/ole/compound_file.h"

#include "platform/codepage.h"
#include "platform/le_fields.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace platform {

namespace {

// Sector numbers with a meaning of their own.
constexpr std::uint32_t kMaxRegularSector = 0xFFFFFFFA;
constexpr std::uint32_t kDifatSectorMark = 0xFFFFFFFC;
constexpr std::uint32_t kFatSectorMark = 0xFFFFFFFD;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFreeSector = 0xFFFFFFFF;
// Equal in value to a free sector, but used in the links of directory records: no sibling or no
// child there.
constexpr std::uint32_t kNoEntry = 0xFFFFFFFF;

constexpr std::uint32_t kMiniSectorSize = 64;
// A stream of 4095 bytes lives in the mini stream in 64-byte pieces, one of 4096 bytes in sectors
// of its own. Read and Write both decide by the size alone, so they have to share this limit.
constexpr std::uint32_t kMiniStreamCutoff = 4096;
constexpr std::size_t kHeaderDifatCount = 109;
// Leaves one of the 32 name units of a directory record for the terminator.
constexpr std::size_t kMaxNameUnits = 31;
constexpr std::uint16_t kByteOrderMark = 0xFFFE;
constexpr std::uint16_t kMinorVersion = 0x003E;

// Laid over the file's bytes as it stands, so it can have no padding: 76 bytes of fixed fields and
// 109 * 4 = 436 bytes of difat make 512. With 4096-byte sectors the header still fills just the
// first 512 bytes, while sector 0 begins at 4096.
struct CompoundHeader
{
    std::uint8_t signature[8];
    std::uint8_t classId[16];
    LeU16 minorVersion;
    LeU16 majorVersion;
    LeU16 byteOrder;
    LeU16 sectorShift;
    LeU16 miniSectorShift;
    std::uint8_t reserved[6];
    LeU32 directorySectors; // 0 in files of 512-byte sectors
    LeU32 fatSectors;
    LeU32 firstDirectorySector;
    LeU32 transactionSignature;
    LeU32 miniStreamCutoff;
    LeU32 firstMiniFatSector;
    LeU32 miniFatSectors;
    LeU32 firstDifatSector;
    LeU32 difatSectors;
    LeU32 difat[kHeaderDifatCount];
};
static_assert(sizeof(CompoundHeader) == 512);

enum class EntryColor : std::uint8_t
{
    Red = 0,
    Black = 1,
};

// The directory chain is an array of these, four to a 512-byte sector. left, right and child are
// positions in that array, not sector numbers.
struct DirectoryRecord
{
    LeU16 name[32];
    LeU16 nameBytes; // with the terminator
    std::uint8_t type;
    std::uint8_t color;
    LeU32 left;
    LeU32 right;
    LeU32 child;
    std::uint8_t classId[16];
    LeU32 stateBits;
    LeU64 created;
    LeU64 modified;
    LeU32 startSector;
    LeU64 size;
};
static_assert(sizeof(DirectoryRecord) == 128);

std::uint32_t ShiftOf(std::uint32_t sectorSize)
{
    return sectorSize == 4096 ? 12 : 9;
}

// The whole file seen as sectors; a last sector cut short reads as padded with zeros.
class SectorReader
{
public:
    SectorReader(std::span<const std::uint8_t> bytes, std::uint32_t sectorSize)
        : bytes_(bytes), sectorSize_(sectorSize)
    {
        // The header takes the space of one sector and is not counted. A 1300-byte file of
        // 512-byte sectors has a body of 788 bytes and so two sectors, the second holding 276
        // bytes.
        const std::size_t body = bytes.size() > sectorSize ? bytes.size() - sectorSize : 0;
        const std::size_t count = (body + sectorSize - 1) / sectorSize;
        // The cap keeps marks such as kEndOfChain from passing Valid.
        count_ = static_cast<std::uint32_t>(std::min<std::size_t>(count, kMaxRegularSector));
    }

    std::uint32_t Count() const { return count_; }
    bool Valid(std::uint32_t sector) const { return sector < count_; }
    // Appends the sector's bytes (`take` of them from its start).
    void Append(std::uint32_t sector, std::size_t take, std::vector<std::uint8_t>& out) const
    {
        // Sector 0 comes after the header, hence the + 1. Callers pass sectors that are in range,
        // so the offset lies inside the bytes and the pointers below are good.
        const std::size_t offset = (static_cast<std::size_t>(sector) + 1) * sectorSize_;
        const std::size_t have = offset < bytes_.size() ? std::min(bytes_.size() - offset, take) : 0;
        out.insert(out.end(), bytes_.data() + offset, bytes_.data() + offset + have);
        out.resize(out.size() + (take - have), 0);
    }
    std::uint32_t Word(std::uint32_t sector, std::size_t index) const
    {
        const std::size_t offset = (static_cast<std::size_t>(sector) + 1) * sectorSize_ + index * 4;
        // A word that runs past the end of the file reads as 0 as a whole, even if some of its
        // bytes are there.
        if (offset + 4 > bytes_.size())
            return 0;
        return LoadLe<std::uint32_t>(bytes_.data() + offset);
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::uint32_t sectorSize_ = 512;
    std::uint32_t count_ = 0;
};

// Follows chains through an allocation table. Every sector may belong to one chain only, which
// refuses loops and shared sectors alike and keeps the whole read linear.
class ChainWalker
{
public:
    // Keeps a reference to the table, which has to outlive the walker. The limit is how many
    // sectors exist; the table may be longer or shorter than that, so Claim tests against both.
    ChainWalker(const std::vector<std::uint32_t>& table, std::uint32_t limit)
        : table_(table), used_(limit, false), limit_(limit)
    {
    }

    // The gate to using a sector: once it returns true, the number may index table_ and the data
    // behind it. Marks such as kEndOfChain and kFreeSector lie above the limit and fail.
    bool Claim(std::uint32_t sector)
    {
        if (sector >= limit_ || sector >= table_.size() || used_[sector])
            return false;
        used_[sector] = true;
        return true;
    }
    // The first `count` sectors of the chain from `start`; false when it ends, leaves the range or
    // meets a sector claimed before.
    bool Take(std::uint32_t start, std::size_t count, std::vector<std::uint32_t>& out)
    {
        out.clear();
        std::uint32_t sector = start;
        // With a count of 0, as for an empty stream, the start is not looked at, whatever it
        // holds. The link after the last sector taken is not tested, so a chain may run on beyond
        // the size asked for.
        for (std::size_t i = 0; i < count; ++i) {
            if (!Claim(sector))
                return false;
            out.push_back(sector);
            sector = table_[sector];
        }
        return true;
    }
    // The chain from `start` to its end mark.
    bool TakeAll(std::uint32_t start, std::vector<std::uint32_t>& out)
    {
        out.clear();
        // Ends because each pass must claim a new sector: a chain 3, 4, 3 fails at the second 3. A
        // start that is itself the end mark gives true and an empty chain.
        for (std::uint32_t sector = start; sector != kEndOfChain; sector = table_[sector]) {
            if (!Claim(sector))
                return false;
            out.push_back(sector);
        }
        return true;
    }

private:
    const std::vector<std::uint32_t>& table_;
    std::vector<bool> used_;
    std::uint32_t limit_ = 0;
};

std::u16string EntryName(const DirectoryRecord& record)
{
    std::size_t units = record.nameBytes.Get() / 2;
    // The stored length includes the terminator: 22 bytes are 11 units and so a name of 10. A
    // length of 0 gives an empty name, and the cap at 31 keeps a larger one inside the array.
    units = units > 0 ? std::min<std::size_t>(units - 1, 31) : 0;
    std::u16string name(units, u'\0');
    for (std::size_t i = 0; i < units; ++i)
        name[i] = static_cast<char16_t>(record.name[i].Get());
    return name;
}

void CopyClassId(const std::uint8_t (&from)[16], ClassId& to)
{
    std::copy(std::begin(from), std::end(from), to.begin());
}

// Lets Read report a reason and leave in one statement. A caller that passes null learns only that
// reading failed.
std::optional<CompoundFile> Fail(CompoundError* error, CompoundError reason)
{
    if (error != nullptr)
        *error = reason;
    return std::nullopt;
}

bool IsStorageKind(CompoundEntryKind kind)
{
    return kind == CompoundEntryKind::Storage || kind == CompoundEntryKind::Root;
}

} // namespace

int CompareCompoundNames(std::u16string_view a, std::u16string_view b)
{
    // Length decides before any character, so "Z" sorts before "AA". Write orders siblings by this
    // function and Find matches with it, which makes names that differ only in case the same name.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const char16_t x = UpperCaseUnit(a[i]);
        const char16_t y = UpperCaseUnit(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

bool HasCompoundSignature(std::span<const std::uint8_t> bytes)
{
    return bytes.size() >= kCompoundSignature.size() &&
           std::equal(kCompoundSignature.begin(), kCompoundSignature.end(), bytes.begin());
}

// The root entry is made here, so it exists at kCompoundRoot in a new file and in one that Read is
// about to fill.
CompoundFile::CompoundFile()
{
    CompoundEntry root;
    root.kind = CompoundEntryKind::Root;
    root.name = u"Root Entry";
    entries_.push_back(std::move(root));
}

// A failure at any point gives up the whole file; no partial result is returned. Stream sizes and
// the FAT sector count are compared with the input before memory is reserved for them.
std::optional<CompoundFile> CompoundFile::Read(std::span<const std::uint8_t> bytes, CompoundError* error)
{
    if (error != nullptr)
        *error = CompoundError::None;
    const auto* header = RecordAt<CompoundHeader>(bytes, 0);
    if (header == nullptr || !HasCompoundSignature(bytes))
        return Fail(error, CompoundError::NotCompound);

    const std::uint32_t major = header->majorVersion;
    const std::uint32_t shift = header->sectorShift;
    // Version and sector size must agree: version 3 with shift 9 (512 bytes) or version 4 with
    // shift 12 (4096 bytes). The code below relies on mini sectors of 2^6 = 64 bytes and on the
    // fixed cutoff, so other values are refused.
    if (header->byteOrder != kByteOrderMark || header->miniSectorShift != 6 ||
        header->miniStreamCutoff != kMiniStreamCutoff ||
        !((major == 3 && shift == 9) || (major == 4 && shift == 12)))
        return Fail(error, CompoundError::BadHeader);
    const std::uint32_t sectorSize = 1u << shift;
    if (bytes.size() < sectorSize)
        return Fail(error, CompoundError::BadHeader);
    const SectorReader sectors(bytes, sectorSize);
    const std::uint32_t wordsPerSector = sectorSize / 4;

    // The allocation table's own sectors: 109 in the header, the rest in the DIFAT chain.
    const std::uint32_t fatCount = header->fatSectors;
    if (fatCount > sectors.Count())
        return Fail(error, CompoundError::BadFat);
    // Records the sectors of the FAT and the DIFAT. The walker cannot do this yet, as it needs the
    // finished FAT; the marks are passed on to it once it exists.
    std::vector<bool> claimed(sectors.Count(), false);
    std::vector<std::uint32_t> fatSectors;
    fatSectors.reserve(fatCount);
    auto addFatSector = [&](std::uint32_t sector) {
        if (!sectors.Valid(sector) || claimed[sector])
            return false;
        claimed[sector] = true;
        fatSectors.push_back(sector);
        return true;
    };
    for (std::size_t i = 0; i < kHeaderDifatCount && fatSectors.size() < fatCount; ++i)
        if (!addFatSector(header->difat[i]))
            return Fail(error, CompoundError::BadFat);
    // Entered when the header's 109 slots were not enough. All words of a DIFAT sector but the
    // last name FAT sectors (127 of 128 with 512-byte sectors), and the last leads to the next
    // DIFAT sector. Marking each one claimed stops a chain that loops.
    for (std::uint32_t difat = header->firstDifatSector; fatSectors.size() < fatCount;) {
        if (!sectors.Valid(difat) || claimed[difat])
            return Fail(error, CompoundError::BadFat);
        claimed[difat] = true;
        for (std::uint32_t i = 0; i + 1 < wordsPerSector && fatSectors.size() < fatCount; ++i)
            if (!addFatSector(sectors.Word(difat, i)))
                return Fail(error, CompoundError::BadFat);
        difat = sectors.Word(difat, wordsPerSector - 1);
    }

    // Word n of the joined table is the successor of sector n, so the FAT sectors have to be
    // joined in the order the DIFAT lists them.
    std::vector<std::uint32_t> fat;
    fat.reserve(static_cast<std::size_t>(fatCount) * wordsPerSector);
    for (std::uint32_t sector : fatSectors)
        for (std::uint32_t i = 0; i < wordsPerSector; ++i)
            fat.push_back(sectors.Word(sector, i));
    ChainWalker walker(fat, sectors.Count());
    // From here on, a chain that runs into a FAT or DIFAT sector is refused.
    for (std::uint32_t sector = 0; sector < sectors.Count(); ++sector)
        if (claimed[sector])
            walker.Claim(sector);

    // Joins the sectors of a chain up to `size` bytes, taking from the last one just what is
    // missing: 1000 bytes in 512-byte sectors are 512 and then 488.
    auto readChain = [&](const std::vector<std::uint32_t>& chain, std::size_t size) {
        std::vector<std::uint8_t> out;
        out.reserve(size);
        for (std::uint32_t sector : chain) {
            sectors.Append(sector, std::min<std::size_t>(sectorSize, size - out.size()), out);
            if (out.size() == size)
                break;
        }
        return out;
    };

    // The directory.
    std::vector<std::uint32_t> chain;
    // A chain of at least one sector guarantees that record 0 exists, which is why the root record
    // below is used without a null test.
    if (!walker.TakeAll(header->firstDirectorySector, chain) || chain.empty())
        return Fail(error, CompoundError::BadDirectory);
    const std::vector<std::uint8_t> directory = readChain(chain, chain.size() * sectorSize);
    const std::size_t recordCount = directory.size() / sizeof(DirectoryRecord);
    auto recordAt = [&](std::size_t index) {
        return RecordAt<DirectoryRecord>(directory, index * sizeof(DirectoryRecord));
    };
    const DirectoryRecord* rootRecord = recordAt(0);
    if (static_cast<CompoundEntryKind>(rootRecord->type) != CompoundEntryKind::Root)
        return Fail(error, CompoundError::BadDirectory);

    auto streamSize = [&](const DirectoryRecord& record) -> std::uint64_t {
        // Files of 512-byte sectors hold 32-bit sizes; some writers leave garbage above them.
        return sectorSize == 512 ? (record.size.Get() & 0xFFFFFFFFu) : record.size.Get();
    };

    // The mini stream (the root's own chain) and its allocation table.
    const std::uint64_t miniStreamSize = streamSize(*rootRecord);
    if (miniStreamSize > bytes.size())
        return Fail(error, CompoundError::BadSize);
    std::vector<std::uint8_t> miniStream;
    if (miniStreamSize > 0) {
        // The size, not the end mark, says how many sectors to take: 1000 bytes need (1000 + 511)
        // / 512 = 2.
        if (!walker.Take(rootRecord->startSector, (miniStreamSize + sectorSize - 1) / sectorSize, chain))
            return Fail(error, CompoundError::BadChain);
        miniStream = readChain(chain, miniStreamSize);
    }
    std::vector<std::uint32_t> miniFat;
    // Either sign means that there is no mini FAT. That is no error by itself; a small stream that
    // is not empty then fails in miniWalker, whose table has no words.
    if (header->firstMiniFatSector != kEndOfChain && header->miniFatSectors != 0) {
        if (!walker.TakeAll(header->firstMiniFatSector, chain))
            return Fail(error, CompoundError::BadFat);
        const std::vector<std::uint8_t> table = readChain(chain, chain.size() * sectorSize);
        miniFat.resize(table.size() / 4);
        for (std::size_t i = 0; i < miniFat.size(); ++i)
            miniFat[i] = RecordAt<LeU32>(table, i * 4)->Get();
    }
    // A mini stream cut short in its last mini sector reads as padded with zeros.
    const auto miniCount =
        static_cast<std::uint32_t>((miniStream.size() + kMiniSectorSize - 1) / kMiniSectorSize);
    miniStream.resize(static_cast<std::size_t>(miniCount) * kMiniSectorSize, 0);
    // Mini sectors are numbered apart from sectors, so they need claims of their own. The limit is
    // the padded mini stream, which keeps the 64-byte copies below inside that buffer.
    ChainWalker miniWalker(miniFat, miniCount);

    CompoundFile file;
    file.sectorSize_ = sectorSize;
    // Adding entries can move the list and leave this reference dangling, so the root is filled in
    // before the walk begins.
    CompoundEntry& root = file.entries_[kCompoundRoot];
    root.name = EntryName(*rootRecord);
    CopyClassId(rootRecord->classId, root.classId);
    root.stateBits = rootRecord->stateBits;
    root.created = rootRecord->created;
    root.modified = rootRecord->modified;

    // Every storage's children form a binary tree through their siblings; each is walked in
    // order without recursion. A record may be reached once only, which refuses cycles and
    // records shared between storages.
    std::vector<bool> reached(recordCount, false);
    reached[0] = true;
    // Storages still to be opened, as the top of their tree of children and the id those children
    // get as parent.
    std::vector<std::pair<std::uint32_t, CompoundEntryId>> storages = {{rootRecord->child, kCompoundRoot}};
    std::vector<std::uint32_t> pending;
    while (!storages.empty()) {
        // Copies the pair, since pop_back destroys the element.
        const auto [treeRoot, parent] = storages.back();
        storages.pop_back();
        pending.clear();
        std::uint32_t node = treeRoot;
        // Goes left as far as possible while stacking records, then takes the top one and turns to
        // its right link. A tree of B with A on the left and C on the right comes out as A, B, C,
        // the order in which names are stored.
        while (node != kNoEntry || !pending.empty()) {
            if (node != kNoEntry) {
                if (node >= recordCount || reached[node])
                    return Fail(error, CompoundError::BadDirectory);
                reached[node] = true;
                pending.push_back(node);
                node = recordAt(node)->left;
                continue;
            }
            const std::uint32_t index = pending.back();
            pending.pop_back();
            const DirectoryRecord& record = *recordAt(index);
            const auto kind = static_cast<CompoundEntryKind>(record.type);
            // A second root is refused as well, and so is an unused record that a link still leads
            // to.
            if (kind != CompoundEntryKind::Storage && kind != CompoundEntryKind::Stream)
                return Fail(error, CompoundError::BadDirectory);

            CompoundEntry entry;
            entry.kind = kind;
            entry.name = EntryName(record);
            CopyClassId(record.classId, entry.classId);
            entry.stateBits = record.stateBits;
            entry.created = record.created;
            entry.modified = record.modified;
            entry.parent = parent;
            if (kind == CompoundEntryKind::Stream) {
                const std::uint64_t size = streamSize(record);
                if (size > bytes.size())
                    return Fail(error, CompoundError::BadSize);
                // A size of 0 comes this way too: it takes no mini sectors, and the start sector
                // in its record does not matter.
                if (size < kMiniStreamCutoff) {
                    if (!miniWalker.Take(record.startSector, (size + kMiniSectorSize - 1) / kMiniSectorSize,
                                         chain))
                        return Fail(error, CompoundError::BadChain);
                    entry.data.reserve(size);
                    for (std::uint32_t mini : chain) {
                        // The last piece is shorter: 100 bytes are copied as 64 and then 36.
                        const std::size_t take =
                            std::min<std::size_t>(kMiniSectorSize, size - entry.data.size());
                        const auto* from =
                            miniStream.data() + static_cast<std::size_t>(mini) * kMiniSectorSize;
                        entry.data.insert(entry.data.end(), from, from + take);
                    }
                } else {
                    if (!walker.Take(record.startSector, (size + sectorSize - 1) / sectorSize, chain))
                        return Fail(error, CompoundError::BadChain);
                    entry.data = readChain(chain, size);
                }
            }
            // The id is the place that the entry is about to take in the list. The parent is
            // looked up by index after push_back, because a reference from before could dangle.
            const auto id = static_cast<CompoundEntryId>(file.entries_.size());
            file.entries_.push_back(std::move(entry));
            file.entries_[parent].children.push_back(id);
            if (kind == CompoundEntryKind::Storage)
                storages.emplace_back(record.child, id);
            node = record.right;
        }
    }
    return file;
}

std::optional<CompoundEntryId> CompoundFile::Find(CompoundEntryId storage, std::u16string_view name) const
{
    // An id out of range finds nothing, and neither does a stream's id, as a stream has no
    // children.
    if (storage >= entries_.size())
        return std::nullopt;
    for (CompoundEntryId child : entries_[storage].children)
        if (CompareCompoundNames(entries_[child].name, name) == 0)
            return child;
    return std::nullopt;
}

std::optional<std::span<const std::uint8_t>> CompoundFile::StreamData(CompoundEntryId storage,
                                                                      std::u16string_view name) const
{
    const auto id = Find(storage, name);
    if (!id || entries_[*id].kind != CompoundEntryKind::Stream)
        return std::nullopt;
    // Views the entry's own bytes without a copy, so it must not be kept past a change to that
    // stream or the life of this object.
    return std::span<const std::uint8_t>(entries_[*id].data);
}

std::optional<CompoundEntryId> CompoundFile::SetStream(CompoundEntryId storage, std::u16string_view name,
                                                       std::vector<std::uint8_t> data)
{
    // An unknown id, a parent that is not a storage or a name over 31 units is refused before
    // anything changes.
    if (storage >= entries_.size() || !IsStorageKind(entries_[storage].kind) || name.size() > kMaxNameUnits)
        return std::nullopt;
    if (const auto id = Find(storage, name)) {
        if (entries_[*id].kind != CompoundEntryKind::Stream)
            return std::nullopt;
        // Replaces the bytes and nothing else: the id, the name as first spelled and the times
        // stay.
        entries_[*id].data = std::move(data);
        return id;
    }
    CompoundEntry entry;
    entry.kind = CompoundEntryKind::Stream;
    entry.name = name;
    entry.data = std::move(data);
    entry.parent = storage;
    const auto id = static_cast<CompoundEntryId>(entries_.size());
    entries_.push_back(std::move(entry));
    entries_[storage].children.push_back(id);
    return id;
}

std::optional<CompoundEntryId> CompoundFile::AddStorage(CompoundEntryId storage, std::u16string_view name)
{
    if (storage >= entries_.size() || !IsStorageKind(entries_[storage].kind) || name.size() > kMaxNameUnits)
        return std::nullopt;
    // Asking for a storage that exists returns it with its contents, so a path can be created step
    // by step without testing first. A stream of that name makes the call fail.
    if (const auto id = Find(storage, name)) {
        if (entries_[*id].kind != CompoundEntryKind::Storage)
            return std::nullopt;
        return id;
    }
    CompoundEntry entry;
    entry.kind = CompoundEntryKind::Storage;
    entry.name = name;
    entry.parent = storage;
    const auto id = static_cast<CompoundEntryId>(entries_.size());
    entries_.push_back(std::move(entry));
    entries_[storage].children.push_back(id);
    return id;
}

// Looks among the children of `storage`, so the root, which is no one's child, cannot be removed.
// A storage goes with all that is below it.
bool CompoundFile::Remove(CompoundEntryId storage, std::u16string_view name)
{
    const auto id = Find(storage, name);
    if (!id)
        return false;
    auto& siblings = entries_[storage].children;
    siblings.erase(std::find(siblings.begin(), siblings.end(), *id));
    std::vector<CompoundEntryId> doomed = {*id};
    while (!doomed.empty()) {
        CompoundEntry& entry = entries_[doomed.back()];
        doomed.pop_back();
        doomed.insert(doomed.end(), entry.children.begin(), entry.children.end());
        // Blanked and not erased, because ids are indices into the list and erasing would shift
        // the later ones. The children have to be queued before this, as it drops the list of
        // them.
        entry = CompoundEntry{};
    }
    return true;
}

namespace {

// One directory record to be written, with the tree links worked out.
struct PlannedEntry
{
    // An index into entries_, whereas the links below are positions in the plan, which are also
    // the positions in the written directory.
    CompoundEntryId entry = 0;
    std::uint32_t left = kNoEntry;
    std::uint32_t right = kNoEntry;
    std::uint32_t child = kNoEntry;
    EntryColor color = EntryColor::Black;
    // Storages and empty streams keep this mark and the size 0, as they own no sectors.
    std::uint32_t start = kEndOfChain;
    std::uint64_t size = 0;
};

// Links `ids` (sorted, directory positions) as a balanced tree and returns its root. The tree is
// a valid red-black tree: split at the middle, every path to a leaf is as long as every other or
// one longer, so the nodes of an unfilled deepest level are red and all others black.
std::uint32_t LinkSiblings(const std::vector<std::uint32_t>& ids, std::vector<PlannedEntry>& plan)
{
    if (ids.empty())
        return kNoEntry;
    struct Range
    {
        std::size_t lo;
        std::size_t hi; // exclusive
        std::uint32_t depth;
        // Where to store the chosen position: the root variable, or a parent's left or right in
        // the plan. It stays valid because the plan does not grow inside this function.
        std::uint32_t* link;
    };
    std::uint32_t root = kNoEntry;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> depths; // directory position, depth
    std::uint32_t maxDepth = 0;
    std::vector<Range> work = {{0, ids.size(), 0, &root}};
    while (!work.empty()) {
        const Range range = work.back();
        work.pop_back();
        if (range.lo >= range.hi)
            continue;
        // The middle becomes the parent of both halves. With four ids, 2 is on top, 1 and 3 are
        // below it, and 0 is below 1, at depth 2.
        const std::size_t mid = range.lo + (range.hi - range.lo) / 2;
        const std::uint32_t id = ids[mid];
        *range.link = id;
        depths.emplace_back(id, range.depth);
        maxDepth = std::max(maxDepth, range.depth);
        work.push_back({range.lo, mid, range.depth + 1, &plan[id].left});
        work.push_back({mid + 1, range.hi, range.depth + 1, &plan[id].right});
    }
    // A full tree of depth d has 2^(d+1) - 1 nodes. Three ids reach depth 1 and 4 - 1 = 3, so all
    // are black; four reach depth 2, where 7 nodes would be full, so the single node there is red.
    const bool perfect = ids.size() == (std::size_t{2} << maxDepth) - 1;
    for (const auto& [id, depth] : depths)
        plan[id].color = !perfect && depth == maxDepth ? EntryColor::Red : EntryColor::Black;
    return root;
}

void PutWord(std::vector<std::uint8_t>& out, std::size_t offset, std::uint32_t value)
{
    LeU32 word(value);
    std::memcpy(out.data() + offset, word.bytes, 4);
}

} // namespace

std::vector<std::uint8_t> CompoundFile::Write() const
{
    const std::uint32_t sectorSize = sectorSize_;
    const std::uint32_t wordsPerSector = sectorSize / 4;

    // Directory positions: breadth first from the root, each storage's children in name order.
    std::vector<PlannedEntry> plan = {PlannedEntry{kCompoundRoot}};
    // The plan grows while this loop runs, and the loop ends when no storage adds more. `storage`
    // refers into entries_, not into the plan, so it survives the growth.
    for (std::size_t at = 0; at < plan.size(); ++at) {
        const CompoundEntry& storage = entries_[plan[at].entry];
        if (!IsStorageKind(storage.kind))
            continue;
        std::vector<CompoundEntryId> children;
        for (CompoundEntryId child : storage.children)
            if (entries_[child].kind == CompoundEntryKind::Stream ||
                entries_[child].kind == CompoundEntryKind::Storage)
                children.push_back(child);
        std::stable_sort(children.begin(), children.end(), [&](CompoundEntryId a, CompoundEntryId b) {
            return CompareCompoundNames(entries_[a].name, entries_[b].name) < 0;
        });
        std::vector<std::uint32_t> positions;
        for (CompoundEntryId child : children) {
            if (entries_[child].name.size() > kMaxNameUnits)
                return {};
            // Siblings get neighbouring positions in sorted order, which is what LinkSiblings
            // needs to build a search tree from them.
            positions.push_back(static_cast<std::uint32_t>(plan.size()));
            plan.push_back(PlannedEntry{child});
        }
        plan[at].child = LinkSiblings(positions, plan);
    }

    // Streams below the cutoff go to the mini stream, the others to sectors of their own.
    std::vector<std::uint32_t> miniFat;
    std::uint64_t bigSectors = 0;
    for (PlannedEntry& planned : plan) {
        const CompoundEntry& entry = entries_[planned.entry];
        if (entry.kind != CompoundEntryKind::Stream)
            continue;
        planned.size = entry.data.size();
        // Files of 512-byte sectors hold 32-bit sizes, so a larger stream cannot be described. An
        // empty result is how Write reports failure, here as for a name that is too long.
        if (sectorSize == 512 && planned.size > 0xFFFFFFFFu)
            return {};
        if (planned.size == 0)
            continue;
        if (planned.size < kMiniStreamCutoff) {
            const auto count =
                static_cast<std::uint32_t>((planned.size + kMiniSectorSize - 1) / kMiniSectorSize);
            // Links the stream's mini sectors one after another. A first stream of 100 bytes needs
            // two and adds the words 1 and the end mark; a second of 64 bytes starts at 2 and adds
            // just an end mark.
            planned.start = static_cast<std::uint32_t>(miniFat.size());
            for (std::uint32_t i = 1; i < count; ++i)
                miniFat.push_back(planned.start + i);
            miniFat.push_back(kEndOfChain);
        } else {
            bigSectors += (planned.size + sectorSize - 1) / sectorSize;
        }
    }
    const std::uint64_t miniStreamBytes = static_cast<std::uint64_t>(miniFat.size()) * kMiniSectorSize;
    const std::uint64_t directorySectors =
        (plan.size() * sizeof(DirectoryRecord) + sectorSize - 1) / sectorSize;
    const std::uint64_t miniFatSectors = (miniFat.size() * 4 + sectorSize - 1) / sectorSize;
    const std::uint64_t miniStreamSectors = (miniStreamBytes + sectorSize - 1) / sectorSize;
    const std::uint64_t dataSectors = directorySectors + miniFatSectors + miniStreamSectors + bigSectors;

    // The allocation table covers itself and the DIFAT sectors that list it.
    std::uint64_t fatSectors = 0;
    std::uint64_t difatSectors = 0;
    // Adding FAT sectors can itself call for more FAT, so the counts are worked out again until
    // they stand still. With 512-byte sectors, 128 data sectors first need 1 FAT sector, but the
    // total of 129 needs 2, and 130 still needs 2.
    for (;;) {
        const std::uint64_t total = dataSectors + fatSectors + difatSectors;
        const std::uint64_t needFat = (total + wordsPerSector - 1) / wordsPerSector;
        // Counts the DIFAT sectors for what the header cannot list, rounded up. With 127 numbers
        // to a sector, 110 FAT sectors need (1 + 126) / 127 = 1, and 237 need (128 + 126) / 127 =
        // 2.
        const std::uint64_t needDifat =
            needFat > kHeaderDifatCount
                ? (needFat - kHeaderDifatCount + wordsPerSector - 2) / (wordsPerSector - 1)
                : 0;
        if (needFat == fatSectors && needDifat == difatSectors)
            break;
        fatSectors = needFat;
        difatSectors = needDifat;
    }
    const std::uint64_t totalSectors = dataSectors + fatSectors + difatSectors;
    // Every size below is then within what one vector can hold, on 32-bit builds too.
    if (totalSectors > kMaxRegularSector ||
        (totalSectors + 1) * sectorSize >
            static_cast<std::uint64_t>(std::numeric_limits<std::ptrdiff_t>::max()))
        return {};

    std::vector<std::uint32_t> fat(fatSectors * wordsPerSector, kFreeSector);
    std::uint32_t next = 0;
    // Hands out the next `count` sectors as one contiguous chain and returns the first. With next
    // at 5, a count of 3 writes 6, 7 and the end mark into words 5 to 7. A count of 0 takes
    // nothing and returns the end mark.
    auto allocate = [&](std::uint64_t count) {
        const std::uint32_t first = count > 0 ? next : kEndOfChain;
        for (std::uint64_t i = 0; i < count; ++i, ++next)
            fat[next] = i + 1 < count ? next + 1 : kEndOfChain;
        return first;
    };
    // The order of these calls is the order of the sectors in the file: directory, mini FAT, mini
    // stream, large streams, FAT, DIFAT. The counts must be those summed above, or the table and
    // the buffer would not fit the result.
    const std::uint32_t firstDirectory = allocate(directorySectors);
    const std::uint32_t firstMiniFat = allocate(miniFatSectors);
    plan[0].start = allocate(miniStreamSectors);
    plan[0].size = miniStreamBytes;
    // The test for a stream matters: the root's size was just set to that of the mini stream,
    // which may be over the cutoff, and the root must keep its own start.
    for (PlannedEntry& planned : plan)
        if (entries_[planned.entry].kind == CompoundEntryKind::Stream && planned.size >= kMiniStreamCutoff)
            planned.start = allocate((planned.size + sectorSize - 1) / sectorSize);
    // FAT and DIFAT sectors are marked by kind instead of being chained. They lie in one run each,
    // so the code below finds sector i of either by adding i to the first.
    const std::uint32_t firstFat = next;
    for (std::uint64_t i = 0; i < fatSectors; ++i)
        fat[next++] = kFatSectorMark;
    const std::uint32_t firstDifat = difatSectors > 0 ? next : kEndOfChain;
    for (std::uint64_t i = 0; i < difatSectors; ++i)
        fat[next++] = kDifatSectorMark;

    // Starts out as zeros, which serve as the padding after the header and after streams that end
    // inside a sector. The extra sector is the header's.
    std::vector<std::uint8_t> out(static_cast<std::size_t>(sectorSize) * (totalSectors + 1), 0);
    auto sectorOffset = [&](std::uint64_t sector) {
        return static_cast<std::size_t>((sector + 1) * sectorSize);
    };

    CompoundHeader header{};
    std::copy(kCompoundSignature.begin(), kCompoundSignature.end(), header.signature);
    header.minorVersion = kMinorVersion;
    header.majorVersion = sectorSize == 4096 ? 4 : 3;
    header.byteOrder = kByteOrderMark;
    header.sectorShift = static_cast<std::uint16_t>(ShiftOf(sectorSize));
    header.miniSectorShift = 6;
    header.directorySectors = sectorSize == 4096 ? static_cast<std::uint32_t>(directorySectors) : 0;
    header.fatSectors = static_cast<std::uint32_t>(fatSectors);
    header.firstDirectorySector = firstDirectory;
    header.miniStreamCutoff = kMiniStreamCutoff;
    header.firstMiniFatSector = firstMiniFat;
    header.miniFatSectors = static_cast<std::uint32_t>(miniFatSectors);
    header.firstDifatSector = firstDifat;
    header.difatSectors = static_cast<std::uint32_t>(difatSectors);
    // Slots without a FAT sector are marked free, since 0 would name sector 0.
    for (std::size_t i = 0; i < kHeaderDifatCount; ++i)
        header.difat[i] = i < fatSectors ? firstFat + static_cast<std::uint32_t>(i) : kFreeSector;
    std::memcpy(out.data(), &header, sizeof(header));

    // DIFAT sectors: the FAT sectors after the first 109, each sector ending in the next one.
    for (std::uint64_t d = 0; d < difatSectors; ++d) {
        const std::size_t base = sectorOffset(firstDifat + d);
        for (std::uint32_t i = 0; i + 1 < wordsPerSector; ++i) {
            // Numbers go on where the sector before stopped: with 127 to a sector, the first DIFAT
            // sector lists FAT sectors 109 to 235 and the second starts at 236.
            const std::uint64_t fatIndex = kHeaderDifatCount + d * (wordsPerSector - 1) + i;
            PutWord(out, base + std::size_t{i} * 4,
                    fatIndex < fatSectors ? firstFat + static_cast<std::uint32_t>(fatIndex) : kFreeSector);
        }
        PutWord(out, base + std::size_t{wordsPerSector - 1} * 4,
                d + 1 < difatSectors ? firstDifat + static_cast<std::uint32_t>(d + 1) : kEndOfChain);
    }
    // Word i goes to sector i / wordsPerSector of the run: with 128 words to a sector, word 130 is
    // word 2 of the second FAT sector.
    for (std::size_t i = 0; i < fat.size(); ++i)
        PutWord(out, sectorOffset(firstFat + i / wordsPerSector) + (i % wordsPerSector) * 4, fat[i]);
    for (std::size_t i = 0; i < miniFat.size(); ++i)
        PutWord(out, sectorOffset(firstMiniFat + i / wordsPerSector) + (i % wordsPerSector) * 4, miniFat[i]);
    // Unused mini FAT words are free, not zero (zero would chain to mini sector 0).
    for (std::size_t i = miniFat.size(); i < miniFatSectors * wordsPerSector; ++i)
        PutWord(out, sectorOffset(firstMiniFat + i / wordsPerSector) + (i % wordsPerSector) * 4, kFreeSector);

    // Stream bytes: contiguous chains, so a stream is one copy.
    for (const PlannedEntry& planned : plan) {
        const CompoundEntry& entry = entries_[planned.entry];
        if (entry.kind != CompoundEntryKind::Stream || planned.size == 0)
            continue;
        std::size_t offset = 0;
        if (planned.size < kMiniStreamCutoff) {
            // Turns a mini sector number into a place in the file. Mini sector 10 is byte 640 of
            // the mini stream, which with 512-byte sectors is byte 128 of its second sector.
            const std::uint64_t miniOffset = static_cast<std::uint64_t>(planned.start) * kMiniSectorSize;
            offset = sectorOffset(plan[0].start + miniOffset / sectorSize) + miniOffset % sectorSize;
            // The mini stream's sectors are contiguous too, so its bytes are as well.
        } else {
            offset = sectorOffset(planned.start);
        }
        std::memcpy(out.data() + offset, entry.data.data(), entry.data.size());
    }

    // The directory, padded with empty records.
    const std::size_t directoryBase = sectorOffset(firstDirectory);
    // Counts the records that fill whole sectors: five entries need two 512-byte sectors, which
    // hold eight records, so three empty ones follow.
    const std::size_t directoryRecords = directorySectors * sectorSize / sizeof(DirectoryRecord);
    for (std::size_t i = 0; i < directoryRecords; ++i) {
        DirectoryRecord record{};
        // Set for empty records as well, as a zero link would point to the root record.
        record.left = kNoEntry;
        record.right = kNoEntry;
        record.child = kNoEntry;
        if (i < plan.size()) {
            const PlannedEntry& planned = plan[i];
            const CompoundEntry& entry = entries_[planned.entry];
            // Planning has checked the names of children but not the root's. The cap leaves at
            // least one zero unit as terminator, which the byte count includes: 10 units give 22
            // bytes.
            const std::size_t units = std::min(entry.name.size(), kMaxNameUnits);
            for (std::size_t u = 0; u < units; ++u)
                record.name[u] = entry.name[u];
            record.nameBytes = static_cast<std::uint16_t>((units + 1) * 2);
            record.type = static_cast<std::uint8_t>(i == 0 ? CompoundEntryKind::Root : entry.kind);
            record.color = static_cast<std::uint8_t>(i == 0 ? EntryColor::Black : planned.color);
            record.left = planned.left;
            record.right = planned.right;
            record.child = planned.child;
            std::copy(entry.classId.begin(), entry.classId.end(), record.classId);
            record.stateBits = entry.stateBits;
            record.created = entry.created;
            record.modified = entry.modified;
            // For the root these are the start and length of the mini stream, the place where Read
            // looks for it.
            record.startSector = planned.start;
            record.size = planned.size;
        }
        std::memcpy(out.data() + directoryBase + i * sizeof(DirectoryRecord), &record, sizeof(record));
    }
    return out;
}

} // namespace platform
