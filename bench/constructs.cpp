// The constructs that once cost more than their size: small packages, one short generator each,
// so that a conversion that grows faster than its input shows at four times the count.
#include "bench.h"

#include <zlib.h>

#include <array>
#include <stdexcept>

namespace bench {
namespace {

// Builds small Word packages in memory, each repeating one construct n times, and returns them as
// lists of ZIP entries. String helpers write fragments of WordprocessingML; a generator joins them
// into a body and hands it to Package, which adds the content types, the relationships and the
// main part. Parts too large to hold as text go through Bomb, which joins ready-made deflate
// pieces instead. Constructs ties each generator to a count and an expected import result. The
// generators share no mutable state, so they can run in any order, but the relationship ids in
// their fragments must match those that Package gives out.
constexpr const char* kBase = "http://schemas.openxmlformats.org";
constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
// The relationship type of a part is this prefix and one word, such as "header" or "image"; the
// prefix ends with a slash, so the word follows directly.
constexpr const char* kRelationships = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
// A part's content type is this prefix, then Part::contentType, then "+xml": "header" becomes
// "...wordprocessingml.header+xml".
constexpr const char* kWordTypes = "application/vnd.openxmlformats-officedocument.wordprocessingml.";

// Declares the prefixes w, r, wp, a, pic, v and o on one root, whether or not the part uses them,
// so that a fragment from any helper below can be pasted into any part without declarations of its
// own.
std::string Namespaces()
{
    // A std::string, because + cannot join a literal to the bare pointer kBase.
    const std::string base = kBase;
    return "xmlns:w=\"" + base + "/wordprocessingml/2006/main\" xmlns:r=\"" + base +
           "/officeDocument/2006/relationships\" xmlns:wp=\"" + base +
           "/drawingml/2006/wordprocessingDrawing\" xmlns:a=\"" + base +
           "/drawingml/2006/main\" xmlns:pic=\"" + base +
           "/drawingml/2006/picture\" xmlns:v=\"urn:schemas-microsoft-com:vml\" "
           "xmlns:o=\"urn:schemas-microsoft-com:office:office\"";
}

// A part beside the main document, with the main document's relationship to it.
struct Part
{
    // Used three times by Package: in the content type override, as the relationship's target and,
    // with "word/" before it, as the entry's name.
    std::string name; // below word/
    // The last word of the type, added to kRelationships. "image" and "oleObject" also select the
    // fixed ids "img" and "ole"; other parts get an id from their index.
    std::string relationshipType;
    std::string contentType; // empty for a part whose type comes from its extension
    std::string xml;         // with its root element; the declaration is added
    // When not empty, these are written as they are and `xml` is ignored. When both are empty,
    // Package declares the part but writes no entry for it.
    std::vector<std::uint8_t> bytes = {};
};

// The text goes in unescaped, so it must hold no markup characters. "{i}" is allowed and is filled
// in when the result passes through Repeat.
std::string Text(const std::string& text)
{
    return "<w:r><w:t>" + text + "</w:t></w:r>";
}

std::string Paragraph(const std::string& content = "x")
{
    return "<w:p>" + Text(content) + "</w:p>";
}

// `piece` n times; "{i}" in it becomes the count of the piece, so that a package of many pieces
// does not compress like a bomb.
std::string Repeat(std::size_t n, const std::string& piece)
{
    std::string out;
    // Only an estimate when the piece is numbered: "{i}" takes three characters and a count may
    // take more, in which case the string simply grows.
    out.reserve(n * piece.size());
    // Found once for all the copies. A piece without a mark takes the short path below and is
    // appended unchanged.
    const std::size_t mark = piece.find("{i}");
    for (std::size_t i = 0; i < n; ++i) {
        if (mark == std::string::npos) {
            out += piece;
            continue;
        }
        std::string numbered = piece;
        // Replaces each mark in the copy, not just the first. The search goes on from the place of
        // the last replacement, which now holds digits and cannot match again: "a{i}b{i}" with i =
        // 12 becomes "a12b{i}" and then "a12b12".
        for (std::size_t at = mark; at != std::string::npos; at = numbered.find("{i}", at))
            numbered.replace(at, 3, std::to_string(i));
        out += numbered;
    }
    return out;
}

// A table of `rows` rows of `columns` cells of 900 twips; cell (row, 0) gets `firstCell` properties.
std::string Table(std::size_t rows, std::size_t columns, const std::vector<std::string>& firstCell = {})
{
    std::string out =
        "<w:tbl><w:tblPr/><w:tblGrid>" + Repeat(columns, "<w:gridCol w:w=\"900\"/>") + "</w:tblGrid>";
    for (std::size_t row = 0; row < rows; ++row) {
        out += "<w:tr>";
        for (std::size_t column = 0; column < columns; ++column) {
            // `firstCell` may be shorter than the table; rows past its end get no extra
            // properties. The text is pasted inside w:tcPr after the width, where w:vMerge
            // belongs.
            const std::string extra = column == 0 && row < firstCell.size() ? firstCell[row] : "";
            // The text of a cell is its running number: in a table of two columns, row 1 holds 2
            // and 3.
            out += "<w:tc><w:tcPr><w:tcW w:w=\"900\" w:type=\"dxa\"/>" + extra + "</w:tcPr>" +
                   Paragraph(std::to_string(row * columns + column)) + "</w:tc>";
        }
        out += "</w:tr>";
    }
    return out + "</w:tbl>";
}

// Two rows of two cells, the first column merged over both. The continuing cell still holds a
// paragraph, with the text "2". The numbers are the same in each copy, so callers that need
// differing text put it beside the table.
std::string MergedTable()
{
    return Table(2, 2, {"<w:vMerge w:val=\"restart\"/>", "<w:vMerge/>"});
}

// The a:graphic element that inline and floating pictures share. It refers to the image by the
// fixed id "img", so the package must include ImagePart(). The size of 95250 EMU is 7.5 points, at
// 12700 EMU to the point.
std::string Picture(std::size_t id)
{
    // Ids start at 1, since `id` is a loop index that starts at 0.
    const std::string n = std::to_string(id + 1);
    return "<a:graphic><a:graphicData uri=\"" + std::string(kBase) +
           "/drawingml/2006/picture\"><pic:pic><pic:nvPicPr><pic:cNvPr id=\"" + n +
           "\" name=\"p\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip "
           "r:embed=\"img\"/></pic:blipFill>"
           "<pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"95250\" cy=\"95250\"/></a:xfrm>"
           "<a:prstGeom prst=\"rect\"/></pic:spPr></pic:pic></a:graphicData></a:graphic>";
}

std::string InlinePicture(std::size_t id)
{
    return "<w:r><w:drawing><wp:inline><wp:extent cx=\"95250\" cy=\"95250\"/><wp:docPr id=\"" +
           std::to_string(id + 1) + "\" name=\"p\"/>" + Picture(id) + "</wp:inline></w:drawing></w:r>";
}

// `style` goes straight before "width:", so it must be empty or end with a semicolon.
std::string TextBox(const std::string& style)
{
    return "<w:r><w:pict><v:shape style=\"" + style + "width:100pt;height:50pt\"><v:textbox><w:txbxContent>" +
           Paragraph("box") + "</w:txbxContent></v:textbox></v:shape></w:pict></w:r>";
}

// An empty paragraph whose properties hold a w:sectPr, which ends a section there. `references`
// may be empty; the section then inherits its headers. Package adds the last section itself, so n
// calls give n + 1 sections.
std::string Section(const std::string& references)
{
    return "<w:p><w:pPr><w:sectPr>" + references +
           "<w:pgSz w:w=\"12240\" w:h=\"15840\"/></w:sectPr></w:pPr></w:p>";
}

// The length is passed to zlib as a 32-bit number, so one call covers less than 4 GiB. Bomb stays
// far below that by taking the CRC of one fill and combining it.
std::uint32_t Crc(const std::string& text, std::uint32_t crc = 0)
{
    return static_cast<std::uint32_t>(
        crc32(crc, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size())));
}

// Raw deflate of `text` ending on a byte boundary, the last block final or not: pieces of this kind
// put one after the other make one stream.
std::vector<std::uint8_t> DeflatePiece(const std::string& text, bool last)
{
    // The negative window size asks for raw deflate, without the zlib header and checksum, which
    // is the form a ZIP entry holds.
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    // The 16 extra bytes leave room for the marker that a flush appends, so one call of deflate
    // can take the whole text.
    std::vector<std::uint8_t> out(deflateBound(&stream, static_cast<uLong>(text.size())) + 16);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    // A full flush ends on a byte boundary and forgets the earlier text, so no piece refers back
    // to what stood before it. This is what lets Bomb repeat one piece any number of times.
    // Z_FINISH marks the last block, which must occur once, at the end.
    const int result = deflate(&stream, last ? Z_FINISH : Z_FULL_FLUSH);
    out.resize(stream.total_out);
    // Released before the result is checked, so that the throw below does not leak the stream's
    // state.
    deflateEnd(&stream);
    if (result != (last ? Z_STREAM_END : Z_OK))
        throw std::runtime_error("deflate failed");
    return out;
}

// A part that inflates to `head`, then `fill` `count` times, then `tail`, written without ever
// holding the inflated text.
ZipEntry Bomb(std::string name, const std::string& head, const std::string& fill, std::size_t count,
              const std::string& tail)
{
    ZipEntry entry{std::move(name), {}};
    const std::string first = kDeclaration + head;
    // Not the last piece: a final block here would end the stream before the fill.
    entry.deflated = DeflatePiece(first, false);
    // The fill is compressed once and its bytes are copied `count` times, so the work grows with
    // the compressed size, not with the inflated one.
    const std::vector<std::uint8_t> piece = DeflatePiece(fill, false);
    const std::uint32_t fillCrc = Crc(fill);
    std::uint32_t crc = Crc(first);
    for (std::size_t i = 0; i < count; ++i) {
        entry.deflated.insert(entry.deflated.end(), piece.begin(), piece.end());
        // Derives the CRC of the joined text from the two CRCs and the length of the second text.
        // The order matters: the text so far comes first, then the fill.
        crc = static_cast<std::uint32_t>(crc32_combine(crc, fillCrc, static_cast<z_off_t>(fill.size())));
    }
    const std::vector<std::uint8_t> end = DeflatePiece(tail, true);
    entry.deflated.insert(entry.deflated.end(), end.begin(), end.end());
    // Summed in 64 bits so that the check sees the true size before it is narrowed. With a fill of
    // 1 MiB, a count of 1024 gives 1 GiB and passes, while 4096 gives 4 GiB and throws.
    const std::uint64_t size = first.size() + fill.size() * count + tail.size();
    if (size > 0xFFFFFFFFu)
        throw std::runtime_error("a bomb too large for a ZIP entry without ZIP64");
    entry.crc = static_cast<std::uint32_t>(crc32_combine(crc, Crc(tail), static_cast<z_off_t>(tail.size())));
    entry.inflatedSize = static_cast<std::uint32_t>(size);
    return entry;
}

// A PNG of one white pixel.
std::vector<std::uint8_t> TinyPng()
{
    // Appends one chunk: the length of the data alone, the four letters of the type, the data,
    // then a CRC over type and data but not the length. Both numbers are written with the highest
    // byte first, as PNG requires.
    auto chunk = [](std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<std::uint8_t>(data.size() >> shift));
        std::vector<std::uint8_t> typed(type, type + 4);
        typed.insert(typed.end(), data.begin(), data.end());
        out.insert(out.end(), typed.begin(), typed.end());
        const auto crc = static_cast<std::uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size())));
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<std::uint8_t>(crc >> shift));
    };
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    chunk(png, "IHDR", {0, 0, 0, 1, 0, 0, 0, 1, 8, 2, 0, 0, 0});
    const std::array<std::uint8_t, 4> row = {0, 0xFF, 0xFF, 0xFF};
    std::vector<std::uint8_t> packed(compressBound(row.size()));
    uLongf packedSize = packed.size();
    // IDAT takes a zlib stream with header and checksum, so this is compress() and not the raw
    // deflate used for ZIP entries. `packedSize` goes in as the room available and comes back as
    // the size used.
    compress(packed.data(), &packedSize, row.data(), row.size());
    packed.resize(packedSize);
    chunk(png, "IDAT", packed);
    chunk(png, "IEND", {});
    return png;
}

