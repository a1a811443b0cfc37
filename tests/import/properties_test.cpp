// The document properties, settings and theme: what each contributes to the host stream or to
// the converter's switches.
#include "import/text/imported_document.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace {

constexpr const char* kParagraph = "<w:p><w:r><w:t>x</w:t></w:r></w:p>";
constexpr const char* kThemeType = "application/vnd.openxmlformats-officedocument.theme+xml";
constexpr const char* kAppType = "application/vnd.openxmlformats-officedocument.extended-properties+xml";

// A converter that has run, for the switches that the stream does not show yet.
class RunImport
{
public:
    // `package_` comes before `import_` in the member list, so the package is built before the
    // converter that takes its handle, and destroyed after it.
    explicit RunImport(const DocxBuilder& docx) : package_(docx.Build(), kPlatformHandles)
    {
        // `word_` is passed by address and serves two ways: it goes in as the version 1500, and
        // after `Run` it holds the handle of the finished host stream.
        import_ = std::make_unique<CFImport>(package_.MemoryHandle(), platform::kNoFile, nullptr, &word_,
                                             nullptr, 0);
        import_->Run();
    }
    // By now `word_` is the stream's handle, so this frees the block that the import left behind.
    // If `Run` throws, the constructor has not finished and this destructor does not run, so the
    // version number is not taken for a handle.
    ~RunImport() { platform::MemFree(word_); }
    // A copy would free the same stream twice, and the converter holds the address of this
    // object's own `word_`.
    RunImport(const RunImport&) = delete;
    RunImport& operator=(const RunImport&) = delete;
    CFImport* operator->() { return import_.get(); }

private:
    HostPackage package_;
    std::uint32_t word_ = 1500;
    std::unique_ptr<CFImport> import_;
};

// The application text goes into the XML as it stands, leading blanks included, so it must hold no
// markup characters.
std::string AppProperties(const std::string& application)
{
    return "<?xml version=\"1.0\"?><Properties "
           "xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\">"
           "<Application>" +
           application + "</Application><HyperlinkBase>http://example.com/base/</HyperlinkBase></Properties>";
}

TEST(DocumentProperties, TitleGoesToTheSettingsRecord)
{
    DocxBuilder docx;
    docx.Body(kParagraph).CoreProperties("<dc:creator>me</dc:creator><dc:title>A title</dc:title>");
    EXPECT_EQ(ImportedDocument(docx).Title(), u"A title");

    DocxBuilder empty;
    empty.Body(kParagraph).CoreProperties("<dc:title></dc:title>");
    // An empty title element must count no bytes at all, which is why the count is checked and not
    // the text.
    const ImportedDocument doc(empty);
    EXPECT_EQ(doc.Settings().titleBytes, 0);
}

TEST(DocumentProperties, OwnProducerVersionSwitchesCellMargins)
{
    struct Case
    {
        const char* application;
        // True when the import must turn the compatibility bit off; the check below therefore
        // negates it.
        bool cleared;
    };
    const Case cases[] = {
        {"QZ_DOX 14.0.100.500", true},  {" QZ_DOX 14.0.100.500 (build 7)", true},
        {"QZ_DOX 14.0.100.501", false}, {"QZ_DOX 14.0.100", false},
        {"QZ_DOX 14.0.100.", false},    {"Other 14.0.100.500", false},
        {"QZ_DOX14.0.100.500", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.application);
        DocxBuilder docx;
        docx.Body(kParagraph).Part("docProps/app.xml", AppProperties(c.application), kAppType);
        RunImport import(docx);
        EXPECT_EQ(import->HasCompat(CompatBit::CellMarginsInBorders), !c.cleared);
        // The link base is expected in every row, since it does not depend on which producer is
        // named.
        EXPECT_EQ(import->HyperlinkBase(), u"http://example.com/base/");
    }
}

TEST(Settings, DefaultTabStopsFollowTheDefaultTabWidth)
{
    DocxBuilder docx;
    docx.Body(kParagraph).Settings("<w:zoom w:percent=\"100\"/><w:defaultTabStop w:val=\"360\"/>");
    const ImportedDocument doc(docx);
    const ParaFormat& format = doc.Main().ParaFormats().front();
    // Every slot of the table is filled with a left tab at the next multiple of the width: 360 in
    // slot 0, 720 in slot 1, and so on.
    for (int i = 0; i < kTabStopCount; ++i) {
        EXPECT_EQ(format.tabs[i].kind, static_cast<std::uint8_t>(TabKind::Left));
        EXPECT_EQ(format.tabs[i].position, 360 * (i + 1));
    }

    DocxBuilder wide;
    wide.Body(kParagraph).Settings("<w:defaultTabStop w:val=\"5000\"/>");
    const ImportedDocument wideDoc(wide);
    // With a width of 5000, slot 5 holds 5000 * 6 = 30000. Slot 6 would hold 35000, which is too
    // far, so it carries the end mark instead.
    const ParaFormat& wideFormat = wideDoc.Main().ParaFormats().front();
    // Stops stop at the host's limit; the rest end the list.
    EXPECT_EQ(wideFormat.tabs[5].position, 30000);
    EXPECT_EQ(wideFormat.tabs[6].position, kTabListEnd);
}

