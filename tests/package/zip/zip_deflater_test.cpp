// Entries compressed piece by piece: however the bytes come, the entry is the one that a single
// deflate call over all of them makes, so that streaming a part changes no byte of the archive.
#include "zip_fixture.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// One deflate call over everything, at the level and window the writer uses, into a buffer
// large enough for any input.
Bytes OneCallDeflate(const Bytes& input)
{
    z_stream stream{};
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    Bytes out(deflateBound(&stream, input.size()));
    stream.next_in = const_cast<Bytef*>(input.data());
    stream.avail_in = static_cast<uInt>(input.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// Text that compresses like XML, with stretches of noise that do not compress at all, so that the
// output outgrows the deflater's first buffer several times.
Bytes MixedInput(std::size_t size)
{
    std::mt19937 random(7);
    Bytes bytes;
    while (bytes.size() < size) {
        const std::string line =
            "<w:p><w:r><w:t>paragraph " + std::to_string(bytes.size() % 977) + "</w:t></w:r></w:p>\n";
        bytes.insert(bytes.end(), line.begin(), line.end());
        if (bytes.size() % 7 == 0) {
            for (int i = 0; i < 3000; ++i)
                bytes.push_back(static_cast<std::uint8_t>(random()));
        }
    }
    bytes.resize(size);
    return bytes;
}

TEST(ZipEntryDeflater, PiecesOfAnySizeGiveTheEntryOfOneDeflateCall)
{
    const Bytes input = MixedInput(3 << 20);
    const Bytes expected = OneCallDeflate(input);
    for (const std::size_t piece :
         {std::size_t{1} << 30, std::size_t{65536}, std::size_t{4093}, std::size_t{1}}) {
        SCOPED_TRACE(piece);
        ZipEntryDeflater deflater;
        const std::size_t limit = piece == 1 ? 200000 : input.size(); // byte by byte only for a while
        std::size_t at = 0;
        for (; at < limit; at += piece) {
            ASSERT_EQ(deflater.Append(std::span(input).subspan(at, std::min(piece, input.size() - at))),
                      ZipStatus::Ok);
        }
        if (at < input.size()) {
            ASSERT_EQ(deflater.Append(std::span(input).subspan(at)), ZipStatus::Ok);
        }
        Part part;
        ASSERT_EQ(deflater.Finish(part), ZipStatus::Ok);
        EXPECT_TRUE(std::ranges::equal(part.RawData(), expected));
        EXPECT_EQ(part.CompressedSize(), expected.size());
        EXPECT_EQ(part.UncompressedSize(), input.size());
        EXPECT_EQ(part.Crc32(), ZipCrc32(input));
        EXPECT_EQ(part.Method(), ZipMethod::Deflated);
    }

    // SetData goes the same way, and the entry reads back.
    Part whole;
    ASSERT_EQ(whole.SetData(input), ZipStatus::Ok);
    EXPECT_TRUE(std::ranges::equal(whole.RawData(), expected));
    ASSERT_TRUE(whole.SetName(std::string_view("word/document.xml")));
    ZipPackage archive;
    ASSERT_TRUE(archive.AddPart(whole));
    const Bytes written = archive.SaveToBytes();
    ZipPackage reread;
    ASSERT_TRUE(reread.Load(written));
    Bytes back;
    Part entry;
    ASSERT_TRUE(reread.FindPart("word/document.xml", entry));
    ASSERT_EQ(entry.GetData(back), ZipStatus::Ok);
    EXPECT_EQ(back, input);
}

TEST(ZipEntryDeflater, NothingGivesAnEntryWithoutDataAndAFinishedDeflaterTakesNoMore)
{
    ZipEntryDeflater empty;
    EXPECT_EQ(empty.Append({}), ZipStatus::Ok);
    Part part;
    EXPECT_EQ(empty.Finish(part), ZipStatus::Ok);
    EXPECT_EQ(part.Method(), ZipMethod::Stored);
    EXPECT_EQ(part.CompressedSize(), 0u);
    EXPECT_EQ(part.UncompressedSize(), 0u);
    EXPECT_TRUE(part.RawData().empty());

    const Bytes text = ToBytes("once");
    ZipEntryDeflater once;
    ASSERT_EQ(once.Append(text), ZipStatus::Ok);
    ASSERT_EQ(once.Finish(part), ZipStatus::Ok);
    EXPECT_NE(once.Append(text), ZipStatus::Ok);
    Part again;
    EXPECT_NE(once.Finish(again), ZipStatus::Ok);
    EXPECT_EQ(again.CompressedSize(), 0u);
}

// One deflater used for entry after entry, large and small, as a package uses it for its parts,
// gives each the bytes of a deflater of its own, whatever the last one left in it.
TEST(ZipEntryDeflater, ARestartedDeflaterGivesTheEntriesOfNewOnes)
{
    const Bytes large = MixedInput(2 << 20);
    const Bytes small = ToBytes("<w:hdr><w:p><w:r><w:t>head</w:t></w:r></w:p></w:hdr>");
    ZipEntryDeflater reused;
    for (const Bytes* input : {&large, &small, &small, &large, &small}) {
        Part fresh;
        ASSERT_EQ(fresh.SetData(*input), ZipStatus::Ok);
        Part again;
        ASSERT_EQ(again.SetData(*input, reused), ZipStatus::Ok);
        EXPECT_TRUE(std::ranges::equal(again.RawData(), fresh.RawData()));
        EXPECT_EQ(again.Crc32(), fresh.Crc32());
        EXPECT_EQ(again.UncompressedSize(), input->size());
    }

    // A restart also takes back the refusal of a finished deflater, and no data gives no entry.
    ZipEntryDeflater once;
    Part part;
    ASSERT_EQ(once.Append(small), ZipStatus::Ok);
    ASSERT_EQ(once.Finish(part), ZipStatus::Ok);
    EXPECT_NE(once.Append(small), ZipStatus::Ok);
    once.Restart();
    ASSERT_EQ(once.Append(small), ZipStatus::Ok);
    Part second;
    ASSERT_EQ(once.Finish(second), ZipStatus::Ok);
    EXPECT_TRUE(std::ranges::equal(second.RawData(), part.RawData()));
    Part empty;
    ASSERT_EQ(empty.SetData({}, once), ZipStatus::Ok);
    EXPECT_EQ(empty.Method(), ZipMethod::Stored);
    EXPECT_EQ(empty.CompressedSize(), 0u);
}

} // namespace
