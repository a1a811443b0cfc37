// Reading archives: finding the end record, indexing entries, and taking their bytes out, on sound
// archives and on archives made to mislead the reader.
#include "zip_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

namespace {

// Builds small archives in memory with BuildArchive, changes chosen header fields, and checks what
// ZipPackage and Part make of them. Tests of indexing call Load and look at its answer or at
// Entries; tests of content go through ReadEntry, which takes the same entry out whole, in pieces
// and abandoned early, and expects one status from all of them. Most tests walk a table of named
// cases whose archives are built when their turn comes. A change to a FixtureEntry reaches both of
// its headers, while Fixture::Patch alters a single record, which is how the headers come to
// disagree.
Bytes Sig(std::uint32_t signature)
{
    Le32 v;
    v = signature;
    return Bytes(v.bytes, v.bytes + 4);
}

// Takes the first part by value and grows that copy, so a caller can join the same bytes several
// times, as the comment with two false end records does.
Bytes Concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One input for Load. The text in `what` goes into the failure message, as the cases share one
// loop and a line number would not tell them apart.
struct LoadCase
{
    const char* what;
    std::function<Bytes()> make;
};

TEST(ZipReader, RefusesInputsThatAreNoUsableArchive)
{
    const LoadCase cases[] = {
        {"nothing", [] { return Bytes{}; }},
        {"an end record alone", [] { return BuildArchive({}).bytes; }},
        {"junk", [] { return Bytes(300, 0x5A); }},
        {"an end record that counts no entries",
         [] {
             auto f = BuildArchive({Stored("a", "x")});
             // Only the total is cleared; the count for this disk stays 1 and the directory itself
             // is intact.
             f.Patch<ZipEndRecord>(f.end, [](auto& e) { e.totalEntries = 0; });
             return f.bytes;
         }},
        {"a second disk",
         [] {
             auto f = BuildArchive({Stored("a", "x")});
             f.Patch<ZipEndRecord>(f.end, [](auto& e) { e.directoryDisk = 1; });
             return f.bytes;
         }},
        {"a directory that runs into the end record",
         [] {
             auto f = BuildArchive({Stored("a", "x")});
             // Without a gap the directory ends exactly where the end record starts, so one more
             // byte already overlaps it.
             f.Patch<ZipEndRecord>(f.end, [](auto& e) { e.directorySize = e.directorySize + 1; });
             return f.bytes;
         }},
        {"a local header inside the directory",
         [] {
             auto f = BuildArchive({Stored("a", "x")});
             // The offset equals the directory's first byte, the lowest one that is no longer in
             // front of the directory.
             f.Patch<ZipCentralHeader>(f.centrals[0], [&](auto& c) { c.localHeaderOffset = f.centrals[0]; });
             return f.bytes;
         }},
        {"a central record longer than the directory",
         [] {
             auto f = BuildArchive({Stored("a", "x")});
             // The single record fills the directory exactly, so a comment of one byte puts its
             // end one byte outside.
             f.Patch<ZipCentralHeader>(f.centrals[0], [](auto& c) { c.commentLength = 1; });
             return f.bytes;
         }},
        {"a directory cut before its counted end",
         [] {
             auto f = BuildArchive({Stored("a", "x")});
             // The directory size still covers one record, so the walk runs out of bytes before it
             // has met the second one.
             f.Patch<ZipEndRecord>(f.end, [](auto& e) { e.totalEntries = 2; });
             return f.bytes;
         }},
    };
    for (const LoadCase& c : cases) {
        ZipPackage zip;
        EXPECT_FALSE(zip.Load(c.make())) << c.what;
    }
    ZipPackage zip;
    EXPECT_FALSE(zip.Load(std::span<const std::uint8_t>())) << "no input";
}

TEST(ZipReader, FindsTheEndRecordBehindJunkAndFalseRecords)
{
    const Bytes sound = BuildArchive({Stored("a", "alpha")}).bytes;
    // A false end record: right signature, wrong disk.
    const Bytes falseRecord =
        Concat(Sig(0x06054B50), Bytes{1, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});

    // The 100000 bytes of junk exceed 65535, the longest comment the 16-bit length field can
    // state, and that field stays zero here, so the search may rely neither on the comment length
    // nor on its maximum.
    const LoadCase cases[] = {
        {"a long run of junk", [&] { return Concat(sound, Bytes(100000, 0xEE)); }},
        {"a comment holding false end records",
         [&] {
             Bytes comment = Concat(Concat(ToBytes("note "), falseRecord), falseRecord);
             auto f = BuildArchive({Stored("a", "alpha")}, {}, comment);
             // The comment is 5 + 22 + 22 = 49 bytes, and the true record has to state that length
             // for them to count as its comment.
             f.Patch<ZipEndRecord>(
                 f.end, [&](auto& e) { e.commentLength = static_cast<std::uint16_t>(comment.size()); });
             return f.bytes;
         }},
        {"a digital signature record before the counted end",
         [] {
             const Bytes signature = Concat(Sig(0x05054B50), Bytes{0, 0});
             auto f = BuildArchive({Stored("a", "alpha")}, signature);
             // The count promises three records where one is followed by the 6-byte signature
             // record. The size grows by those 6 bytes so that the directory still ends at the end
             // record; the walk must stop at the signature and keep the entry it has.
             f.Patch<ZipEndRecord>(f.end, [&](auto& e) {
                 e.totalEntries = 3;
                 e.directorySize = e.directorySize + static_cast<std::uint32_t>(signature.size());
             });
             return f.bytes;
         }},
    };
    for (const LoadCase& c : cases) {
        const ReadResult r = ReadEntry(c.make(), "a");
        EXPECT_TRUE(r.found) << c.what;
        EXPECT_EQ(r.data, "alpha") << c.what;
    }
}

// One leading slash is dropped from the name asked for, and no more: "/word/document.xml" is
// found, "//word/document.xml" is not. Case and length must match exactly.
TEST(ZipReader, NamesAreExactAndTheFirstOfTwoWins)
{
    const Bytes bytes =
        BuildArchive({Stored("word/document.xml", "first"), Stored("[Content_Types].xml", "types"),
                      Stored("word/document.xml", "second")})
            .bytes;
    const struct
    {
        const char* name;
        const char* data; // null: not found
    } cases[] = {
        {"word/document.xml", "first"},
        {"/word/document.xml", "first"},
        {"[Content_Types].xml", "types"},
        {"//word/document.xml", nullptr},
        {"word/Document.xml", nullptr},
        {"word/document.xm", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        const ReadResult r = ReadEntry(bytes, c.name);
        // Without this, an archive that failed to load would satisfy every case that expects
        // nothing to be found.
        ASSERT_TRUE(r.loaded);
        EXPECT_EQ(r.found, c.data != nullptr) << c.name;
        if (c.data != nullptr) {
            EXPECT_EQ(r.data, c.data) << c.name;
        }
    }

    ZipPackage zip;
    ASSERT_TRUE(zip.Load(bytes));
    // Three records give two entries, as the repeated name is not indexed again.
    EXPECT_EQ(zip.Entries().size(), 2u);
}

TEST(ZipReader, WideNamesAreLookedUpInUtf8)
{
    // The literal is split after \xA9 because a hex escape takes every hex digit that follows, and
    // the "d" of "dia" would become part of it. The bytes C3 A9 and E5 9B BE are the UTF-8 forms
    // of U+00E9 and U+56FE in the wide name below.
    const Bytes bytes = BuildArchive({Stored("word/m\xC3\xA9"
                                             "dia/\xE5\x9B\xBE.png",
                                             "pic")})
                            .bytes;
    ZipPackage zip;
    ASSERT_TRUE(zip.Load(bytes));
    Part part;
    ASSERT_TRUE(zip.GetPart(u"/word/m\u00E9dia/\u56FE.png", part));
    Bytes out;
    EXPECT_EQ(part.GetData(out), ZipStatus::Ok);
    EXPECT_EQ(out, ToBytes("pic"));
}

TEST(ZipReader, EntriesAreReadInPlace)
{
    const Bytes bytes = BuildArchive({Stored("a", "alpha")}).bytes;
    ZipPackage zip;
    ASSERT_TRUE(zip.Load(bytes));
    Part copy;
    ASSERT_TRUE(zip.FindPart("a", copy));
    EXPECT_FALSE(copy.OwnsData());
    // The data starts after the local header and the one-byte name "a", with no extra field
    // between. The part points into `bytes`, so the input must outlive any part whose data is
    // still to be read.
    EXPECT_EQ(copy.RawData().data(), bytes.data() + sizeof(ZipLocalHeader) + 1);
}

// An entry's expected outcome. `data` defaults to the empty string, so cases that fail, or succeed
// with nothing, leave it out.
struct DataCase
{
    const char* what;
    std::function<Fixture()> make;
    ZipStatus status;
    const char* data = "";
};

// Each case names its entry "e". The found check has to come first: a ReadResult starts with
// status Ok, so a missing entry could pass for an empty one. A failed ASSERT leaves only this
// function, and the caller's loop goes on to the next case. On any failure the data must be empty,
// with no partial output.
void ExpectData(const DataCase& c)
{
    const ReadResult r = ReadEntry(c.make().bytes, "e");
    ASSERT_TRUE(r.found) << c.what;
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_EQ(r.data, c.status == ZipStatus::Ok ? c.data : "") << c.what;
}

TEST(ZipReader, MethodsVersionsAndChecks)
{
    // The change is made to the entry before the archive is built, so local and central header
    // carry the same altered value. The returned function holds its own copy of the entry.
    auto with = [](FixtureEntry e, std::function<void(FixtureEntry&)> change) {
        change(e);
        return [e] { return BuildArchive({e}); };
    };
    const std::string text = "hello hello hello world";
    // In version 0x314 the low byte is 0x14, or 20, and only that counts. An empty deflated entry
    // still has a short stream, which is why it is fine while a deflated entry with no compressed
    // bytes is BadStream. The text has 23 bytes; declaring 22 leaves the stream one byte too long.
    const DataCase cases[] = {
        {"stored, version 10", with(Stored("e", text), [](auto&) {}), ZipStatus::Ok, text.c_str()},
        {"stored, version 20", with(Stored("e", text), [](auto& e) { e.versionNeeded = 20; }), ZipStatus::Ok,
         text.c_str()},
        {"deflated", with(Deflated("e", text), [](auto&) {}), ZipStatus::Ok, text.c_str()},
        {"deflated, version with the host system in its high byte",
         with(Deflated("e", text), [](auto& e) { e.versionNeeded = 0x314; }), ZipStatus::Ok, text.c_str()},
        {"empty, stored", with(Stored("e", ""), [](auto&) {}), ZipStatus::Ok},
        {"empty, deflated", with(Deflated("e", ""), [](auto&) {}), ZipStatus::Ok},
        {"sizes in a data descriptor", with(Deflated("e", text), [](auto& e) { e.flags = 8; }), ZipStatus::Ok,
         text.c_str()},
        {"deflated, version 45", with(Deflated("e", text), [](auto& e) { e.versionNeeded = 45; }),
         ZipStatus::Unsupported},
        {"stored, version 45", with(Stored("e", text), [](auto& e) { e.versionNeeded = 45; }),
         ZipStatus::Unsupported},
        {"another method", with(Stored("e", text), [](auto& e) { e.method = 12; }), ZipStatus::Unsupported},
        {"wrong CRC", with(Stored("e", text), [](auto& e) { e.crc ^= 1; }), ZipStatus::CrcMismatch},
        {"deflated, no compressed bytes", with(Deflated("e", text), [](auto& e) { e.data.clear(); }),
         ZipStatus::BadStream},
        {"stream cut short", with(Deflated("e", text), [](auto& e) { e.data.resize(e.data.size() - 2); }),
         ZipStatus::BadStream},
        {"stream longer than the declared size", with(Deflated("e", text), [](auto& e) { e.size -= 1; }),
         ZipStatus::BadStream},
        {"damaged stream", with(Deflated("e", text), [](auto& e) { e.data[0] ^= 0xFF; }),
         ZipStatus::BadStream},
    };
    for (const DataCase& c : cases)
        ExpectData(c);
}

// Archives whose headers lie about where things are or how large they are. Each must be refused
// without reading outside the input and without allocating on the lie.
TEST(ZipReader, HeadersThatLieAreRefused)
{
    const std::string text = "hello world";
    const DataCase cases[] = {
        {"compressed size past the input",
         [&] {
             auto f = BuildArchive({Deflated("e", text)});
             f.Patch<ZipCentralHeader>(f.centrals[0], [](auto& c) { c.compressedSize = 0xFFFFFF00u; });
             return f;
         },
         ZipStatus::BadStream},
        {"stored size past the input",
         [&] {
             auto f = BuildArchive({Stored("e", text)});
             // Both central sizes change together, so they still agree as a stored entry's must.
             // The whole archive is only 111 bytes long, so 4096 cannot fit.
             f.Patch<ZipCentralHeader>(f.centrals[0],
                                       [](auto& c) { c.uncompressedSize = c.compressedSize = 4096; });
             return f;
         },
         ZipStatus::BadStream},
        {"a size the compressed bytes cannot yield",
         [&] {
             auto f = BuildArchive({Deflated("e", text)});
             // 1 MiB stays below the 16 MiB at which an entry can be refused as TooExpansive, so
             // the answer here has to be BadStream.
             f.Patch<ZipCentralHeader>(f.centrals[0], [](auto& c) { c.uncompressedSize = 1u << 20; });
             return f;
         },
         ZipStatus::BadStream},
        {"a stream that ends before the declared size",
         [&] {
             // With the CRC of the text followed by zeros, a reader that pads the output would pass it.
             Bytes padded = ToBytes(text);
             // The declared size becomes 11 + 10 = 21 bytes, while the stream yields 11.
             padded.resize(padded.size() + 10);
             FixtureEntry e = Deflated("e", text);
             e.size = static_cast<std::uint32_t>(padded.size());
             e.crc = ZipCrc32(padded);
             return BuildArchive({e});
         },
         ZipStatus::BadStream},
        {"a local size below the central one",
         [&] {
             // The local header vouches for the first three bytes only.
             auto f = BuildArchive({Stored("e", "HELLO")});
             f.Patch<ZipLocalHeader>(f.locals[0], [](auto& l) {
                 l.uncompressedSize = 3;
                 l.crc32 = ZipCrc32(ToBytes("HEL"));
             });
             return f;
         },
         ZipStatus::CrcMismatch},
        {"a local size above the central one",
         [&] {
             auto f = BuildArchive({Stored("e", "HELLO")});
             // The central header says 5 bytes and the local one 6; the CRC is right in both, so
             // the sizes alone bring the refusal.
             f.Patch<ZipLocalHeader>(f.locals[0], [](auto& l) { l.uncompressedSize = 6; });
             return f;
         },
         ZipStatus::CrcMismatch},
    };
    for (const DataCase& c : cases)
        ExpectData(c);
}

// An entry that would grow past 16 MiB at more than 200 times its compressed size is refused before
// anything is inflated; a large part that compresses as real documents do is not.
TEST(ZipReader, DecompressionBombsAreRefused)
{
    constexpr std::size_t kLimit = std::size_t{16} * 1024 * 1024;
    const auto readSized = [](const std::string& text) {
        const ReadResult r = ReadEntry(BuildArchive({Deflated("e", text)}).bytes, "e");
        EXPECT_TRUE(r.found);
        return r;
    };
    // Spaces deflate far beyond 200 to 1 in both archives, so this pair differs only in size:
    // exactly 16 MiB passes, one byte more does not.
    EXPECT_EQ(readSized(std::string(kLimit, ' ')).status, ZipStatus::Ok);
    EXPECT_EQ(readSized(std::string(kLimit + 1, ' ')).status, ZipStatus::TooExpansive);

    // The same entry counted at a fifth of a percent of its size is no bomb (the stored entry
    // behind it gives the stream's reading room to run on).
    const std::string spaces(kLimit + 1, ' ');
    auto modest = BuildArchive({Deflated("e", spaces), Stored("pad", std::string(kLimit / 100, 'x'))});
    modest.Patch<ZipCentralHeader>(modest.centrals[0], [&](auto& c) {
        // 16777217 / 200 + 1 is 83887, and 200 times that is 16777400, just enough to cover the
        // size. The real stream is much shorter, so the stated range reaches into the 167772 bytes
        // of the pad entry and stays inside the input.
        c.compressedSize = static_cast<std::uint32_t>(spaces.size() / 200 + 1);
    });
    const ReadResult large = ReadEntry(modest.bytes, "e");
    EXPECT_EQ(large.status, ZipStatus::Ok);
    EXPECT_EQ(large.data, spaces);

    // A declared size is refused as it stands, without memory for it being taken.
    auto f = BuildArchive({Deflated("e", "hello hello")});
    f.Patch<ZipCentralHeader>(f.centrals[0], [](auto& c) { c.uncompressedSize = 0x7FFFFFFFu; });
    EXPECT_EQ(ReadEntry(f.bytes, "e").status, ZipStatus::TooExpansive);
}

// Load succeeds here and leaves out the entry, unlike a local header placed inside the directory,
// which makes it refuse the whole archive.
TEST(ZipReader, LocalHeadersPastTheInputDropTheirEntry)
{
    const struct
    {
        const char* what;
        std::function<Fixture()> make;
    } cases[] = {
        {"header cut by the end of the input",
         [] {
             // The header starts in the gap before the end record and would end 4 bytes past the input.
             auto f = BuildArchive({Stored("e", "x")}, Concat(Bytes{0}, Sig(0x04034B50)));
             f.Patch<ZipCentralHeader>(f.centrals[0], [&](auto& c) { c.localHeaderOffset = f.end - 4; });
             return f;
         }},
        {"name past the input",
         [] {
             auto f = BuildArchive({Stored("e", "x")});
             f.Patch<ZipLocalHeader>(f.locals[0], [](auto& l) { l.nameLength = 0xFFFF; });
             return f;
         }},
        {"extra field past the input",
         [] {
             auto f = BuildArchive({Stored("e", "x")});
             f.Patch<ZipLocalHeader>(f.locals[0], [](auto& l) { l.extraLength = 0xFFFF; });
             return f;
         }},
    };
    for (const auto& c : cases) {
        const Fixture f = c.make();
        ZipPackage zip;
        ASSERT_TRUE(zip.Load(f.bytes)) << c.what;
        EXPECT_TRUE(zip.Entries().empty()) << c.what;
    }

    Part part;
    // Zero bytes of the full header length get past the length check, so the second call fails on
    // the signature, where the first fails for want of a header.
    const Bytes central(sizeof(ZipCentralHeader), 0);
    EXPECT_EQ(part.Parse({}, {}), ZipStatus::NoCentralHeader);
    EXPECT_EQ(part.Parse(central, {}), ZipStatus::BadSignature);
}

// An archive of many entries followed by many false end records that each point at its whole
// directory. Checking every candidate in full would take time in the square of the input's size.
TEST(ZipReader, FalseEndRecordsCannotMakeTheSearchQuadratic)
{
    std::vector<FixtureEntry> entries;
    for (int i = 0; i < 10000; ++i)
        entries.push_back(Stored(std::to_string(i), ""));
    const Fixture sound = BuildArchive(entries);
    const auto real = ReadZipRecord<ZipEndRecord>(sound.bytes.data() + sound.end);

    ZipEndRecord fake = real;
    fake.totalEntries = real.totalEntries + 1; // the walk fails only after the last real record
    // The extra 46 bytes make room for the one central record too many. They also reach past the
    // first two fakes, which stand 22 and 44 bytes after the true end record; the third, at 66, is
    // the first with a directory that ends before it.
    fake.directorySize = real.directorySize + 46;
    auto withFakes = [&](int count) {
        Bytes bytes = sound.bytes;
        for (int i = 0; i < count; ++i)
            bytes.insert(bytes.end(), reinterpret_cast<const std::uint8_t*>(&fake),
                         reinterpret_cast<const std::uint8_t*>(&fake) + sizeof fake);
        return bytes;
    };

    // A few false records are looked through.
    ZipPackage few;
    ASSERT_TRUE(few.Load(withFakes(3)));
    EXPECT_EQ(few.Entries().size(), 10000u);

    // Walking 10000 records for each of nearly 100000 fakes would be about a billion steps. The
    // input is built before the clock starts, so only Load is timed.
    const Bytes hostile = withFakes(100000);
    const auto start = std::chrono::steady_clock::now();
    ZipPackage zip;
    // The sound end record is still there in front of the fakes, so a refusal shows that the
    // search gives up after limited work instead of trying every candidate.
    EXPECT_FALSE(zip.Load(hostile));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_LT(elapsed, std::chrono::seconds(2));
}

} // namespace