// No content type of its own: the package's default for "png" covers it. Package gives it the id
// "img" that Picture and the shapes of OleEntriesAndShapes use.
Part ImagePart()
{
    return Part{"media/image.png", "image", "", "", TinyPng()};
}

ZipEntry Entry(const std::string& name, const std::string& xml)
{
    const std::string text = kDeclaration + xml;
    return ZipEntry{name, std::vector<std::uint8_t>(text.begin(), text.end())};
}

// A package of one main part with `body`, the parts beside it and any entries written as they are.
std::vector<ZipEntry> Package(const std::string& body, const std::vector<Part>& parts = {},
                              const std::string& rootAttributes = {}, std::vector<ZipEntry> raw = {})
{
    // Opens both relationship files: the package's own and the main document's.
    const std::string relationshipsOpen =
        std::string("<Relationships xmlns=\"") + kBase + "/package/2006/relationships\">";
    std::string types = std::string("<Types xmlns=\"") + kBase +
                        "/package/2006/content-types\"><Default Extension=\"rels\" "
                        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                        "<Default Extension=\"png\" ContentType=\"image/png\"/>"
                        "<Default Extension=\"bin\" "
                        "ContentType=\"application/vnd.openxmlformats-officedocument.oleObject\"/>"
                        "<Override PartName=\"/word/document.xml\" ContentType=\"" +
                        kWordTypes + "document.main+xml\"/>";
    std::string relationships = relationshipsOpen;
    std::vector<ZipEntry> entries;
    // The ids depend on the order of `parts`: the part at index 2 gets "p2", and an image or
    // object also uses up an index. A body that refers to "p0" needs its header first in the list.
    // As "img" and "ole" are fixed, a package can hold one part of each of these kinds.
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const Part& part = parts[i];
        if (!part.contentType.empty())
            types += "<Override PartName=\"/word/" + part.name + "\" ContentType=\"" + kWordTypes +
                     part.contentType + "+xml\"/>";
        const std::string id = part.relationshipType == "image"       ? "img"
                               : part.relationshipType == "oleObject" ? "ole"
                                                                      : "p" + std::to_string(i);
        relationships += "<Relationship Id=\"" + id + "\" Type=\"" + kRelationships + part.relationshipType +
                         "\" Target=\"" + part.name + "\"/>";
        // The bytes win over the XML. A part with neither is declared here, while its entry has to
        // come from `raw`, as the style part of InflatedStyles does.
        if (!part.bytes.empty())
            entries.push_back(ZipEntry{"word/" + part.name, part.bytes});
        else if (!part.xml.empty()) // else among the raw entries
            entries.push_back(Entry("word/" + part.name, part.xml));
    }
    entries.push_back(Entry("[Content_Types].xml", types + "</Types>"));
    entries.push_back(
        Entry("_rels/.rels", relationshipsOpen + "<Relationship Id=\"main\" Type=\"" + kRelationships +
                                 "officeDocument\" Target=\"word/document.xml\"/></Relationships>"));
    entries.push_back(Entry("word/_rels/document.xml.rels", relationships + "</Relationships>"));
    // The last entry before the raw ones. InflatedText and InflatedParagraphs rely on this when
    // they remove the main part with pop_back, so a new entry must go in above this one.
    entries.push_back(
        Entry("word/document.xml", "<w:document " + Namespaces() + rootAttributes + "><w:body>" + body +
                                       "<w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/></w:sectPr>"
                                       "</w:body></w:document>"));
    // Moved, because the stream of a bomb may be large.
    for (ZipEntry& entry : raw)
        entries.push_back(std::move(entry));
    return entries;
}

