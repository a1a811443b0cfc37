/*
 * Builds packages part by part, saves them into a ZIP archive held in memory and compares the
 * entries byte for byte with expected text. The usual path is Create, AddPart with a root or data,
 * AddRelationship, Save, then WriteZip into an empty handle. The package keeps its parts, so the
 * raw pointers from AddPart are not freed here. SmallPackage is the shared input, and Zipped and
 * Entry bring the result back out. Other tests cover packages that Save must refuse, the ranges of
 * arguments and what a part does with its data.
 */
#include "package/opc/package.h"

#include "platform/memory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using K = CFUri::Kind;

// Ends in CR LF while the lines that follow it in an entry end in LF alone; the comparisons are
// exact, so the difference matters.
constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";

// Has static storage because SetData keeps a pointer to the caller's bytes rather than a copy, as
// PartRolesAndData checks; a local array would be gone before Save reads it.
const std::uint8_t kImage[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 0};

CFUri PartName(std::u16string_view name)
{
    return CFUri(name, K::Part);
}

// A small document: the main part with a picture and a hyperlink, the core properties, and the
// package relationships to both, with fixed ids.
std::unique_ptr<CFPackage> SmallPackage()
{
    auto package = CFPackage::Create();
    CFPackagePart* document =
        package->AddPart(PartName(u"/word/document.xml"), ContentTypeIndex::DocumentMain);
    CFXmlNode& root =
        document->GetXmlDocument()->CreateRootPrefixed(ElementId::document, NamespaceId::WordMain);
    root.CreateChild(ElementId::body, u"w");
    // A closed root lets the package compress this part as soon as the next one is added. Its
    // relationships can still be added later, as they go into an entry of their own.
    root.Close();
    // Its writer never closes the root: the part is the declaration alone.
    CFPackagePart* core = package->AddPart(PartName(u"/docProps/core.xml"), ContentTypeIndex::CoreProperties);
    core->GetXmlDocument()->CreateRootPrefixed(ElementId::coreProperties, NamespaceId::CoreProperties);
    CFPackagePart* image = package->AddPart(PartName(u"/word/media/image0001.png"), ContentTypeIndex::Png);
    EXPECT_TRUE(image->SetData(kImage));

    package->AddRelationship(PartName(u"/word/document.xml"), TargetMode::Internal,
                             RelationshipType::officeDocument, 1);
    package->AddRelationship(PartName(u"/docProps/core.xml"), TargetMode::Internal,
                             RelationshipType::packageCoreProperties, 2);
    // The target is written relative to the folder of the source part, so from /word/ this one
    // becomes media/image0001.png.
    document->AddRelationship(PartName(u"/word/media/image0001.png"), TargetMode::Internal,
                              RelationshipType::image, 7);
    // An external target is written with a scheme in front and the space as %20. The six-digit id
    // shows that padding to five digits does not cut longer ones: 7 gives rId00007 and 123456
    // gives rId123456.
    document->AddRelationship(CFUri(u"www.example.com/a b", K::External), TargetMode::External,
                              RelationshipType::hyperlink, 123456);
    return package;
}

// The Default lines are not drawn from the parts present: jpeg and bmp are listed though
// SmallPackage has neither. The png picture needs no Override because its extension is covered,
// while the two XML parts get one each, in the order they were added.
const std::string kContentTypes =
    std::string(kDeclaration) +
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">\n"
    "\t<Default Extension=\"rels\" "
    "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>\n"
    "\t<Default Extension=\"xml\" ContentType=\"application/xml\"/>\n"
    "\t<Default Extension=\"jpeg\" ContentType=\"image/jpeg\"/>\n"
    "\t<Default Extension=\"jpg\" ContentType=\"image/jpeg\"/>\n"
    "\t<Default Extension=\"bmp\" ContentType=\"image/x-bmp\"/>\n"
    "\t<Default Extension=\"gif\" ContentType=\"image/gif\"/>\n"
    "\t<Default Extension=\"png\" ContentType=\"image/png\"/>\n"
    "\t<Default Extension=\"tiff\" ContentType=\"image/tiff\"/>\n"
    "\t<Default Extension=\"tif\" ContentType=\"image/tiff\"/>\n"
    "\t<Default Extension=\"wmf\" ContentType=\"image/x-wmf\"/>\n"
    "\t<Default Extension=\"emf\" ContentType=\"image/x-emf\"/>\n"
    "\t<Default Extension=\"bin\" ContentType=\"application/vnd.openxmlformats-officedocument.oleObject\"/>\n"
    "\t<Override PartName=\"/word/document.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>\n"
    "\t<Override PartName=\"/docProps/core.xml\" "
    "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>\n"
    "</Types>";

