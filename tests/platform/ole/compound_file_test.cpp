// Compound files: what is written reads back whole, the trees written are sound for other readers,
// and damaged files are refused without a crash or a hang.
#include "platform/ole/compound_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

using namespace platform;

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Copy(std::optional<std::span<const std::uint8_t>> span)
{
    return span ? Bytes(span->begin(), span->end()) : Bytes{};
}

Bytes Pattern(std::size_t size, std::uint8_t seed)
{
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(seed + i * 7 + (i >> 9));
    return bytes;
}

// A root with a class id, small and large streams, an empty one, and a storage two levels deep.
CompoundFile SampleFile(std::uint32_t sectorSize)
{
    CompoundFile file;
    file.SetSectorSize(sectorSize);
    file.Root().classId = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,
                           0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10};
    file.Root().modified = 0x01D9'1234'5678'9ABCull;
    file.SetStream(kCompoundRoot, u"\u0001CompObj", Pattern(107, 1));
    file.SetStream(kCompoundRoot, u"Contents", Pattern(4096, 2)); // exactly the cutoff: a big stream
    file.SetStream(kCompoundRoot, u"Small", Pattern(4095, 3));
    file.SetStream(kCompoundRoot, u"Empty", {});
    file.SetStream(kCompoundRoot, u"Big", Pattern(200000, 4));
    const auto inner = file.AddStorage(kCompoundRoot, u"ObjectPool");
    file.Entry(*inner).stateBits = 0x11223344;
    file.Entry(*inner).created = 42;
    const auto deeper = file.AddStorage(*inner, u"_1234");
    file.Entry(*deeper).classId[0] = 0xAB;
    file.SetStream(*deeper, u"Ole10Native", Pattern(65, 5));
    return file;
}

// Every live entry below `a` equals the one of the same name below `b`, with everything it holds.
void ExpectSameTree(const CompoundFile& a, const CompoundFile& b, CompoundEntryId ia = kCompoundRoot,
                    CompoundEntryId ib = kCompoundRoot)
{
    const CompoundEntry& x = a.Entry(ia);
    const CompoundEntry& y = b.Entry(ib);
    EXPECT_EQ(x.classId, y.classId);
    EXPECT_EQ(x.stateBits, y.stateBits);
    EXPECT_EQ(x.created, y.created);
    EXPECT_EQ(x.modified, y.modified);
    EXPECT_TRUE(x.data == y.data) << std::string(x.name.begin(), x.name.end());
    ASSERT_EQ(x.children.size(), y.children.size());
    for (CompoundEntryId child : x.children) {
        const auto other = b.Find(ib, a.Entry(child).name);
        ASSERT_TRUE(other.has_value());
        EXPECT_EQ(a.Entry(child).kind, b.Entry(*other).kind);
        ExpectSameTree(a, b, child, *other);
    }
}

std::uint32_t Word(const Bytes& bytes, std::size_t offset)
{
    std::uint32_t v = 0;
    std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}
void SetWord(Bytes& bytes, std::size_t offset, std::uint32_t value)
{
    std::memcpy(bytes.data() + offset, &value, 4);
}

// Offsets inside a written file of 512-byte sectors.
constexpr std::size_t kSector = 512;
std::size_t SectorOffset(std::uint32_t sector)
{
    return (static_cast<std::size_t>(sector) + 1) * kSector;
}
std::size_t DirectoryEntryOffset(const Bytes& file, std::uint32_t entry)
{
    return SectorOffset(Word(file, 48)) + entry * 128; // the writer keeps the directory contiguous
}
std::size_t FatEntryOffset(const Bytes& file, std::uint32_t sector)
{
    return SectorOffset(Word(file, 76)) + sector * 4; // FAT sectors are contiguous too
}
// The directory entry with this name.
std::uint32_t EntryNamed(const Bytes& file, std::u16string_view name)
{
    for (std::uint32_t i = 0;; ++i) {
        const std::size_t at = DirectoryEntryOffset(file, i);
        std::u16string found;
        for (std::size_t u = 0; u < name.size(); ++u)
            found.push_back(static_cast<char16_t>(file[at + u * 2] | (file[at + u * 2 + 1] << 8)));
        if (found == name && file[at + 64] == (name.size() + 1) * 2)
            return i;
    }
}

} // namespace

TEST(CompoundFile, RoundTripKeepsEveryStreamStorageAndId)
{
    for (std::uint32_t sectorSize : {512u, 4096u}) {
        SCOPED_TRACE(sectorSize);
        const CompoundFile original = SampleFile(sectorSize);
        const Bytes bytes = original.Write();
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(bytes.size() % sectorSize, 0u);
        CompoundError error = CompoundError::BadHeader;
        const auto read = CompoundFile::Read(bytes, &error);
        ASSERT_TRUE(read.has_value()) << static_cast<int>(error);
        EXPECT_EQ(error, CompoundError::None);
        EXPECT_EQ(read->SectorSize(), sectorSize);
        ExpectSameTree(original, *read);
        // And once more: what was read writes the same file.
        EXPECT_TRUE(read->Write() == bytes);
    }
}

