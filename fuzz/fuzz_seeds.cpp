// Writes the seed corpora and dictionaries of the fuzz targets into a folder:
//
//     fuzz_seeds OUT
//
// OUT/zip, OUT/xml, OUT/import and OUT/export receive one file per seed; OUT/xml.dict the names
// of the vocabulary and the XML syntax that a mutation can hardly find alone. The documents are
// small and each shows a few features, so that the fuzzer starts from every handler. The export
// seeds are what the import makes of the same documents; while the import refuses a document it
// gives no export seed. OUT/compound receives a few OLE storages for the compound-file reader.
#include "fuzz_docx.h"

#include "support/docx_builder.h"

#include "package/xml/vocabulary.h"
#include "platform/ole/compound_file.h"
#include "platform/ole/ole_pres.h"
#include "vk15_dox.h"
#include "vk15_dox_handles.h"

#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// Takes the bare element name, such as "styles" or "hdr", and adds the w: prefix here. Parts whose
// root lies in another namespace, such as the theme and the property parts, cannot use it and
// begin with kDecl instead.
std::string Root(const char* name, const std::string& content)
{
    return DocxPartXml(std::string("w:") + name, content);
}

std::string Body(const std::string& content)
{
    return Root("document", "<w:body>" + content + "</w:body>");
}

const char* const kSection = "<w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/>"
                             "<w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\" "
                             "w:header=\"720\" w:footer=\"720\" w:gutter=\"0\"/><w:cols w:space=\"720\"/>"
                             "</w:sectPr>";

// Puts the properties before the runs, the order that WordprocessingML demands. With empty props
// the w:pPr element is left out altogether, so Para("") yields a bare <w:p></w:p>.
std::string Para(const std::string& runs, const std::string& props = "")
{
    return "<w:p>" + (props.empty() ? "" : "<w:pPr>" + props + "</w:pPr>") + runs + "</w:p>";
}

// The text goes into the XML as it stands, without escaping, so a caller must pass valid markup: a
// plain & would break the part. The "entities" seed depends on this to bring in references and a
// CDATA section. xml:space keeps leading and trailing blanks significant.
std::string Run(const std::string& text, const std::string& props = "")
{
    return "<w:r>" + (props.empty() ? "" : "<w:rPr>" + props + "</w:rPr>") + "<w:t xml:space=\"preserve\">" +
           text + "</w:t></w:r>";
}

// The name becomes the file name in the corpora and must therefore be unique. The pieces are views
// only and own no text, so whatever they show must outlive the seed.
struct Seed
{
    const char* name;
    fuzz::Pieces pieces;
};

// The documents' XML, which the pieces point into; a deque never moves what it holds.
std::string_view Keep(std::string text)
{
    // Nothing is ever removed from the store, so a view returned here stays valid until the
    // program ends. In a vector, growth would move the strings, and a short string carries its
    // characters inside the object, so earlier views would dangle.
    static std::deque<std::string> store;
    store.push_back(std::move(text));
    return store.back();
}

