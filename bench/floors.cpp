// The floors of the benchmark: the least work that a conversion of the same document must do,
// measured with the same libraries that the filter uses.
#include "bench.h"

#include <expat.h>
#include <zlib.h>

#include <cstdio>
#include <span>
#include <stdexcept>

namespace bench {
namespace {

// Reads two bytes, low byte first, so 0x50 0x4B gives 0x4B50. The bounds check sits here, so
// header fields read through Get16 or Get32 throw when they run past the end of the archive.
std::uint32_t Get16(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    if (at + 2 > bytes.size())
        throw std::runtime_error("archive too short");
    return bytes[at] | (bytes[at + 1] << 8);
}

std::uint32_t Get32(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    return Get16(bytes, at) | (Get16(bytes, at + 2) << 16);
}

// Expands one raw deflate stream in a single call. The output is allocated at the size the caller
// expects, and a stream that yields fewer or more bytes than that throws.
std::vector<std::uint8_t> Inflate(const std::uint8_t* data, std::size_t size, std::size_t expected)
{
    std::vector<std::uint8_t> out(expected);
    z_stream stream{};
    // Negative window bits select raw deflate without a zlib header or trailer, which is how ZIP
    // stores its entries.
    if (inflateInit2(&stream, -15) != Z_OK)
        throw std::runtime_error("inflateInit2 failed");
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(size);
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&stream, Z_FINISH);
    // Ending the stream before the checks frees zlib's state on the throwing path too; total_out
    // stays readable afterwards.
    inflateEnd(&stream);
    if (result != Z_STREAM_END || stream.total_out != expected)
        throw std::runtime_error("inflate failed");
    return out;
}

bool IsXml(const std::string& name)
{
    auto endsWith = [&name](std::string_view tail) {
        // The size test must come first, since the subtraction would wrap around for a name
        // shorter than the tail.
        return name.size() >= tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
    };
    return endsWith(".xml") || endsWith(".rels");
}

// Counting the events keeps the compiler from dropping the handlers' calls.
struct EventCount
{
    std::uint64_t events = 0;
};

void XMLCALL OnStart(void* data, const XML_Char*, const XML_Char**)
{
    ++static_cast<EventCount*>(data)->events;
}

void XMLCALL OnEnd(void* data, const XML_Char*)
{
    ++static_cast<EventCount*>(data)->events;
}

// Expat may deliver one run of text in several calls, so this counts calls, not text nodes.
void XMLCALL OnText(void* data, const XML_Char*, int)
{
    ++static_cast<EventCount*>(data)->events;
}

// Deflates the parts of a package one after another as a ZIP writer does: one compressor, reset
// between entries, and one small output buffer, as a writer that streams its entries has.
class PartDeflater
{
public:
    PartDeflater()
    {
        if (deflateInit2(&stream_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            throw std::runtime_error("deflateInit2 failed");
    }
    // The zlib state belongs to one object; a copy would make two destructors end it.
    PartDeflater(const PartDeflater&) = delete;
    PartDeflater& operator=(const PartDeflater&) = delete;
    ~PartDeflater() { deflateEnd(&stream_); }

    // The size of `bytes` deflated.
    std::size_t Size(std::span<const std::uint8_t> bytes)
    {
        // Drops the previous part's history but keeps the allocated memory, so each size is that
        // of an independent stream.
        if (deflateReset(&stream_) != Z_OK)
            throw std::runtime_error("deflateReset failed");
        stream_.next_in = const_cast<Bytef*>(bytes.data());
        stream_.avail_in = static_cast<uInt>(bytes.size());
        std::size_t total = 0;
        int result = Z_OK;
        // With Z_FINISH, deflate returns Z_OK while output is still pending and Z_STREAM_END once
        // done. A result of 150000 bytes takes three passes: 65536 + 65536 + 18928. The buffer is
        // overwritten on each pass because only the size is wanted.
        while (result == Z_OK) {
            stream_.next_out = out_;
            stream_.avail_out = sizeof out_;
            result = deflate(&stream_, Z_FINISH);
            total += sizeof out_ - stream_.avail_out;
        }
        if (result != Z_STREAM_END)
            throw std::runtime_error("deflate failed");
        return total;
    }

private:
    z_stream stream_{};
    std::uint8_t out_[1 << 16] = {};
};

} // namespace

// Finds the end record, then walks the central directory it points to and unpacks each entry into
// memory in directory order. Stored and deflated entries are accepted; other methods throw.
std::vector<ZipEntry> ReadZip(const std::vector<std::uint8_t>& archive)
{
    if (archive.size() < 22)
        throw std::runtime_error("archive too short");
    // The end record is 22 bytes long but an archive comment may follow it, so the search starts
    // at the last possible position and moves back. A five-byte comment costs five steps.
    std::size_t end = archive.size() - 22;
    while (Get32(archive, end) != 0x06054B50) {
        if (end == 0)
            throw std::runtime_error("no end record");
        --end;
    }
    const std::uint32_t count = Get16(archive, end + 10);
    std::size_t at = Get32(archive, end + 16);
    std::vector<ZipEntry> entries;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (Get32(archive, at) != 0x02014B50)
            throw std::runtime_error("bad central record");
        const std::uint32_t method = Get16(archive, at + 10);
        // The sizes come from the central directory because a writer that streams its entries may
        // leave them zero in the local header.
        const std::uint32_t compressed = Get32(archive, at + 20);
        const std::uint32_t size = Get32(archive, at + 24);
        const std::uint32_t nameLength = Get16(archive, at + 28);
        const std::uint32_t extraLength = Get16(archive, at + 30);
        const std::uint32_t commentLength = Get16(archive, at + 32);
        const std::uint32_t local = Get32(archive, at + 42);
        if (at + 46 + nameLength > archive.size())
            throw std::runtime_error("bad central record");
        ZipEntry entry;
        entry.name.assign(reinterpret_cast<const char*>(archive.data() + at + 46), nameLength);
        // The local header repeats the name and has its own extra field, whose length can differ
        // from the central one, so both lengths are read again here. With a 19-byte name and no
        // extra field, the data starts at local + 49.
        const std::size_t data = local + 30 + Get16(archive, local + 26) + Get16(archive, local + 28);
        if (data + compressed > archive.size())
            throw std::runtime_error("entry beyond the archive");
        if (method == 0)
            entry.bytes.assign(archive.begin() + static_cast<std::ptrdiff_t>(data),
                               archive.begin() + static_cast<std::ptrdiff_t>(data + compressed));
        else if (method == 8)
            entry.bytes = Inflate(archive.data() + data, compressed, size);
        else
            throw std::runtime_error("unknown method");
        entries.push_back(std::move(entry));
        at += 46 + nameLength + extraLength + commentLength;
    }
    return entries;
}

// Parses every XML part with handlers that only count, and prints one total for the package. The
// first part that does not parse ends the run with 1.
int RunImportFloor(const std::string& packagePath)
{
    const std::vector<ZipEntry> entries = ReadZip(ReadFile(packagePath));
    EventCount count;
    for (const ZipEntry& entry : entries) {
        if (!IsXml(entry.name))
            continue;
        // Namespace-aware, as the filter's reader is.
        XML_Parser parser = XML_ParserCreateNS(nullptr, '\x01');
        XML_SetUserData(parser, &count);
        XML_SetElementHandler(parser, OnStart, OnEnd);
        XML_SetCharacterDataHandler(parser, OnText);
        // The final argument marks the buffer as the whole document, so a part that breaks off
        // early is reported as an error.
        const auto status = XML_Parse(parser, reinterpret_cast<const char*>(entry.bytes.data()),
                                      static_cast<int>(entry.bytes.size()), 1);
        // Freed before the status is examined, so the early return does not leak the parser.
        XML_ParserFree(parser);
        if (status != XML_STATUS_OK) {
            std::fprintf(stderr, "dox-bench: %s does not parse\n", entry.name.c_str());
            return 1;
        }
    }
    std::printf("%llu\n", static_cast<unsigned long long>(count.events));
    return 0;
}

// Reads the layout that WritePartsFile produces: a four-byte size, low byte first, then that many
// bytes, repeated to the end.
int RunExportFloor(const std::string& partsPath)
{
    const std::vector<std::uint8_t> file = ReadFile(partsPath);
    std::size_t at = 0;
    // Collects the deflated sizes plus the lowest bit of each checksum. Printing it keeps both
    // computations in use, so the figure can exceed the pure byte count by up to one per part.
    std::uint64_t total = 0;
    // Declared outside the loop so that the compressor is set up once for all parts.
    PartDeflater deflater;
    while (at + 4 <= file.size()) {
        const std::uint32_t size = Get32(file, at);
        at += 4;
        if (at + size > file.size())
            throw std::runtime_error("truncated parts file");
        // The part is deflated where it lies: a copy would add the cost of touching it twice.
        const std::span<const std::uint8_t> part(file.data() + at, size);
        // A ZIP writer also sums each entry.
        total += crc32(0, part.data(), static_cast<uInt>(part.size())) & 1;
        total += deflater.Size(part);
        at += size;
    }
    std::printf("%llu\n", static_cast<unsigned long long>(total));
    return 0;
}

// Names are not written; only the order of the entries is kept.
void WritePartsFile(const std::string& path, const std::vector<ZipEntry>& entries)
{
    std::vector<std::uint8_t> out;
    for (const ZipEntry& entry : entries) {
        const auto size = static_cast<std::uint32_t>(entry.bytes.size());
        // Writes the size low byte first whatever the machine's byte order, as Get32 expects: 300
        // becomes 2C 01 00 00.
        for (int shift = 0; shift < 32; shift += 8)
            out.push_back(static_cast<std::uint8_t>(size >> shift));
        out.insert(out.end(), entry.bytes.begin(), entry.bytes.end());
    }
    WriteFile(path, out);
}

} // namespace bench