// The start tag of a part's root with all the namespaces; the caller writes the matching end tag.
std::string Root(const char* name)
{
    return std::string("<w:") + name + " " + Namespaces() + ">";
}

// 1: namespace declarations in scope of every captured text box.
std::vector<ZipEntry> NamespacesAndTextBoxes(std::size_t n)
{
    std::string declarations;
    // Each declaration begins with a space, because Package puts this text directly after the last
    // attribute of Namespaces(). With n = 3000 there are 3000 declarations and 3000 boxes, so work
    // done for each pair would come to 9 million steps.
    for (std::size_t i = 0; i < n; ++i)
        declarations += " xmlns:n" + std::to_string(i) + "=\"urn:bench:n" + std::to_string(i) + "\"";
    return Package(Repeat(n, "<w:p>" + TextBox("") + "</w:p>"), {}, declarations);
}

// 2: many sections that refer to one header with a long part name.
std::vector<ZipEntry> SectionsWithLongHeaderName(std::size_t n)
{
    // The name has 20005 characters, and 20010 with "word/", which still fits the 16-bit name
    // length of a ZIP entry. Copying it for each of 10000 sections would move about 200 million
    // characters.
    const Part header{"h" + std::string(20000, 'h') + ".xml", "header", "header",
                      Root("hdr") + Paragraph("head") + "</w:hdr>"};
    return Package(Repeat(n, Paragraph() + Section("<w:headerReference w:type=\"default\" r:id=\"p0\"/>")),
                   {header});
}

