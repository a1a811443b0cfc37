/*
 * Checks how a converter finds the parts of a package: which content type entries count, which
 * part becomes the main one, and how relationship targets turn into part names. Most tests replace
 * a piece of a DocxBuilder package, wrap it in Prepared and ask the converter what it has
 * recorded. Relationships of a single part are not available until ReadPartRelationships has been
 * called for it, and the lookups after that call refer to that part. The last two tests run
 * complete imports, because they check which result survives when a part is oversized or damaged.
 */
#include "frame/error.h"
#include "import/cf_import.h"
#include "platform/memory.h"
#include "run_import.h"
#include "support/docx_builder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

constexpr const char* kTypesStart =
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">";
constexpr const char* kRelsStart =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
constexpr const char* kDocumentType =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
constexpr const char* kTemplateType =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml";
constexpr const char* kMacroTemplateType = "application/vnd.ms-word.template.macroEnabledTemplate.main+xml";

std::string Override(const std::string& name, const std::string& type)
{
    return "<Override PartName=\"" + name + "\" ContentType=\"" + type + "\"/>";
}

// A converter over a package, prepared: content types and package relationships read.
class Prepared
{
public:
    // Preparation happens in the constructor, so a package that cannot be prepared makes the
    // construction itself throw CFError. PrepareResult relies on this.
    explicit Prepared(const DocxBuilder& docx) : package_(docx.Build(), kPlatformHandles)
    {
        // The converter receives the address of version_, so the object must stay where it was
        // built for as long as the converter is used.
        import_ = std::make_unique<CFImport>(package_.MemoryHandle(), platform::kNoFile, nullptr, &version_,
                                             nullptr, 0);
        import_->PrepareImport();
    }
    CFImport* operator->() { return import_.get(); }
    CFImport& operator*() { return *import_; }

private:
    // The order of the members matters. The package and the version word must exist before the
    // converter that is given them, and since destruction runs backwards, the converter goes
    // first.
    HostPackage package_;
    std::uint32_t version_ = 1500;
    std::unique_ptr<CFImport> import_;
};

// Turns the outcome of preparation into a value that can be compared. Exceptions other than
// CFError are not caught and fail the calling test.
FilterResult PrepareResult(const DocxBuilder& docx)
{
    try {
        Prepared prepared(docx);
    } catch (const CFError& error) {
        return error.Result();
    }
    return FilterResult::Ok;
}

} // namespace