const std::string kPackageRelationships =
    std::string(kDeclaration) +
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">\n"
    "\t<Relationship Id=\"rId00001\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"word/document.xml\"/>\n"
    "\t<Relationship Id=\"rId00002\" "
    "Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties\" "
    "Target=\"docProps/core.xml\"/>\n"
    "</Relationships>";

// Only the external relationship carries a TargetMode; an internal one is marked by leaving it
// out.
const std::string kDocumentRelationships =
    std::string(kDeclaration) +
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">\n"
    "\t<Relationship Id=\"rId00007\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
    "Target=\"media/image0001.png\"/>\n"
    "\t<Relationship Id=\"rId123456\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink\" "
    "Target=\"http://www.example.com/a%20b\" TargetMode=\"External\"/>\n"
    "</Relationships>";

std::vector<std::uint8_t> Zipped(const CFPackage& package)
{
    // WriteZip allocates only into a handle that holds kNoMemory, so it must start that way. A
    // size of zero means failure, which the empty vector passes on.
    platform::MemoryHandle handle = platform::kNoMemory;
    const std::uint32_t size = package.WriteZip(handle);
    if (size == 0)
        return {};
    std::vector<std::uint8_t> bytes;
    {
        // The inner block ends the lock before MemFree; the bytes are copied because the memory
        // goes with the handle.
        const platform::MemoryLock lock(handle);
        bytes.assign(lock.Bytes(), lock.Bytes() + size);
    }
    platform::MemFree(handle);
    return bytes;
}

std::string Entry(const ZipPackage& archive, std::u16string_view name)
{
    Part part;
    std::vector<std::uint8_t> bytes;
    // A missing or unreadable entry turns into text that no expected entry equals, so the caller's
    // comparison fails with a readable message.
    if (!archive.GetPart(name, part) || part.GetData(bytes) != ZipStatus::Ok)
        return "<missing>";
    return std::string(bytes.begin(), bytes.end());
}

TEST(PackageTest, SavesAPackageThatReadsBack)
{
    auto package = SmallPackage();
    ASSERT_TRUE(package->Save());
    const std::vector<std::uint8_t> zip = Zipped(*package);
    ASSERT_FALSE(zip.empty());

    ZipPackage archive;
    ASSERT_TRUE(archive.Load(zip));
    std::vector<std::string> names;
    for (const auto& [name, part] : archive.Entries())
        names.push_back(name);
    // Listed in byte order rather than the order of adding: [ comes before _, and _ before the
    // small letters, which puts word/_rels ahead of word/document.xml.
    EXPECT_EQ(names, (std::vector<std::string>{"[Content_Types].xml", "_rels/.rels", "docProps/core.xml",
                                               "word/_rels/document.xml.rels", "word/document.xml",
                                               "word/media/image0001.png"}));
    EXPECT_EQ(Entry(archive, u"[Content_Types].xml"), kContentTypes);
    EXPECT_EQ(Entry(archive, u"_rels/.rels"), kPackageRelationships);
    EXPECT_EQ(Entry(archive, u"word/_rels/document.xml.rels"), kDocumentRelationships);
    EXPECT_EQ(Entry(archive, u"docProps/core.xml"), kDeclaration);
    EXPECT_EQ(Entry(archive, u"word/document.xml"),
              std::string(kDeclaration) +
                  "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">\n"
                  "\t<w:body/>\n</w:document>");
    EXPECT_EQ(Entry(archive, u"word/media/image0001.png"), std::string(std::begin(kImage), std::end(kImage)));

    // Saved once only, and the archive is handed out only into an empty handle.
    EXPECT_FALSE(package->Save());
    // Stands for a handle already in use. WriteZip must return 0 and leave it as it was, so the
    // block still has to be freed here.
    platform::MemoryHandle used = platform::MemAlloc(1);
    const platform::MemoryHandle before = used;
    EXPECT_EQ(package->WriteZip(used), 0u);
    EXPECT_EQ(used, before);
    platform::MemFree(used);
}

