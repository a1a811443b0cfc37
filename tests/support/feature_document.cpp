/*
 * Builds DOCX packages in memory that together use text formatting, lists, tables, fields and
 * pictures. Each content function returns body XML, and Document wraps it with shared styles,
 * numbering, fonts, a header, a footer and two sections before DocxBuilder packs it. The pieces
 * are tied together by plain strings: style ids, numbering ids, bookmark names and relationship
 * ids must match between the functions. ComparablePackage works the other way, unpacking an
 * archive into a map of part names to contents with its numbered relationship ids made uniform, so
 * that two packages can be compared.
 */
#include "feature_document.h"

#include "docx_builder.h"
#include "object_builder.h"
#include "package/zip/zip_package.h"

#include <zlib.h>

#include <stdexcept>
#include <string_view>

// A PNG of 2 by 2 pixels, made here so that the package holds a picture that decodes.
std::string SmallPng()
{
    // The signature holds no zero byte, so the literal's own length is right. The data further
    // down does contain zeros and needs explicit lengths.
    std::string png = "\x89PNG\r\n\x1A\n";
    // PNG stores integers with the highest byte first: 13 is written as 00 00 00 0D.
    auto put32 = [](std::string& to, std::uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8)
            to.push_back(static_cast<char>(value >> shift));
    };
    // The length counts the data alone, while the checksum covers the type and the data but not
    // the length. That is why body is put together before either is used.
    auto chunk = [&](const char* type, const std::string& data) {
        put32(png, static_cast<std::uint32_t>(data.size()));
        const std::string body = std::string(type, 4) + data;
        png += body;
        put32(png, static_cast<std::uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(body.data()),
                                                    static_cast<uInt>(body.size()))));
    };
    // Width 2, height 2, 8-bit RGB.
    chunk("IHDR", std::string("\0\0\0\2\0\0\0\2\x08\x02\0\0\0", 13));
    // Each row is one filter byte followed by two pixels of three bytes, so 2 * (1 + 2 * 3) = 14
    // bytes. A different width or height in the header needs a matching change here.
    const std::string rows("\0\xFF\0\0\0\xFF\0\0\0\0\xFF\x80\x80\x80", 14);
    std::string deflated(compressBound(static_cast<uLong>(rows.size())), '\0');
    // Goes in as the room available, the worst case from compressBound, and comes back as the
    // number of bytes written. Without the resize below, the chunk would carry padding after the
    // zlib stream.
    uLongf size = static_cast<uLongf>(deflated.size());
    compress(reinterpret_cast<Bytef*>(deflated.data()), &size, reinterpret_cast<const Bytef*>(rows.data()),
             static_cast<uLong>(rows.size()));
    deflated.resize(size);
    chunk("IDAT", deflated);
    chunk("IEND", "");
    return png;
}