std::vector<Seed> Documents()
{
    std::vector<Seed> seeds;
    // Only the document is required. The other parts are positional, so a seed that wants a later
    // one passes "" for those before it: the numbering of "lists" comes after two empty strings.
    auto add = [&seeds](const char* name, std::string document, std::string styles = "",
                        std::string settings = "", std::string numbering = "", std::string header = "",
                        std::string footer = "", std::string fonts = "", std::string theme = "",
                        std::string core = "", std::string app = "") {
        Seed seed{name, {}};
        // The order here fixes the index of each piece: document 0, styles 1, settings 2,
        // numbering 3, header 4, footer 5, fonts 6, theme 7, core 8, app 9. It must agree with the
        // order that the functions in namespace fuzz expect, and kPieceCount may not exceed these
        // ten.
        const std::string parts[] = {document, styles, settings, numbering, header,
                                     footer,   fonts,  theme,    core,      app};
        // An empty string leaves an empty view, which main takes as an absent part and writes no
        // XML file for.
        for (std::size_t i = 0; i < fuzz::kPieceCount; ++i)
            seed.pieces[i] = parts[i].empty() ? std::string_view() : Keep(parts[i]);
        seeds.push_back(seed);
    };

    add("plain", Body(Para(Run("Hello")) + Para(Run("World")) + kSection));
    // A body with neither a paragraph nor section properties, the smallest document of the set.
    add("empty-body", Body(""));
    // Sizes and the raised position are in half-points: w:sz 48 is 24 pt and w:position 6 lifts
    // the text by 3 pt. Each run carries other properties, so the formatting has to change at
    // every run boundary.
    add("run-formats",
        Body(Para(Run("bold", "<w:b/>") + Run("italic", "<w:i/><w:color w:val=\"FF0000\"/>") +
                  Run("big", "<w:sz w:val=\"48\"/><w:szCs w:val=\"48\"/><w:u w:val=\"double\"/>") +
                  Run("font", "<w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\" w:cs=\"Times New Roman\"/>") +
                  Run("marked", "<w:highlight w:val=\"yellow\"/><w:strike/><w:caps/>"
                                "<w:vertAlign w:val=\"superscript\"/><w:position w:val=\"6\"/>"
                                "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"00FF00\"/>")) +
             kSection));
    // Measures are twentieths of a point, so 240 before is 12 pt; with lineRule auto the line
    // value counts 240ths of a line, and 360 means one and a half lines. A left indent of 720 with
    // 360 hanging starts the first line at 360. The \t in "indented\ttab" is a raw tab character
    // inside w:t, whereas the third paragraph uses the w:tab element.
    add("para-formats",
        Body(Para(Run("centred"), "<w:jc w:val=\"center\"/><w:spacing w:before=\"240\" w:after=\"120\" "
                                  "w:line=\"360\" w:lineRule=\"auto\"/>") +
             Para(Run("indented\ttab"), "<w:ind w:left=\"720\" w:hanging=\"360\"/><w:keepNext/>"
                                        "<w:tabs><w:tab w:val=\"left\" w:pos=\"2880\"/></w:tabs>") +
             Para("<w:r><w:t>a</w:t><w:tab/><w:t>b</w:t><w:br/><w:t>c</w:t><w:br w:type=\"page\"/>"
                  "<w:sym w:font=\"Symbol\" w:char=\"F0B7\"/><w:softHyphen/><w:noBreakHyphen/></w:r>",
                  "<w:pageBreakBefore/><w:widowControl w:val=\"0\"/>") +
             kSection));
    // The styles build a chain: Quote rests on Heading1 and that on Normal, so a quoted paragraph
    // takes bold and 16 pt from Heading1 and adds its own italics. The run in it also names a
    // character style, which puts paragraph style and run style on the same text.
    add("styles",
        Body(Para(Run("heading"), "<w:pStyle w:val=\"Heading1\"/>") +
             Para(Run("quoted", "<w:rStyle w:val=\"Emph\"/>"), "<w:pStyle w:val=\"Quote\"/>") + kSection),
        Root("styles",
             "<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Calibri\"/><w:sz w:val=\"22\"/>"
             "</w:rPr></w:rPrDefault><w:pPrDefault><w:pPr><w:spacing w:after=\"200\"/></w:pPr>"
             "</w:pPrDefault></w:docDefaults>"
             "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/>"
             "</w:style>"
             "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/>"
             "<w:basedOn w:val=\"Normal\"/><w:next w:val=\"Normal\"/><w:pPr><w:keepNext/>"
             "<w:outlineLvl w:val=\"0\"/></w:pPr><w:rPr><w:b/><w:sz w:val=\"32\"/></w:rPr></w:style>"
             "<w:style w:type=\"paragraph\" w:styleId=\"Quote\"><w:name w:val=\"Quote\"/>"
             "<w:basedOn w:val=\"Heading1\"/><w:rPr><w:i/></w:rPr></w:style>"
             "<w:style w:type=\"character\" w:styleId=\"Emph\"><w:name w:val=\"Emphasis\"/>"
             "<w:rPr><w:i/></w:rPr></w:style>"
             "<w:style w:type=\"table\" w:styleId=\"Grid\"><w:name w:val=\"Table Grid\"/>"
             "<w:tblPr><w:tblBorders><w:top w:val=\"single\" w:sz=\"4\"/></w:tblBorders></w:tblPr>"
             "<w:tblStylePr w:type=\"firstRow\"><w:rPr><w:b/></w:rPr></w:tblStylePr></w:style>"));
    add("settings", Body(Para(Run("x")) + kSection), "",
        Root("settings", "<w:defaultTabStop w:val=\"708\"/><w:evenAndOddHeaders/>"
                         "<w:compat><w:doNotExpandShiftReturn/></w:compat>"
                         "<w:footnotePr><w:numFmt w:val=\"lowerRoman\"/></w:footnotePr>"));
    // A paragraph reaches its format in two steps, from numId to w:num and from there to
    // w:abstractNum. The second paragraph has numId 1 and level 1, so it uses abstractNum 0 and
    // the text "%1.%2)", which after one item on level 0 gives "1.a)". numId 2 leads to the
    // bullets of abstractNum 1 and adds an override of the start value.
    add("lists",
        Body(Para(Run("one"), "<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr>") +
             Para(Run("one.one"), "<w:numPr><w:ilvl w:val=\"1\"/><w:numId w:val=\"1\"/></w:numPr>") +
             Para(Run("bullet"), "<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"2\"/></w:numPr>") +
             kSection),
        "", "",
        Root("numbering",
             "<w:abstractNum w:abstractNumId=\"0\"><w:multiLevelType w:val=\"multilevel\"/>"
             "<w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/>"
             "<w:lvlText w:val=\"%1.\"/><w:lvlJc w:val=\"left\"/><w:pPr><w:ind w:left=\"360\" "
             "w:hanging=\"360\"/></w:pPr></w:lvl>"
             "<w:lvl w:ilvl=\"1\"><w:start w:val=\"1\"/><w:numFmt w:val=\"lowerLetter\"/>"
             "<w:lvlText w:val=\"%1.%2)\"/></w:lvl></w:abstractNum>"
             "<w:abstractNum w:abstractNumId=\"1\"><w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"bullet\"/>"
             "<w:lvlText w:val=\"\xEF\x82\xB7\"/><w:rPr><w:rFonts w:ascii=\"Symbol\"/></w:rPr></w:lvl>"
             "</w:abstractNum>"
             "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>"
             "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"1\"/><w:lvlOverride w:ilvl=\"0\">"
             "<w:startOverride w:val=\"3\"/></w:lvlOverride></w:num>"));
    // The grid has three columns. In the first row a cell spans two of them, its width of 5000
    // being 2000 + 3000, and the vertical merge starts in the third. The second row has three
    // cells, so its last one lies under that start and continues the merge; a change of the span
    // would pull the two apart. The empty paragraph after the nested table is needed because a
    // cell must end with a paragraph.
    add("table", Body("<w:tbl><w:tblPr><w:tblStyle w:val=\"Grid\"/><w:tblW w:w=\"5000\" w:type=\"pct\"/>"
                      "<w:tblBorders><w:insideH w:val=\"single\" w:sz=\"4\"/></w:tblBorders></w:tblPr>"
                      "<w:tblGrid><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"3000\"/><w:gridCol w:w=\"1000\"/>"
                      "</w:tblGrid>"
                      "<w:tr><w:trPr><w:trHeight w:val=\"400\"/><w:tblHeader/></w:trPr>"
                      "<w:tc><w:tcPr><w:tcW w:w=\"5000\" w:type=\"dxa\"/><w:gridSpan w:val=\"2\"/>"
                      "<w:shd w:fill=\"CCCCCC\"/></w:tcPr>" +
                      Para(Run("span")) + "</w:tc><w:tc><w:tcPr><w:vMerge w:val=\"restart\"/></w:tcPr>" +
                      Para(Run("down")) + "</w:tc></w:tr><w:tr><w:tc>" + Para(Run("a")) +
                      "</w:tc><w:tc><w:tcPr>"
                      "<w:vAlign w:val=\"center\"/></w:tcPr>" +
                      "<w:tbl><w:tr><w:tc>" + Para(Run("nested")) + "</w:tc></w:tr></w:tbl>" + Para("") +
                      "</w:tc><w:tc><w:tcPr><w:vMerge/></w:tcPr>" + Para("") + "</w:tc></w:tr></w:tbl>" +
                      Para("") + kSection));
    // Shows both spellings of a field: w:fldSimple with the instruction in an attribute, and the
    // begin, separate and end marks spread over runs. The check box has no separate mark and thus
    // no result, while the text field has both. Quotes inside w:instr must be written &quot;
    // because they stand in an attribute; in w:instrText they can stand plain.
    add("fields",
        Body(Para("<w:fldSimple w:instr=\" PAGE \\* MERGEFORMAT \">" + Run("1") + "</w:fldSimple>" +
                  "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>"
                  "<w:r><w:instrText xml:space=\"preserve\"> DATE \\@ \"d MMMM yyyy\" </w:instrText></w:r>"
                  "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" +
                  Run("today") + "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>") +
             Para("<w:r><w:fldChar w:fldCharType=\"begin\"><w:ffData><w:name w:val=\"Check1\"/>"
                  "<w:enabled/><w:checkBox><w:sizeAuto/><w:default w:val=\"1\"/></w:checkBox>"
                  "</w:ffData></w:fldChar></w:r><w:r><w:instrText> FORMCHECKBOX </w:instrText></w:r>"
                  "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>"
                  "<w:r><w:fldChar w:fldCharType=\"begin\"><w:ffData><w:name w:val=\"Text1\"/>"
                  "<w:textInput><w:maxLength w:val=\"10\"/></w:textInput></w:ffData></w:fldChar></w:r>"
                  "<w:r><w:instrText> FORMTEXT </w:instrText></w:r>"
                  "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" +
                  Run("typed") + "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>") +
             Para("<w:fldSimple w:instr=\"HYPERLINK &quot;http://example.com/&quot; \\o &quot;tip&quot;\">" +
                  Run("link") + "</w:fldSimple><w:fldSimple w:instr=\"REF mark \\h\">" + Run("ref") +
                  "</w:fldSimple>") +
             kSection));
    // Start and end marks are paired by w:id, not by name. The bookmark "mark" closes within its
    // paragraph, while "across" opens in one paragraph and closes in the next. One hyperlink finds
    // its target through a relationship id, the other through the name of the bookmark.
    add("marks",
        Body(Para("<w:bookmarkStart w:id=\"0\" w:name=\"mark\"/>" + Run("marked") +
                  "<w:bookmarkEnd w:id=\"0\"/><w:hyperlink r:id=\"" + fuzz::kHyperlinkId +
                  "\" w:tooltip=\"tip\">" + Run("external", "<w:rStyle w:val=\"Hyperlink\"/>") +
                  "</w:hyperlink><w:hyperlink w:anchor=\"mark\">" + Run("internal") + "</w:hyperlink>" +
                  "<w:commentRangeStart w:id=\"1\"/>" + Run("noted") + "<w:commentRangeEnd w:id=\"1\"/>") +
             Para("<w:bookmarkStart w:id=\"1\" w:name=\"across\"/>" + Run("begins")) +
             Para(Run("ends") + "<w:bookmarkEnd w:id=\"1\"/>") + kSection));
    // Deleted text stands in w:delText, not w:t, so that run is written out instead of built with
    // Run. In w:sdt and w:customXml the wrappers enclose whole paragraphs. Of the
    // AlternateContent, a reader that knows the w14 namespace takes "new" and any other takes
    // "old", never both.
    add("revisions-and-wrappers",
        Body(Para("<w:ins w:id=\"1\" w:author=\"a\">" + Run("inserted") + "</w:ins><w:del w:id=\"2\">" +
                  "<w:r><w:delText>deleted</w:delText></w:r></w:del><w:proofErr w:type=\"spellStart\"/>" +
                  Run("speling") + "<w:proofErr w:type=\"spellEnd\"/><w:smartTag w:element=\"place\">" +
                  Run("Paris") + "</w:smartTag>") +
             "<w:sdt><w:sdtPr><w:alias w:val=\"box\"/></w:sdtPr><w:sdtContent>" + Para(Run("in sdt")) +
             "</w:sdtContent></w:sdt><w:customXml w:element=\"x\">" + Para(Run("custom")) + "</w:customXml>" +
             Para("<mc:AlternateContent><mc:Choice Requires=\"w14\">" + Run("new") +
                  "</mc:Choice><mc:Fallback>" + Run("old") + "</mc:Fallback></mc:AlternateContent>") +
             kSection));
    // The references find the header and footer only if the built package gives these parts the
    // ids rId4 and rId5, which are written out here rather than taken from a constant. The page is
    // landscape both by its attribute and by its measures, 16838 wide and 11906 high.
    add("header-footer",
        Body(Para(Run("body")) + "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId4\"/>"
                                 "<w:footerReference w:type=\"first\" r:id=\"rId5\"/><w:titlePg/>"
                                 "<w:pgSz w:w=\"16838\" w:h=\"11906\" w:orient=\"landscape\"/>"
                                 "<w:pgNumType w:start=\"3\"/></w:sectPr>"),
        "", "", "",
        Root("hdr", Para(Run("head")) + Para("<w:fldSimple w:instr=\"PAGE\">" + Run("1") + "</w:fldSimple>")),
        Root("ftr", Para(Run("foot"), "<w:jc w:val=\"right\"/>")));
    // A section is described at its end: the w:sectPr in the properties of the first paragraph
    // closes a two-column section, and the one at the end of the body governs "second". w:type
    // tells how its own section begins, so "second" follows on the same page.
    add("sections",
        Body(Para(Run("first"), "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId4\"/>"
                                "<w:type w:val=\"nextPage\"/><w:cols w:num=\"2\" w:space=\"360\"/>"
                                "</w:sectPr>") +
             Para(Run("second")) + "<w:sectPr><w:type w:val=\"continuous\"/></w:sectPr>"),
        "", "", "", Root("hdr", Para(Run("h"))));
    // Text outside Latin, given as UTF-8 bytes, together with fonts declared for it. w:charset is
    // hexadecimal, so CC means 204 and would be misread as a decimal number. The second font also
    // names an alternative.
    add("fonts",
        Body(Para(Run("\xE4\xBD\xA0\xE5\xA5\xBD", "<w:rFonts w:ascii=\"SimSun\" w:eastAsia=\"SimSun\"/>") +
                  Run("\xD0\x9F\xD1\x80\xD0\xB8",
                      "<w:rFonts w:ascii=\"Arial Cyr\"/><w:lang w:val=\"ru-RU\"/>")) +
             kSection),
        "", "", "", "", "",
        Root("fonts",
             "<w:font w:name=\"SimSun\"><w:panose1 w:val=\"02010600030101010101\"/>"
             "<w:charset w:val=\"86\"/><w:family w:val=\"auto\"/><w:pitch w:val=\"variable\"/></w:font>"
             "<w:font w:name=\"Arial Cyr\"><w:charset w:val=\"CC\"/><w:family w:val=\"swiss\"/>"
             "<w:altName w:val=\"Arial\"/></w:font>"));
    // The same image appears once in the line and once floating. Lengths are in EMU, 12700 to the
    // point: 952500 is 75 pt, 635000 is 50 pt, and the horizontal offset of 12700 is 1 pt. The
    // floating picture leaves out the shape properties, so its size comes from wp:extent alone.
    add("drawing",
        Body(
            Para("<w:r><w:drawing><wp:inline distT=\"0\" distB=\"0\"><wp:extent cx=\"952500\" "
                 "cy=\"952500\"/><wp:docPr id=\"1\" name=\"Picture 1\"/><a:graphic><a:graphicData "
                 "uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic><pic:nvPicPr>"
                 "<pic:cNvPr id=\"0\" name=\"image1.png\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill>"
                 "<a:blip r:embed=\"" +
                 std::string(fuzz::kImageId) +
                 "\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm>"
                 "<a:off x=\"0\" y=\"0\"/><a:ext cx=\"952500\" cy=\"952500\"/></a:xfrm><a:prstGeom "
                 "prst=\"rect\"/></pic:spPr></pic:pic></a:graphicData></a:graphic></wp:inline>"
                 "</w:drawing></w:r>") +
            Para("<w:r><w:drawing><wp:anchor behindDoc=\"0\" relativeHeight=\"1\" simplePos=\"0\">"
                 "<wp:simplePos x=\"0\" y=\"0\"/><wp:positionH relativeFrom=\"column\"><wp:posOffset>"
                 "12700</wp:posOffset></wp:positionH><wp:positionV relativeFrom=\"paragraph\">"
                 "<wp:posOffset>0</wp:posOffset></wp:positionV><wp:extent cx=\"635000\" cy=\"635000\"/>"
                 "<wp:wrapSquare wrapText=\"bothSides\"/><wp:docPr id=\"2\" name=\"Picture 2\"/>"
                 "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
                 "<pic:pic><pic:blipFill><a:blip r:embed=\"" +
                 std::string(fuzz::kImageId) +
                 "\"/></pic:blipFill></pic:pic></a:graphicData></a:graphic></wp:anchor></w:drawing></w:r>") +
            kSection));
    // The text box holds a complete paragraph inside a run of another paragraph, so a handler
    // meets w:p again before the outer one has ended. The second shape has no text and only refers
    // to the image.
    add("vml-text-box",
        Body(Para("<w:r><w:pict><v:shape id=\"box\" style=\"position:absolute;width:100pt;height:50pt;"
                  "mso-position-horizontal-relative:margin\" stroked=\"t\" fillcolor=\"#ffcc00\"><v:textbox>"
                  "<w:txbxContent>" +
                  Para(Run("in the box", "<w:b/>")) +
                  "</w:txbxContent></v:textbox><w10:wrap type=\"square\"/></v:shape></w:pict></w:r>"
                  "<w:r><w:pict><v:shape style=\"width:20pt;height:20pt\"><v:imagedata r:id=\"" +
                  std::string(fuzz::kImageId) + "\" o:title=\"pic\"/></v:shape></w:pict></w:r>") +
             kSection));
    // w:background stands beside w:body and before it, which Body cannot express, so the root is
    // built directly.
    add("background", Root("document", "<w:background w:color=\"FFFFCC\"/><w:body>" + Para(Run("tinted")) +
                                           kSection + "</w:body>"));
    // Mixes named, decimal and hexadecimal references, raw UTF-8 and CDATA in a single text.
    // &#128512; lies above U+FFFF and so takes two UTF-16 units once it is read. The second
    // paragraph has 300 letters without a break and then 40 tabs.
    add("entities",
        Body(Para(Run("&lt;&amp;&gt;&quot;&apos; &#x263A; &#128512; \xF0\x9F\x98\x80 <![CDATA[<raw>]]>")) +
             Para(Run(std::string(300, 'x') + " " + std::string(40, '\t'))) + kSection));
    // Six empty strings step over the parts from styles to fonts. The run names theme fonts
    // instead of typefaces: majorHAnsi leads to the Latin major font, Cambria, and minorEastAsia
    // to an entry whose typeface is empty. Its colour has both a plain value and a theme colour
    // with shade and tint.
    add("properties-and-theme",
        Body(Para(Run("themed", "<w:rFonts w:asciiTheme=\"majorHAnsi\" w:eastAsiaTheme=\"minorEastAsia\" "
                                "w:hint=\"eastAsia\"/><w:color w:val=\"1F497D\" w:themeColor=\"text2\" "
                                "w:themeShade=\"BF\" w:themeTint=\"99\"/>")) +
             kSection),
        "", "", "", "", "", "",
        std::string(kDecl) +
            "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"T\">"
            "<a:themeElements><a:clrScheme name=\"c\"><a:dk1><a:sysClr val=\"windowText\"/></a:dk1>"
            "</a:clrScheme><a:fontScheme name=\"f\"><a:majorFont><a:latin typeface=\"Cambria\" "
            "charset=\"0\" pitchFamily=\"18\"/><a:ea typeface=\"MS Mincho\" charset=\"-128\"/>"
            "<a:cs typeface=\"\"/></a:majorFont><a:minorFont><a:latin typeface=\"Calibri\"/>"
            "<a:ea typeface=\"\"/></a:minorFont></a:fontScheme></a:themeElements></a:theme>",
        std::string(kDecl) +
            "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/"
            "core-properties\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>A &amp; B"
            "</dc:title><dc:creator>me</dc:creator></cp:coreProperties>",
        std::string(kDecl) +
            "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\">"
            "<Application> QZ_DOX 14.0.100.500 </Application><HyperlinkBase>http://example.com/base/"
            "</HyperlinkBase></Properties>");
    // Puts wrappers at each level where they may occur: around runs, around rows and around cells,
    // and one inside another. The first row stands in a w:sdt and has one cell in w:customXml and
    // one in a w:sdt of its own, so rows and cells must be found through their wrappers.
    add("nested-wrappers",
        Body(Para("<w:sdt><w:sdtPr/><w:sdtContent>" + Run("run sdt") +
                  "</w:sdtContent></w:sdt><w:customXml w:element=\"c\">" + Run("run custom") +
                  "</w:customXml><w:smartTag><w:smartTagPr/>" + Run("tag") + "</w:smartTag>") +
             "<w:tbl><w:sdt><w:sdtContent><w:tr><w:customXml><w:tc>" + Para(Run("c")) +
             "</w:tc></w:customXml><w:sdt><w:sdtContent><w:tc>" + Para(Run("d")) +
             "</w:tc></w:sdtContent></w:sdt></w:tr></w:sdtContent></w:sdt><w:customXml><w:tr><w:tc>" +
             Para(Run("e")) + "</w:tc></w:tr></w:customXml></w:tbl>" + Para("") +
             "<w:altChunk r:id=\"rId99\"/><w:subDoc r:id=\"rId98\"/>" + kSection));
    // Values at and beyond the edges: the spellings false, 0, off, on and true of a switch; a
    // number with blanks, a sign and a trailing letter; an indent of -99999999999, which does not
    // fit 32 bits; a page of width 0. The section announces three columns of unequal width but
    // describes one.
    add("values", Body(Para(Run("v", "<w:b w:val=\"false\"/><w:i w:val=\"on\"/><w:caps w:val=\"0\"/>"
                                     "<w:vanish w:val=\"off\"/><w:specVanish/><w:dstrike w:val=\"true\"/>"
                                     "<w:u w:val=\"wave\" w:color=\"auto\"/><w:sz w:val=\"  +7x\"/>"
                                     "<w:shd w:val=\"pct25\" w:color=\"FF0000\" w:fill=\"auto\"/>"
                                     "<w:highlight w:val=\"darkMagenta\"/>"),
                            "<w:pBdr><w:top w:val=\"double\" w:sz=\"12\" w:space=\"4\" w:color=\"00FF00\"/>"
                            "<w:between w:val=\"single\"/><w:bar w:val=\"dotted\"/></w:pBdr>"
                            "<w:shd w:val=\"diagStripe\" w:fill=\"0000FF\"/><w:contextualSpacing/>"
                            "<w:spacing w:line=\"-240\" w:lineRule=\"exact\" w:beforeAutospacing=\"1\"/>"
                            "<w:jc w:val=\"both\"/><w:ind w:firstLine=\"-99999999999\" w:right=\"+12\"/>") +
                       "<w:sectPr><w:pgNumType w:fmt=\"upperRoman\" w:start=\"-1\"/><w:cols w:num=\"3\" "
                       "w:equalWidth=\"0\"><w:col w:w=\"100\" w:space=\"10\"/></w:cols><w:pgSz w:w=\"0\" "
                       "w:h=\"99999999\"/></w:sectPr>"));
    return seeds;
}

