// The package writer of the export: parts with content types, relationships with their ids, and
// the saving of it all, with [Content_Types].xml and the relationship parts, into a ZIP archive.
//
// Order of use: CFPackage::Create; AddPart and AddRelationship (on the package or a part) while the
// parts are written; Save once; WriteZip; destroy the package.
#pragma once

#include "frame/shared_buffer.h"
#include "package/xml/vocabulary.h"
#include "package/xml/xml_document.h"
#include "package/zip/zip_package.h"
#include "platform/memory.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// ---- Relationship ids ----

// The next number of the process-wide relationship counter: 1 for the first call after load, never
// reset, unique across threads.
std::uint32_t NextRelationshipId();
// "rId" and the number with leading zeros to at least five digits: 1 gives rId00001.
std::u16string MakeRelationshipId(std::uint32_t number);

// A holder of relationship id numbers (relationships, and the export's picture and object records).
class CFRIdOwner
{
public:
    // Raised for an index outside the ids, and by ClearIds without ids; they end a conversion with
    // General.
    struct ErrBadIDIndex
    {
    };
    struct ErrBadIDCount
    {
    };

    explicit CFRIdOwner(std::size_t count = 0) : ids_(count, 0) {}

    void SetId(std::uint32_t id, std::size_t index);
    std::uint32_t GetId(std::size_t index) const;
    // The id text of the number at the index.
    std::u16string GetRId(std::size_t index) const { return MakeRelationshipId(GetId(index)); }
    void ClearIds();
    std::size_t IdCount() const { return ids_.size(); }
    void ResizeIds(std::size_t count) { ids_.resize(count, 0); }

private:
    std::vector<std::uint32_t> ids_;
};

// ---- Part names and targets ----

class CFUri
{
public:
    enum class Kind : std::int32_t
    {
        None = -1,
        Part = 0,     // a part of the package; its name begins with "/"
        External = 1, // a link target outside the package
    };

    CFUri() = default;
    explicit CFUri(Kind kind) : kind_(kind) {}
    CFUri(std::u16string_view text, Kind kind) : kind_(kind) { Set(text); }
    // The source of the package's own relationships: "/", with no folder and no file name.
    static CFUri PackageRoot();

    // Sets the name, keeping the kind. An external target gets "file:///" in front of a drive letter
    // and "http://" in front of a bare host name. File name and folder follow the last "/".
    void Set(std::u16string_view text);

    // The archive entry name: the full name without its leading "/"; empty unless it has one and
    // more.
    std::u16string GetName() const;
    // The folder by the same rule ("word/" for /word/document.xml).
    std::u16string GetFolder() const;

    // The Target text of a relationship from `source` to `target`: an external target as it is, an
    // internal one relative to the source's folder (empty when it lies elsewhere), blanks as %20.
    static std::u16string MakeTarget(const CFUri& source, const CFUri& target, TargetMode mode);

    const std::u16string& FullName() const { return fullName_; }
    const std::u16string& FileName() const { return fileName_; }
    const std::u16string& Folder() const { return folder_; }
    Kind GetKind() const { return kind_; }
    void SetKind(Kind kind) { kind_ = kind; }

private:
    std::u16string fullName_;
    std::u16string fileName_;
    std::u16string folder_;
    Kind kind_ = Kind::None;
};

// Every occurrence of `searched` (not empty) replaced from left to right; replacements are not
// searched again.
std::u16string ReplaceAll(std::u16string_view searched, std::u16string_view replacement,
                          std::u16string_view text);

// ---- Parts and relationships ----

class CFPackage;

// XML parts: extended properties and the WordprocessingML, core-properties, signature and
// relationship types. Binary parts: OLE objects and images.
bool IsXmlContentType(ContentTypeIndex type);
bool IsBinaryContentType(ContentTypeIndex type);

class CFRelationship : public CFRIdOwner
{
public:
    // Id 0 takes the next number of the counter.
    explicit CFRelationship(std::uint32_t id = 0);

    std::uint32_t Id() const { return GetId(0); }
    std::u16string RId() const { return GetRId(0); }
    RelationshipType Type() const { return type_; }
    TargetMode Mode() const { return mode_; }
    const CFUri& Source() const { return source_; }
    const CFUri& Target() const { return target_; }
    // The Target text as written in the relationship part.
    std::u16string TargetText() const { return CFUri::MakeTarget(source_, target_, mode_); }

private:
    friend class CFPackage;
    friend class CFPackagePart;

    // A new relationship from `source` at the end of `list`, whose owner keeps it; null as for
    // CFPackagePart::AddRelationship.
    static CFRelationship* Append(std::vector<std::unique_ptr<CFRelationship>>& list, CFPackage* owner,
                                  const CFUri& source, const CFUri& target, TargetMode mode,
                                  RelationshipType type, std::uint32_t id);

    CFPackage* owner_ = nullptr;
    RelationshipType type_ = kNoId<RelationshipType>;
    CFUri source_;
    CFUri target_;
    TargetMode mode_ = TargetMode::Internal;
};

class CFPackagePart
{
public:
    CFPackagePart(CFPackage* owner, const CFUri& name, ContentTypeIndex type);

    // A relationship from this part; null for a mode outside none, external and internal, or a type
    // outside kNoId to the last type. Id 0 takes the next counter number.
    CFRelationship* AddRelationship(const CFUri& target, TargetMode mode, RelationshipType type,
                                    std::uint32_t id = 0);
    bool HasRelationship(std::uint32_t id) const;

