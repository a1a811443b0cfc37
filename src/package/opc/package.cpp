/*
 * Builds an OPC package in memory and turns it into a zip archive. AddPart creates the parts: XML
 * ones are filled through a document and compressed by Complete, either when a later AddPart finds
 * the root closed or during Save, while binary ones hold raw bytes until Save. Save puts content
 * types, relationships, XML parts and then binary parts into archive_, and WriteZip can hand out
 * the bytes after that. The parts of a package share one spare document and one spare deflater, so
 * a finished part frees them for the next.
 */
#include "package/opc/package.h"

#include <iterator>

namespace {

constexpr std::u16string_view kContentTypesEntry = u"[Content_Types].xml";
constexpr std::u16string_view kPackageRelationshipsEntry = u"_rels/.rels";

// kNoId stands for a mode that was not given. It passes here, and WriteRelationshipsDocument then
// writes no TargetMode attribute, just as for Internal.
bool IsValidMode(TargetMode mode)
{
    return mode == kNoId<TargetMode> || mode == TargetMode::External || mode == TargetMode::Internal;
}

bool IsValidType(RelationshipType type)
{
    return type == kNoId<RelationshipType> || IsValidId(type);
}

struct DefaultContentType
{
    std::u16string_view extension;
    ContentTypeIndex type;
};

// The Default entries of [Content_Types].xml, in the order they are written.
constexpr DefaultContentType kDefaultContentTypes[] = {
    {u"rels", ContentTypeIndex::Relationships},
    {u"xml", ContentTypeIndex::Xml},
    {u"jpeg", ContentTypeIndex::Jpeg},
    {u"jpg", ContentTypeIndex::Jpeg},
    {u"bmp", ContentTypeIndex::XBmp},
    {u"gif", ContentTypeIndex::Gif},
    {u"png", ContentTypeIndex::Png},
    {u"tiff", ContentTypeIndex::Tiff},
    {u"tif", ContentTypeIndex::Tiff},
    {u"wmf", ContentTypeIndex::Wmf},
    {u"emf", ContentTypeIndex::Emf},
    {u"bin", ContentTypeIndex::OleObject},
};

} // namespace

// The range test compares enum positions, so Comments to Relationships must stay an unbroken run
// of XML types. A type added outside that run needs its own test, as ExtendedProperties has, or
// its part gets no document.
bool IsXmlContentType(ContentTypeIndex type)
{
    const int t = static_cast<int>(type);
    return type == ContentTypeIndex::ExtendedProperties ||
           (t >= static_cast<int>(ContentTypeIndex::Comments) &&
            t <= static_cast<int>(ContentTypeIndex::Relationships));
}

bool IsBinaryContentType(ContentTypeIndex type)
{
    const int t = static_cast<int>(type);
    return type == ContentTypeIndex::OleObject ||
           (t >= static_cast<int>(ContentTypeIndex::Gif) && t <= static_cast<int>(ContentTypeIndex::Wmf));
}

// ---- CFRelationship ----

CFRelationship::CFRelationship(std::uint32_t id) : CFRIdOwner(1)
{
    // Id 0 asks for the next free number; any other id is taken as given, with no check for a
    // duplicate in the list.
    SetId(id != 0 ? id : NextRelationshipId(), 0);
}

CFRelationship* CFRelationship::Append(std::vector<std::unique_ptr<CFRelationship>>& list, CFPackage* owner,
                                       const CFUri& source, const CFUri& target, TargetMode mode,
                                       RelationshipType type, std::uint32_t id)
{
    // Checked before the object is made, so a refused call neither draws a relationship id nor
    // changes the list.
    if (!IsValidMode(mode) || !IsValidType(type))
        return nullptr;
    auto relationship = std::make_unique<CFRelationship>(id);
    relationship->owner_ = owner;
    relationship->mode_ = mode;
    relationship->type_ = type;
    relationship->target_ = target;
    relationship->source_ = source;
    list.push_back(std::move(relationship));
    // The list holds pointers, so the returned address stays valid when the vector grows.
    return list.back().get();
}

