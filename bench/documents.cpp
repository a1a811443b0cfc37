// The benchmark's documents: large, reproducible WordprocessingML packages of five shapes, each
// with a header, a style sheet and a list definition, as a real document of that size has.
#include "bench.h"

#include <zlib.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace bench {
namespace {

// Writes the benchmark's documents and packs entries into ZIP archives. MakeDocument lets a Writer
// append one paragraph or row per index to a string, wraps it and the smaller parts in XML, and
// returns them as entries; WriteZip turns such entries into an archive and deflates those that are
// not already compressed. The text comes from a generator with a fixed seed, so the order of the
// calls to a Writer decides its words. Deflate and the two file functions stand alone and keep no
// state.
constexpr const char* kBase = "http://schemas.openxmlformats.org";
constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// A small generator of its own, so that every run and every machine writes the same documents.
class Random
{
public:
    // Steps the state by a fixed odd number and mixes the bits of the result, in the manner of
    // SplitMix64. The arithmetic wraps in 64 bits by definition for unsigned types, so the
    // sequence does not depend on the platform. Changing a constant or the seed changes the
    // generated text.
    std::uint64_t Next()
    {
        state_ += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // A number from 0 to n - 1; n must not be 0.
    std::size_t Below(std::size_t n) { return static_cast<std::size_t>(Next() % n); }

private:
    std::uint64_t state_ = 1;
};

// Letters weighted roughly as in English text, with one that needs two bytes in UTF-8.
constexpr std::array<const char*, 29> kLetters = {"e", "e", "e", "t", "t", "a", "a", "o", "o",       "i",
                                                  "i", "n", "n", "s", "s", "h", "r", "d", "l",       "c",
                                                  "u", "m", "w", "f", "g", "y", "p", "b", "\xC3\xA9"};

// Appends WordprocessingML to `out`, drawing its words from a vocabulary of its own. Each Writer
// starts from the same seed, so all have the same vocabulary, and two that begin with the same
// calls write the same text.
class Writer
{
public:
    Writer()
    {
        words_.reserve(5000);
        for (int i = 0; i < 5000; ++i) {
            std::string word;
            // Two to nine letters. A letter may take two bytes, so a word can be longer in bytes
            // than in letters. No letter is a markup character, so the words need no escaping.
            const std::size_t length = 2 + random_.Below(8);
            for (std::size_t j = 0; j < length; ++j)
                word += kLetters[random_.Below(kLetters.size())];
            words_.push_back(std::move(word));
        }
    }

    // A run of `words` words with a trailing space, its properties first when it has any.
    void Run(std::size_t words, std::string_view properties = {})
    {
        out += "<w:r>";
        if (!properties.empty()) {
            out += "<w:rPr>";
            out += properties;
            out += "</w:rPr>";
        }
        // Without this attribute the space at the end of the run could be dropped, and its last
        // word would join the first word of the next run.
        out += "<w:t xml:space=\"preserve\">";
        for (std::size_t i = 0; i < words; ++i) {
            if (i > 0)
                out += ' ';
            out += words_[random_.Below(words_.size())];
        }
        out += " </w:t></w:r>";
    }

    // Paragraphs 0, 20, 40 and so on are headings of 5 words; the others have 42 words in four
    // runs, two of them plain. The style Heading1 is defined in the style part that MakeDocument
    // writes.
    void Prose(std::size_t i)
    {
        if (i % 20 == 0) {
            out += "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr>";
            Run(5);
            out += "</w:p>";
            return;
        }
        out += "<w:p><w:pPr><w:jc w:val=\"both\"/></w:pPr>";
        Run(20);
        Run(3, "<w:b/>");
        Run(15);
        Run(4, "<w:i/>");
        out += "</w:p>";
    }

    void Cell(std::string_view properties, bool withText)
    {
        out += "<w:tc><w:tcPr><w:tcW w:w=\"900\" w:type=\"dxa\"/>";
        out += properties;
        out += "</w:tcPr><w:p>";
        if (withText)
            Run(2);
        // The paragraph is written even when it has no text, because a table cell must hold at
        // least one.
        out += "</w:p></w:tc>";
    }

