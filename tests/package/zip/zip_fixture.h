// Small archives built by hand for the reader's tests, and the way to the document corpus.
#pragma once

#include "package/zip/zip_package.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

inline Bytes ToBytes(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

// Raw deflate through zlib directly, so that the reader's fixtures do not depend on the writer.
inline Bytes RawDeflate(const Bytes& input)
{
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    Bytes out(deflateBound(&stream, input.size()));
    stream.next_in = const_cast<Bytef*>(input.data());
    stream.avail_in = static_cast<uInt>(input.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

struct FixtureEntry
{
    std::string name;
    Bytes data; // as it stands in the archive
    std::uint16_t method = 0;
    std::uint16_t versionNeeded = 10;
    std::uint32_t crc = 0;
    std::uint32_t size = 0; // uncompressed
    std::uint16_t flags = 0;
};

inline FixtureEntry Stored(std::string name, std::string_view text)
{
    const Bytes data = ToBytes(text);
    return {std::move(name), data, 0, 10, ZipCrc32(data), static_cast<std::uint32_t>(data.size())};
}

inline FixtureEntry Deflated(std::string name, std::string_view text)
{
    const Bytes data = ToBytes(text);
    return {
        std::move(name), RawDeflate(data), 8, 20, ZipCrc32(data), static_cast<std::uint32_t>(data.size())};
}

// An archive and where its records stand, so that a test can damage one field.
struct Fixture
{
    Bytes bytes;
    std::vector<std::size_t> locals;
    std::vector<std::size_t> centrals;
    std::size_t end = 0;

    template <typename Record, typename Change> void Patch(std::size_t at, Change change)
    {
        auto record = ReadZipRecord<Record>(bytes.data() + at);
        change(record);
        std::memcpy(bytes.data() + at, &record, sizeof(Record));
    }
};

// Entries, their central directory, then `gap`, the end record and `trailer`. An entry with the
// data-descriptor flag has zero sizes and CRC in its local header and a descriptor after its data.
inline Fixture BuildArchive(const std::vector<FixtureEntry>& entries, const Bytes& gap = {},
                            const Bytes& trailer = {})
{
    Fixture f;
    auto append = [&f](const void* p, std::size_t n) {
        const auto* b = static_cast<const std::uint8_t*>(p);
        f.bytes.insert(f.bytes.end(), b, b + n);
    };
    for (const FixtureEntry& e : entries) {
        f.locals.push_back(f.bytes.size());
        const bool descriptor = (e.flags & 8) != 0;
        ZipLocalHeader local;
        local.signature = 0x04034B50;
        local.versionNeeded = e.versionNeeded;
        local.flags = e.flags;
        local.method = e.method;
        local.crc32 = descriptor ? 0 : e.crc;
        local.compressedSize = descriptor ? 0 : static_cast<std::uint32_t>(e.data.size());
        local.uncompressedSize = descriptor ? 0 : e.size;
        local.nameLength = static_cast<std::uint16_t>(e.name.size());
        append(&local, sizeof local);
        append(e.name.data(), e.name.size());
        append(e.data.data(), e.data.size());
        if (descriptor) {
            Le32 words[4];
            words[0] = 0x08074B50;
            words[1] = e.crc;
            words[2] = static_cast<std::uint32_t>(e.data.size());
            words[3] = e.size;
            append(words, sizeof words);
        }
    }
    const std::size_t directory = f.bytes.size();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const FixtureEntry& e = entries[i];
        f.centrals.push_back(f.bytes.size());
        ZipCentralHeader central;
        central.signature = 0x02014B50;
        central.versionMadeBy = 20;
        central.versionNeeded = e.versionNeeded;
        central.flags = e.flags;
        central.method = e.method;
        central.crc32 = e.crc;
        central.compressedSize = static_cast<std::uint32_t>(e.data.size());
        central.uncompressedSize = e.size;
        central.nameLength = static_cast<std::uint16_t>(e.name.size());
        central.localHeaderOffset = static_cast<std::uint32_t>(f.locals[i]);
        append(&central, sizeof central);
        append(e.name.data(), e.name.size());
    }
    const std::size_t directorySize = f.bytes.size() - directory;
    append(gap.data(), gap.size());
    f.end = f.bytes.size();
    ZipEndRecord end;
    end.signature = 0x06054B50;
    end.entriesOnDisk = static_cast<std::uint16_t>(entries.size());
    end.totalEntries = static_cast<std::uint16_t>(entries.size());
    end.directorySize = static_cast<std::uint32_t>(directorySize);
    end.directoryOffset = static_cast<std::uint32_t>(directory);
    append(&end, sizeof end);
    append(trailer.data(), trailer.size());
    return f;
}

// The status of taking `name` out of `bytes`, and the data on success. An archive that does not
// load, or an entry that is not found, gives a status that no entry operation returns.
struct ReadResult
{
    bool loaded = false;
    bool found = false;
    ZipStatus status = ZipStatus::Ok;
    std::string data;
};

inline ReadResult ReadEntry(const Bytes& bytes, std::string_view name)
{
    ReadResult r;
    ZipPackage zip;
    r.loaded = zip.Load(bytes);
    Part part;
    r.found = r.loaded && zip.FindPart(name, part);
    if (r.found) {
        Bytes out;
        r.status = part.GetData(out);
        r.data.assign(out.begin(), out.end());
        // The buffer that is not zeroed before it is filled gives the same status and bytes.
        ZipData unzeroed;
        EXPECT_EQ(part.GetData(unzeroed), r.status) << name;
        EXPECT_EQ(std::string(unzeroed.begin(), unzeroed.end()), r.data) << name;
        // So does reading it in pieces, down to single bytes, with every check made by the end.
        const std::size_t piece = part.UncompressedSize() < 4096 ? 1 : 65521;
        ZipEntryReader reader(part);
        ZipStatus status = reader.Open();
        std::string pieces;
        if (status == ZipStatus::Ok) {
            std::vector<std::uint8_t> buffer(piece);
            while (const std::size_t n = reader.Read(buffer.data(), piece))
                pieces.append(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n));
            status = reader.Finish();
        }
        EXPECT_EQ(status, r.status) << name;
        if (status == ZipStatus::Ok) {
            EXPECT_EQ(pieces, r.data) << name;
        }
        // A reader left after its first byte checks the rest as it finishes.
        ZipEntryReader early(part);
        if (early.Open() == ZipStatus::Ok) {
            std::uint8_t first = 0;
            early.Read(&first, 1);
            EXPECT_EQ(early.Finish(), r.status) << name;
        }
    }
    return r;
}

// The corpus of real and damaged documents, when VK15_CORPUS names its folder.
inline std::filesystem::path CorpusFolder(const char* kind)
{
    const char* root = std::getenv("VK15_CORPUS");
    if (root == nullptr || *root == 0)
        return {};
    const auto folder = std::filesystem::path(root) / kind;
    std::error_code ec;
    return std::filesystem::is_directory(folder, ec) ? folder : std::filesystem::path();
}