    // The part's XML document; null for other parts, and once the part is complete.
    CFXmlDocument* GetXmlDocument() const { return document_.get(); }
    // Lets the part's document be written out while it is built (CFXmlDocument::StartStream):
    // what it writes is compressed at once. False for a part without a document.
    bool StreamDocument();
    // Compresses the part's document now, as the save would, and frees it: nothing can be added
    // to the part's XML afterwards. False when the bytes cannot be compressed.
    bool Complete();
    bool IsComplete() const { return entry_ != nullptr; }
    // How compressing the part's document went so far.
    ZipStatus DeflateStatus() const
    {
        if (completeFailed_)
            return completeStatus_;
        return deflater_ == nullptr ? ZipStatus::Ok : deflater_->Status();
    }
    bool IsBinary() const { return IsBinaryContentType(contentType_); }

    // Bytes of a binary part, which the caller keeps alive until the package is saved. False when
    // data is already set or the bytes are empty.
    bool SetData(std::span<const std::uint8_t> bytes);
    // Takes the buffer over; false when data is already set.
    bool SetBuffer(CFSharedBuffer& buffer);
    // The bytes set; empty when none.
    std::span<const std::uint8_t> GetData() const { return data_; }
    bool HasData() const { return data_.data() != nullptr; }

    const CFUri& Name() const { return name_; }
    ContentTypeIndex ContentType() const { return contentType_; }
    const std::vector<std::unique_ptr<CFRelationship>>& Relationships() const { return relationships_; }
    CFPackage* Owner() const { return owner_; }

private:
    CFPackage* owner_ = nullptr;
    CFUri name_;
    std::vector<std::unique_ptr<CFRelationship>> relationships_;
    friend class CFPackage;

    std::unique_ptr<CFXmlDocument> document_;
    // The compressed document of a streaming or complete part.
    std::unique_ptr<ZipEntryDeflater> deflater_;
    std::unique_ptr<Part> entry_;
    bool completeFailed_ = false;
    ZipStatus completeStatus_ = ZipStatus::Ok;
    bool entryTaken_ = false; // the archive holds the entry
    std::span<const std::uint8_t> data_;
    CFSharedBuffer buffer_;
    ContentTypeIndex contentType_ = kNoId<ContentTypeIndex>;
};

class CFPackage
{
public:
    static std::unique_ptr<CFPackage> Create();
    CFPackage();

    // A new part; for an XML content type it comes with an XML document whose owner is the part.
    // Null for a content type outside -3 to the last MIME type. The parts before it whose roots are
    // closed are complete (CFPackagePart::Complete): a part is written before the next is begun,
    // and a package of many parts never holds all their trees.
    CFPackagePart* AddPart(const CFUri& name, ContentTypeIndex type);
    // A package relationship (source "/"); null as for CFPackagePart::AddRelationship.
    CFRelationship* AddRelationship(const CFUri& target, TargetMode mode, RelationshipType type,
                                    std::uint32_t id = 0);

    // Writes [Content_Types].xml, the relationship parts, the XML parts and the binary parts into
    // the archive. False, with the package not saved, when it was saved before, has no parts or no
    // package relationships, or any entry cannot be made: a relationship without a target, a part
    // without an entry name or file name, a duplicate entry, a binary part without data, bytes that
    // cannot be compressed; and when the archive would hold more than ZIP can describe (over 65535
    // entries, or past 4 GiB).
    bool Save();
    // The saved archive in a new memory block that the caller owns; returns its size. 0 when `out`
    // is not kNoMemory on entry, the package was not saved, or memory cannot be had: the export then
    // gives OutOfMemory.
    std::uint32_t WriteZip(platform::MemoryHandle& out) const;

    bool IsSaved() const { return saved_; }
    // Whether the last Save failed for want of memory to compress a part.
    bool SaveRanOutOfMemory() const { return outOfMemory_; }
    const std::vector<std::unique_ptr<CFPackagePart>>& Parts() const { return parts_; }
    const std::vector<std::unique_ptr<CFRelationship>>& Relationships() const { return relationships_; }
    const ZipPackage& Archive() const { return *archive_; }

private:
    friend class CFPackagePart;

    // The deflater of the parts that are compressed whole, one after the other.
    ZipEntryDeflater& SpareDeflater();
    // A document for a new XML part: that of a part completed before when there is one.
    std::unique_ptr<CFXmlDocument> NewDocument(void* owner);
    void KeepDocument(std::unique_ptr<CFXmlDocument> document);
    bool WriteContentTypes();
    bool WriteRelationshipParts();
    bool AddEntry(std::u16string_view entryName, std::span<const std::uint8_t> bytes);
    // The same for an XML part, compressed as it is written out, so that the part's text is never
    // held whole beside its tree.
    bool AddXmlEntry(std::u16string_view entryName, CFPackagePart& part);

    std::vector<std::unique_ptr<CFRelationship>> relationships_;
    std::vector<std::unique_ptr<CFPackagePart>> parts_;
    // The parts whose documents are still being written, by index.
    std::vector<std::size_t> openParts_;
    std::unique_ptr<ZipPackage> archive_;
    std::unique_ptr<ZipEntryDeflater> spareDeflater_;
    std::unique_ptr<CFXmlDocument> spareDocument_;
    bool saved_ = false;
    bool outOfMemory_ = false;
};

// The relationship part of `relationships` as UTF-8; false, with `out` cleared, when there are none
// or one has an empty target.
bool WriteRelationshipsDocument(std::span<const std::unique_ptr<CFRelationship>> relationships,
                                std::vector<std::uint8_t>& out);
