// Builds a DOCX package in memory from a few lines of XML, so that an import test reads as the
// document it converts:
//
//     DocxBuilder docx;
//     docx.Body("<w:p><w:r><w:t>Hello</w:t></w:r></w:p>");
//     std::vector<std::uint8_t> bytes = docx.Build();
//
// The package gets a [Content_Types].xml, the package relationships and the main part's
// relationships to match the parts it holds. Every generated piece can be replaced or left out,
// for tests of damaged packages.
#pragma once

#include "vk15_dox.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The namespace declarations that generated roots carry: w, r, wp, a, pic, v, o, w10, mc.
extern const char* const kDocxNamespaces;
// A run of text (w:t, spaces not kept), with w:rPr when `properties` are given.
std::string TextRun(const std::string& text, const std::string& properties = "");

// A generated part: the XML declaration, then `root` (such as "w:styles") carrying those
// declarations around `content`.
std::string DocxPartXml(const std::string& root, const std::string& content);

class DocxBuilder
{
public:
    // The content of w:body.
    DocxBuilder& Body(std::string xml);
    // The whole main document part instead of a generated one around the body.
    DocxBuilder& Document(std::string xml);

    // Document-wide parts: the content of their root element (w:styles, w:settings, w:numbering,
    // w:fonts), each with its Override and a relationship from the main part.
    DocxBuilder& Styles(std::string content);
    DocxBuilder& Settings(std::string content);
    DocxBuilder& Numbering(std::string content);
    DocxBuilder& FontTable(std::string content);
    // docProps/core.xml: the content of cp:coreProperties (dc and dcterms are declared).
    DocxBuilder& CoreProperties(std::string content);

    // A header or footer part made of the content of w:hdr or w:ftr; returns the relationship id
    // that a w:headerReference or w:footerReference names.
    std::string AddHeader(std::string content);
    std::string AddFooter(std::string content);

    // Any other part, as bytes, with an Override when `contentType` is not empty.
    DocxBuilder& Part(std::string name, std::string bytes, std::string contentType = "");
    // A relationship of the main part (`external` sets TargetMode="External").
    DocxBuilder& MainRelationship(std::string id, std::string typeSuffix, std::string target,
                                  bool external = false);

    // Replace a generated piece whole.
    DocxBuilder& ContentTypes(std::string xml);
    DocxBuilder& PackageRelationships(std::string xml);
    DocxBuilder& MainRelationships(std::string xml);
    // Leaves a part out of the archive, whether generated or added (name without the leading /).
    DocxBuilder& Without(std::string name);
    // The main part's name in the package (default word/document.xml) and its content type.
    DocxBuilder& MainPart(std::string name, std::string contentType);

    std::vector<std::uint8_t> Build() const;

private:
    struct Relationship
    {
        std::string id;
        std::string type;
        std::string target;
        bool external = false;
    };
    struct Override
    {
        std::string name;
        std::string contentType;
    };

    void AddDocumentPart(const std::string& name, const std::string& root, const std::string& content,
                         const std::string& contentType, const std::string& relationshipType);

    std::string body_;
    std::optional<std::string> document_;
    std::optional<std::string> contentTypes_;
    std::optional<std::string> packageRelationships_;
    std::optional<std::string> mainRelationships_;
    std::string mainPart_ = "word/document.xml";
    std::string mainContentType_ =
        "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
    std::map<std::string, std::string> parts_; // name without the leading "/" -> bytes
    std::vector<Override> overrides_;
    std::vector<Relationship> mainRelationshipList_;
    std::vector<Relationship> packageRelationshipList_;
    std::vector<std::string> without_;
    int headers_ = 0;
    int footers_ = 0;
};

// The content types and relationship types that tests name.
namespace docx_type {
inline constexpr const char* kRelationshipBase =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
inline constexpr const char* kWordPrefix = "application/vnd.openxmlformats-officedocument.wordprocessingml.";
std::string Word(const char* suffix); // kWordPrefix + suffix
} // namespace docx_type

// A ZIP archive of the given entries, deflated, in the given order.
std::vector<std::uint8_t> ZipOf(const std::vector<std::pair<std::string, std::string>>& entries);

// The memory and file handle functions of the library under test: the exported ones for tests of
// the shipped library, the platform's own for tests linked with the converters.
struct HandleApi
{
    vk15_handle (*alloc)(std::uint32_t size);
    void* (*lock)(vk15_handle memory);
    std::uint32_t (*unlock)(vk15_handle memory);
    std::uint32_t (*size)(vk15_handle memory);
    int (*free)(vk15_handle memory);
    vk15_handle (*fileFromFd)(int fd);
    int (*fileRelease)(vk15_handle file);
};

// A package as a host hands it over: in a memory handle, in an open file, or at a pointer. Every
// handle and mapping it makes is released by its destructor.
class HostPackage
{
public:
    HostPackage(std::vector<std::uint8_t> bytes, const HandleApi& api);
    ~HostPackage();
    HostPackage(const HostPackage&) = delete;
    HostPackage& operator=(const HostPackage&) = delete;

    // A new memory handle holding the package.
    vk15_handle MemoryHandle();
    // A file holding `prefix` junk bytes and then the package, positioned at `position`.
    vk15_handle FileHandle(std::uint64_t position, std::uint32_t prefix = 0);
    // The package at the end of a readable region, so that the region holds nothing else after it.
    const void* Pointer();

    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
    HandleApi api_;
    std::vector<vk15_handle> memory_;
    std::vector<std::pair<vk15_handle, int>> files_;
    std::vector<std::pair<void*, std::size_t>> mappings_;
};