// ---- CFPackagePart ----

CFPackagePart::CFPackagePart(CFPackage* owner, const CFUri& name, ContentTypeIndex type)
    : owner_(owner), name_(name), contentType_(type)
{
    name_.SetKind(CFUri::Kind::Part);
    if (IsXmlContentType(type))
        document_ = owner_ != nullptr ? owner_->NewDocument(this) : CFXmlDocument::Create(this);
}

CFRelationship* CFPackagePart::AddRelationship(const CFUri& target, TargetMode mode, RelationshipType type,
                                               std::uint32_t id)
{
    return CFRelationship::Append(relationships_, owner_, name_, target, mode, type, id);
}

bool CFPackagePart::HasRelationship(std::uint32_t id) const
{
    // 0 is the constructor's request for a new id, so it cannot name an existing relationship.
    if (id == 0)
        return false;
    for (const auto& relationship : relationships_)
        if (relationship->Id() == id)
            return true;
    return false;
}

namespace {

bool AppendToDeflater(void* context, std::span<const std::uint8_t> bytes)
{
    return static_cast<ZipEntryDeflater*>(context)->Append(bytes) == ZipStatus::Ok;
}

} // namespace

// Lets the document compress while it is being built. The part gets a deflater of its own here,
// because the package's spare one is restarted for other parts while this one is still open. A
// repeated call returns true and keeps the stream already started.
bool CFPackagePart::StreamDocument()
{
    if (document_ == nullptr || entry_ != nullptr)
        return false;
    if (deflater_ == nullptr) {
        deflater_ = std::make_unique<ZipEntryDeflater>();
        document_->StartStream(AppendToDeflater, deflater_.get());
    }
    return true;
}

bool CFPackagePart::Complete()
{
    // Makes the call repeatable: once an attempt has been made, its result is returned again and
    // nothing is compressed twice.
    if (entry_ != nullptr || entryTaken_ || completeFailed_)
        return !completeFailed_;
    // A part without a document has nothing to compress; this counts as success although entry_
    // stays null, which AddXmlEntry checks for separately.
    if (document_ == nullptr)
        return true;
    // A streaming document goes on into the deflater it was given; any other is written whole,
    // into the package's deflater when there is a package.
    ZipEntryDeflater* deflater = deflater_.get();
    if (deflater == nullptr && owner_ != nullptr) {
        deflater = &owner_->SpareDeflater();
        // The shared deflater may still hold the state of the previous entry.
        deflater->Restart();
    }
    if (deflater == nullptr) {
        deflater_ = std::make_unique<ZipEntryDeflater>();
        deflater = deflater_.get();
    }
    auto entry = std::make_unique<Part>();
    const bool written = document_->SaveTo(AppendToDeflater, deflater);
    const ZipStatus status = deflater->Finish(*entry);
    if (!written || status != ZipStatus::Ok) {
        // The failure is remembered because AddPart ignores the result of Complete; Save meets it
        // again through completeFailed_ and stops there.
        completeFailed_ = true;
        completeStatus_ = status;
        return false;
    }
    entry_ = std::move(entry);
    deflater_.reset();
    if (owner_ != nullptr)
        owner_->KeepDocument(std::move(document_));
    document_.reset();
    return true;
}

// Keeps a view and copies nothing, so the caller's bytes must stay alive and unchanged until Save
// has compressed them. Data can be set once; empty input is refused.
bool CFPackagePart::SetData(std::span<const std::uint8_t> bytes)
{
    if (HasData() || bytes.data() == nullptr || bytes.empty())
        return false;
    data_ = bytes;
    return true;
}

bool CFPackagePart::SetBuffer(CFSharedBuffer& buffer)
{
    if (HasData())
        return false;
    // The buffer is taken over first, so that data_ points into memory this part holds and not
    // into the caller's object.
    buffer_.Take(buffer);
    data_ = std::span<const std::uint8_t>(buffer_.Data(), buffer_.Size());
    return true;
}