    void TableRow(std::size_t i)
    {
        out += "<w:tr>";
        // Rows 0, 4 and 8 start a merge and the three after each continue it. A row count that is
        // no multiple of four leaves the last merge shorter.
        if (i % 4 != 0)
            Cell("<w:vMerge/>", false);
        else
            Cell("<w:vMerge w:val=\"restart\"/>", true);
        // Nine more cells, ten with the merged one, to match the ten grid columns that
        // MakeDocument writes.
        for (int column = 1; column < 10; ++column)
            Cell({}, true);
        out += "</w:tr>";
    }

    // The levels go 0, 1, 2 and back to 0. They and the list id 1 must exist in the numbering
    // part, where MakeDocument defines three levels.
    void ListParagraph(std::size_t i)
    {
        out += "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"" + std::to_string(i % 3) +
               "\"/><w:numId w:val=\"1\"/></w:numPr></w:pPr>";
        Run(12);
        out += "</w:p>";
    }

    // The link's id, "link" and the number, must have a relationship of the same name;
    // MakeDocument adds these for the Links kind. The bookmark covers the first 8 words and ends
    // before the link starts.
    void LinkParagraph(std::size_t i)
    {
        const std::string id = std::to_string(i);
        out += "<w:p><w:bookmarkStart w:id=\"" + id + "\" w:name=\"mark" + id + "\"/>";
        Run(8);
        out += "<w:bookmarkEnd w:id=\"" + id + "\"/><w:hyperlink r:id=\"link" + id + "\">";
        Run(2);
        out += "</w:hyperlink>";
        Run(4);
        out += "</w:p>";
    }

    void FormatParagraph(std::size_t i)
    {
        char colour[8];
        // At most six hexadecimal digits and the closing zero, which fit the eight bytes.
        // Paragraph 1 gets 001EEF and paragraph 3000 gets 6A80C9. As 7919 shares no factor with
        // 0xFFFFFF, no colour repeats within a document of the usual size.
        std::snprintf(colour, sizeof colour, "%06zX", i * 7919 % 0xFFFFFF);
        // The moduli 101, 97, 499 and 997 are different primes, so the properties repeat at
        // different intervals and their combinations do not fall into a short cycle. The size runs
        // from 8 to 104 half-points.
        const std::string look = std::string("<w:color w:val=\"") + colour + "\"/><w:spacing w:val=\"" +
                                 std::to_string(i % 101) + "\"/><w:sz w:val=\"" + std::to_string(8 + i % 97) +
                                 "\"/>";
        out += "<w:p><w:pPr><w:spacing w:after=\"" + std::to_string(i % 499) + "\"/><w:ind w:left=\"" +
               std::to_string(i % 997) + "\"/></w:pPr>";
        Run(12, look);
        out += "</w:p>";
    }

