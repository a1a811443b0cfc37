// Writing archives: the bytes of the records, the order of entries, the limits of the format, and
// archives that read back here and pass an independent archive tool.
#include "zip_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>

#include <unistd.h>

namespace {

Part MakePart(std::string_view name, const Bytes& data)
{
    // The checks are EXPECT because gtest's ASSERT macros return without a value and so compile
    // only in void functions. A failure here is reported, but the part is still returned and the
    // calling test runs on.
    Part part;
    EXPECT_TRUE(part.SetName(name));
    EXPECT_EQ(part.SetData(data), ZipStatus::Ok);
    return part;
}

// The local header names in the order the archive holds them.
std::vector<std::string> LocalNames(const Bytes& archive)
{
    std::vector<std::string> names;
    std::size_t at = 0;
    // The walk ends at the first signature that is not a local header's, which is where the
    // central directory begins. The size test comes first so that a record is not read past the
    // last byte.
    while (at + sizeof(ZipLocalHeader) <= archive.size() &&
           ReadZipSignature(archive.data() + at) == 0x04034B50) {
        const auto local = ReadZipRecord<ZipLocalHeader>(archive.data() + at);
        names.emplace_back(reinterpret_cast<const char*>(archive.data()) + at + sizeof local,
                           local.nameLength);
        // The step relies on compressedSize being filled in the local header and on there being no
        // extra field between name and data. For the archive with the single empty entry "a" it is
        // 30 + 1 + 0 = 31, exactly where the central header starts.
        at += sizeof local + local.nameLength + local.compressedSize;
    }
    return names;
}

// The shell command that runs the system's unzip, or empty when there is none.
std::string FindUnzip()
{
    std::string path;
    if (FILE* p = popen("command -v unzip 2>/dev/null", "r")) {
        char line[512];
        // When the shell finds no unzip it prints nothing, fgets returns null and the path stays
        // empty, which callers take as "not installed".
        if (fgets(line, sizeof line, p) != nullptr)
            path = line;
        pclose(p);
    }
    // fgets keeps the line end. Left in place, it would become part of the quoted program name
    // when the command is built.
    while (!path.empty() && (path.back() == '\n' || path.back() == '\r'))
        path.pop_back();
    return path;
}

TEST(ZipWriter, AnEmptyEntryHasTheseBytes)
{
    ZipPackage zip;
    Part part;
    ASSERT_TRUE(part.SetName(u"a"));
    ASSERT_EQ(part.SetData({}), ZipStatus::Ok);
    ASSERT_TRUE(zip.AddPart(part));

    const Bytes expected = {
        // local header: version 20, no flags, stored, no date, CRC and sizes 0, name length 1
        0x50, 0x4B, 0x03, 0x04, 0x14, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 'a',
        // central header: made by 20, needed 20, external attributes 0, local header at 0
        0x50, 0x4B, 0x01, 0x02, 0x14, 0x00, 0x14, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 'a',
        // end record: one entry, directory of 47 bytes at 31
        0x50, 0x4B, 0x05, 0x06, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x2F, 0x00, 0x00, 0x00, 0x1F,
        0x00, 0x00, 0x00, 0x00, 0x00};
    // The fixed parts are 30 bytes of local header and 46 of central header, together 76. The
    // one-letter name is held twice, and the end record takes 22, so the total is 100.
    EXPECT_EQ(zip.ComputeSize(), 76u + 2u + 22u);
    EXPECT_EQ(zip.SaveToBytes(), expected);
}

TEST(ZipWriter, DeflatesEveryEntryWithData)
{
    // One byte deflates to more than one byte; it is deflated all the same.
    const Part part = MakePart("a", ToBytes("a"));
    EXPECT_EQ(part.Method(), ZipMethod::Deflated);
    EXPECT_EQ(part.LocalHeader().method, 8);
    EXPECT_GT(part.CompressedSize(), 1u);
    EXPECT_EQ(part.UncompressedSize(), 1u);
    // The CRC covers the data before compression. The part and both of its headers must agree on
    // it, since the local and the central header each hold a copy.
    EXPECT_EQ(part.Crc32(), 0xE8B7BE43u);
    EXPECT_EQ(part.CentralHeader().crc32, 0xE8B7BE43u);
    EXPECT_EQ(part.LocalHeader().crc32, 0xE8B7BE43u);
    EXPECT_EQ(part.CentralHeader().externalAttributes, 0x20u);
    EXPECT_EQ(part.RawData().size(), part.CompressedSize());

    // Setting data again replaces it; empty data leaves a stored entry.
    Part again = part;
    // This works on a copy that already has deflated data, so it shows that method, sizes, CRC and
    // attributes are all reset, not just the bytes dropped.
    ASSERT_EQ(again.SetData({}), ZipStatus::Ok);
    EXPECT_EQ(again.Method(), ZipMethod::Stored);
    EXPECT_EQ(again.CompressedSize(), 0u);
    EXPECT_EQ(again.Crc32(), 0u);
    EXPECT_EQ(again.CentralHeader().externalAttributes, 0u);
}

TEST(ZipWriter, EntriesAreWrittenInByteOrderOfTheirNames)
{
    ZipPackage zip;
    // The names are added out of order on purpose. Sorted by byte, '[' (0x5B) precedes '_' (0x5F),
    // then 'd' (0x64) and 'w' (0x77). The name with 0xC3 comes last only if bytes compare as
    // unsigned; as signed chars it would come before "word/document.xml".
    for (const char* name :
         {"word/document.xml", "docProps/app.xml", "_rels/.rels", "[Content_Types].xml", "word/\xC3\xA9.xml"})
        ASSERT_TRUE(zip.AddPart(MakePart(name, ToBytes(name))));
    EXPECT_EQ(LocalNames(zip.SaveToBytes()),
              (std::vector<std::string>{"[Content_Types].xml", "_rels/.rels", "docProps/app.xml",
                                        "word/document.xml", "word/\xC3\xA9.xml"}));
}

TEST(ZipWriter, RefusesWhatWouldMakeABadArchive)
{
    ZipPackage zip;
    ASSERT_TRUE(zip.AddPart(MakePart("a", ToBytes("first"))));
    EXPECT_FALSE(zip.AddPart(MakePart("a", ToBytes("second")))) << "duplicate name";
    EXPECT_FALSE(zip.AddPart(Part())) << "no name";
    // The refused duplicate must leave the entry already there as it was, so the data is still
    // that of the first part.
    EXPECT_EQ(ReadEntry(zip.SaveToBytes(), "a").data, "first");

    Part part;
    EXPECT_FALSE(part.SetName(u""));
    // The length field has 16 bits, so 65535 is the longest name it can state and 65536 would wrap
    // to 0.
    EXPECT_FALSE(part.SetName(std::string(65536, 'n'))) << "name longer than its length field";
    EXPECT_TRUE(part.SetName(std::string(65535, 'n')));

    // A source of 4 GiB cannot be described by the headers; it is refused before anything is read.
    const std::uint8_t byte = 0;
    // The span claims 2^32 bytes but only one exists, so the size has to be checked before the
    // data is touched. The largest value a 32-bit size field holds is one less, 4294967295.
    EXPECT_EQ(part.SetData(std::span(&byte, std::size_t{1} << 32)), ZipStatus::NoMemory);

    // An entry read from an archive carries that archive's headers and is not written again.
    ZipPackage read;
    const Bytes bytes = BuildArchive({Stored("s", "stored")}).bytes;
    ASSERT_TRUE(read.Load(bytes));
    Part borrowed;
    ASSERT_TRUE(read.FindPart("s", borrowed));
    EXPECT_FALSE(zip.AddPart(borrowed));
}

TEST(ZipWriter, AnEmptyArchiveIsNotWritten)
{
    ZipPackage zip;
    EXPECT_EQ(zip.ComputeSize(), 0u);
    EXPECT_FALSE(zip.CanWrite());
    EXPECT_TRUE(zip.SaveToBytes().empty());
    // The handle starts at a value other than kNoMemory, so the last check proves that a failed
    // save overwrites it.
    platform::MemoryHandle out = 12345;
    EXPECT_EQ(zip.SaveToHGlobal(out), 0u);
    EXPECT_EQ(out, platform::kNoMemory);
}

TEST(ZipWriter, EntryCountStopsAtTheEndRecordsLimit)
{
    ZipPackage zip;
    char name[16];
    for (int i = 0; i < 65535; ++i) {
        // Padding to five digits gives each number from 00000 to 65534 its own name of the same
        // length, so no AddPart fails as a duplicate.
        std::snprintf(name, sizeof name, "%05d", i);
        Part part;
        part.SetName(std::string_view(name));
        ASSERT_TRUE(zip.AddPart(std::move(part)));
    }
    const Bytes full = zip.SaveToBytes();
    ZipPackage read;
    ASSERT_TRUE(read.Load(full));
    EXPECT_EQ(read.Entries().size(), 65535u);

    Part one;
    one.SetName(std::string_view("last"));
    // Entry 65536 is still accepted by AddPart. The limit, set by the 16-bit count in the end
    // record, takes effect on writing: CanWrite and all three ways of saving refuse.
    ASSERT_TRUE(zip.AddPart(one));
    EXPECT_FALSE(zip.CanWrite());
    EXPECT_TRUE(zip.SaveToBytes().empty());
    platform::MemoryHandle out = platform::kNoMemory;
    EXPECT_EQ(zip.SaveToHGlobal(out), 0u);
    EXPECT_EQ(out, platform::kNoMemory);
    // The buffer has the very size ComputeSize reports, so Write is not refused for being given
    // less room than that.
    Bytes destination(static_cast<std::size_t>(zip.ComputeSize()));
    EXPECT_FALSE(zip.Write(destination));
}

// Holds one package filled anew for each test, together with the names and contents that went into
// it, so that a test can compare what it reads back with the source.
class ZipRoundTrip : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The seed is fixed and the standard defines the generator's sequence, so the noise is the
        // same on every run and a failure can be repeated.
        std::mt19937 random(7);
        Bytes noise(70000);
        for (auto& b : noise)
            b = static_cast<std::uint8_t>(random());
        std::string repeated;
        for (int i = 0; i < 20000; ++i)
            repeated += "<w:p><w:r><w:t>text</w:t></w:r></w:p>";
        // The four contents differ in how they compress: a few bytes, 740000 bytes of one repeated
        // 37-byte string, random bytes that hardly shrink and exceed the 65535 a stored deflate
        // block can hold, and an empty entry.
        contents_ = {
            {"[Content_Types].xml", ToBytes("<Types/>")},
            {"word/document.xml", ToBytes(repeated)},
            {"word/media/image0001.png", noise},
            {"word/empty.xml", {}},
        };
        for (const auto& [name, data] : contents_)
            ASSERT_TRUE(zip_.AddPart(MakePart(name, data)));
    }

    std::vector<std::pair<std::string, Bytes>> contents_;
    ZipPackage zip_;
};

