// The sound DOCX package around fuzzed XML parts, and the handle checks that the conversion
// targets share.
//
// A fuzz input holds up to ten XML parts separated by NUL bytes, which well-formed XML never
// holds: the main document, then the styles, settings, numbering, header, footer, font table,
// theme, core properties and extended properties. A missing or empty piece leaves its part, its
// override and its relationship out. The package is written by the project's own ZIP writer, so
// that every checksum is right and the mutations reach the part handlers instead of stopping at
// the archive.
#pragma once

#include "package/zip/zip_package.h"
#include "vk15_dox_handles.h"

#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

enum class Piece
{
    Document,
    Styles,
    Settings,
    Numbering,
    Header,
    Footer,
    FontTable,
    Theme,
    CoreProperties,
    AppProperties,
};
inline constexpr std::size_t kPieceCount = 10;

// Whose relationship names a part.
enum class Owner
{
    None, // the main document, which the package relationships name in any case
    Document,
    Package,
};

struct PieceInfo
{
    const char* partName;     // in the archive
    const char* contentType;  // whole
    const char* relationship; // type, whole
    Owner owner;
    const char* id;     // the relationship id, which a document may name
    const char* target; // relative to the owner
};

#define VK15_WORD_TYPE "application/vnd.openxmlformats-officedocument."
#define VK15_REL_TYPE "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"

inline constexpr std::array<PieceInfo, kPieceCount> kPieces = {{
    {"word/document.xml", VK15_WORD_TYPE "wordprocessingml.document.main+xml", VK15_REL_TYPE "officeDocument",
     Owner::None, "", ""},
    {"word/styles.xml", VK15_WORD_TYPE "wordprocessingml.styles+xml", VK15_REL_TYPE "styles", Owner::Document,
     "rId1", "styles.xml"},
    {"word/settings.xml", VK15_WORD_TYPE "wordprocessingml.settings+xml", VK15_REL_TYPE "settings",
     Owner::Document, "rId2", "settings.xml"},
    {"word/numbering.xml", VK15_WORD_TYPE "wordprocessingml.numbering+xml", VK15_REL_TYPE "numbering",
     Owner::Document, "rId3", "numbering.xml"},
    {"word/header1.xml", VK15_WORD_TYPE "wordprocessingml.header+xml", VK15_REL_TYPE "header",
     Owner::Document, "rId4", "header1.xml"},
    {"word/footer1.xml", VK15_WORD_TYPE "wordprocessingml.footer+xml", VK15_REL_TYPE "footer",
     Owner::Document, "rId5", "footer1.xml"},
    {"word/fontTable.xml", VK15_WORD_TYPE "wordprocessingml.fontTable+xml", VK15_REL_TYPE "fontTable",
     Owner::Document, "rId6", "fontTable.xml"},
    {"word/theme/theme1.xml", VK15_WORD_TYPE "theme+xml", VK15_REL_TYPE "theme", Owner::Document, "rId9",
     "theme/theme1.xml"},
    {"docProps/core.xml", "application/vnd.openxmlformats-package.core-properties+xml",
     "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties", Owner::Package,
     "rId2", "docProps/core.xml"},
    {"docProps/app.xml", VK15_WORD_TYPE "extended-properties+xml", VK15_REL_TYPE "extended-properties",
     Owner::Package, "rId3", "docProps/app.xml"},
}};

// Further relationships of the main part that documents may name: a link and a picture.
inline constexpr const char* kHyperlinkId = "rId7";
inline constexpr const char* kImageId = "rId8";

using Pieces = std::array<std::string_view, kPieceCount>;

inline Pieces SplitPieces(std::span<const std::uint8_t> input)
{
    Pieces pieces{};
    const std::string_view all(reinterpret_cast<const char*>(input.data()), input.size());
    std::size_t start = 0;
    for (std::size_t i = 0; i < kPieceCount && start <= all.size(); ++i) {
        std::size_t stop = all.find('\0', start);
        // The last piece takes the rest, NUL bytes and all.
        if (stop == std::string_view::npos || i + 1 == kPieceCount)
            stop = all.size();
        pieces[i] = all.substr(start, stop - start);
        start = stop + 1;
    }
    return pieces;
}

inline std::string JoinPieces(const Pieces& pieces)
{
    std::size_t last = 0;
    for (std::size_t i = 0; i < kPieceCount; ++i) {
        if (!pieces[i].empty())
            last = i;
    }
    std::string joined;
    for (std::size_t i = 0; i <= last; ++i) {
        if (i > 0)
            joined.push_back('\0');
        joined.append(pieces[i]);
    }
    return joined;
}

// A 1-by-1 PNG, made here so that the package holds a picture the import can decode.
inline std::vector<std::uint8_t> TinyPng()
{
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto chunk = [&png](const char* type, const std::vector<std::uint8_t>& data) {
        const auto length = static_cast<std::uint32_t>(data.size());
        for (int shift = 24; shift >= 0; shift -= 8)
            png.push_back(static_cast<std::uint8_t>(length >> shift));
        std::vector<std::uint8_t> body(type, type + 4);
        body.insert(body.end(), data.begin(), data.end());
        png.insert(png.end(), body.begin(), body.end());
        const auto crc = static_cast<std::uint32_t>(crc32(0L, body.data(), static_cast<uInt>(body.size())));
        for (int shift = 24; shift >= 0; shift -= 8)
            png.push_back(static_cast<std::uint8_t>(crc >> shift));
    };
    // Width 1, height 1, 8-bit RGB, no interlace.
    chunk("IHDR", {0, 0, 0, 1, 0, 0, 0, 1, 8, 2, 0, 0, 0});
    const std::uint8_t row[] = {0, 0x20, 0x40, 0x80}; // filter byte, then one pixel
    std::vector<std::uint8_t> deflated(compressBound(sizeof row));
    uLongf size = static_cast<uLongf>(deflated.size());
    compress(deflated.data(), &size, row, sizeof row);
    deflated.resize(size);
    chunk("IDAT", deflated);
    chunk("IEND", {});
    return png;
}