// 3: a header part that gives nothing (a footer's root), inherited by every later section.
std::vector<ZipEntry> SectionsInheritingAnEmptyHeader(std::size_t n)
{
    // Declared and referred to as a header, but with the root w:ftr. Its 10 * n paragraphs make a
    // repeated read costly: at n = 2000, reading 20000 paragraphs for each section would mean 40
    // million.
    const Part header{"header1.xml", "header", "header",
                      Root("ftr") + Repeat(10 * n, Paragraph()) + "</w:ftr>"};
    // Only the first section names the header. Those after it have no reference, so each must look
    // back to an earlier section for one.
    return Package(Section("<w:headerReference w:type=\"default\" r:id=\"p0\"/>") +
                       Repeat(n, Paragraph() + Section("")),
                   {header});
}

// 4: one row of cells that widens the grid past the table's width again and again.
std::vector<ZipEntry> CellsWideningTheGrid(std::size_t n)
{
    // At 200 twips a cell, 25 cells fill the table's 5000 twips, and each one from the 26th on
    // goes past it. The table has no w:tblGrid, so the widths come from the cells alone.
    const std::string cell = "<w:tc><w:tcPr><w:tcW w:w=\"200\" w:type=\"dxa\"/></w:tcPr><w:p/></w:tc>";
    return Package("<w:tbl><w:tblPr><w:tblW w:w=\"5000\" w:type=\"dxa\"/></w:tblPr><w:tr>" + Repeat(n, cell) +
                   "</w:tr></w:tbl><w:p/>");
}