namespace {

// The ids Heading1, ListBullet, Strong and Grid are named by the content functions below.
// ListBullet brings its own numbering through numId 1, and Grid makes the first row bold. Font
// sizes are in half points, so 22 is 11 pt; spacing is in twentieths of a point, so 200 is 10 pt.
const char* const kStyles =
    "<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Calibri\" w:hAnsi=\"Calibri\"/><w:sz "
    "w:val=\"22\"/>"
    "</w:rPr></w:rPrDefault><w:pPrDefault><w:pPr><w:spacing w:after=\"200\"/></w:pPr></w:pPrDefault>"
    "</w:docDefaults>"
    "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/>"
    "<w:basedOn w:val=\"Normal\"/><w:next w:val=\"Normal\"/><w:pPr><w:keepNext/><w:outlineLvl w:val=\"0\"/>"
    "</w:pPr><w:rPr><w:b/><w:color w:val=\"365F91\"/><w:sz w:val=\"28\"/></w:rPr></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"ListBullet\"><w:name w:val=\"List Bullet\"/>"
    "<w:basedOn w:val=\"Normal\"/><w:pPr><w:numPr><w:numId w:val=\"1\"/></w:numPr></w:pPr></w:style>"
    "<w:style w:type=\"character\" w:styleId=\"Strong\"><w:name w:val=\"Strong\"/><w:rPr><w:b/></w:rPr>"
    "</w:style>"
    "<w:style w:type=\"table\" w:styleId=\"Grid\"><w:name w:val=\"Table Grid\"/><w:tblPr><w:tblBorders>"
    "<w:top w:val=\"single\" w:sz=\"4\"/><w:bottom w:val=\"single\" w:sz=\"4\"/><w:insideH w:val=\"single\" "
    "w:sz=\"4\"/></w:tblBorders></w:tblPr><w:tblStylePr w:type=\"firstRow\"><w:rPr><w:b/></w:rPr>"
    "</w:tblStylePr></w:style>";

// Two definitions and three lists that use them. List 1 takes the bullet definition, which is
// abstract number 1; lists 2 and 3 share the multilevel one, abstract number 0, with list 3
// starting at 5. The schema wants the abstract definitions before the lists that refer to them.
std::string Numbering()
{
    std::string levels;
    for (int i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i);
        // Levels count from 0 but the placeholders in the level text count from 1: level 1 has the
        // text %2., lower-case letters and a left indent of 720 * 2 = 1440.
        levels += "<w:lvl w:ilvl=\"" + n + "\"><w:start w:val=\"1\"/><w:numFmt w:val=\"" +
                  (i == 1 ? "lowerLetter" : "decimal") + "\"/><w:lvlText w:val=\"%" + std::to_string(i + 1) +
                  ".\"/><w:lvlJc w:val=\"left\"/><w:pPr><w:ind w:left=\"" + std::to_string(720 * (i + 1)) +
                  "\" w:hanging=\"360\"/></w:pPr></w:lvl>";
    }
    return "<w:abstractNum w:abstractNumId=\"0\"><w:multiLevelType w:val=\"multilevel\"/>" + levels +
           "</w:abstractNum><w:abstractNum w:abstractNumId=\"1\"><w:lvl w:ilvl=\"0\"><w:numFmt "
           "w:val=\"bullet\"/>"
           "<w:lvlText w:val=\"\xE2\x80\xA2\"/><w:rPr><w:rFonts w:ascii=\"Symbol\" "
           "w:hAnsi=\"Symbol\"/></w:rPr>"
           "</w:lvl></w:abstractNum><w:num w:numId=\"1\"><w:abstractNumId w:val=\"1\"/></w:num>"
           "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"0\"/></w:num><w:num w:numId=\"3\"><w:abstractNumId "
           "w:val=\"0\"/><w:lvlOverride w:ilvl=\"0\"><w:startOverride w:val=\"5\"/></w:lvlOverride></w:num>";
}

// All three arguments are inserted as raw XML, so the text must already be escaped. Empty
// properties leave empty w:pPr and w:rPr elements, which are valid. Spaces at the ends of the text
// are preserved.
std::string Paragraph(const std::string& text, const std::string& properties = "",
                      const std::string& runProperties = "")
{
    return "<w:p><w:pPr>" + properties + "</w:pPr><w:r><w:rPr>" + runProperties +
           "</w:rPr><w:t xml:space=\"preserve\">" + text + "</w:t></w:r></w:p>";
}

// Mixes formatting from a paragraph style, from a character style and set directly on a run, with
// characters of two and three UTF-8 bytes, a tab and a line break. Indents and tab positions are
// in twentieths of a point: 720 is half an inch.
std::string Text()
{
    return Paragraph("A heading", "<w:pStyle w:val=\"Heading1\"/>") +
           "<w:p><w:r><w:t xml:space=\"preserve\">Plain, </w:t></w:r><w:r><w:rPr><w:rStyle w:val=\"Strong\"/>"
           "</w:rPr><w:t>strong</w:t></w:r><w:r><w:rPr><w:i/><w:u w:val=\"single\"/><w:color "
           "w:val=\"C00000\"/>"
           "<w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\"/><w:sz w:val=\"28\"/></w:rPr><w:t "
           "xml:space=\"preserve\">"
           " and more\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC</w:t></w:r><w:r><w:tab/><w:t>tabbed</w:t><w:br/>"
           "<w:t>broken</w:t></w:r></w:p>" +
           Paragraph("Centred and indented.",
                     "<w:jc w:val=\"center\"/><w:ind w:left=\"720\" w:firstLine=\"360\"/><w:tabs><w:tab "
                     "w:val=\"right\" w:pos=\"8640\"/></w:tabs><w:shd w:val=\"clear\" w:fill=\"DDEEFF\"/>",
                     "<w:highlight w:val=\"yellow\"/>");
}

std::string Lists()
{
    auto item = [](const char* text, int num, int level) {
        return Paragraph(text, "<w:numPr><w:ilvl w:val=\"" + std::to_string(level) + "\"/><w:numId w:val=\"" +
                                   std::to_string(num) + "\"/></w:numPr>");
    };
    // The labels to expect are 1., a., 2. and 5.: the second item is one level down, the third
    // goes on counting in list 2, and the fourth is in list 3 with its start override. The last
    // paragraph has no numbering of its own and gets its bullet through the style.
    return item("One", 2, 0) + item("One a", 2, 1) + item("Two", 2, 0) + item("Five", 3, 0) +
           Paragraph("A bullet by its style", "<w:pStyle w:val=\"ListBullet\"/>");
}