// ---- CFPackage ----

std::unique_ptr<CFPackage> CFPackage::Create()
{
    return std::make_unique<CFPackage>();
}

CFPackage::CFPackage() : archive_(std::make_unique<ZipPackage>()) {}

std::unique_ptr<CFXmlDocument> CFPackage::NewDocument(void* owner)
{
    if (spareDocument_ == nullptr)
        return CFXmlDocument::Create(owner);
    spareDocument_->Reset(owner);
    // Moving the spare out leaves the member null, so a second part opened before this one
    // completes gets a new document.
    return std::move(spareDocument_);
}

void CFPackage::KeepDocument(std::unique_ptr<CFXmlDocument> document)
{
    // Cleared now, so that a large tree is not held until the next part.
    document->Reset(nullptr);
    spareDocument_ = std::move(document);
}

ZipEntryDeflater& CFPackage::SpareDeflater()
{
    if (spareDeflater_ == nullptr)
        spareDeflater_ = std::make_unique<ZipEntryDeflater>();
    return *spareDeflater_;
}

CFPackagePart* CFPackage::AddPart(const CFUri& name, ContentTypeIndex type)
{
    const int t = static_cast<int>(type);
    if (t < -3 || t >= static_cast<int>(kContentTypeCount))
        return nullptr;
    // The parts whose roots are closed are done with; a failure to compress one fails the save.
    std::erase_if(openParts_, [this](std::size_t index) {
        CFPackagePart& part = *parts_[index];
        const CFXmlDocument* document = part.GetXmlDocument();
        if (document == nullptr)
            return true;
        if (!document->IsClosed())
            return false;
        part.Complete();
        return true;
    });
    parts_.push_back(std::make_unique<CFPackagePart>(this, name, type));
    if (parts_.back()->GetXmlDocument() != nullptr)
        openParts_.push_back(parts_.size() - 1);
    return parts_.back().get();
}

CFRelationship* CFPackage::AddRelationship(const CFUri& target, TargetMode mode, RelationshipType type,
                                           std::uint32_t id)
{
    return CFRelationship::Append(relationships_, this, CFUri::PackageRoot(), target, mode, type, id);
}

bool CFPackage::AddEntry(std::u16string_view entryName, std::span<const std::uint8_t> bytes)
{
    Part entry;
    const ZipStatus status = entry.SetData(bytes, SpareDeflater());
    // The flag is sticky: a later success does not clear an earlier memory failure.
    outOfMemory_ = outOfMemory_ || status == ZipStatus::NoMemory;
    if (status != ZipStatus::Ok || !entry.SetName(entryName))
        return false;
    // A duplicate name leaves the first entry in place and fails the save.
    return archive_->AddPart(std::move(entry));
}

bool CFPackage::AddXmlEntry(std::u16string_view entryName, CFPackagePart& part)
{
    if (!part.Complete() || part.entry_ == nullptr) {
        outOfMemory_ = outOfMemory_ || part.completeStatus_ == ZipStatus::NoMemory;
        return false;
    }
    Part entry = std::move(*part.entry_);
    part.entry_.reset();
    // With entryTaken_ set, Complete still reports success after entry_ is gone, and a second call
    // here fails on the null entry_ instead of compressing again.
    part.entryTaken_ = true;
    if (!entry.SetName(entryName))
        return false;
    return archive_->AddPart(std::move(entry));
}

bool CFPackage::WriteContentTypes()
{
    CFXmlDocument document;
    CFXmlNode& types = document.CreateRootNs(ElementId::Types, NamespaceId::ContentTypes);
    for (const auto& entry : kDefaultContentTypes) {
        CFXmlNode& item = types.CreateChild(ElementId::Default);
        item.SetAttributeString(AttributeId::Extension, entry.extension);
        item.SetAttributeString(AttributeId::ContentType, ContentTypeName(entry.type));
    }
    for (const auto& part : parts_) {
        // Binary parts get no Override and rely on the Default for their extension; a part named
        // x.jpg is covered by the jpg row of kDefaultContentTypes.
        if (part->IsBinary())
            continue;
        CFXmlNode& item = types.CreateChild(ElementId::Override);
        item.SetAttributeString(AttributeId::PartName, part->Name().FullName());
        item.SetAttributeString(AttributeId::ContentType, ContentTypeName(part->ContentType()));
    }
    types.Close();
    return AddEntry(kContentTypesEntry, document.Save());
}