TEST(PackageReading, ChoosesTheMainPartByTypeThenByOrder)
{
    struct Case
    {
        const char* what;
        std::string overrides;
        const char16_t* main;
    };
    // The kind of type decides before the position does: a document beats a template listed ahead
    // of it, and a plain template beats a macro-enabled one. Position settles only a tie, as
    // between /d1.xml and /d2.xml.
    const Case cases[] = {
        {"a template after a document", Override("/t.xml", kTemplateType) + Override("/d.xml", kDocumentType),
         u"/d.xml"},
        {"the first of two documents",
         Override("/d1.xml", kDocumentType) + Override("/d2.xml", kDocumentType), u"/d1.xml"},
        {"a macro-enabled template alone", Override("/m.xml", kMacroTemplateType), u"/m.xml"},
        {"a template before a macro template",
         Override("/m.xml", kMacroTemplateType) + Override("/t.xml", kTemplateType), u"/t.xml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DocxBuilder docx;
        // The test adds none of the parts named here to the package, so the choice has to come
        // from the content type entries alone.
        docx.ContentTypes(std::string(kTypesStart) + c.overrides + "</Types>");
        Prepared prepared(docx);
        EXPECT_EQ(prepared->MainPartName(), c.main);
    }
}

TEST(PackageReading, RefusesPackagesWithoutContentTypesOrMainPart)
{
    DocxBuilder missing;
    missing.Without("[Content_Types].xml");
    // Without the content types part no main part can be identified, and preparation fails instead
    // of guessing at the usual name.
    EXPECT_EQ(PrepareResult(missing), FilterResult::BadInput);

    // A macro-enabled document's type is not one of the main types; nor is a type in other case.
    for (const char* type :
         {"application/vnd.ms-word.document.macroEnabled.main+xml",
          "application/vnd.openxmlformats-officedocument.wordprocessingml.Document.main+xml"}) {
        DocxBuilder docx;
        docx.ContentTypes(std::string(kTypesStart) + Override("/word/document.xml", type) + "</Types>");
        EXPECT_EQ(PrepareResult(docx), FilterResult::BadInput) << type;
    }

    // Entries inside elements of an unknown namespace or of markup compatibility are not read.
    DocxBuilder hidden;
    // The main part is declared twice, but each time inside a wrapper. If the reader looked into
    // either wrapper it would find a main part and preparation would succeed, so BadInput shows
    // that both are skipped.
    hidden.ContentTypes(std::string(kTypesStart) + "<x:Group xmlns:x=\"urn:other\">" +
                        Override("/word/document.xml", kDocumentType) +
                        "</x:Group><mc:AlternateContent "
                        "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">" +
                        Override("/word/document.xml", kDocumentType) + "</mc:AlternateContent></Types>");
    EXPECT_EQ(PrepareResult(hidden), FilterResult::BadInput);
}

TEST(PackageReading, ReadsContentTypeEntriesExactly)
{
    DocxBuilder docx;
    // Each entry tests one rule. PNG is kept with its capitals, Image/GIF is not recognised as a
    // type because of its case, the jpeg entry survives an unknown extra attribute, and the tiff
    // entry is dropped for lack of an extension.
    docx.ContentTypes(std::string(kTypesStart) +
                      "<Default Extension=\"PNG\" ContentType=\"image/png\"/>"
                      "<Default Extension=\"gif\" ContentType=\"Image/GIF\"/>"
                      "<Default Extension=\"jpeg\" ContentType=\"image/jpeg\" Extension2=\"x\"/>"
                      "<Default ContentType=\"image/tiff\"/>"
                      // The first of two names for the same attribute counts.
                      "<Override xmlns:c=\"http://schemas.openxmlformats.org/package/2006/content-types\" "
                      "PartName=\"/a.xml\" "
                      "c:PartName=\"/b.xml\" ContentType=\"application/xml\"/>"
                      // An attribute of an unknown namespace is not seen.
                      "<Override xmlns:x=\"urn:x\" x:PartName=\"/c.xml\" ContentType=\"application/xml\"/>" +
                      Override("/word/document.xml", kDocumentType) + "</Types>");
    Prepared prepared(docx);

    // The entry for PNG exists, but extensions are compared exactly, so a part ending in .png does
    // not match it.
    EXPECT_EQ(prepared->ContentTypeOfPart(u"/word/media/image1.png"), nullptr);
    EXPECT_EQ(prepared->ContentTypeOfPart(u"/word/media/anim.gif"), nullptr);
    ASSERT_NE(prepared->ContentTypeOfPart(u"/word/media/photo.jpeg"), nullptr);
    EXPECT_EQ(prepared->ContentTypeOfPart(u"/word/media/photo.jpeg")->type, ContentTypeIndex::Jpeg);
    // The dot belongs to the folder name. An extension is looked for in the last segment alone,
    // and "photo" has none.
    EXPECT_EQ(prepared->ContentTypeOfPart(u"/word.jpeg/photo"), nullptr);
    EXPECT_EQ(prepared->ContentTypeOfPart(u"photo"), nullptr);
    ASSERT_NE(prepared->FindPartByContentType(ContentTypeIndex::Xml), nullptr);
    // The key comes from the unprefixed PartName. Taking the later c:PartName would have given
    // /b.xml.
    EXPECT_EQ(prepared->FindPartByContentType(ContentTypeIndex::Xml)->key, u"/a.xml");
    // These are /a.xml and the main part. The entry whose name has an unknown prefix counts as
    // nameless and is not stored.
    EXPECT_EQ(prepared->Package().overrides.size(), 2u);
    EXPECT_EQ(prepared->Package().defaults.size(), 2u); // PNG and jpeg
}

TEST(PackageReading, KeepsWhatAContentTypesPartHeldBeforeAnXmlError)
{
    DocxBuilder docx;
    // The part breaks off inside a tag. The Override before it was already recorded, so
    // preparation can go on with what was read.
    docx.ContentTypes(std::string(kTypesStart) + Override("/word/document.xml", kDocumentType) +
                      "<Default Ext");
    Prepared prepared(docx);
    EXPECT_EQ(prepared->MainPartName(), u"/word/document.xml");
    // The part that ended early leaves no handler, depth or phase behind.
    const ParseState& state = prepared->Parsing();
    EXPECT_EQ(state.phase, ImportPhase::Idle);
    // The parse stopped with elements still open, so no end tags arrived to unwind the state, and
    // it has to be reset explicitly. The loop below looks at the whole handler array, because a
    // depth of zero would not reveal a stale frame.
    EXPECT_EQ(state.depth, 0);
    EXPECT_EQ(state.start, nullptr);
    EXPECT_EQ(state.text, nullptr);
    for (const HandlerFrame& frame : state.handlers)
        EXPECT_TRUE(frame.savedStart == nullptr && frame.end == nullptr);
}

TEST(PackageReading, ReadsRelationshipsAndTheirModes)
{
    DocxBuilder docx;
    // Six relationships are listed and four are kept. r4 is dropped because its type does not
    // start with the known prefix, and the next one because it has no Id. The second r1 stays in
    // the list as a duplicate.
    docx.PackageRelationships(
        std::string(kRelsStart) +
        "<Relationship Id=\"r1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
        "Target=\"word/document.xml\"/>"
        "<Relationship Id=\"r2\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink\" "
        "Target=\"NULL\" TargetMode=\"external\"/>"
        "<Relationship Id=\"r3\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
        "Target=\"Null\" TargetMode=\"External\"/>"
        "<Relationship Id=\"r4\" Type=\"http://example.com/relationships/image\" Target=\"x\"/>"
        "<Relationship Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
        "Target=\"y\"/>"
        "<Relationship Id=\"r1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
        "Target=\"second\"/>"
        "</Relationships>");
    Prepared prepared(docx);
    const RelationshipList& list = prepared->Package().packageRelationships;
    ASSERT_EQ(list.entries.size(), 4u);
    EXPECT_EQ(list.entries[0].type, RelationshipType::officeDocument);
    // A relationship that states no TargetMode is internal.
    EXPECT_EQ(list.entries[0].mode, TargetMode::Internal);
    // A target spelled exactly NULL is stored as empty text. The r3 entry shows that the
    // comparison respects case, since Null is kept as it stands.
    EXPECT_EQ(list.entries[1].target, u"");
    // The mode is also compared exactly: lower-case "external" is neither of the two known modes
    // and gets a value of its own, so it must not be treated as External.
    EXPECT_EQ(list.entries[1].mode, kOtherTargetMode);
    EXPECT_EQ(list.entries[2].target, u"Null");
    EXPECT_EQ(list.entries[2].mode, TargetMode::External);
    // Of two relationships with one id, the first is the one found.
    ASSERT_NE(list.Find(u"r1"), nullptr);
    EXPECT_EQ(list.Find(u"r1")->target, u"word/document.xml");
}

TEST(PackageReading, ResolvesPartRelationshipsAgainstTheirPart)
{
    DocxBuilder docx;
    // The three image targets cover the ways to name a part: relative to the folder, climbing out
    // of it, and from the package root. The last argument of the hyperlink makes its target
    // external.
    docx.MainRelationship("rImg", "image", "media/image1.png")
        .MainRelationship("rUp", "image", "../media/x.png")
        .MainRelationship("rAbs", "image", "/custom/y.png")
        .MainRelationship("rLink", "hyperlink", "http://example.com/", true);
    Prepared prepared(docx);
    // Makes this part the current one. CurrentPartFolder, FindRelationship and AbsolutePartName
    // below all depend on it.
    prepared->ReadPartRelationships(u"/word/document.xml");
    EXPECT_EQ(prepared->CurrentPartFolder(), u"/word/");
    const struct
    {
        const char16_t* id;
        const char16_t* name;
    } expected[] = {
        {u"rImg", u"/word/media/image1.png"}, {u"rUp", u"/media/x.png"}, {u"rAbs", u"/custom/y.png"}};
    for (const auto& e : expected) {
        // FindRelationship does more than answer: when it succeeds it also selects the entry that
        // CurrentRelationship returns, so the two calls belong together in this order.
        ASSERT_TRUE(prepared->FindRelationship(e.id));
        // With /word/ as the current folder, ../media/x.png drops "word" and becomes /media/x.png,
        // while /custom/y.png starts at the root and ignores the folder.
        EXPECT_EQ(prepared->AbsolutePartName(prepared->CurrentRelationship()->target), e.name);
    }
    ASSERT_TRUE(prepared->FindRelationship(u"rLink"));
    EXPECT_EQ(prepared->CurrentRelationship()->mode, TargetMode::External);
    // Relationship ids are case-sensitive, so rimg does not find rImg.
    EXPECT_FALSE(prepared->FindRelationship(u"rimg"));

    // A part without a relationship part has none; the main part's stay known.
    prepared->ReadPartRelationships(u"/word/header1.xml");
    EXPECT_FALSE(prepared->FindRelationship(u"rImg"));
    EXPECT_NE(prepared->Package().mainRelationships.Find(u"rImg"), nullptr);
}

TEST(PackageReading, TakesTheRelationshipExtensionThatThePackageNames)
{
    // The package declares the relationships type for the extension xml, in place of the usual
    // rels.
    const std::string types = std::string(kTypesStart) +
                              "<Default Extension=\"xml\" "
                              "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>" +
                              Override("/word/document.xml", kDocumentType) + "</Types>";
    const std::string rels =
        std::string(kRelsStart) +
        "<Relationship Id=\"rX\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
        "Target=\"styles.xml\"/></Relationships>";
    DocxBuilder docx;
    // A relationship part is named after its owner plus the declared extension, so the main part's
    // becomes document.xml.xml and the package's, which has no owner name, just .xml. The usual
    // _rels/.rels is removed so that it cannot supply the answer.
    docx.ContentTypes(types)
        .Without("_rels/.rels")
        .Part("_rels/.xml", rels)
        .Part("word/_rels/document.xml.xml", rels);
    Prepared prepared(docx);
    // The extension is stored with its dot, ready to be appended to a part name.
    EXPECT_EQ(prepared->Package().relsExtension, u".xml");
    EXPECT_NE(prepared->Package().packageRelationships.Find(u"rX"), nullptr);
    prepared->ReadPartRelationships(u"/word/document.xml");
    EXPECT_TRUE(prepared->FindRelationship(u"rX"));
}

TEST(PackageReading, PrefersTheMainPartsOwnDocumentWideParts)
{
    // The glossary's styles come first among the Overrides; the main part names its own.
    DocxBuilder docx;
    // Added before Styles so that its Override comes first, which makes a search by content type
    // alone pick the wrong part.
    docx.Part("word/glossary/styles.xml", "<x/>", docx_type::Word("styles+xml"));
    docx.Styles("");
    Prepared prepared(docx);
    prepared->ReadPartRelationships(u"/word/document.xml");
    EXPECT_EQ(prepared->FindMainPartOfType(ContentTypeIndex::Styles, RelationshipType::styles),
              u"/word/styles.xml");
    // Without such a relationship the first Override is taken.
    EXPECT_EQ(prepared->FindMainPartOfType(ContentTypeIndex::Numbering, RelationshipType::numbering), u"");
    // The current part is now a header with no relationships of its own. The styles are still
    // found through the main part's list, which is kept separately from the current one.
    prepared->ReadPartRelationships(u"/word/header9.xml");
    EXPECT_EQ(prepared->FindMainPartOfType(ContentTypeIndex::Styles, RelationshipType::styles),
              u"/word/styles.xml");

    DocxBuilder fallback;
    fallback.Part("word/glossary/styles.xml", "<x/>", docx_type::Word("styles+xml"));
    Prepared second(fallback);
    second->ReadPartRelationships(u"/word/document.xml");
    // Here nothing links the main part to a styles part, so the glossary's Override is accepted as
    // the next best choice.
    EXPECT_EQ(second->FindMainPartOfType(ContentTypeIndex::Styles, RelationshipType::styles),
              u"/word/glossary/styles.xml");
}

// A part that would inflate far beyond its compressed size ends the import with ReadFailed, whichever
// part it is and whether or not the import could go on without it.
TEST(PackageReading, ADecompressionBombEndsTheImport)
{
    // 17 MiB of spaces deflate to a tiny entry. Being white space, the filler adds no content that
    // could make the import fail for another reason.
    const std::string filler(std::size_t{17} * 1024 * 1024, ' ');
    const std::string paragraph = "<w:p><w:r><w:t>x</w:t></w:r></w:p>";
    const struct
    {
        const char* what;
        std::function<void(DocxBuilder&)> build;
    } cases[] = {
        {"main part", [&](DocxBuilder& d) { d.Body(paragraph + filler); }},
        {"styles", [&](DocxBuilder& d) { d.Body(paragraph).Styles(filler); }},
        {"settings", [&](DocxBuilder& d) { d.Body(paragraph).Settings(filler); }},
        {"extended properties",
         [&](DocxBuilder& d) {
             d.Body(paragraph).Part(
                 "docProps/app.xml",
                 "<Properties "
                 "xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\">" +
                     filler + "</Properties>",
                 "application/vnd.openxmlformats-officedocument.extended-properties+xml");
         }},
        {"header",
         [&](DocxBuilder& d) {
             // The header must be added first, because the body refers to it by the id that
             // AddHeader returns.
             const std::string id = d.AddHeader(paragraph + filler);
             d.Body(paragraph + "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"" + id +
                    "\"/></w:sectPr>");
         }},
    };
    for (const auto& c : cases) {
        DocxBuilder docx;
        c.build(docx);
        // Starting from Ok means that an import which gets through unharmed is reported as a
        // mismatch below.
        FilterResult result = FilterResult::Ok;
        try {
            ImportToStream(docx);
        } catch (const CFError& error) {
            result = error.Result();
        }
        EXPECT_EQ(result, FilterResult::ReadFailed) << c.what;
    }
}

// A part is parsed as it is inflated, so whether its bytes were whole is known only at its end.
// A damaged part still ends the import with ReadFailed, whatever its parse found or raised first.
TEST(PackageReading, ADamagedPartEndsTheImportWhateverItsParseDid)
{
    const std::string paragraph = "<w:p><w:r><w:t>x</w:t></w:r></w:p>";
    // Opens 80 nested tables, 240 elements, and never closes them. The expected result is General
    // and not the BadInput of an unclosed element, so the nesting limit has to stop the parse
    // before the missing end tags are noticed.
    std::string tooDeep;
    for (int level = 0; level < 80; ++level)
        tooDeep += "<w:tbl><w:tr><w:tc>";
    // A malformed main part ends the import but a malformed header is tolerated, whereas nesting
    // past the limit is fatal in both. The damage test needs this spread: a success, a tolerated
    // error and two different fatal ones.
    const struct
    {
        const char* what;
        std::string body;
        // The results when the part is whole: as the main part, as a header.
        FilterResult main;
        FilterResult header;
    } cases[] = {
        {"well-formed", paragraph, FilterResult::Ok, FilterResult::Ok},
        {"not well-formed", paragraph + "<w:p>", FilterResult::BadInput, FilterResult::Ok},
        {"nested past the limit", tooDeep + paragraph, FilterResult::General, FilterResult::General},
    };
    // Runs a complete import and reduces it to its result.
    const auto import = [](const std::vector<std::uint8_t>& bytes) {
        try {
            HostPackage package(bytes, kPlatformHandles);
            std::uint32_t word = 1500;
            CFImport(package.MemoryHandle(), platform::kNoFile, nullptr, &word, nullptr, 0).Run();
            // After a successful run the word holds the stream's handle, which now belongs to the
            // caller. When Run throws, this line is skipped and there is nothing to take over.
            platform::MemFree(word);
        } catch (const CFError& error) {
            return error.Result();
        }
        return FilterResult::Ok;
    };
    for (const auto& c : cases) {
        for (const bool inHeader : {false, true}) {
            DocxBuilder docx;
            std::string part = "word/document.xml";
            if (inHeader) {
                const std::string id = docx.AddHeader(c.body);
                docx.Body(paragraph + "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"" + id +
                          "\"/></w:sectPr>");
                // The builder names the first header it is given header1.xml.
                part = "word/header1.xml";
            } else {
                docx.Body(c.body);
            }
            std::vector<std::uint8_t> bytes = docx.Build();
            // The untouched package is imported first, to establish that the parse really ends as
            // the table says before the damage is added.
            EXPECT_EQ(import(bytes), inHeader ? c.header : c.main) << c.what << (inHeader ? " header" : "");
            // The CRC in the entry's local header no longer matches its bytes.
            ZipPackage zip;
            ASSERT_TRUE(zip.Load(bytes));
            const Part* entry = zip.FindEntry(part);
            ASSERT_NE(entry, nullptr) << part;
            // Flipping one bit of the stored checksum leaves the compressed data alone, so the
            // parser sees the same text as before and the damage shows only when the whole part
            // has been inflated. ReadFailed must then replace whatever the parse reported, even
            // Ok.
            bytes[entry->CentralHeader().localHeaderOffset + offsetof(ZipLocalHeader, crc32)] ^= 1;
            EXPECT_EQ(import(bytes), FilterResult::ReadFailed) << c.what << (inHeader ? " header" : "");
        }
    }
}