// 4, beside it: rows that each skip all but the last of many grid columns.
std::vector<ZipEntry> RowsSkippingColumns(std::size_t n)
{
    // `n` must be at least 1, since n - 1 is unsigned. The input grows with n, but the skipped
    // positions grow with its square: 16000 rows that each skip 15999 columns make about 256
    // million.
    const std::string row = "<w:tr><w:trPr><w:gridBefore w:val=\"" + std::to_string(n - 1) +
                            "\"/><w:wBefore w:w=\"1\" w:type=\"dxa\"/></w:trPr><w:tc><w:p/></w:tc></w:tr>";
    return Package("<w:tbl><w:tblGrid>" + Repeat(n, "<w:gridCol w:w=\"1\"/>") + "</w:tblGrid>" +
                   Repeat(n, row) + "</w:tbl><w:p/>");
}

// 5: two rows of many columns, the first column merged vertically.
std::vector<ZipEntry> WideVerticalMerge(std::size_t n)
{
    // The table ends the content, so an empty paragraph follows it, as in the other generators
    // whose body would end with a table.
    return Package(Table(2, n, {"<w:vMerge w:val=\"restart\"/>", "<w:vMerge/>"}) + "<w:p/>");
}

// 6: VML groups nested to a great depth.
std::vector<ZipEntry> NestedGroups(std::size_t n)
{
    // Only the end of a start tag: the loop below writes "<v:group" and the id in front of it.
    const std::string group = "style=\"position:absolute;left:0;top:0;width:100pt;height:100pt\" "
                              "coordsize=\"100,100\">";
    const std::string box = "<v:shape style=\"position:absolute;left:0;top:0;width:10pt;height:10pt\">"
                            "<v:textbox><w:txbxContent>" +
                            Paragraph("box") + "</w:txbxContent></v:textbox></v:shape>";
    // Each group named, so that the part does not compress like a bomb at four times the depth.
    std::string groups;
    // 7919 and 1000003 have no common factor, so the ids stay distinct for i below 1000003, well
    // past the 256000 levels at four times the count. They also do not simply count up: 126 gives
    // 997794 and 127 gives 5710.
    for (std::size_t i = 0; i < n; ++i)
        groups += "<v:group id=\"g" + std::to_string(i * 7919 % 1000003) + "\" " + group;
    return Package("<w:p><w:r><w:pict>" + groups + box + Repeat(n, "</v:group>") + "</w:pict></w:r></w:p>");
}

// 7: one embedded-object container with many shapes and as many object entries.
std::vector<ZipEntry> OleEntriesAndShapes(std::size_t n)
{
    // Writes the shapes numbered from `from` up to but not including `to`, so the two calls below
    // cover 0 to n - 1 without gap or overlap, also for an odd n.
    auto shapes = [](std::size_t from, std::size_t to) {
        std::string out;
        for (std::size_t i = from; i < to; ++i)
            out += "<v:shape id=\"s" + std::to_string(i) +
                   "\" style=\"width:10pt;height:10pt\"><v:imagedata r:id=\"img\"/></v:shape>";
        return out;
    };
    std::string entries;
    for (std::size_t i = 0; i < n; ++i)
        entries += "<o:OLEObject Type=\"Embed\" ProgID=\"Package\" ShapeID=\"s" + std::to_string(i) +
                   "\" DrawAspect=\"Content\" r:id=\"ole\"/>";
    // Written through `bytes`, and typed by the package's default for "bin". All the object
    // entries share this one part through the id "ole".
    const Part object{"embeddings/object.bin", "oleObject", "", "", std::vector<std::uint8_t>(512, 0)};
    // Half the shapes come before the entries and half after. With n = 4, entries s0 and s1 refer
    // back to shapes already read, while s2 and s3 name shapes still to come.
    return Package("<w:p><w:r><w:object>" + shapes(0, n / 2) + entries + shapes(n / 2, n) +
                       "</w:object></w:r></w:p>",
                   {ImagePart(), object});
}

// 8: a style with many tab stops, used by many paragraphs.
std::vector<ZipEntry> StyleTabsTimesParagraphs(std::size_t n)
{
    std::string tabs;
    // Positions run from 1 to 2 * n, rising and distinct, so no tab stop repeats another. At n =
    // 200000 the style has 400000 stops; copying them into each paragraph would mean 80 billion.
    for (std::size_t i = 0; i < 2 * n; ++i)
        tabs += "<w:tab w:val=\"left\" w:pos=\"" + std::to_string(i + 1) + "\"/>";
    const Part styles{"styles.xml", "styles", "styles",
                      Root("styles") +
                          "<w:style w:type=\"paragraph\" w:styleId=\"Tabbed\"><w:name w:val=\"Tabbed\"/>"
                          "<w:pPr><w:tabs>" +
                          tabs + "</w:tabs></w:pPr></w:style></w:styles>"};
    // The paragraphs hold no tabs of their own and get them through the style alone.
    return Package(Repeat(n, "<w:p><w:pPr><w:pStyle w:val=\"Tabbed\"/></w:pPr>" + Text("{i}") + "</w:p>"),
                   {styles});
}