bool CFPackage::WriteRelationshipParts()
{
    std::vector<std::uint8_t> bytes;
    // An empty list makes WriteRelationshipsDocument return false, so a package needs at least one
    // relationship of its own to be saved. Parts without relationships are simply skipped below.
    if (!WriteRelationshipsDocument(relationships_, bytes) || !AddEntry(kPackageRelationshipsEntry, bytes))
        return false;
    for (const auto& part : parts_) {
        if (part->Relationships().empty())
            continue;
        const CFUri& name = part->Name();
        if (name.FileName().empty())
            return false;
        // /word/document.xml has its relationships in word/_rels/document.xml.rels.
        const std::u16string entryName = name.GetFolder() + u"_rels/" + name.FileName() + u".rels";
        if (!WriteRelationshipsDocument(part->Relationships(), bytes) || !AddEntry(entryName, bytes))
            return false;
    }
    return true;
}

// Succeeds at most once. After a failure the entries already added remain in archive_, so a second
// try stops at the first duplicate name.
bool CFPackage::Save()
{
    if (saved_ || parts_.empty())
        return false;
    if (!WriteContentTypes() || !WriteRelationshipParts())
        return false;
    for (const auto& part : parts_) {
        // A root that the part's writer never closed leaves the declaration alone.
        if (part->GetXmlDocument() != nullptr || part->IsComplete() || part->completeFailed_) {
            if (!AddXmlEntry(part->Name().GetName(), *part))
                return false;
        }
    }
    for (const auto& part : parts_) {
        // A binary part that was never given data fails the whole save, since its relationships
        // may already point to it.
        if (part->IsBinary() && (!part->HasData() || !AddEntry(part->Name().GetName(), part->GetData())))
            return false;
    }
    // More entries than the end record counts, or offsets past 32 bits, would make a corrupt archive.
    if (!archive_->CanWrite())
        return false;
    saved_ = true;
    return true;
}

std::uint32_t CFPackage::WriteZip(platform::MemoryHandle& out) const
{
    // The handle must come in as kNoMemory, so that memory the caller still holds is not
    // overwritten. A result of 0 means nothing was written.
    if (out != platform::kNoMemory || !saved_ || archive_ == nullptr)
        return 0;
    return archive_->SaveToHGlobal(out);
}

bool WriteRelationshipsDocument(std::span<const std::unique_ptr<CFRelationship>> relationships,
                                std::vector<std::uint8_t>& out)
{
    // Callers reuse one vector; clearing it first also leaves it empty on each failure return.
    out.clear();
    if (relationships.empty())
        return false;
    CFXmlDocument document;
    CFXmlNode& root = document.CreateRootNs(ElementId::Relationships, NamespaceId::PackageRelationships);
    for (const auto& relationship : relationships) {
        const std::u16string target = relationship->TargetText();
        if (target.empty())
            return false;
        CFXmlNode& item = root.CreateChild(ElementId::Relationship);
        item.SetAttributeString(AttributeId::Id, relationship->RId());
        // A relationship without a type gets the schema base alone, a type no reader knows.
        item.SetAttributeString(AttributeId::Type, RelationshipTypeUri(relationship->Type()));
        item.SetAttributeString(AttributeId::Target, target);
        if (relationship->Mode() == TargetMode::External)
            item.SetAttributeString(AttributeId::TargetMode, NameOf(TargetMode::External));
    }
    root.Close();
    document.SaveToStream(out);
    return true;
}