std::string Table()
{
    // The extra properties follow the width inside w:tcPr. The cell gets a paragraph even for
    // empty text, because a table cell must hold at least one.
    auto cell = [](const std::string& text, int width, const std::string& properties = "") {
        return "<w:tc><w:tcPr><w:tcW w:w=\"" + std::to_string(width) + "\" w:type=\"dxa\"/>" + properties +
               "</w:tcPr>" + Paragraph(text) + "</w:tc>";
    };
    // Three grid columns of 2000 make the table's 6000, and the cells of each outer row add up to
    // the same: 2000 + 4000 in the first, where one cell spans two columns, and three times 2000
    // in the others. A vMerge without a value continues the cell above that says restart. The
    // paragraph after the inner table is needed, since a cell may not end with a table.
    return "<w:tbl><w:tblPr><w:tblStyle w:val=\"Grid\"/><w:tblW w:w=\"6000\" w:type=\"dxa\"/><w:tblLook "
           "w:firstRow=\"1\"/></w:tblPr><w:tblGrid><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"2000\"/>"
           "<w:gridCol w:w=\"2000\"/></w:tblGrid><w:tr><w:trPr><w:tblHeader/></w:trPr>" +
           cell("Head", 2000) + cell("Spanning", 4000, "<w:gridSpan w:val=\"2\"/>") + "</w:tr><w:tr>" +
           cell("Merged", 2000, "<w:vMerge w:val=\"restart\"/>") +
           cell("B2", 2000, "<w:shd w:val=\"clear\" w:fill=\"FFEEAA\"/>") + cell("C2", 2000) +
           "</w:tr><w:tr>" + cell("", 2000, "<w:vMerge/>") +
           cell("B3", 2000, "<w:vAlign w:val=\"center\"/>") +
           "<w:tc><w:tcPr><w:tcW w:w=\"2000\" w:type=\"dxa\"/></w:tcPr><w:tbl><w:tblPr><w:tblW w:w=\"0\" "
           "w:type=\"auto\"/></w:tblPr><w:tblGrid><w:gridCol w:w=\"1500\"/></w:tblGrid><w:tr>" +
           cell("Inner", 1500) + "</w:tr></w:tbl>" + Paragraph("After the inner table") +
           "</w:tc></w:tr></w:tbl>";
}

std::string Fields()
{
    // Shows both forms of a field: fldSimple, and the sequence of begin, instruction, separate,
    // result and end, whose markers have to stay balanced. The bookmark Target is used by the
    // inner link and by the REF field, so renaming it means changing all three. The external link
    // needs the relationship rIdLink that Document adds.
    return "<w:p><w:r><w:t xml:space=\"preserve\">Page </w:t></w:r><w:fldSimple w:instr=\" PAGE \"><w:r>"
           "<w:t>1</w:t></w:r></w:fldSimple><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText "
           "xml:space=\"preserve\"> NUMPAGES </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/>"
           "</w:r><w:r><w:t>3</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>"
           "<w:p><w:bookmarkStart w:id=\"0\" w:name=\"Target\"/><w:r><w:t>Bookmarked</w:t></w:r>"
           "<w:bookmarkEnd w:id=\"0\"/></w:p>"
           "<w:p><w:hyperlink r:id=\"rIdLink\"><w:r><w:t>An external link</w:t></w:r></w:hyperlink>"
           "<w:hyperlink w:anchor=\"Target\"><w:r><w:t>an inner one</w:t></w:r></w:hyperlink></w:p>"
           "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> "
           "REF "
           "Target \\h </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>A "
           "reference</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>"
           "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> "
           "FORMTEXT </w:instrText></w:r><w:r><w:fldChar "
           "w:fldCharType=\"separate\"/></w:r><w:r><w:t>typed</w:t>"
           "</w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>";
}

// Replaces the first occurrence only. If the text is not found, std::string::replace throws
// std::out_of_range, so a mistyped id does not go unnoticed.
std::string Replace(std::string text, std::string_view what, std::string_view with)
{
    text.replace(text.find(what), what.size(), with);
    return text;
}

