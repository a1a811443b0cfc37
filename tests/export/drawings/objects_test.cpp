// Embedded objects and text frames in the exported document: the object's storage and preview
// parts, its VML shape, the box of an object that could not be read, and a frame's story.
#include "export/drawings/object_stream.h"
#include "export/export_fixture.h"
#include "support/object_builder.h"

#include "platform/ole/compound_file.h"
#include "platform/ole/ole_pres.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

namespace {

std::string Flat(const std::string& xml)
{
    // Drops each line feed with the tabs after it, so that one search string can span several
    // elements. Spaces and tabs elsewhere in the text stay.
    return std::regex_replace(xml, std::regex("\\n\\t*"), "");
}

std::string AsText(const Bytes& bytes)
{
    // Built from iterators, so zero bytes inside the data are kept and a part can be compared byte
    // for byte.
    return std::string(bytes.begin(), bytes.end());
}

// A storage with a ProgID and, when given, a cached metafile presentation.
Bytes ObjectStorage(const Bytes& metafile)
{
    platform::CompoundFile file;
    // A CompObj stream that names the ProgID "Paint.Picture".
    Bytes compObj(28, 0);
    // The header is 28 bytes long: these 12 and 16 that stay zero. The strings must start right
    // behind it.
    const std::uint8_t head[] = {1, 0, 0xFE, 0xFF, 3, 10, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    std::copy(std::begin(head), std::end(head), compObj.begin());
    // Lowest byte first: 14 is written as 0E 00 00 00.
    const auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            compObj.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    // The length counts the closing zero, so "Paint.Picture" with its 13 characters is stored with
    // the length 14.
    const auto putString = [&](std::string_view s) {
        put32(static_cast<std::uint32_t>(s.size() + 1));
        for (const char c : s)
            compObj.push_back(static_cast<std::uint8_t>(c));
        compObj.push_back(0);
    };
    // The order is fixed by the stream's format: the name shown to the user, the clipboard format,
    // here none, and then the ProgID. With the two strings exchanged, the document would name
    // "Paintbrush Picture" as the ProgID.
    putString("Paintbrush Picture");
    put32(0);
    putString("Paint.Picture");
    compObj.resize(compObj.size() + 4, 0);
    file.SetStream(platform::kCompoundRoot, platform::kCompObjStreamName, compObj);
    file.SetStream(platform::kCompoundRoot, u"CONTENTS", Bytes(700, 0x5A));
    // An empty argument gives an object without any presentation, which the export must then make
    // up for. The extents are in hundredths of a millimetre: 2540 x 1270 is 1 x 0.5 inch.
    if (!metafile.empty())
        platform::CacheMetafile(file, platform::kCompoundRoot, metafile, 2540, 1270);
    return file.Write();
}

// A storage whose presentations are these, in number order.
Bytes PresentationStorage(const std::vector<std::pair<platform::ClipboardFormat, Bytes>>& cached)
{
    platform::CompoundFile file;
    file.SetStream(platform::kCompoundRoot, u"CONTENTS", Bytes(700, 0x5A));
    for (std::size_t i = 0; i < cached.size(); ++i) {
        platform::Presentation presentation;
        presentation.format = cached[i].first;
        presentation.width = 2540;
        presentation.height = 1270;
        presentation.data = cached[i].second;
        std::u16string name(platform::kOlePresStreamName);
        // The last character of the stream name becomes the presentation's number, so the place in
        // `cached` decides which one a reader meets first. One digit is replaced, so this holds
        // for up to ten presentations.
        name.back() = static_cast<char16_t>(u'0' + i);
        file.SetStream(platform::kCompoundRoot, name, platform::WritePresentation(presentation));
    }
    return file.Write();
}

// A 2 x 1 bitmap of 24 bits.
Bytes SmallDib()
{
    // 40 bytes of header and one row of pixels: 2 pixels of 3 bytes make 6, and rows are padded to
    // a multiple of four, so 8.
    Bytes dib(40 + 8, 0);
    const auto put = [&](std::size_t at, std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            dib[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    // Header size, width, height, planes and bits per pixel, at their places in a
    // BITMAPINFOHEADER. The fields not set stay zero, which for the compression means plain
    // pixels.
    put(0, 40, 4);
    put(4, 2, 4);
    put(8, 1, 4);
    put(12, 1, 2);
    put(14, 24, 2);
    // Gives the bytes FF 00 00 FF, followed by zeros. Pixels are stored blue first, so both are
    // blue.
    put(40, 0xFF0000FF, 4);
    return dib;
}

// At 24 bytes it cannot be taken for the blank preview, which has 58.
const Bytes kPreview = {1, 0, 9, 0, 0, 3, 12, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0};

} // namespace

TEST(ExportObjects, InlineObjectKeepsItsStorageAndCachedPreview)
{
    // Both items carry this storage, so their two parts must be equal whichever archive form
    // wrapped it.
    const Bytes storage = ObjectStorage(kPreview);
    // The import's archive and the host's both carry objects.
    const BuiltHostStream stream = OneParagraphWith(
        u"\u0001\u0001",
        {InlineItem(ObjectKind::OleObject, ObjectArchive(storage, ArchiveForm::Import), {0x4000}),
         InlineItem(ObjectKind::OleObject, ObjectArchive(storage, ArchiveForm::Host), {0x4000})});
    const ExportedPackage package = ExportToMemory(stream);
    ASSERT_EQ(package.result, 0);

    // The archive around the storage is taken off and the storage itself goes into the package
    // unchanged. Parts are numbered in the order of the objects in the text.
    EXPECT_EQ(package.Part("word/embeddings/OLEObject0001.bin"), AsText(storage));
    EXPECT_EQ(package.Part("word/embeddings/OLEObject0002.bin"), AsText(storage));
    EXPECT_EQ(package.Part("word/media/OLEImage0001.wmf"), AsText(kPreview));
    const std::string& types = package.Part("[Content_Types].xml");
    EXPECT_NE(types.find("application/vnd.openxmlformats-officedocument.oleObject"), std::string::npos);
    EXPECT_NE(types.find("image/x-wmf"), std::string::npos);

    const std::string document = Flat(package.Document());
    // The shape type is defined once, with the first object; the shapes refer to it by its id, so
    // a second definition would repeat that id.
    EXPECT_EQ(CountElements(document, "w:object"), 2);
    EXPECT_EQ(CountElements(document, "v:shapetype"), 1);
    // The size is in twentieths of a point here and in points in the shape's style below: 1440 /
    // 20 = 72 and 720 / 20 = 36.
    EXPECT_NE(document.find("<w:object w:dxaOrig=\"1440\" w:dyaOrig=\"720\"><v:shapetype id=\"_x0000_t75\""),
              std::string::npos);
    EXPECT_NE(
        document.find("<v:shape id=\"_x0000_s1025\" type=\"#_x0000_t75\" style=\"width:72pt;height:36pt;\""
                      " o:ole=\"\" o:allowoverlap=\"f\">"),
        std::string::npos);
    EXPECT_NE(document.find("id=\"_x0000_s1026\""), std::string::npos);
    // ShapeID must repeat the id of the v:shape above, as it ties the object to the shape that
    // shows it. The relationship id is captured instead of spelled out, because its number depends
    // on what else the package relates.
    const std::regex object("<o:OLEObject Type=\"Embed\" ProgID=\"Paint.Picture\" ShapeID=\"_x0000_s1025\""
                            " DrawAspect=\"Content\" ObjectID=\"1025\" r:id=\"(rId[0-9]+)\"/>");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(document, match, object)) << document;
    const std::string& rels = package.Part("word/_rels/document.xml.rels");
    // The captured id must exist among the document's relationships, or the reference would lead
    // nowhere.
    EXPECT_NE(rels.find("Id=\"" + match[1].str() + "\""), std::string::npos);
    EXPECT_NE(rels.find("embeddings/OLEObject0001.bin"), std::string::npos);
    EXPECT_NE(rels.find("media/OLEImage0001.wmf"), std::string::npos);
}

TEST(ExportObjects, ObjectWithoutPreviewGetsABlankOne)
{
    // The storage has its ProgID but no presentation, so there is nothing to copy and the preview
    // must be made by the export. The item gives the size, 1440 x 720 twips.
    const BuiltHostStream stream = OneParagraphWith(
        u"\u0001", {InlineItem(ObjectKind::OleObject, ObjectArchive(ObjectStorage({}), ArchiveForm::Import),
                               {0x4000, 100, 100, 1440, 720})});
    const ExportedPackage package = ExportToMemory(stream);
    ASSERT_EQ(package.result, 0);
    const std::string& preview = package.Part("word/media/OLEImage0001.wmf");
    // Also guards the substr below, which throws when its start lies beyond the end. The words
    // there are stored lowest byte first: F6 04 is 0x04F6 = 1270 and EC 09 is 0x09EC = 2540, which
    // is 1440 twips in hundredths of a millimetre.
    ASSERT_EQ(preview.size(), 58u);
    // SetWindowExt 2540 x 1270 HIMETRIC, y first.
    EXPECT_EQ(preview.substr(34, 4), std::string("\xF6\x04\xEC\x09", 4));
}

TEST(ExportObjects, PreviewIsTheFirstBitmapElseTheFirstMetafileElseBlank)
{
    using platform::ClipboardFormat;
    // The low byte of the width becomes 0x7F, so a row would take 127 x 3 = 381 bytes, padded to
    // 384, where the bitmap holds 8.
    Bytes damaged = SmallDib();
    damaged[4] = 0x7F; // a width whose rows run past the bitmap
    // As long as kPreview, so that it is its content and not its length that rules it out.
    const Bytes notAMetafile(24, 0x33);
    const Bytes dib = SmallDib();
    // The pixels without the 40 bytes of header, to be looked for inside the metafile that draws
    // them.
    const std::string dibBits = AsText(Bytes(dib.begin() + 40, dib.end()));
    enum class Expect
    {
        // A metafile made by the export that draws the bitmap.
        Drawn,
        // The object's own metafile, copied unchanged.
        Cached,
        // The empty metafile that stands in when no presentation can be used.
        Blank,
    };
    // A bitmap wins over a metafile wherever it stands: in the third case it comes second and is
    // still the one drawn. A damaged bitmap gives way to the metafile, but not to another bitmap.
    const struct
    {
        std::vector<std::pair<ClipboardFormat, Bytes>> cached;
        Expect preview;
    } cases[] = {
        {{{ClipboardFormat::Dib, SmallDib()}}, Expect::Drawn},
        {{{ClipboardFormat::Dib, damaged}}, Expect::Blank},
        {{{ClipboardFormat::MetafilePict, kPreview}, {ClipboardFormat::Dib, SmallDib()}}, Expect::Drawn},
        {{{ClipboardFormat::Dib, damaged}, {ClipboardFormat::MetafilePict, kPreview}}, Expect::Cached},
        // Only the first bitmap is looked at.
        {{{ClipboardFormat::Dib, damaged}, {ClipboardFormat::Dib, SmallDib()}}, Expect::Blank},
        {{{ClipboardFormat::MetafilePict, notAMetafile}}, Expect::Blank},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const BuiltHostStream stream = OneParagraphWith(
            u"\u0001", {InlineItem(ObjectKind::OleObject, ObjectArchive(PresentationStorage(cases[i].cached),
                                                                        ArchiveForm::Import))});
        const ExportedPackage package = ExportToMemory(stream);
        ASSERT_EQ(package.result, 0) << i;
        const std::string& preview = package.Part("word/media/OLEImage0001.wmf");
        ASSERT_GE(preview.size(), 18u) << i;
        // All three kinds start with the same metafile header. The length is given because the
        // literal holds zero bytes; without it the string would end after the first byte.
        EXPECT_EQ(preview.substr(0, 6), std::string("\x01\x00\x09\x00\x00\x03", 6)) << i;
        switch (cases[i].preview) {
        case Expect::Drawn:
            // The drawn one holds the bitmap's bits.
            EXPECT_NE(preview.find(dibBits), std::string::npos) << i;
            break;
        case Expect::Cached:
            EXPECT_EQ(preview, AsText(kPreview)) << i;
            break;
        case Expect::Blank:
            EXPECT_EQ(preview.size(), 58u) << i;
            break;
        }
    }
}

// Two failures with different ends: bytes that are no archive cost just that object, and the
// export still succeeds, while a readable archive around a bad storage stops the whole export with
// result 5.
TEST(ExportObjects, UnreadableObjectsBecomeABoxThatSaysSo)
{
    Bytes notAnArchive(80, 0x11);
    const BuiltHostStream stream =
        OneParagraphWith(u"\u0001", {InlineItem(ObjectKind::OleObject, notAnArchive)});
    const ExportedPackage package = ExportToMemory(stream);
    ASSERT_EQ(package.result, 0);
    const std::string document = Flat(package.Document());
    EXPECT_NE(document.find("fillcolor=\"#CCCCCC\" stroked=\"f\""), std::string::npos) << document;
    EXPECT_NE(document.find("<v:textbox inset=\"5pt,5pt,5pt,5pt\"><w:txbxContent><w:p><w:r><w:t>Problem with "
                            "OLE-object</w:t></w:r></w:p></w:txbxContent></v:textbox>"),
              std::string::npos);
    // Nothing is embedded for such an object; the box is all that stands for it.
    EXPECT_FALSE(package.Has("word/embeddings/OLEObject0001.bin"));

    // An archive whose storage is no compound file fails the export.
    const BuiltHostStream damaged = OneParagraphWith(
        u"\u0001", {InlineItem(ObjectKind::OleObject, ObjectArchive(Bytes(600, 7), ArchiveForm::Import))});
    EXPECT_EQ(ExportToMemory(damaged).result, 5);
}

TEST(ExportObjects, FloatingFrameWritesItsStoryInATextBox)
{
    // The picture's bytes are compared with the parts as they are, so a few bytes with the start
    // of a signature are enough.
    const Bytes png = {0x89, 'P', 'N', 'G', 1};
    // The frame's story is a host stream of its own. Its U+0001 is the anchor for the picture,
    // which has to be attached to the inner block before the frame is made from that stream.
    HostStreamBuilder nested;
    nested.Block().Paragraph(u"Inside \u0001");
    BuiltHostStream inner = nested.Build();
    AddBlockObjects(inner, MainBlock(inner, 0),
                    {InlineItem(ObjectKind::Picture, MakePicturePayload("png", png))});
    const std::int16_t insets[4] = {144, 72, 144, 72};
    // Lengths are in twips: insets of 144 and 72 become 7.2pt and 3.6pt, and the line of 20
    // becomes 1pt, written as 12700 EMU. The fill 0x0000FF has red in its lowest byte and is
    // written as #FF0000.
    const Bytes frame = FramePayload(inner, insets, 0x0000FF, 20);

    // Traced through the 1pt line: the width 2880 is 144pt and is written as 143pt, the height
    // 1440 is 72pt and is written as 71pt, and x at 567 is 28.35pt, moved by half a point to
    // 28.85pt. The upper distance of 100 twips is 63500 EMU.
    FloatingGeometry geometry;
    geometry.width = 2880;
    geometry.height = 1440;
    geometry.x = 567;
    geometry.distances[1] = 100;
    const BuiltHostStream stream =
        OneParagraphWith(u"Outside\u0001", {InlineItem(ObjectKind::TextBox, frame, {0, 100, 100, 1440, 720})},
                         {FloatingRecord(ObjectKind::TextBox, frame, geometry)});
    const ExportedPackage package = ExportToMemory(stream);
    ASSERT_EQ(package.result, 0);

    const std::string document = Flat(package.Document());
    // Less the line width, and moved by half of it; z-order from 1.
    EXPECT_NE(
        document.find(
            "<w:pict><v:shape coordsize=\"21600,21600\" o:spt=\"202\" path=\"m,l,21600r21600,l21600,xe\""
            " fillcolor=\"#FF0000\" strokeweight=\"12700\" style=\"width:143pt;height:71pt;"
            "position:absolute;margin-left:28.85pt;margin-top:5.5pt;z-index:1;"
            "mso-wrap-distance-top:63500;\">"),
        std::string::npos)
        << document;
    EXPECT_NE(document.find("<v:textbox inset=\"7.2pt,3.6pt,7.2pt,3.6pt\"><w:txbxContent>"),
              std::string::npos);
    EXPECT_NE(document.find("Inside </w:t>"), std::string::npos);
    // Text flows around the floating frame. The one in the line has no wrapping and a locked
    // anchor instead, and its 72 x 36pt lose the same 1pt of line width.
    EXPECT_NE(document.find("<w10:wrap type=\"square\"/>"), std::string::npos);
    // A frame in the line stands in the line.
    EXPECT_NE(document.find("style=\"width:71pt;height:35pt;mso-position-horizontal-relative:char;"
                            "mso-position-vertical-relative:line;\""),
              std::string::npos);
    EXPECT_NE(document.find("<w10:wrap type=\"none\"/><w10:anchorlock/>"), std::string::npos);
    // Each frame's own picture goes into the package and is related from the document.
    EXPECT_EQ(package.Part("word/media/image0001.png"), AsText(png));
    // The same frame is written twice, and its picture with it: the second copy gets a part of its
    // own even though the bytes are equal.
    EXPECT_EQ(package.Part("word/media/image0002.png"), AsText(png));
    EXPECT_EQ(CountElements(document, "wp:inline"), 2);
}

TEST(ExportObjects, ATextBoxLeavesOutOnlyTheHostsWordsForNoFill)
{
    HostStreamBuilder nested;
    nested.Block().Paragraph(u"In");
    const BuiltHostStream inner = nested.Build();
    const std::int16_t insets[4] = {0, 0, 0, 0};
    // Three words mean no fill and leave the attribute out. Other values with a bit in the highest
    // byte, such as 0x01000000, are written as "auto", so testing for a nonzero high byte would
    // not be enough. 0x00FF8000 is a plain colour: red 00, green 80, blue FF.
    const struct
    {
        std::uint32_t fill;
        const char* written; // null: no fillcolor
    } cases[] = {
        {0x80000000, nullptr},   {0x50000000, nullptr}, {0x40000000, nullptr},
        {0x00FF8000, "#0080FF"}, {0x01000000, "auto"},  {0xFF000000, "auto"},
    };
    for (const auto& c : cases) {
        const Bytes frame = FramePayload(inner, insets, c.fill, 0);
        const BuiltHostStream stream = OneParagraphWith(
            u"Out\u0001", {InlineItem(ObjectKind::TextBox, frame, {0, 100, 100, 1440, 720})}, {});
        const ExportedPackage package = ExportToMemory(stream);
        ASSERT_EQ(package.result, 0) << std::hex << c.fill;
        const std::string& document = package.Document();
        if (c.written == nullptr)
            EXPECT_EQ(document.find("fillcolor"), std::string::npos) << std::hex << c.fill;
        else
            EXPECT_NE(document.find("fillcolor=\"" + std::string(c.written) + "\""), std::string::npos)
                << std::hex << c.fill;
    }
}

TEST(ExportObjects, PageBackgroundIsWrittenOnceAtTheStart)
{
    HostStreamBuilder nested;
    nested.Block().Paragraph(u"Behind");
    const std::int16_t insets[4] = {0, 0, 0, 0};
    // The frame's own fill is 0, yet the shape below is filled with #FF8000: the colour comes from
    // the page, 0x0080FF with red in its lowest byte.
    const Bytes frame = FramePayload(nested.Build(), insets, 0, 0);

    HostStreamBuilder host = OneBlock({u"First", u"Second"});
    host.PageColour(0x0080FF);
    BuiltHostStream stream = host.Build();
    // 1000 below the host's default top margin of 567; a width wider than the text is cut to it.
    AddBackgroundFrame(stream, frame, {100, 1000, 20000, 2000, 0});
    const ExportedPackage package = ExportToMemory(stream);
    ASSERT_EQ(package.result, 0);

    const std::string document = Flat(package.Document());
    // There are two paragraphs, but the background may be written with the first one alone.
    EXPECT_EQ(CountElements(document, "v:shape"), 1);
    EXPECT_NE(document.find("</w:pPr><w:r><w:pict><v:shape id=\"_qz_ignore\""), std::string::npos);
    // In twips: left 100 is 5pt, top 1000 - 567 = 433 is 21.65pt, and height 2000 is 100pt. The
    // width of 20000 would be 1000pt and is cut to the text's 8640, which is 432pt. The position
    // is relative to the page, not to the paragraph that carries the shape.
    EXPECT_NE(
        document.find("fillcolor=\"#FF8000\" stroked=\"f\" strokeweight=\"0\" "
                      "style=\"width:432pt;height:100pt;position:absolute;margin-left:5pt;"
                      "margin-top:21.65pt;z-index:1;mso-position-horizontal-relative:page;"
                      "mso-position-vertical-relative:page;\"><o:lock v:ext=\"edit\" selection=\"t\"/>"),
        std::string::npos);
    // The background's story has to come before the text of the paragraph that holds it.
    EXPECT_LT(document.find("Behind</w:t>"), document.find("First</w:t>"));
}