// Extra inputs for the XML reader alone: namespaces, encodings and syntax that the documents
// above do not show.
std::vector<std::string> XmlOnlySeeds()
{
    // The third string is built with an explicit length because it contains zero bytes, at the
    // first of which a plain literal would end: two bytes of byte order mark and four UTF-16 units
    // of two bytes make 10. Among the others, xmlns="" takes the default namespace away again for
    // c, and the last mixes both quote styles and has a lone \r, which XML turns into a line feed.
    return {
        "<a xmlns=\"urn:d\" xmlns:p=\"urn:p\"><p:b p:x=\"1\" y=\"2\"><c xmlns=\"\"/></p:b></a>",
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xE9\xE8</a>",
        std::string("\xFF\xFE<\0a\0/\0>\0", 10),
        "<?xml version=\"1.0\"?><!-- note --><?pi data?><a><![CDATA[x]]>&#65;&#x42;</a>",
        "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>",
        "<a b='1' c=\"&lt;\">\r\n text \r</a>",
    };
}

void WriteFile(const fs::path& path, std::string_view bytes)
{
    // Binary mode keeps line feeds and zero bytes as they are; in text mode Windows would write
    // \r\n for each \n and damage archives and storages. An existing file is replaced.
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void WriteFile(const fs::path& path, const std::vector<std::uint8_t>& bytes)
{
    WriteFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// libFuzzer's dictionary format: one quoted token a line, with \" \\ and \xNN escapes.
std::string DictLine(std::string_view token)
{
    std::string line = "\"";
    // The unsigned type matters: where char is signed, bytes from 0x80 up would be negative, fall
    // below 0x20 and print as more than two digits. The token ="1" becomes "=\"1\"" with its outer
    // quotes.
    for (unsigned char c : token) {
        if (c == '"' || c == '\\') {
            line.push_back('\\');
            line.push_back(static_cast<char>(c));
        } else if (c < 0x20 || c >= 0x7F) {
            // Room for the backslash, the x, two digits and the closing zero; a byte never needs
            // more than two digits.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            line += escaped;
        } else {
            line.push_back(static_cast<char>(c));
        }
    }
    return line + "\"\n";
}

std::string Narrow(std::u16string_view name)
{
    return std::string(name.begin(), name.end()); // the vocabulary is ASCII
}

void WriteDictionary(const fs::path& path)
{
    // libFuzzer refuses longer tokens.
    constexpr std::size_t kMaxToken = 64;
    std::string dict;
    // The length is measured before escaping, since the limit applies to the token itself. A
    // namespace declaration may be too long and is then left out without a word: a one-letter
    // prefix with a URI of 53 characters makes 10 + 53 + 1 = 64 and just fits.
    auto add = [&dict](const std::string& token) {
        if (!token.empty() && token.size() <= kMaxToken)
            dict += DictLine(token);
    };
    // Walks the ids from 0 to the count, so the enumerations must be numbered without gaps. Each
    // element name gives a start and an end tag with the w: prefix, whichever namespace it belongs
    // to.
    for (std::size_t i = 0; i < kIdCount<ElementId>; ++i) {
        const std::string name = Narrow(ElementName(static_cast<ElementId>(i)));
        add("<w:" + name + ">");
        add("</w:" + name + ">");
    }
    // The leading blank lets the token be inserted straight after an element name, and the value
    // is left open for the mutation to fill in.
    for (std::size_t i = 0; i < kIdCount<AttributeId>; ++i)
        add(" w:" + Narrow(AttributeName(static_cast<AttributeId>(i))) + "=\"");
    for (std::size_t i = 0; i < kIdCount<NamespaceId>; ++i) {
        const auto id = static_cast<NamespaceId>(i);
        add(" xmlns:" + Narrow(NamespacePrefix(id)) + "=\"" + Narrow(NamespaceUri(id)) + "\"");
    }
    // Values for attributes carry their equals sign and quotes so that they can follow a name
    // directly. 4294967296 is 2 to the 32nd, one more than an unsigned 32-bit number holds.
    for (const char* token : {"<?xml version=\"1.0\"?>", "encoding=\"UTF-16\"", "<![CDATA[", "]]>", "<!--",
                              "-->", "&amp;", "&#x", "&#", "xml:space=\"preserve\"", "/>", "=\"1\"", "=\"0\"",
                              "=\"true\"", "=\"auto\"", "=\"-1\"", "=\"4294967296\"", "=\"FFFFFF\""})
        add(token);
    WriteFile(path, dict);
}

// Storages of both sector sizes with small and large streams, a nested storage, a cached
// presentation and a ProgID.
void WriteCompoundSeeds(const fs::path& folder)
{
    const std::uint8_t compObj[] = {1, 0, 0xFE, 0xFF, 3,   0x0A, 0,   0,   0xFF, 0xFF, 0xFF, 0xFF, 0, 0,
                                    0, 0, 0,    0,    0,   0,    0,   0,   0,    0,    0,    0,    0, 0,
                                    5, 0, 0,    0,    'T', 'y',  'p', 'e', 0,    0,    0,    0,    0, 8,
                                    0, 0, 0,    'P',  'a', 'c',  'k', 'a', 'g',  'e',  0};
    // 512 and 4096 are the two sector sizes of the compound file format. Each pass builds its own
    // file with the same content, so the two seeds differ in layout only.
    for (std::uint32_t sectorSize : {512u, 4096u}) {
        platform::CompoundFile file;
        file.SetSectorSize(sectorSize);
        file.Root().classId[0] = 0x0C;
        file.SetStream(platform::kCompoundRoot, platform::kCompObjStreamName,
                       std::vector<std::uint8_t>(std::begin(compObj), std::end(compObj)));
        // 5000 bytes exceed the format's limit of 4096 for small streams, so this stream gets
        // sectors of its own, ten of 512 bytes or two of 4096. The 100 bytes of "Small" stay below
        // the limit and go into the mini stream.
        file.SetStream(platform::kCompoundRoot, u"Contents", std::vector<std::uint8_t>(5000, 0x41));
        const auto pool = file.AddStorage(platform::kCompoundRoot, u"ObjectPool");
        // The stream goes into the storage just added, not into the root, so a reader has to
        // descend one level to find it.
        file.SetStream(*pool, u"Small", std::vector<std::uint8_t>(100, 0x42));
        platform::CacheMetafile(file, platform::kCompoundRoot, std::vector<std::uint8_t>(18, 0), 2540, 1270);
        WriteFile(folder / ("storage-" + std::to_string(sectorSize) + ".cfb"), file.Write());
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds OUT\n");
        return 64;
    }
    const fs::path out = argv[1];
    // The folders must exist before the first file is written, as an output stream does not create
    // them. Existing folders are no error, so the program can run again over the same OUT.
    for (const char* kind : {"zip", "xml", "import", "export", "compound"})
        fs::create_directories(out / kind);

    int imported = 0;
    const std::vector<Seed> seeds = Documents();
    for (const Seed& seed : seeds) {
        const std::string name = seed.name;
        // The import corpus gets the joined pieces, not the package, so that mutations work on
        // plain XML instead of compressed data. The zip corpus gets the package built from the
        // same pieces.
        WriteFile(out / "import" / name, fuzz::JoinPieces(seed.pieces));
        const std::vector<std::uint8_t> package = fuzz::BuildDocx(seed.pieces);
        WriteFile(out / "zip" / (name + ".docx"), package);
        // The index of the piece goes into the file name, so the seed "lists" gives lists-0.xml
        // for the document and lists-3.xml for the numbering.
        for (std::size_t i = 0; i < fuzz::kPieceCount; ++i) {
            if (!seed.pieces[i].empty())
                WriteFile(out / "xml" / (name + "-" + std::to_string(i) + ".xml"), seed.pieces[i]);
        }

        const vk15_handle input = fuzz::HandleOf(package);
        // Used in both directions: it goes in as the highest host version and comes out, after
        // success, as the handle of the converted stream. It must therefore be set anew for each
        // document.
        std::uint32_t versionWord = VK15_HIGHEST_HOST_VERSION;
        const std::uint16_t result = QZ_Import(input, VK15_NO_FILE, nullptr, &versionWord, nullptr, 0);
        // Released before the result is looked at, so that a refused document gives its memory
        // back too.
        vk15_mem_free(input);
        // A refusal is reported and skipped without ending the run. By then the other corpora have
        // their files for this seed, and versionWord may not be taken for a handle. The exit code
        // stays 0, so only the messages and the final count show it.
        if (result != VK15_OK) {
            std::fprintf(stderr, "fuzz_seeds: the import refuses %s with %u\n", seed.name, result);
            continue;
        }
        const vk15_handle stream = versionWord;
        const auto* bytes = static_cast<const char*>(vk15_mem_lock(stream));
        // The view points into the locked block, so the file has to be written before the unlock
        // and the free that follow.
        WriteFile(out / "export" / (name + ".host"), std::string_view(bytes, vk15_mem_size(stream)));
        vk15_mem_unlock(stream);
        vk15_mem_free(stream);
        ++imported;
    }
    int index = 0;
    for (const std::string& xml : XmlOnlySeeds())
        WriteFile(out / "xml" / ("syntax-" + std::to_string(index++) + ".xml"), xml);
    // The dictionary lies beside the folders, not in OUT/xml, where each file is an input of its
    // own.
    WriteDictionary(out / "xml.dict");
    WriteCompoundSeeds(out / "compound");
    std::printf("fuzz_seeds: %zu documents, %d imported\n", seeds.size(), imported);
    return 0;
}