TEST_F(ZipRoundTrip, ReadsBackWithEveryCrcMatching)
{
    const Bytes archive = zip_.SaveToBytes();
    ASSERT_EQ(archive.size(), zip_.ComputeSize());
    ZipPackage read;
    ASSERT_TRUE(read.Load(archive));
    EXPECT_EQ(read.Entries().size(), contents_.size());
    for (const auto& [name, data] : contents_) {
        Part part;
        // The lookup uses a leading slash that the stored names do not have, so GetPart has to
        // match both forms. Widening the name char by char is correct only because these names are
        // ASCII.
        ASSERT_TRUE(read.GetPart(u"/" + std::u16string(name.begin(), name.end()), part)) << name;
        Bytes out;
        EXPECT_EQ(part.GetData(out), ZipStatus::Ok) << name;
        EXPECT_EQ(out, data) << name;
    }

    platform::MemoryHandle handle = platform::kNoMemory;
    // The return value is the number of bytes written, and the caller owns the block and frees it
    // with MemFree. The lock sits in its own scope so that it ends before that.
    ASSERT_EQ(zip_.SaveToHGlobal(handle), archive.size());
    ASSERT_NE(handle, platform::kNoMemory);
    {
        const platform::MemoryLock lock(handle);
        ASSERT_TRUE(lock);
        EXPECT_EQ(Bytes(lock.Bytes(), lock.Bytes() + archive.size()), archive);
    }
    EXPECT_TRUE(platform::MemFree(handle));
}

TEST_F(ZipRoundTrip, PassesTheSystemsUnzip)
{
    const std::string unzip = FindUnzip();
    if (unzip.empty())
        GTEST_SKIP() << "no unzip on this system";
    const Bytes archive = zip_.SaveToBytes();
    // The process id in the name keeps test runs that overlap on one machine from writing the same
    // file.
    const auto file =
        std::filesystem::temp_directory_path() / ("vk15-zip-" + std::to_string(getpid()) + ".zip");
    // The stream is a temporary, destroyed at the end of this statement. That flushes and closes
    // the file, so unzip sees all of it.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(archive.data()), static_cast<std::streamsize>(archive.size()));
    // The option -t makes unzip test each entry against its CRC without extracting anything.
    // Output is discarded, so the exit status is the whole result. The quotes allow for spaces in
    // either path.
    const std::string command = "'" + unzip + "' -tqq '" + file.string() + "' >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    std::filesystem::remove(file);
    EXPECT_EQ(status, 0) << command;
}

} // namespace