TEST(CompoundFile, ManyEntriesAndFatBeyondTheHeader)
{
    // 600 streams fill several directory sectors; 8 MB of 512-byte sectors need more than the
    // header's 109 FAT sectors, so the DIFAT chain is written and read.
    CompoundFile file;
    for (int i = 0; i < 600; ++i) {
        const std::string name = "s" + std::to_string(i * 7919 % 1000);
        file.SetStream(kCompoundRoot, std::u16string(name.begin(), name.end()),
                       Pattern(i % 3 == 0 ? 5000 : 100, static_cast<std::uint8_t>(i)));
    }
    file.SetStream(kCompoundRoot, u"Huge", Pattern(8u << 20, 9));
    const Bytes bytes = file.Write();
    ASSERT_FALSE(bytes.empty());
    EXPECT_GT(Word(bytes, 44), 109u); // FAT sectors
    EXPECT_GE(Word(bytes, 72), 1u);   // DIFAT sectors
    const auto read = CompoundFile::Read(bytes);
    ASSERT_TRUE(read.has_value());
    ExpectSameTree(file, *read);
}

TEST(CompoundFile, WrittenSiblingTreesAreRedBlackSearchTrees)
{
    // Other readers find entries by walking the tree by name; some check its colouring.
    for (int count : {1, 2, 3, 6, 7, 8, 20, 31, 100}) {
        SCOPED_TRACE(count);
        CompoundFile file;
        for (int i = 0; i < count; ++i) {
            const std::string name =
                std::string(static_cast<std::size_t>(i % 5 + 1), 'a') + std::to_string(i);
            file.SetStream(kCompoundRoot, std::u16string(name.begin(), name.end()), {1});
        }
        const Bytes bytes = file.Write();
        auto nameOf = [&](std::uint32_t e) {
            const std::size_t at = DirectoryEntryOffset(bytes, e);
            std::u16string n;
            for (std::size_t u = 0; u + 1 < static_cast<std::size_t>(bytes[at + 64] / 2); ++u)
                n.push_back(static_cast<char16_t>(bytes[at + u * 2] | (bytes[at + u * 2 + 1] << 8)));
            return n;
        };
        int visited = 0;
        // Returns the black height; checks order against the bounds and no red child of a red node.
        std::function<int(std::uint32_t, const std::u16string*, const std::u16string*, bool)> check =
            [&](std::uint32_t e, const std::u16string* low, const std::u16string* high, bool parentRed) {
                if (e == 0xFFFFFFFF)
                    return 1;
                ++visited;
                const std::size_t at = DirectoryEntryOffset(bytes, e);
                const bool red = bytes[at + 67] == 0;
                EXPECT_FALSE(red && parentRed);
                const std::u16string name = nameOf(e);
                if (low) {
                    EXPECT_GT(CompareCompoundNames(name, *low), 0);
                }
                if (high) {
                    EXPECT_LT(CompareCompoundNames(name, *high), 0);
                }
                const int left = check(Word(bytes, at + 68), low, &name, red);
                const int right = check(Word(bytes, at + 72), &name, high, red);
                EXPECT_EQ(left, right);
                return left + (red ? 0 : 1);
            };
        const std::uint32_t top = Word(bytes, DirectoryEntryOffset(bytes, 0) + 76);
        EXPECT_EQ(bytes[DirectoryEntryOffset(bytes, top) + 67], 1) << "the root of a tree is black";
        check(top, nullptr, nullptr, false);
        EXPECT_EQ(visited, count);
    }
}

TEST(CompoundFile, EditingEntries)
{
    CompoundFile file = SampleFile(512);
    // Names compare as the format does: case does not matter.
    ASSERT_TRUE(file.StreamData(kCompoundRoot, u"contents").has_value());
    EXPECT_TRUE(file.SetStream(kCompoundRoot, u"CONTENTS", {7, 7}).has_value());
    EXPECT_TRUE(Copy(file.StreamData(kCompoundRoot, u"Contents")) == (Bytes{7, 7}));
    // A storage is not replaced by a stream, nor a stream by a storage; names have 31 units at most.
    EXPECT_FALSE(file.SetStream(kCompoundRoot, u"ObjectPool", {}).has_value());
    EXPECT_FALSE(file.AddStorage(kCompoundRoot, u"Small").has_value());
    EXPECT_FALSE(file.SetStream(kCompoundRoot, std::u16string(32, u'x'), {}).has_value());
    EXPECT_TRUE(file.SetStream(kCompoundRoot, std::u16string(31, u'x'), {}).has_value());
    // Removing a storage takes everything below it, and the file is written without it.
    EXPECT_TRUE(file.Remove(kCompoundRoot, u"objectpool"));
    EXPECT_FALSE(file.Remove(kCompoundRoot, u"ObjectPool"));
    const auto read = CompoundFile::Read(file.Write());
    ASSERT_TRUE(read.has_value());
    EXPECT_FALSE(read->Find(kCompoundRoot, u"ObjectPool").has_value());
    EXPECT_EQ(read->Root().children.size(), 6u);
}

