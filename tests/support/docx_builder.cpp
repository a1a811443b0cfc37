/*
 * Gathers the parts, content type overrides and relationships of a DOCX package, then turns them
 * into a list of named entries that is deflated into a ZIP archive. The builder methods only
 * record; Build generates the surrounding pieces, puts replacements in their place and removes
 * unwanted entries last. HostPackage takes finished bytes and offers them through a memory handle,
 * a file handle or a pointer, keeping what it creates until its destructor runs. Failures while
 * packing or while creating a handle or mapping are thrown as std::runtime_error.
 */
#include "docx_builder.h"

#include "package/zip/zip_package.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>

// Begins with a space because DocxPartXml pastes it straight after the root's name.
const char* const kDocxNamespaces =
    " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
    " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\""
    " xmlns:v=\"urn:schemas-microsoft-com:vml\""
    " xmlns:o=\"urn:schemas-microsoft-com:office:office\""
    " xmlns:w10=\"urn:schemas-microsoft-com:office:word\""
    " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"";

namespace {

constexpr const char* kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr const char* kRelationshipsNamespace =
    "http://schemas.openxmlformats.org/package/2006/relationships";

// Keeps the trailing slash: word/document.xml gives word/, and a name without a folder gives an
// empty string. RelativeTarget and Build rely on this when they cut or join names.
std::string FolderOf(const std::string& name)
{
    const std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

std::string FileOf(const std::string& name)
{
    const std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// A target relative to the folder of the part that names it, for parts in or below that folder.
std::string RelativeTarget(const std::string& fromFolder, const std::string& name)
{
    if (!fromFolder.empty() && name.rfind(fromFolder, 0) == 0)
        return name.substr(fromFolder.size());
    return "/" + name;
}

} // namespace

// Both arguments are pasted in as XML, so markup characters in the text must already be escaped.
std::string TextRun(const std::string& text, const std::string& properties)
{
    return "<w:r>" + (properties.empty() ? "" : "<w:rPr>" + properties + "</w:rPr>") + "<w:t>" + text +
           "</w:t></w:r>";
}

// The root is written in the start and end tags alike, so it must be a bare element name without
// attributes.
std::string DocxPartXml(const std::string& root, const std::string& content)
{
    return std::string(kXmlDeclaration) + "<" + root + kDocxNamespaces + ">" + content + "</" + root + ">";
}

std::string docx_type::Word(const char* suffix)
{
    return std::string(kWordPrefix) + suffix;
}

DocxBuilder& DocxBuilder::Body(std::string xml)
{
    body_ = std::move(xml);
    return *this;
}

// Takes precedence over Body whichever is called last, since Build uses the generated body only
// when no document is set.
DocxBuilder& DocxBuilder::Document(std::string xml)
{
    document_ = std::move(xml);
    return *this;
}

// Records the three things that make a part reachable: its bytes, its content type and a
// relationship from the main part. The target is worked out from the main part's folder at this
// moment, so MainPart has to be called before the methods that come through here if it changes the
// folder.
void DocxBuilder::AddDocumentPart(const std::string& name, const std::string& root,
                                  const std::string& content, const std::string& contentType,
                                  const std::string& relationshipType)
{
    parts_[name] = DocxPartXml(root, content);
    overrides_.push_back({name, contentType});
    // The number is the list's size plus one, and entries from MainRelationship count too: after
    // two of those, the next generated id is rIdPart3.
    mainRelationshipList_.push_back({"rIdPart" + std::to_string(mainRelationshipList_.size() + 1),
                                     relationshipType, RelativeTarget(FolderOf(mainPart_), name), false});
}

DocxBuilder& DocxBuilder::Styles(std::string content)
{
    AddDocumentPart("word/styles.xml", "w:styles", content, docx_type::Word("styles+xml"), "styles");
    return *this;
}

DocxBuilder& DocxBuilder::Settings(std::string content)
{
    AddDocumentPart("word/settings.xml", "w:settings", content, docx_type::Word("settings+xml"), "settings");
    return *this;
}

DocxBuilder& DocxBuilder::Numbering(std::string content)
{
    AddDocumentPart("word/numbering.xml", "w:numbering", content, docx_type::Word("numbering+xml"),
                    "numbering");
    return *this;
}

DocxBuilder& DocxBuilder::FontTable(std::string content)
{
    AddDocumentPart("word/fontTable.xml", "w:fonts", content, docx_type::Word("fontTable+xml"), "fontTable");
    return *this;
}

DocxBuilder& DocxBuilder::CoreProperties(std::string content)
{
    parts_["docProps/core.xml"] =
        std::string(kXmlDeclaration) +
        "<cp:coreProperties "
        "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\""
        " xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\">" +
        content + "</cp:coreProperties>";
    overrides_.push_back({"docProps/core.xml", "application/vnd.openxmlformats-package.core-properties+xml"});
    // Belongs to the package and not to the main part, hence the other list. The type is spelled
    // out in full because it does not start with kRelationshipBase; Build leaves a type containing
    // :// as it is.
    packageRelationshipList_.push_back(
        {"rIdCore", "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties",
         "docProps/core.xml", false});
    return *this;
}

std::string DocxBuilder::AddHeader(std::string content)
{
    // Counted up before use, so the first is word/header1.xml. Footers have their own counter.
    const std::string name = "word/header" + std::to_string(++headers_) + ".xml";
    AddDocumentPart(name, "w:hdr", content, docx_type::Word("header+xml"), "header");
    // AddDocumentPart has just appended this entry, so the last one in the list is the header's.
    return mainRelationshipList_.back().id;
}

std::string DocxBuilder::AddFooter(std::string content)
{
    const std::string name = "word/footer" + std::to_string(++footers_) + ".xml";
    AddDocumentPart(name, "w:ftr", content, docx_type::Word("footer+xml"), "footer");
    return mainRelationshipList_.back().id;
}

// Names are stored without the leading slash, the form used for archive entries. Adding a name
// again replaces its bytes, even those of a generated part such as word/styles.xml. Without a
// content type the part depends on the defaults that Build writes for rels, xml and png, so other
// extensions should come with one.
DocxBuilder& DocxBuilder::Part(std::string name, std::string bytes, std::string contentType)
{
    if (!name.empty() && name.front() == '/')
        name.erase(0, 1);
    parts_[name] = std::move(bytes);
    if (!contentType.empty())
        overrides_.push_back({name, std::move(contentType)});
    return *this;
}

DocxBuilder& DocxBuilder::MainRelationship(std::string id, std::string typeSuffix, std::string target,
                                           bool external)
{
    mainRelationshipList_.push_back({std::move(id), std::move(typeSuffix), std::move(target), external});
    return *this;
}

DocxBuilder& DocxBuilder::ContentTypes(std::string xml)
{
    contentTypes_ = std::move(xml);
    return *this;
}

DocxBuilder& DocxBuilder::PackageRelationships(std::string xml)
{
    packageRelationships_ = std::move(xml);
    return *this;
}

DocxBuilder& DocxBuilder::MainRelationships(std::string xml)
{
    mainRelationships_ = std::move(xml);
    return *this;
}

// Build applies this at the end, so it may be called before or after the part is added. It removes
// just the archive entry: overrides and relationships still name the part, which gives a package
// with a dangling reference.
DocxBuilder& DocxBuilder::Without(std::string name)
{
    if (!name.empty() && name.front() == '/')
        name.erase(0, 1);
    without_.push_back(std::move(name));
    return *this;
}

// Give the name without a leading slash: Build adds one for the Override and uses the bare name
// for the entry.
DocxBuilder& DocxBuilder::MainPart(std::string name, std::string contentType)
{
    mainPart_ = std::move(name);
    mainContentType_ = std::move(contentType);
    return *this;
}

// Changes nothing in the builder, so it can be called again after more parts are added. The
// content types come first, then the package relationships, the main part's relationships, the
// main part, and the other parts sorted by name, as the map holds them.
std::vector<std::uint8_t> DocxBuilder::Build() const
{
    std::vector<std::pair<std::string, std::string>> entries;

    std::string types = std::string(kXmlDeclaration) +
                        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                        "<Default Extension=\"rels\" "
                        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                        "<Default Extension=\"png\" ContentType=\"image/png\"/>"
                        "<Override PartName=\"/" +
                        mainPart_ + "\" ContentType=\"" + mainContentType_ + "\"/>";
    for (const Override& entry : overrides_)
        types += "<Override PartName=\"/" + entry.name + "\" ContentType=\"" + entry.contentType + "\"/>";
    types += "</Types>";
    entries.emplace_back("[Content_Types].xml", contentTypes_.value_or(types));

    auto relationships = [](const std::vector<Relationship>& list) {
        std::string xml =
            std::string(kXmlDeclaration) + "<Relationships xmlns=\"" + kRelationshipsNamespace + "\">";
        for (const Relationship& r : list) {
            // A short type such as styles is completed with kRelationshipBase; a full URI passes
            // unchanged.
            const std::string type =
                r.type.find("://") == std::string::npos ? docx_type::kRelationshipBase + r.type : r.type;
            xml += "<Relationship Id=\"" + r.id + "\" Type=\"" + type + "\" Target=\"" + r.target + "\"" +
                   (r.external ? " TargetMode=\"External\"" : "") + "/>";
        }
        return xml + "</Relationships>";
    };
    // Relationships of the package itself are resolved from its root, so the main part's full name
    // serves as the target.
    std::vector<Relationship> packageList = {{"rIdMain", "officeDocument", mainPart_, false}};
    packageList.insert(packageList.end(), packageRelationshipList_.begin(), packageRelationshipList_.end());
    entries.emplace_back("_rels/.rels", packageRelationships_.value_or(relationships(packageList)));

    // The relationships of word/document.xml live in word/_rels/document.xml.rels.
    const std::string mainRels = FolderOf(mainPart_) + "_rels/" + FileOf(mainPart_) + ".rels";
    // With no relationships and no replacement the entry is left out altogether. A replacement is
    // written even if the list is empty.
    if (mainRelationships_ || !mainRelationshipList_.empty())
        entries.emplace_back(mainRels, mainRelationships_.value_or(relationships(mainRelationshipList_)));

    entries.emplace_back(mainPart_,
                         document_.value_or(DocxPartXml("w:document", "<w:body>" + body_ + "</w:body>")));
    for (const auto& [name, bytes] : parts_)
        entries.emplace_back(name, bytes);

    // Filtering the finished list lets Without reach generated entries too, such as
    // [Content_Types].xml, and keeps the order of the rest.
    std::erase_if(entries, [&](const auto& entry) {
        return std::find(without_.begin(), without_.end(), entry.first) != without_.end();
    });
    return ZipOf(entries);
}

// Throws with the entry's name when a name, its data or the adding is refused, so a bad fixture
// stops the test here and not in a later assertion.
std::vector<std::uint8_t> ZipOf(const std::vector<std::pair<std::string, std::string>>& entries)
{
    ZipPackage package;
    for (const auto& [name, bytes] : entries) {
        ::Part part;
        if (!part.SetName(std::string_view(name)))
            throw std::runtime_error("bad entry name: " + name);
        const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
        if (part.SetData({data, bytes.size()}) != ZipStatus::Ok)
            throw std::runtime_error("cannot deflate " + name);
        if (!package.AddPart(std::move(part)))
            throw std::runtime_error("duplicate entry " + name);
    }
    return package.SaveToBytes();
}

HostPackage::HostPackage(std::vector<std::uint8_t> bytes, const HandleApi& api)
    : bytes_(std::move(bytes)), api_(api)
{
}

// Uses the functions in api_, so the library they belong to must stay loaded until this has run. A
// file handle is released while its descriptor is still open; the descriptor is closed here
// separately.
HostPackage::~HostPackage()
{
    for (vk15_handle memory : memory_)
        api_.free(memory);
    for (const auto& [file, fd] : files_) {
        api_.fileRelease(file);
        ::close(fd);
    }
    for (const auto& [base, length] : mappings_)
        ::munmap(base, length);
}

// The handle stays owned by this object, which frees it in the destructor. The size is passed as
// 32 bits, so the package must be smaller than 4 GiB.
vk15_handle HostPackage::MemoryHandle()
{
    const vk15_handle memory = api_.alloc(static_cast<std::uint32_t>(bytes_.size()));
    if (memory == 0)
        throw std::runtime_error("no memory handle");
    void* data = api_.lock(memory);
    std::memcpy(data, bytes_.data(), bytes_.size());
    api_.unlock(memory);
    memory_.push_back(memory);
    return memory;
}

vk15_handle HostPackage::FileHandle(std::uint64_t position, std::uint32_t prefix)
{
    std::FILE* file = std::tmpfile();
    if (file == nullptr)
        throw std::runtime_error("no temporary file");
    // The duplicate keeps the temporary file alive after fclose, and with it the plain descriptor
    // that the library needs. The file disappears once the last descriptor is closed.
    const int fd = ::dup(::fileno(file));
    std::fclose(file);
    const std::vector<std::uint8_t> junk(prefix, 0x5A);
    // The conditions run in order: junk, package, then the seek, which has to be last because
    // writing moves the offset. A short write counts as a failure. The position is counted from
    // the start of the file, so a position equal to prefix lands on the package's first byte.
    if (::write(fd, junk.data(), junk.size()) != static_cast<ssize_t>(junk.size()) ||
        ::write(fd, bytes_.data(), bytes_.size()) != static_cast<ssize_t>(bytes_.size()) ||
        ::lseek(fd, static_cast<off_t>(position), SEEK_SET) < 0)
        throw std::runtime_error("cannot write the temporary file");
    const vk15_handle handle = api_.fileFromFd(fd);
    files_.emplace_back(handle, fd);
    return handle;
}

const void* HostPackage::Pointer()
{
    // Whole pages for the package, then one page that cannot be read, so that the readable
    // region ends exactly where the package does.
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    // Rounds up to whole pages. With pages of 4096 bytes, a package of 10000 bytes takes 3 data
    // pages and 4 in all; the guard page starts at 12288 and the package at 12288 - 10000 = 2288.
    const std::size_t dataPages = (bytes_.size() + page - 1) / page;
    const std::size_t length = (dataPages + 1) * page;
    void* base = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED)
        throw std::runtime_error("no mapping");
    mappings_.emplace_back(base, length);
    auto* guard = static_cast<std::uint8_t*>(base) + dataPages * page;
    ::mprotect(guard, page, PROT_NONE);
    // Aligned to the end and not to the start, so reading one byte too far faults at once. The
    // returned address therefore has no particular alignment, and an empty package yields the
    // address of the guard page itself.
    std::uint8_t* start = guard - bytes_.size();
    // Has to happen while the pages are still writable; afterwards they become read-only, so a
    // write through the returned pointer faults.
    std::memcpy(start, bytes_.data(), bytes_.size());
    ::mprotect(base, dataPages * page, PROT_READ);
    return start;
}