// A part whose root is closed is compressed and let go when the next part begins, and a part that
// streams is compressed as it is written: both give the bytes of a part saved whole.
TEST(PackageTest, PartsAreCompressedAsTheyAreFinished)
{
    auto package = CFPackage::Create();
    CFPackagePart* styles = package->AddPart(PartName(u"/word/styles.xml"), ContentTypeIndex::Styles);
    CFXmlNode& stylesRoot =
        styles->GetXmlDocument()->CreateRootPrefixed(ElementId::styles, NamespaceId::WordMain);
    stylesRoot.CreateChild(ElementId::docDefaults, u"w");
    stylesRoot.Close();

    CFPackagePart* document =
        package->AddPart(PartName(u"/word/document.xml"), ContentTypeIndex::DocumentMain);
    // Adding the document part is what completed styles. Its tree is gone from then on, so
    // stylesRoot must not be used again.
    EXPECT_TRUE(styles->IsComplete());
    EXPECT_EQ(styles->GetXmlDocument(), nullptr);
    CFXmlDocument& xml = *document->GetXmlDocument();
    ASSERT_TRUE(document->StreamDocument());
    CFXmlNode& root = xml.CreateRootPrefixed(ElementId::document, NamespaceId::WordMain);
    CFXmlNode& body = root.CreateChild(ElementId::body, u"w");
    // Each round first writes out the paragraphs made so far, then adds one more; in the first
    // round body has no children and the call still succeeds. The last paragraph is left for the
    // closing of the root. No paragraph reference is held between rounds, so nothing here depends
    // on a written child staying in memory.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(xml.WriteFinishedChildren(body));
        body.CreateChild(ElementId::p, u"w").CreateChild(ElementId::r, u"w");
    }
    // Not closed yet: a later part leaves it alone.
    package->AddPart(PartName(u"/word/fontTable.xml"), ContentTypeIndex::FontTable);
    EXPECT_FALSE(document->IsComplete());
    // Closing the root after another part has begun is allowed: Save still finishes the part.
    root.Close();
    package->AddRelationship(PartName(u"/word/document.xml"), TargetMode::Internal,
                             RelationshipType::officeDocument, 1);
    ASSERT_TRUE(package->Save());

    ZipPackage archive;
    const std::vector<std::uint8_t> zip = Zipped(*package);
    ASSERT_TRUE(archive.Load(zip));
    const std::string w = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";
    EXPECT_EQ(Entry(archive, u"word/styles.xml"),
              std::string(kDeclaration) + "<w:styles " + w + ">\n\t<w:docDefaults/>\n</w:styles>");
    EXPECT_EQ(Entry(archive, u"word/document.xml"),
              std::string(kDeclaration) + "<w:document " + w + ">\n\t<w:body>" +
                  "\n\t\t<w:p>\n\t\t\t<w:r/>\n\t\t</w:p>\n\t\t<w:p>\n\t\t\t<w:r/>\n\t\t</w:p>"
                  "\n\t\t<w:p>\n\t\t\t<w:r/>\n\t\t</w:p>\n\t</w:body>\n</w:document>");
    EXPECT_EQ(Entry(archive, u"word/fontTable.xml"), kDeclaration);
}