// Needs a package built with withPictures set, because rIdImage, rIdMetafile and rIdObject are
// defined only there.
std::string Pictures()
{
    // Shared by the inline and the floating picture, and by the metafile with its relationship id
    // exchanged. Extents are in EMU, 914400 to the inch, so the picture is 1 by 0.5 inch. The
    // embedded object below has the same size in other units: 72 by 36 pt, and 1440 by 720
    // twentieths of a point.
    const std::string graphic =
        "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic>"
        "<pic:nvPicPr><pic:cNvPr id=\"0\" name=\"image1.png\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill>"
        "<a:blip r:embed=\"rIdImage\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm>"
        "<a:off x=\"0\" y=\"0\"/><a:ext cx=\"914400\" cy=\"457200\"/></a:xfrm><a:prstGeom prst=\"rect\">"
        "<a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData></a:graphic>";
    return "<w:p><w:r><w:t xml:space=\"preserve\">Inline </w:t></w:r><w:r><w:drawing><wp:inline>"
           "<wp:extent cx=\"914400\" cy=\"457200\"/><wp:docPr id=\"1\" name=\"Picture 1\"/>" +
           graphic +
           "</wp:inline></w:drawing></w:r></w:p>"
           // A metafile, whose own header the import reads for its preview.
           "<w:p><w:r><w:drawing><wp:inline><wp:extent cx=\"914400\" cy=\"457200\"/>"
           "<wp:docPr id=\"3\" name=\"Picture 3\"/>" +
           Replace(graphic, "rIdImage", "rIdMetafile") +
           "</wp:inline></w:drawing></w:r></w:p>"
           "<w:p><w:r><w:drawing><wp:anchor distT=\"0\" distB=\"0\" distL=\"114300\" distR=\"114300\" "
           "simplePos=\"0\" relativeHeight=\"1\" behindDoc=\"0\" locked=\"0\" layoutInCell=\"1\" "
           "allowOverlap=\"1\"><wp:simplePos x=\"0\" y=\"0\"/><wp:positionH relativeFrom=\"column\">"
           "<wp:posOffset>635000</wp:posOffset></wp:positionH><wp:positionV relativeFrom=\"paragraph\">"
           "<wp:posOffset>0</wp:posOffset></wp:positionV><wp:extent cx=\"914400\" cy=\"457200\"/>"
           "<wp:wrapSquare wrapText=\"bothSides\"/><wp:docPr id=\"2\" name=\"Picture 2\"/>" +
           graphic +
           "</wp:anchor></w:drawing></w:r><w:r><w:t>Floating</w:t></w:r></w:p>"
           "<w:p><w:r><w:pict><v:shape id=\"tb\" type=\"#_x0000_t202\" "
           "style=\"position:absolute;margin-left:0;"
           "margin-top:0;width:144pt;height:72pt\"><v:textbox><w:txbxContent><w:p><w:r><w:t>Boxed</w:t></w:r>"
           "</w:p></w:txbxContent></v:textbox><w10:wrap type=\"square\"/></v:shape></w:pict></w:r></w:p>"
           // An embedded object whose PNG preview is decoded and drawn into its cached presentation.
           "<w:p><w:r><w:object w:dxaOrig=\"1440\" w:dyaOrig=\"720\"><v:shape id=\"ole1\" "
           "style=\"width:72pt;height:36pt\"><v:imagedata r:id=\"rIdImage\"/></v:shape><o:OLEObject "
           "Type=\"Embed\" ProgID=\"Package\" ShapeID=\"ole1\" DrawAspect=\"Content\" ObjectID=\"_1\" "
           "r:id=\"rIdObject\"/></w:object></w:r></w:p>";
}

// Sizes are in twentieths of a point: 12240 by 15840 is 8.5 by 11 inches, and the margins are one
// inch. Both sections use this text, so their pages are alike.
const char* const kSection =
    "<w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" "
    "w:bottom=\"1440\" w:left=\"1440\" w:header=\"720\" w:footer=\"720\" w:gutter=\"0\"/>";

