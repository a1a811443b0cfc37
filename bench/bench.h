// What the parts of dox-bench share: the documents it writes and the floors it measures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

// The shapes of document the benchmark writes; each stresses another part of a conversion.
enum class DocumentKind
{
    Prose,   // justified paragraphs with bold and italic runs, a heading every twentieth
    Table,   // one table of ten columns whose first column is merged vertically by fours
    Lists,   // list paragraphs on three levels of one list
    Links,   // a bookmark and an external hyperlink in every paragraph
    Formats, // every paragraph with its own colour, spacing, size and indents
};

struct KindInfo
{
    DocumentKind kind;
    const char* name;
    std::size_t count; // paragraphs, or rows for the table
};

// The kinds in the order in which they are run, with their sizes.
const std::vector<KindInfo>& Kinds();

struct ZipEntry
{
    std::string name;
    std::vector<std::uint8_t> bytes; // uncompressed
    // When not empty, the entry's raw deflate stream, written as it is, with the CRC and size of
    // what it inflates to; `bytes` is then unused.
    std::vector<std::uint8_t> deflated = {};
    std::uint32_t crc = 0;
    std::uint32_t inflatedSize = 0;
};

// The document's parts, the same for the same kind and count.
std::vector<ZipEntry> MakeDocument(DocumentKind kind, std::size_t count);

// A ZIP archive of deflated entries.
std::vector<std::uint8_t> WriteZip(const std::vector<ZipEntry>& entries);
// The entries of an archive, inflated; throws std::runtime_error when it is no archive that this
// small reader understands (stored or deflated entries, no ZIP64).
std::vector<ZipEntry> ReadZip(const std::vector<std::uint8_t>& archive);

// Raw deflate at the default level, as a ZIP writer does.
std::vector<std::uint8_t> Deflate(const std::vector<std::uint8_t>& bytes);

// The floors, each run in a child process of its own so that its rusage compares with the host's:
// an import cannot do less than inflate the package and read each XML part once with Expat;
// an export cannot do less than deflate the parts that it writes.
int RunImportFloor(const std::string& packagePath);
int RunExportFloor(const std::string& partsPath);

// The file that RunExportFloor reads: each part's size (32 bits, little-endian), then its bytes.
void WritePartsFile(const std::string& path, const std::vector<ZipEntry>& entries);

// A construct whose cost once grew faster than its count, and the count at which it is judged.
struct Construct
{
    const char* name;
    const char* unit; // what the count counts
    std::size_t count;
    bool judgedAtLarge; // the limits hold at four times the count rather than at the count
    int expectedImport; // the import's result code
    std::vector<ZipEntry> (*make)(std::size_t count);
};

const std::vector<Construct>& Constructs();

// The two large tables that the export must fit in memory: 60000 rows of ten cells, the first
// column merged by fours (the Table kind), and 60000 rows of five plain cells.
std::vector<ZipEntry> MakePlainTable(std::size_t rows, std::size_t columns);

std::vector<std::uint8_t> ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

} // namespace bench