// The same bytes as another ZIP reader sees them.
TEST(PackageTest, UnzipReadsTheSavedPackage)
{
    if (std::system("unzip -v > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "unzip is not installed";
    auto package = SmallPackage();
    ASSERT_TRUE(package->Save());
    const std::vector<std::uint8_t> zip = Zipped(*package);
    // The process id keeps test runs at the same time from writing the same file.
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("vk15_package_test_" + std::to_string(::getpid()) + ".docx");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // unzip opens the file.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(zip.data()), static_cast<std::streamsize>(zip.size()));
    const auto unzip = [&](const std::string& entry) {
        // unzip takes names as patterns: the brackets are escaped.
        const std::string command = "unzip -p '" + file.string() + "' '" + entry + "'";
        std::string out;
        if (FILE* pipe = ::popen(command.c_str(), "r")) {
            char buffer[4096];
            std::size_t n = 0;
            while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
                out.append(buffer, n);
            ::pclose(pipe);
        }
        return out;
    };
    // These are EXPECT checks so that a mismatch still reaches the removal of the file at the end.
    EXPECT_EQ(unzip("\\[Content_Types\\].xml"), kContentTypes);
    EXPECT_EQ(unzip("word/_rels/document.xml.rels"), kDocumentRelationships);
    EXPECT_EQ(std::system(("unzip -tq '" + file.string() + "' > /dev/null 2>&1").c_str()), 0);
    std::filesystem::remove(file);
}

TEST(PackageTest, SaveFailsForIncompletePackages)
{
    struct Case
    {
        const char* what;
        void (*spoil)(CFPackage&);
    };
    // Each entry spoils one thing in a package that has a main part and its relationship. The
    // calls that add the bad part or relationship do not report it; Save does, when it looks at
    // the package as a whole. The first entry does nothing, because the loop leaves out the
    // relationship for it.
    const Case cases[] = {
        {"no package relationships", [](CFPackage&) {}},
        {"binary part without data",
         [](CFPackage& p) { p.AddPart(PartName(u"/word/media/image0002.png"), ContentTypeIndex::Png); }},
        {"part name without a leading slash",
         [](CFPackage& p) { p.AddPart(PartName(u"word/styles.xml"), ContentTypeIndex::Styles); }},
        {"part named \"/\"", [](CFPackage& p) { p.AddPart(PartName(u"/"), ContentTypeIndex::Styles); }},
        {"duplicate part name",
         [](CFPackage& p) { p.AddPart(PartName(u"/word/document.xml"), ContentTypeIndex::Styles); }},
        {"relationship without a target mode",
         [](CFPackage& p) {
             p.AddRelationship(PartName(u"/word/x.xml"), kNoId<TargetMode>, RelationshipType::styles, 9);
         }},
        {"internal target outside the source folder",
         [](CFPackage& p) {
             // Parts()[0] is the main part in /word/. A relative target in /docProps/ would have
             // to go up a folder first, and Save refuses that.
             p.Parts()[0]->AddRelationship(PartName(u"/docProps/app.xml"), TargetMode::Internal,
                                           RelationshipType::styles, 9);
         }},
        {"part with relationships but no file name",
         [](CFPackage& p) {
             // Split into the folder /word/ and an empty file name.
             p.AddPart(PartName(u"/word/"), ContentTypeIndex::Styles)
                 ->AddRelationship(PartName(u"/word/x.xml"), TargetMode::Internal, RelationshipType::image,
                                   9);
         }},
    };
    for (const Case& c : cases) {
        auto package = CFPackage::Create();
        package->AddPart(PartName(u"/word/document.xml"), ContentTypeIndex::DocumentMain);
        // Wrapped in a string_view to compare the text; two const char pointers would compare
        // addresses.
        if (std::string_view(c.what) != "no package relationships")
            package->AddRelationship(PartName(u"/word/document.xml"), TargetMode::Internal,
                                     RelationshipType::officeDocument, 1);
        c.spoil(*package);
        EXPECT_FALSE(package->Save()) << c.what;
        EXPECT_FALSE(package->IsSaved()) << c.what;
        platform::MemoryHandle handle = platform::kNoMemory;
        EXPECT_EQ(package->WriteZip(handle), 0u) << c.what;
        EXPECT_EQ(handle, platform::kNoMemory) << c.what;
    }
    EXPECT_FALSE(CFPackage::Create()->Save()); // no parts at all
}

TEST(PackageTest, RelationshipIdsContinueAcrossPackages)
{
    auto first = CFPackage::Create();
    // No id is given, so the next one comes from a count that packages share. Earlier tests may
    // have moved it, hence checks for order and not for fixed numbers.
    const std::uint32_t a = first
                                ->AddRelationship(PartName(u"/word/document.xml"), TargetMode::Internal,
                                                  RelationshipType::officeDocument)
                                ->Id();
    auto second = CFPackage::Create();
    CFPackagePart* part = second->AddPart(PartName(u"/word/document.xml"), ContentTypeIndex::DocumentMain);
    const CFRelationship* b =
        part->AddRelationship(PartName(u"/word/styles.xml"), TargetMode::Internal, RelationshipType::styles);
    EXPECT_GT(a, 0u);
    EXPECT_GT(b->Id(), a);
    EXPECT_EQ(b->RId(), MakeRelationshipId(b->Id()));
    EXPECT_TRUE(part->HasRelationship(b->Id()));
    EXPECT_FALSE(part->HasRelationship(0));
    EXPECT_EQ(b->Source().FullName(), u"/word/document.xml");
}

TEST(PackageTest, ArgumentsOutsideTheirRangesGiveNull)
{
    auto package = CFPackage::Create();
    const CFUri name = PartName(u"/word/x.xml");
    // 45 is past the upper limit; below zero, -3 is still taken and -4 is not. The accepted call
    // also creates the part that Parts()[0] reaches at the end, so that check depends on it.
    EXPECT_EQ(package->AddPart(name, static_cast<ContentTypeIndex>(45)), nullptr);
    EXPECT_EQ(package->AddPart(name, static_cast<ContentTypeIndex>(-4)), nullptr);
    EXPECT_NE(package->AddPart(name, static_cast<ContentTypeIndex>(-3)), nullptr);
    EXPECT_EQ(package->AddRelationship(name, static_cast<TargetMode>(2), RelationshipType::styles), nullptr);
    EXPECT_EQ(package->AddRelationship(name, TargetMode::Internal, static_cast<RelationshipType>(83)),
              nullptr);
    EXPECT_NE(package->AddRelationship(name, TargetMode::Internal, kNoId<RelationshipType>), nullptr);
    EXPECT_EQ(
        package->Parts()[0]->AddRelationship(name, static_cast<TargetMode>(-2), RelationshipType::styles),
        nullptr);
}

TEST(PackageTest, PartRolesAndData)
{
    auto package = CFPackage::Create();
    CFPackagePart* styles = package->AddPart(PartName(u"/word/styles.xml"), ContentTypeIndex::Styles);
    CFPackagePart* image = package->AddPart(PartName(u"/word/media/a.gif"), ContentTypeIndex::Gif);
    CFPackagePart* object =
        package->AddPart(PartName(u"/word/embeddings/a.bin"), ContentTypeIndex::OleObject);
    CFPackagePart* other = package->AddPart(PartName(u"/word/a.txt"), ContentTypeIndex::Txt);
    // The tree is still there although other parts were added after this one, because its root was
    // never closed.
    EXPECT_NE(styles->GetXmlDocument(), nullptr);
    EXPECT_EQ(styles->GetXmlDocument()->Owner(), styles);
    EXPECT_FALSE(styles->IsBinary());
    EXPECT_TRUE(image->IsBinary());
    EXPECT_EQ(image->GetXmlDocument(), nullptr);
    EXPECT_TRUE(object->IsBinary());
    EXPECT_FALSE(other->IsBinary());
    EXPECT_EQ(other->GetXmlDocument(), nullptr);

    // Data can be set once. The empty attempt is refused and does not use up that chance; after
    // the first real data a second call fails.
    EXPECT_FALSE(image->SetData({}));
    EXPECT_TRUE(image->GetData().empty());
    EXPECT_TRUE(image->SetData(kImage));
    EXPECT_FALSE(image->SetData(kImage));
    // Compares the address, not the bytes: the part refers to the caller's memory, which must
    // outlive that use.
    EXPECT_EQ(image->GetData().data(), kImage);

    CFSharedBuffer buffer;
    std::uint8_t* bytes = buffer.Resize(3, CFSharedBuffer::ResizeZeroTail);
    bytes[0] = 'a';
    // SetBuffer takes the contents over and leaves the source empty. When it refuses, as below,
    // the caller's buffer keeps its byte.
    EXPECT_TRUE(object->SetBuffer(buffer));
    EXPECT_EQ(buffer.Data(), nullptr);
    EXPECT_EQ(object->GetData().size(), 3u);
    EXPECT_EQ(object->GetData()[0], 'a');
    CFSharedBuffer more;
    more.Resize(1, 0);
    EXPECT_FALSE(object->SetBuffer(more));
    EXPECT_EQ(more.Size(), 1u);
}

// An archive counts its entries in 16 bits: one entry more must fail the save rather than wrap into
// an archive that no reader can walk.
TEST(PackageTest, SaveFailsWhenTheArchiveWouldHoldTooManyEntries)
{
    auto package = CFPackage::Create();
    package->AddPart(PartName(u"/word/document.xml"), ContentTypeIndex::DocumentMain);
    package->AddRelationship(PartName(u"/word/document.xml"), TargetMode::Internal,
                             RelationshipType::officeDocument, 1);
    // With [Content_Types].xml, _rels/.rels and the main part: 65536 entries.
    for (int i = 0; i < 65533; ++i) {
        // 65533 pictures and the three other entries make 65536, which is 0 in 16 bits. The names
        // are plain ASCII, so widening them one char at a time gives correct UTF-16.
        const std::string name = "/word/media/image" + std::to_string(i) + ".png";
        CFPackagePart* image =
            package->AddPart(PartName(std::u16string(name.begin(), name.end())), ContentTypeIndex::Png);
        ASSERT_TRUE(image->SetData(kImage));
    }
    EXPECT_FALSE(package->Save());
    EXPECT_FALSE(package->IsSaved());
    // The entries were all gathered, which shows that Save fails on their number and not on some
    // part before.
    EXPECT_EQ(package->Archive().Entries().size(), 65536u);
    platform::MemoryHandle handle = platform::kNoMemory;
    EXPECT_EQ(package->WriteZip(handle), 0u);
    EXPECT_EQ(handle, platform::kNoMemory);
}

} // namespace