// The parts that every document of the set has, with the given body content.
std::vector<std::uint8_t> Document(const std::string& content, bool withPictures)
{
    DocxBuilder docx;
    docx.Styles(kStyles).Numbering(Numbering());
    docx.FontTable("<w:font w:name=\"Calibri\"><w:charset w:val=\"00\"/><w:family w:val=\"swiss\"/></w:font>"
                   "<w:font w:name=\"Arial\"><w:charset w:val=\"00\"/></w:font>");
    docx.CoreProperties("<dc:title>Every feature</dc:title><dc:creator>Tests</dc:creator>");
    // The builder numbers the relationships as they are added: styles, numbering and fonts come
    // first, so the header gets rIdPart4 and the footer rIdPart5. Only the second section refers
    // to them, which leaves the first without a header or footer.
    const std::string header = docx.AddHeader(Paragraph("The header"));
    const std::string footer =
        docx.AddFooter("<w:p><w:fldSimple w:instr=\" PAGE \"><w:r><w:t>1</w:t></w:r></w:fldSimple></w:p>");
    // Marked external so that the target is read as an address outside the package and not as the
    // name of a part.
    docx.MainRelationship("rIdLink", "hyperlink", "http://example.com/a%20b", true);
    // Parts and relationships are added together, so a document without pictures carries no unused
    // media.
    if (withPictures) {
        // Needs no content type, as Build writes a default for png. The metafile and the object
        // have extensions without one and pass theirs.
        docx.Part("word/media/image1.png", SmallPng());
        // The target is relative to the main part's folder, so this means word/media/image1.png.
        docx.MainRelationship("rIdImage", "image", "media/image1.png");
        // A metafile header and no records.
        docx.Part("word/media/image2.wmf", std::string("\x01\x00\x09\x00\x00\x03", 6) + std::string(12, '\0'),
                  "image/x-wmf");
        docx.MainRelationship("rIdMetafile", "image", "media/image2.wmf");
        const Bytes object = SmallCompoundFile(u"Contents", Bytes(700, 0x5A));
        docx.Part("word/embeddings/oleObject1.bin", std::string(object.begin(), object.end()),
                  "application/vnd.openxmlformats-officedocument.oleObject");
        docx.MainRelationship("rIdObject", "oleObject", "embeddings/oleObject1.bin");
    }
    // Two sections: the first ends in a paragraph, the second with the body.
    docx.Body(content + "<w:p><w:pPr><w:sectPr>" + kSection + "</w:sectPr></w:pPr></w:p>" +
              Paragraph("The second section") + "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"" +
              header + "\"/><w:footerReference w:type=\"default\" r:id=\"" + footer + "\"/>" + kSection +
              "</w:sectPr>");
    return docx.Build();
}

} // namespace

std::vector<std::uint8_t> FeatureDocument()
{
    // The contents share one body, so bookmark names and ids must not clash between the functions.
    return Document(Text() + Lists() + Table() + Fields() + Pictures(), true);
}

std::vector<NamedDocument> FeatureDocuments()
{
    // The flag must be true wherever Pictures is part of the content; otherwise its relationship
    // ids would lead nowhere.
    return {
        {"text", Document(Text(), false)},        {"lists", Document(Lists(), false)},
        {"table", Document(Table(), false)},      {"fields", Document(Fields(), false)},
        {"pictures", Document(Pictures(), true)}, {"everything", FeatureDocument()},
    };
}

// Returns an empty map when the archive does not load or an entry cannot be read. Two unreadable
// packages therefore compare equal, so a caller should also check that the result is not empty.
std::map<std::string, std::string> ComparablePackage(std::span<const std::uint8_t> package)
{
    std::map<std::string, std::string> parts;
    ZipPackage zip;
    if (!zip.Load(package))
        return parts;
    // Shared by all parts, so an id gets the same new name in the document and in its
    // relationships. Numbers follow first appearance: rId7, rId3, rId7 become rId#1, rId#2, rId#1.
    // They therefore depend on the order in which the entries are visited.
    std::map<std::string, std::string> renamed;
    for (const auto& [name, entry] : zip.Entries()) {
        std::vector<std::uint8_t> bytes;
        if (entry.GetData(bytes) != ZipStatus::Ok)
            return {};
        const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        std::string out;
        std::size_t at = 0;
        // Copies the stretch before each match, then the new name, and goes on behind the old id.
        // Parts that are not XML pass through the same replacement.
        while (at < text.size()) {
            const std::size_t found = text.find("rId", at);
            if (found == std::string_view::npos) {
                out.append(text.substr(at));
                break;
            }
            std::size_t end = found + 3;
            // Takes all the digits, so that rId12 is not mistaken for rId1 followed by a 2.
            while (end < text.size() && text[end] >= '0' && text[end] <= '9')
                ++end;
            out.append(text.substr(at, found - at));
            // No digit follows directly, as in rIdLink or rIdPart4, so the id is a fixed name and
            // is kept. Its remaining letters are copied with the next stretch.
            if (end == found + 3) {
                out.append("rId");
            } else {
                const std::string id(text.substr(found, end - found));
                // The size is read before the insertion, so the first id gets 1. For an id already
                // known, nothing is inserted and the name it has is used.
                auto [it, added] = renamed.try_emplace(id, "rId#" + std::to_string(renamed.size() + 1));
                out.append(it->second);
            }
            at = end;
        }
        parts.emplace(name, std::move(out));
    }
    return parts;
}