    // Public because MakeDocument itself writes the table's start and end around the rows.
    std::string out;

private:
    Random random_;
    std::vector<std::string> words_;
};

std::string Namespaces()
{
    return std::string("xmlns:w=\"") + kBase + "/wordprocessingml/2006/main\" xmlns:r=\"" + kBase +
           "/officeDocument/2006/relationships\"";
}

// A hyperlink's target lies outside the package and has to be marked as external; otherwise it
// would be taken for the name of a part.
std::string Relationship(const std::string& id, const std::string& kind, const std::string& target)
{
    return "<Relationship Id=\"" + id + "\" Type=\"" + kBase + "/officeDocument/2006/relationships/" + kind +
           "\" Target=\"" + target + (kind == "hyperlink" ? "\" TargetMode=\"External\"/>" : "\"/>");
}

ZipEntry Entry(std::string name, const std::string& xml)
{
    std::string text = kDeclaration + xml;
    return ZipEntry{std::move(name), std::vector<std::uint8_t>(text.begin(), text.end())};
}

// Appends the low 16 bits with the low byte first, whatever the byte order of the machine. Higher
// bits are dropped, so callers must keep sizes and counts within range.
void Put16(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

} // namespace

// Compresses in a single call, which works because the output has room for deflateBound bytes.
// Empty input still gives a short, valid stream, so the result is never empty.
std::vector<std::uint8_t> Deflate(const std::vector<std::uint8_t>& bytes)
{
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    std::vector<std::uint8_t> out(deflateBound(&stream, static_cast<uLong>(bytes.size())));
    stream.next_in = const_cast<Bytef*>(bytes.data());
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    // Frees the stream's state before the check, so that a failure does not leak it.
    deflateEnd(&stream);
    if (result != Z_STREAM_END)
        throw std::runtime_error("deflate failed");
    return out;
}

const std::vector<KindInfo>& Kinds()
{
    static const std::vector<KindInfo> kinds = {
        {DocumentKind::Prose, "prose", 20000},     {DocumentKind::Table, "table", 5000},
        {DocumentKind::Lists, "lists", 20000},     {DocumentKind::Links, "links", 20000},
        {DocumentKind::Formats, "formats", 20000},
    };
    return kinds;
}

std::vector<ZipEntry> MakeDocument(DocumentKind kind, std::size_t count)
{
    const std::string ns = Namespaces();
    Writer body;
    // The table's start goes in before the first row, and its end after the last.
    if (kind == DocumentKind::Table) {
        body.out += "<w:tbl><w:tblPr/><w:tblGrid>";
        for (int i = 0; i < 10; ++i)
            body.out += "<w:gridCol w:w=\"900\"/>";
        body.out += "</w:tblGrid>";
    }
    for (std::size_t i = 0; i < count; ++i) {
        switch (kind) {
        case DocumentKind::Prose:
            body.Prose(i);
            break;
        case DocumentKind::Table:
            body.TableRow(i);
            break;
        case DocumentKind::Lists:
            body.ListParagraph(i);
            break;
        case DocumentKind::Links:
            body.LinkParagraph(i);
            break;
        case DocumentKind::Formats:
            body.FormatParagraph(i);
            break;
        }
    }
    if (kind == DocumentKind::Table)
        body.out += "</w:tbl><w:p/>";

    // A second Writer with the same seed, so that the header takes nothing from the body's
    // sequence. Its four words are the same as the first four of the body.
    Writer header;
    header.Run(4);
    std::string levels;
    // Level n shows the number with index n + 1: level 0 has the text "%1." and level 2 has "%3.".
    for (int n = 0; n < 3; ++n)
        levels += "<w:lvl w:ilvl=\"" + std::to_string(n) +
                  "\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/><w:lvlText w:val=\"%" +
                  std::to_string(n + 1) + ".\"/></w:lvl>";

    struct WordPart
    {
        // Also serves as the file name, the relationship's id and its type, so it must be a valid
        // relationship word such as "styles".
        const char* name;
        const char* contentType;
        std::string xml;
    };
    const std::vector<WordPart> word = {
        {"document", "document.main",
         "<w:document " + ns + "><w:body>" + body.out +
             "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"header\"/>"
             "<w:pgSz w:w=\"12240\" w:h=\"15840\"/></w:sectPr></w:body></w:document>"},
        {"header", "header", "<w:hdr " + ns + "><w:p>" + header.out + "</w:p></w:hdr>"},
        {"styles", "styles",
         "<w:styles " + ns +
             "><w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/>"
             "</w:style><w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/>"
             "<w:basedOn w:val=\"Normal\"/><w:rPr><w:b/><w:sz w:val=\"32\"/></w:rPr></w:style></w:styles>"},
        {"numbering", "numbering",
         "<w:numbering " + ns + "><w:abstractNum w:abstractNumId=\"0\">" + levels +
             "</w:abstractNum><w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num></w:numbering>"},
    };

    std::string types = std::string("<Types xmlns=\"") + kBase +
                        "/package/2006/content-types\"><Default Extension=\"rels\" "
                        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>";
    for (const WordPart& part : word)
        types += std::string("<Override PartName=\"/word/") + part.name +
                 ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml." +
                 part.contentType + "+xml\"/>";
    types += "</Types>";

    const std::string relationshipsOpen =
        std::string("<Relationships xmlns=\"") + kBase + "/package/2006/relationships\">";
    std::string documentRelationships = relationshipsOpen;
    // Starts at 1 because the document comes first in `word` and is not related to itself; the
    // package's own relationships point to it. The id "header" made here is the one that the
    // body's section refers to.
    for (std::size_t i = 1; i < word.size(); ++i)
        documentRelationships += Relationship(word[i].name, word[i].name, std::string(word[i].name) + ".xml");
    if (kind == DocumentKind::Links) {
        for (std::size_t i = 0; i < count; ++i)
            documentRelationships += Relationship("link" + std::to_string(i), "hyperlink",
                                                  "https://example.com/" + std::to_string(i));
    }
    documentRelationships += "</Relationships>";

    std::vector<ZipEntry> entries;
    entries.push_back(Entry("[Content_Types].xml", types));
    entries.push_back(Entry("_rels/.rels", relationshipsOpen +
                                               Relationship("main", "officeDocument", "word/document.xml") +
                                               "</Relationships>"));
    entries.push_back(Entry("word/_rels/document.xml.rels", documentRelationships));
    for (const WordPart& part : word)
        entries.push_back(Entry(std::string("word/") + part.name + ".xml", part.xml));
    return entries;
}

// Writes each entry's local header, name and data to `out` and collects its directory record in
// `central`, which follows all the entries. Offsets and sizes have 32 bits and the number of
// entries 16, so the archive must stay below 4 GiB and 65536 entries.
std::vector<std::uint8_t> WriteZip(const std::vector<ZipEntry>& entries)
{
    // A fixed date, 1 January 2000, so that the same document gives the same bytes.
    constexpr std::uint32_t kDate = (20u << 9) | (1u << 5) | 1u;
    std::vector<std::uint8_t> out;
    std::vector<std::uint8_t> central;
    for (const ZipEntry& entry : entries) {
        // Ready entries bring their own CRC and inflated size, since computing either here would
        // mean inflating the stream.
        const bool ready = !entry.deflated.empty();
        const std::vector<std::uint8_t> deflated = ready ? entry.deflated : Deflate(entry.bytes);
        const auto crc = ready ? entry.crc
                               : static_cast<std::uint32_t>(
                                     crc32(0, entry.bytes.data(), static_cast<uInt>(entry.bytes.size())));
        const auto size = ready ? entry.inflatedSize : static_cast<std::uint32_t>(entry.bytes.size());
        // Taken before the local header is written, because the directory must point to the
        // header's first byte.
        const auto offset = static_cast<std::uint32_t>(out.size());
        // The 26 bytes that both headers have in the same order. With its signature the local
        // header comes to 30 bytes; the directory record adds a version before them and 14 bytes
        // after, which makes 46.
        auto common = [&](std::vector<std::uint8_t>& to) {
            Put16(to, 20); // version needed
            Put16(to, 0);  // flags
            Put16(to, 8);  // deflated
            Put16(to, 0);  // time
            Put16(to, kDate);
            Put32(to, crc);
            Put32(to, static_cast<std::uint32_t>(deflated.size()));
            Put32(to, size);
            Put16(to, static_cast<std::uint32_t>(entry.name.size()));
            Put16(to, 0); // extra field
        };
        Put32(out, 0x04034B50);
        common(out);
        out.insert(out.end(), entry.name.begin(), entry.name.end());
        out.insert(out.end(), deflated.begin(), deflated.end());

        Put32(central, 0x02014B50);
        Put16(central, 20); // made by
        common(central);
        Put16(central, 0); // comment
        Put16(central, 0); // disk
        Put16(central, 0); // internal attributes
        Put32(central, 0); // external attributes
        Put32(central, offset);
        central.insert(central.end(), entry.name.begin(), entry.name.end());
    }
    const auto centralOffset = static_cast<std::uint32_t>(out.size());
    out.insert(out.end(), central.begin(), central.end());
    Put32(out, 0x06054B50);
    Put16(out, 0);
    Put16(out, 0);
    // The count appears twice: the entries on this disk and the entries in all, equal for an
    // archive in one piece.
    Put16(out, static_cast<std::uint32_t>(entries.size()));
    Put16(out, static_cast<std::uint32_t>(entries.size()));
    Put32(out, static_cast<std::uint32_t>(central.size()));
    Put32(out, centralOffset);
    Put16(out, 0);
    return out;
}

std::vector<std::uint8_t> ReadFile(const std::string& path)
{
    // Read in one call: a floor that reads its input a character at a time would count that too.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    // The file was opened at its end, so the position is its size; the seek below goes back to the
    // start before reading.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(in.tellg()));
    in.seekg(0);
    // A file that gives fewer bytes than its size promised counts as an error, so no partly filled
    // buffer is returned.
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        throw std::runtime_error("cannot read " + path);
    return bytes;
}

// Replaces an existing file. A failed open is caught by the check after the write, since writing
// to a stream that did not open leaves it in a failed state.
void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

} // namespace bench