// The name is "h" and the number; LinksAndMergedTables builds its anchors by the same rule, so the
// two must change together. The content may be empty, which leaves start and end side by side.
std::string Bookmark(std::size_t i, const std::string& content)
{
    const std::string id = std::to_string(i);
    return "<w:bookmarkStart w:id=\"" + id + "\" w:name=\"h" + id + "\"/>" + content +
           "<w:bookmarkEnd w:id=\"" + id + "\"/>";
}

// 9: bookmarked headings, each followed by a small table with a merged cell.
std::vector<ZipEntry> BookmarksAndMergedTables(std::size_t n)
{
    std::string body;
    for (std::size_t i = 0; i < n; ++i)
        body += "<w:p>" + Bookmark(i, Text("Heading")) + "</w:p>" + MergedTable();
    return Package(body + "<w:p/>");
}

// 9: two-row tables with a bookmark between each.
std::vector<ZipEntry> TablesBetweenBookmarks(std::size_t n)
{
    std::string body;
    // The paragraph with the bookmark keeps each table apart from the next, and also ends the
    // body, so no closing paragraph is added.
    for (std::size_t i = 0; i < n; ++i)
        body += Table(2, 2) + "<w:p>" + Bookmark(i, "") + "</w:p>";
    return Package(body);
}

// 9: headings that link to their bookmarks, each followed by a merged table.
std::vector<ZipEntry> LinksAndMergedTables(std::size_t n)
{
    std::string body;
    // Each link leads to the bookmark in its own paragraph, which is already closed when the link
    // begins.
    for (std::size_t i = 0; i < n; ++i)
        body += "<w:p>" + Bookmark(i, Text("Heading")) + "<w:hyperlink w:anchor=\"h" + std::to_string(i) +
                "\">" + Text("link") + "</w:hyperlink></w:p>" + MergedTable();
    return Package(body + "<w:p/>");
}

// 10: inline pictures, then tables with a merged cell.
std::vector<ZipEntry> PicturesThenMergedTables(std::size_t n)
{
    std::string body;
    for (std::size_t i = 0; i < n; ++i)
        body += "<w:p>" + InlinePicture(i) + "</w:p>";
    // The numbered paragraph stands between each table and the next, and makes the repeated pieces
    // differ. The n pictures all show the one image part.
    return Package(body + Repeat(n, MergedTable() + Paragraph("{i}")), {ImagePart()});
}

// 10: floating text boxes, then tables with a merged cell.
std::vector<ZipEntry> TextBoxesThenMergedTables(std::size_t n)
{
    // The style ends with a semicolon because TextBox puts the width right after it.
    return Package(Repeat(n, "<w:p>" + Text("{i}") +
                                 TextBox("position:absolute;margin-left:10pt;margin-top:10pt;") + "</w:p>") +
                   Repeat(n, MergedTable() + Paragraph("{i}")));
}

// 10: paragraphs of their own formats between tables with a merged cell.
std::vector<ZipEntry> FormatsBetweenMergedTables(std::size_t n)
{
    std::string body;
    // The two indents together are different for each i: 12345 gives left 2345 and right 2.
    // Neither value alone would do, since the left one repeats after 5000 paragraphs.
    for (std::size_t i = 0; i < n; ++i)
        body += "<w:p><w:pPr><w:ind w:left=\"" + std::to_string(i % 5000) + "\" w:right=\"" +
                std::to_string(i / 5000) + "\"/></w:pPr>" + Text("x") + "</w:p>" + MergedTable();
    return Package(body + "<w:p/>");
}

// 10: long rows of cells that each hold a nested table (a row must fit in a text block).
std::vector<ZipEntry> NestedTablesInLongRows(std::size_t n)
{
    // The style name differs from cell to cell within a row; the count starts again at 0 in the
    // next row. The package has no style part, so the names refer to no definition in it.
    const std::string cell = "<w:tc><w:tcPr><w:tcW w:w=\"900\" w:type=\"dxa\"/></w:tcPr><w:tbl><w:tblPr>"
                             "<w:tblStyle w:val=\"T{i}\"/></w:tblPr><w:tr><w:tc>" +
                             Paragraph() + "</w:tc></w:tr></w:tbl><w:p/></w:tc>";
    constexpr std::size_t kRow = 32000;
    std::string rows;
    // Full rows and then the rest: 70000 cells become rows of 32000, 32000 and 6000, and n = 0
    // gives no row.
    for (std::size_t done = 0; done < n; done += kRow)
        rows += "<w:tr>" + Repeat(std::min(kRow, n - done), cell) + "</w:tr>";
    return Package("<w:tbl><w:tblPr/>" + rows + "</w:tbl><w:p/>");
}