inline bool AddEntry(ZipPackage& zip, std::string_view name, std::string_view bytes)
{
    Part part;
    if (!part.SetName(name))
        return false;
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    if (part.SetData(std::span(data, bytes.size())) != ZipStatus::Ok)
        return false;
    return zip.AddPart(std::move(part));
}

// The package around the pieces; empty when the writer refuses it.
inline std::vector<std::uint8_t> BuildDocx(const Pieces& pieces)
{
    static const std::vector<std::uint8_t> png = TinyPng();
    const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
    const std::string relsRoot =
        decl + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    auto relationship = [](const char* id, const char* type, const char* target, const char* mode = nullptr) {
        return std::string("<Relationship Id=\"") + id + "\" Type=\"" + type + "\" Target=\"" + target +
               (mode != nullptr ? std::string("\" TargetMode=\"") + mode : std::string()) + "\"/>";
    };
    std::string types = decl +
                        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                        "<Default Extension=\"rels\" "
                        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                        "<Default Extension=\"png\" ContentType=\"image/png\"/>";
    std::string packageRels = relsRoot + relationship("rId1", kPieces[0].relationship, kPieces[0].partName);
    std::string documentRels = relsRoot;
    for (std::size_t i = 0; i < kPieceCount; ++i) {
        const PieceInfo& info = kPieces[i];
        if (i != 0 && pieces[i].empty())
            continue;
        types += std::string("<Override PartName=\"/") + info.partName + "\" ContentType=\"" +
                 info.contentType + "\"/>";
        if (info.owner == Owner::Document)
            documentRels += relationship(info.id, info.relationship, info.target);
        else if (info.owner == Owner::Package)
            packageRels += relationship(info.id, info.relationship, info.target);
    }
    types += "</Types>";
    documentRels +=
        relationship(kHyperlinkId, VK15_REL_TYPE "hyperlink", "http://example.com/a%20b", "External");
    documentRels += relationship(kImageId, VK15_REL_TYPE "image", "media/image1.png");
    documentRels += "</Relationships>";
    packageRels += "</Relationships>";

    ZipPackage zip;
    bool ok = AddEntry(zip, "[Content_Types].xml", types) && AddEntry(zip, "_rels/.rels", packageRels) &&
              AddEntry(zip, "word/_rels/document.xml.rels", documentRels) &&
              AddEntry(zip, "word/media/image1.png",
                       std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
    for (std::size_t i = 0; ok && i < kPieceCount; ++i) {
        if (i == 0 || !pieces[i].empty())
            ok = AddEntry(zip, kPieces[i].partName, pieces[i]);
    }
    return ok ? zip.SaveToBytes() : std::vector<std::uint8_t>{};
}

#undef VK15_WORD_TYPE
#undef VK15_REL_TYPE

[[noreturn]] inline void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

// Handles are numbered in turn, so every handle that a conversion made and did not hand back
// lies between one made before it and one made after it. Construct before the conversion; call
// Check once the caller has freed what it was given.
class HandleLeakCheck
{
public:
    HandleLeakCheck() : first_(Probe()) {}

    void Check() const
    {
        const vk15_handle last = Probe();
        // The numbers wrap only after four billion handles; a run never gets there.
        for (vk15_handle h = first_ + 1; h < last; ++h) {
            if (vk15_mem_lock(h) != nullptr) {
                vk15_mem_unlock(h);
                Fail("a conversion left a memory handle behind");
            }
        }
    }

private:
    static vk15_handle Probe()
    {
        const vk15_handle h = vk15_mem_alloc(0);
        vk15_mem_free(h);
        return h;
    }

    vk15_handle first_ = 0;
};

// The result codes that the conversions may return.
inline bool IsResultCode(std::uint16_t result)
{
    switch (result) {
    case VK15_OK:
    case VK15_BAD_INPUT:
    case VK15_BAD_STRUCTURE:
    case VK15_OUT_OF_MEMORY:
    case VK15_READ_FAILED:
    case VK15_WRITE_FAILED:
    case VK15_GENERAL:
    case VK15_BAD_VERSION:
        return true;
    default:
        return false;
    }
}

// The memory handle holding `bytes`; 0 when it cannot be had.
inline vk15_handle HandleOf(std::span<const std::uint8_t> bytes)
{
    const vk15_handle h = vk15_mem_alloc(static_cast<std::uint32_t>(bytes.size()));
    if (h != 0 && !bytes.empty()) {
        std::memcpy(vk15_mem_lock(h), bytes.data(), bytes.size());
        vk15_mem_unlock(h);
    }
    return h;
}

// Whether the host's handle came back with no lock left on it.
inline bool IsUnlocked(vk15_handle h)
{
    if (vk15_mem_lock(h) == nullptr)
        return false;
    return vk15_mem_unlock(h) == 0;
}

} // namespace fuzz