TEST(Settings, HangingIndentTabSwitch)
{
    struct Case
    {
        const char* compat;
        bool kept;
    };
    // The element states the opposite of the bit: when it is on, the bit is cleared. It counts as
    // on without a `w:val` or with "1", and as off with "false" or when it is absent.
    const Case cases[] = {
        {"", true},
        {"<w:compat><w:noTabHangInd/></w:compat>", false},
        {"<w:compat><w:noTabHangInd w:val=\"false\"/></w:compat>", true},
        {"<w:compat><w:noTabHangInd w:val=\"1\"/></w:compat>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.compat);
        DocxBuilder docx;
        docx.Body(kParagraph).Settings(c.compat);
        RunImport import(docx);
        EXPECT_EQ(import->HasCompat(CompatBit::HangingIndentTab), c.kept);
    }
}

TEST(Theme, MajorAndMinorFonts)
{
    DocxBuilder docx;
    docx.Body(kParagraph)
        .Part("word/theme/theme1.xml",
              "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:themeElements>"
              "<a:clrScheme name=\"c\"/><a:fontScheme name=\"f\">"
              "<a:majorFont><a:latin typeface=\"Cambria\" pitchFamily=\"18\"/><a:ea typeface=\"\"/>"
              "<a:cs typeface=\"Arial\" charset=\"0\"/><a:font script=\"Jpan\" typeface=\"MS "
              "Mincho\"/></a:majorFont>"
              "<a:minorFont><a:latin typeface=\"\"/><a:extLst/></a:minorFont>"
              "</a:fontScheme></a:themeElements></a:theme>",
              kThemeType)
        .MainRelationship("rIdTheme", "theme", "theme/theme1.xml");
    RunImport import(docx);
    // Gives the face name up to its NUL. The loop is bounded by the array, so a name that fills
    // the field without a NUL still ends.
    const auto face = [&](ThemeFontRef ref) {
        const ImportFontRecord& record = import->Font(import->ThemeFont(ref));
        std::u16string name;
        for (const Le16& unit : record.faceName) {
            if (unit == 0)
                break;
            name.push_back(unit);
        }
        return name;
    };
    EXPECT_EQ(face(ThemeFontRef::majorAscii), u"Cambria");
    EXPECT_EQ(face(ThemeFontRef::majorHAnsi), u"Cambria");
    // The `pitchFamily` attribute of the theme's latin font arrives unchanged in the font record.
    EXPECT_EQ(import->Font(import->ThemeFont(ThemeFontRef::majorAscii)).font.pitchAndFamily, 18);
    EXPECT_EQ(face(ThemeFontRef::majorBidi), u"Arial");
    // An empty typeface means the default face; a missing slot keeps the default font.
    EXPECT_EQ(face(ThemeFontRef::majorEastAsia), u"Times New Roman");
    EXPECT_EQ(face(ThemeFontRef::minorAscii), u"Times New Roman");
    EXPECT_EQ(face(ThemeFontRef::minorHAnsi), u"Times New Roman");
    // The minor font names neither of these slots, so both must resolve to the same font.
    EXPECT_EQ(import->ThemeFont(ThemeFontRef::minorEastAsia), import->ThemeFont(ThemeFontRef::minorBidi));
}

TEST(DocumentProperties, ProducerVersion)
{
    std::uint32_t version[4] = {};
    // The fourth number ends at the first character that is no digit, so "4444xyz" reads as 4444.
    // This is an `ASSERT` because the array means nothing when the parse fails.
    ASSERT_TRUE(ReadProducerVersion(u"QZ_DOX 1.22.333.4444xyz", version));
    EXPECT_EQ(version[0], 1u);
    EXPECT_EQ(version[3], 4444u);
    // A number must come before the first dot, and all four must be there, so "1.2.3" is refused
    // as well.
    EXPECT_FALSE(ReadProducerVersion(u"QZ_DOX .1.2.3", version));
    EXPECT_FALSE(ReadProducerVersion(u"QZ_DOX 1.2.3", version));
}

} // namespace