// 11: floating pictures placed and sized at the ends of the EMU range.
std::vector<ZipEntry> ExtremeEmuOffsets(std::size_t n)
{
    // The largest and smallest signed 64-bit numbers, one that is 317 below the largest, and 2 to
    // the power 62. Adding 318 to the third or doubling the fourth leaves the 64-bit range. They
    // are strings because they are pasted into the XML as they stand.
    const std::array<const char*, 4> values = {"9223372036854775807", "-9223372036854775808",
                                               "9223372036854775490", "4611686018427387904"};
    std::string body;
    for (std::size_t i = 0; i < n; ++i) {
        // The values take turns, and one value serves both offsets and the width of a picture, so
        // widths are negative too. The height keeps its ordinary size.
        const std::string value = values[i % values.size()];
        body += "<w:p><w:r><w:drawing><wp:anchor simplePos=\"0\" relativeHeight=\"1\" behindDoc=\"0\" "
                "locked=\"0\" "
                "layoutInCell=\"1\" allowOverlap=\"1\"><wp:simplePos x=\"0\" y=\"0\"/><wp:positionH "
                "relativeFrom=\"page\"><wp:posOffset>" +
                value +
                "</wp:posOffset></wp:positionH><wp:positionV "
                "relativeFrom=\"page\"><wp:posOffset>" +
                value + "</wp:posOffset></wp:positionV><wp:extent cx=\"" + value +
                "\" cy=\"95250\"/><wp:wrapNone/><wp:docPr id=\"" + std::to_string(i + 1) + "\" name=\"p\"/>" +
                Picture(i) + "</wp:anchor></w:drawing></w:r></w:p>";
    }
    return Package(body, {ImagePart()});
}

constexpr std::size_t kMiB = 1 << 20;

// 12: a style part that inflates to `n` MiB of white space.
std::vector<ZipEntry> InflatedStyles(std::size_t n)
{
    // The part is listed with empty XML so that Package declares it but leaves its entry to the
    // bomb. The white space lies between the root's tags, so the part remains well-formed. Four
    // times the count of 256 is 1 GiB, within Bomb's limit.
    return Package(Paragraph(), {Part{"styles.xml", "styles", "styles", ""}}, {},
                   {Bomb("word/styles.xml", Root("styles"), std::string(kMiB, ' '), n, "</w:styles>")});
}

// 12: one text run of `n` MiB.
std::vector<ZipEntry> InflatedText(std::size_t n)
{
    std::vector<ZipEntry> entries = Package("");
    // Removes the plain word/document.xml, which Package puts last when it is given no raw
    // entries; the bomb takes its name and place.
    entries.pop_back();
    entries.push_back(Bomb("word/document.xml", "<w:document " + Namespaces() + "><w:body><w:p><w:r><w:t>",
                           std::string(kMiB, 'a'), n, "</w:t></w:r></w:p></w:body></w:document>"));
    return entries;
}

// 12: a main part of `n` MiB of empty paragraphs.
std::vector<ZipEntry> InflatedParagraphs(std::size_t n)
{
    std::vector<ZipEntry> entries = Package("");
    entries.pop_back();
    // The fill is a whole number of six-character tags, so copies join without a broken one:
    // 1048576 / 6 gives 174762 paragraphs, and 256 fills give 44739072.
    entries.push_back(Bomb("word/document.xml", "<w:document " + Namespaces() + "><w:body>",
                           Repeat(kMiB / 6, "<w:p/>"), n, "</w:body></w:document>"));
    return entries;
}

// 13: one outer table whose rows each hold a nested table.
std::vector<ZipEntry> ManyNestedTables(std::size_t n)
{
    // The cell has a paragraph after its nested table, as a cell must end with one. Only this
    // paragraph is numbered; the nested tables are all alike.
    return Package("<w:tbl><w:tblPr/>" +
                   Repeat(n, "<w:tr><w:tc>" + Table(1, 1) + Paragraph("{i}") + "</w:tc></w:tr>") +
                   "</w:tbl><w:p/>");
}

// 13: a header part of its own for every section.
std::vector<ZipEntry> ManyHeaders(std::size_t n)
{
    std::vector<Part> parts;
    std::string body;
    // The header with index i is also part i of the package, so its id is "p" and i. Together with
    // the four fixed entries, 64000 headers make 64004 entries.
    for (std::size_t i = 0; i < n; ++i) {
        parts.push_back(Part{"header" + std::to_string(i) + ".xml", "header", "header",
                             Root("hdr") + Paragraph("head") + "</w:hdr>"});
        body += Paragraph() +
                Section("<w:headerReference w:type=\"default\" r:id=\"p" + std::to_string(i) + "\"/>");
    }
    return Package(body, parts);
}