TEST(CompoundFile, DamagedFilesAreRefused)
{
    const Bytes good = SampleFile(512).Write();
    ASSERT_TRUE(CompoundFile::Read(good).has_value());
    const std::uint32_t big = EntryNamed(good, u"Big");
    const std::uint32_t bigStart = Word(good, DirectoryEntryOffset(good, big) + 116);
    const std::uint32_t pool = EntryNamed(good, u"ObjectPool");
    const std::uint32_t rootChild = Word(good, DirectoryEntryOffset(good, 0) + 76);

    struct Case
    {
        const char* what;
        std::function<void(Bytes&)> damage;
        CompoundError expected;
    };
    const Case cases[] = {
        {"no signature", [](Bytes& b) { b[0] = 0; }, CompoundError::NotCompound},
        {"cut inside the header", [](Bytes& b) { b.resize(300); }, CompoundError::NotCompound},
        {"sector shift of another version", [](Bytes& b) { b[30] = 12; }, CompoundError::BadHeader},
        {"byte order", [](Bytes& b) { b[28] = 0; }, CompoundError::BadHeader},
        {"more FAT sectors than the file has", [](Bytes& b) { SetWord(b, 44, 0x10000000); },
         CompoundError::BadFat},
        {"FAT sector out of range", [](Bytes& b) { SetWord(b, 76, 0x00FFFFFF); }, CompoundError::BadFat},
        {"DIFAT chain that loops",
         [](Bytes& b) {
             // 237 FAT sectors: 109 in the header, 127 in DIFAT sector 300, whose link names itself.
             SetWord(b, 44, 237);
             SetWord(b, 68, 300);
             for (std::uint32_t i = 0; i < 109; ++i)
                 SetWord(b, 76 + i * 4, i);
             for (std::uint32_t i = 0; i < 127; ++i)
                 SetWord(b, SectorOffset(300) + i * 4, 109 + i);
             SetWord(b, SectorOffset(300) + 127 * 4, 300);
         },
         CompoundError::BadFat},
        {"stream chain that loops",
         [&](Bytes& b) { SetWord(b, FatEntryOffset(b, bigStart + 3), bigStart + 1); },
         CompoundError::BadChain},
        {"stream chain out of range",
         [&](Bytes& b) { SetWord(b, FatEntryOffset(b, bigStart + 3), 0x00100000); }, CompoundError::BadChain},
        {"stream chain ends early",
         [&](Bytes& b) { SetWord(b, FatEntryOffset(b, bigStart + 3), 0xFFFFFFFE); }, CompoundError::BadChain},
        {"two streams share sectors",
         [&](Bytes& b) {
             const std::uint32_t contents = EntryNamed(b, u"Contents");
             SetWord(b, DirectoryEntryOffset(b, contents) + 116, bigStart);
         },
         CompoundError::BadChain},
        {"stream longer than the file",
         [&](Bytes& b) { SetWord(b, DirectoryEntryOffset(b, big) + 120, 0x7FFFFFFF); },
         CompoundError::BadSize},
        {"sibling out of range", [&](Bytes& b) { SetWord(b, DirectoryEntryOffset(b, rootChild) + 68, 5000); },
         CompoundError::BadDirectory},
        {"sibling tree with a cycle",
         [&](Bytes& b) { SetWord(b, DirectoryEntryOffset(b, rootChild) + 72, rootChild); },
         CompoundError::BadDirectory},
        {"storage that contains itself",
         [&](Bytes& b) { SetWord(b, DirectoryEntryOffset(b, pool) + 76, pool); },
         CompoundError::BadDirectory},
        {"storage that contains the root",
         [&](Bytes& b) { SetWord(b, DirectoryEntryOffset(b, pool) + 76, 0); }, CompoundError::BadDirectory},
        {"unused entry in the tree", [&](Bytes& b) { b[DirectoryEntryOffset(b, big) + 66] = 0; },
         CompoundError::BadDirectory},
        {"first entry not the root", [&](Bytes& b) { b[DirectoryEntryOffset(b, 0) + 66] = 1; },
         CompoundError::BadDirectory},
        {"directory chain that loops",
         [&](Bytes& b) { SetWord(b, FatEntryOffset(b, Word(b, 48)), Word(b, 48)); },
         CompoundError::BadDirectory},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bytes = good;
        c.damage(bytes);
        CompoundError error = CompoundError::None;
        EXPECT_FALSE(CompoundFile::Read(bytes, &error).has_value());
        EXPECT_EQ(error, c.expected);
    }
}

TEST(CompoundFile, FileCutShortInItsLastSectorIsRead)
{
    // Some writers leave the last sector unpadded; what is missing reads as zeros.
    CompoundFile file;
    file.SetStream(kCompoundRoot, u"Tail", Pattern(5000, 1));
    Bytes bytes = file.Write();
    // The allocation table is written last: cut into its unused tail.
    bytes.resize(bytes.size() - 100);
    const auto read = CompoundFile::Read(bytes);
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(Copy(read->StreamData(kCompoundRoot, u"Tail")) == Pattern(5000, 1));
}