// 13: tables nested far past the depth the import allows.
std::vector<ZipEntry> DeeplyNestedTables(std::size_t n)
{
    // Opens n tables, each inside the cell of the one before, and then closes them from the inside
    // out. The empty paragraph in the middle ends the innermost cell, and the one after each
    // closed table ends the cell around it or, at the last, the body.
    return Package(Repeat(n, "<w:tbl><w:tr><w:tc>" + Paragraph("{i}")) + "<w:p/>" +
                   Repeat(n, "</w:tc></w:tr></w:tbl><w:p/>"));
}

} // namespace

// Cells have no properties, and their text names their place: row 3, column 1 holds "cell 3.1".
// The whole body is built as one string before Package copies it into an entry, so memory grows
// with the number of cells.
std::vector<ZipEntry> MakePlainTable(std::size_t rows, std::size_t columns)
{
    std::string body =
        "<w:tbl><w:tblPr/><w:tblGrid>" + Repeat(columns, "<w:gridCol w:w=\"1800\"/>") + "</w:tblGrid>";
    for (std::size_t row = 0; row < rows; ++row) {
        body += "<w:tr>";
        for (std::size_t column = 0; column < columns; ++column)
            body += "<w:tc>" + Paragraph("cell " + std::to_string(row) + "." + std::to_string(column)) +
                    "</w:tc>";
        body += "</w:tr>";
    }
    return Package(body + "</w:tbl><w:p/>");
}

// The table is built on the first call and then shared. It holds pointers to the generators, so no
// package exists until a caller runs `make`. An expected result other than 0 means that the import
// is meant to stop with that code: 4 for the three bombs, 9 for the merged rows too long for a
// text block and for the deeply nested tables.
const std::vector<Construct>& Constructs()
{
    static const std::vector<Construct> constructs = {
        {"c1-namespaces", "namespace declarations and text boxes", 3000, false, 0, NamespacesAndTextBoxes},
        {"c2-section-names", "sections naming one long header part", 10000, false, 0,
         SectionsWithLongHeaderName},
        {"c3-empty-header", "sections inheriting a header that gives nothing, its paragraphs /10", 2000,
         false, 0, SectionsInheritingAnEmptyHeader},
        {"c4-grid-widths",
         "cells of one row widening the grid (judged at 4x: a text block holds no longer row)", 16000, true,
         0, CellsWideningTheGrid},
        {"c4-grid-before", "rows skipping all but the last of as many grid columns", 16000, false, 0,
         RowsSkippingColumns},
        {"c5-merge-strips", "columns of two rows, the first merged (a row too long for a text block: 9)",
         32000, false, 9, WideVerticalMerge},
        {"c6-nested-groups", "levels of nested groups", 64000, false, 0, NestedGroups},
        {"c7-ole-objects", "object entries and shapes in one container", 80000, false, 0,
         OleEntriesAndShapes},
        {"c8-style-tabs", "paragraphs of a style with twice as many tab stops", 200000, false, 0,
         StyleTabsTimesParagraphs},
        {"c9-bookmarked-tables", "bookmarked headings, each before a merged table", 16000, false, 0,
         BookmarksAndMergedTables},
        {"c9-tables-bookmarks", "two-row tables with a bookmark between each", 16000, false, 0,
         TablesBetweenBookmarks},
        {"c9-linked-tables", "linked bookmarked headings, each before a merged table", 8000, false, 0,
         LinksAndMergedTables},
        {"c10-pictures-tables", "pictures, then as many merged tables", 16000, false, 0,
         PicturesThenMergedTables},
        {"c10-boxes-tables", "floating text boxes, then as many merged tables", 16000, false, 0,
         TextBoxesThenMergedTables},
        {"c10-formats-tables", "paragraph formats between merged tables", 16000, false, 0,
         FormatsBetweenMergedTables},
        {"c10-nested-rows", "cells of rows of 32000, each holding a table", 32000, false, 0,
         NestedTablesInLongRows},
        {"c11-emu-extremes", "floating pictures at the ends of the EMU range", 2000, false, 0,
         ExtremeEmuOffsets},
        {"c12-bomb-styles", "MiB of white space in the style part", 256, true, 4, InflatedStyles},
        {"c12-bomb-text", "MiB of one text run", 256, true, 4, InflatedText},
        {"c12-bomb-paragraphs", "MiB of empty paragraphs", 256, true, 4, InflatedParagraphs},
        {"c13-nested-tables", "rows of one table, each holding a table", 64000, false, 0, ManyNestedTables},
        {"c13-headers", "sections, each with a header part (4x stays below the archive's 65535 entries)",
         16000, false, 0, ManyHeaders},
        {"c13-deep-tables", "levels of nested tables", 400000, false, 9, DeeplyNestedTables},
    };
    return constructs;
}

} // namespace bench
