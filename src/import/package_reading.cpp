// What the package says about itself: [Content_Types].xml, the package relationships and the
// relationships of each part, and the lookups that the part readers use to find their parts.
#include "frame/error.h"
#include "frame/links.h"
#include "frame/text_utils.h"
#include "import/cf_import.h"

namespace {

// Tried in this order: a package with both a document and a template main part is a document.
constexpr ContentTypeIndex kMainPartTypes[] = {
    ContentTypeIndex::DocumentMain,
    ContentTypeIndex::TemplateMain,
    ContentTypeIndex::MacroTemplateMain,
};

// Media types that writers use beside the names in the vocabulary. A JPEG declared as image/jpg is
// a JPEG all the same: without a type its picture would reach the host without a format, and be
// lost when the document is written again.
struct MediaTypeAlias
{
    std::u16string_view spelling;
    ContentTypeIndex type;
};
constexpr MediaTypeAlias kMediaTypeAliases[] = {
    {u"image/jpg", ContentTypeIndex::Jpeg},
};

// The vocabulary is asked first, so an alias can add a spelling but can't change the meaning of
// one already known. Aliases are compared unit for unit, case included.
ContentTypeIndex MediaTypeOf(std::u16string_view value)
{
    const ContentTypeIndex type = ContentTypeOf(value);
    if (type != kUnknownContentType)
        return type;
    for (const MediaTypeAlias& alias : kMediaTypeAliases) {
        if (alias.spelling == value)
            return alias.type;
    }
    return kUnknownContentType;
}

constexpr std::u16string_view kContentTypesPart = u"[Content_Types].xml";
constexpr std::u16string_view kRelsFolder = u"_rels/";

// Keeps the closing slash, so a file name can be appended directly: "/word/document.xml" gives
// "/word/", and "document.xml" gives an empty string.
std::u16string FolderOf(std::u16string_view partName)
{
    const std::size_t slash = partName.rfind(u'/');
    return slash == std::u16string_view::npos ? std::u16string()
                                              : std::u16string(partName.substr(0, slash + 1));
}

// A target of a part in `folder` as a part name: absolute targets stay as they are.
std::u16string ResolveTarget(std::u16string_view folder, std::u16string_view target)
{
    // An empty target must stay empty. Joined to the folder it would turn into the folder's own
    // name and no longer look like a missing target.
    if (target.empty() || target.front() == u'/')
        return std::u16string(target);
    std::u16string name;
    name.reserve(folder.size() + target.size());
    name.append(folder).append(target);
    NormalizePath(name);
    return name;
}

} // namespace

// Turns two archive statuses into import errors. With any other status the function returns, and
// the caller has to deal with the part itself.
void RaiseForPartStatus(ZipStatus status)
{
    if (status == ZipStatus::NoMemory)
        ThrowFilterError(FilterResult::OutOfMemory);
    if (status == ZipStatus::TooExpansive)
        ThrowFilterError(FilterResult::ReadFailed);
}

// ---- Lists ----

void RelationshipList::Clear()
{
    // Entries and index go together: the slots hold positions in `entries`, so a slot that
    // outlived its entry would send SlotOf past the end of the vector.
    entries.clear();
    slots_.clear();
    indexed_ = 0;
}

// Linear probing from the id's hash. The table must not be empty, its size must be a power of two
// for the mask to work, and at least one slot must be free or a search for an absent id would not
// end. Add and Grow keep all three true.
std::size_t RelationshipList::SlotOf(std::u16string_view id) const
{
    // The slot that holds the id, or the empty one where it would go.
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = std::hash<std::u16string_view>{}(id)&mask;
    while (slots_[at] != 0 && entries[slots_[at] - 1].id != id)
        at = (at + 1) & mask;
    return at;
}

// Sizes run 0, 16, 32, 64 and so on, which keeps them powers of two. Every position is placed anew
// because the mask changes with the size. The old slots hold one entry per id, so no two of them
// compete for the same place.
void RelationshipList::Grow()
{
    std::vector<std::uint32_t> old(std::max<std::size_t>(16, slots_.size() * 2), 0);
    old.swap(slots_);
    for (const std::uint32_t entry : old) {
        if (entry != 0)
            slots_[SlotOf(entries[entry - 1].id)] = entry;
    }
}

// A repeated id is still appended to `entries`, where searches by type can see it, but it gets no
// slot, so Find keeps returning the earlier entry. Appending may move the vector's storage, so
// pointers obtained from Find or FindType don't outlive an Add.
void RelationshipList::Add(RelationshipEntry entry)
{
    entries.push_back(std::move(entry));
    // Makes room before probing. The first entry finds 2 > 0 and creates 16 slots; with eight ids
    // indexed, the next Add finds 18 > 16 and goes to 32.
    if (2 * (indexed_ + 1) > slots_.size())
        Grow();
    const std::size_t at = SlotOf(entries.back().id);
    if (slots_[at] == 0) {
        // The size after the append is the new entry's position + 1, which leaves 0 free to mean
        // an empty slot.
        slots_[at] = static_cast<std::uint32_t>(entries.size());
        ++indexed_;
    }
}

const RelationshipEntry* RelationshipList::Find(std::u16string_view id) const
{
    // Before the first Add there are no slots, and SlotOf would compute its mask from a size of
    // zero.
    if (slots_.empty())
        return nullptr;
    const std::uint32_t entry = slots_[SlotOf(id)];
    return entry == 0 ? nullptr : &entries[entry - 1];
}

RelationshipList RelationshipList::FirstOfEachType() const
{
    RelationshipList firsts;
    std::vector<bool> seen(kIdCount<RelationshipType>, false);
    for (const RelationshipEntry& entry : entries) {
        // A negative id becomes a huge unsigned number here, so the size check below drops it
        // along with ids beyond the table.
        const auto type = static_cast<std::size_t>(static_cast<std::int16_t>(entry.type));
        if (type < seen.size() && !seen[type]) {
            seen[type] = true;
            firsts.Add(entry);
        }
    }
    return firsts;
}

const RelationshipEntry* RelationshipList::FindType(RelationshipType type) const
{
    for (const RelationshipEntry& entry : entries) {
        if (entry.type == type)
            return &entry;
    }
    return nullptr;
}

// ---- Content types ----

void CFImport::ReadContentTypes()
{
    RequireIdle();
    Part part;
    if (!archive_.GetPart(kContentTypesPart, part))
        ThrowFilterError(FilterResult::BadInput);
    // Must come before the parse: OnContentTypeEntry indexes this vector by type without checking
    // its size.
    package_.firstOverrideOfType.assign(kContentTypeCount, -1);
    SetPhase(ImportPhase::ContentTypes);
    PushHandler(&CFImport::OnContentTypesRoot, nullptr);
    ParsePart(part);

    for (const ContentTypeIndex type : kMainPartTypes) {
        if (const ContentTypeEntry* entry = FindPartByContentType(type)) {
            // The part name keeps its spelling, because ReadPartRelationships compares names with
            // it. The archive name loses one leading slash: "/word/document.xml" is stored as
            // "word/document.xml".
            package_.mainPartName = entry->key;
            package_.mainContentType = type;
            std::u16string_view entryName = entry->key;
            if (entryName.starts_with(u'/'))
                entryName.remove_prefix(1);
            package_.mainArchiveName = ToUtf8(entryName);
            return;
        }
    }
    ThrowFilterError(FilterResult::BadInput);
}

// Under any other root no entry is recorded, every type stays at -1, and ReadContentTypes ends
// with BadInput.
void CFImport::OnContentTypesRoot()
{
    if (parse_.element == ElementId::Types && parse_.ns == NamespaceId::ContentTypes)
        PushChildHandler(&CFImport::OnContentTypeEntry);
}

void CFImport::OnContentTypeEntry()
{
    if (parse_.ns != NamespaceId::ContentTypes)
        return;
    const bool isDefault = parse_.element == ElementId::Default;
    if (!isDefault && parse_.element != ElementId::Override)
        return;
    const AttributeId keyAttribute = isDefault ? AttributeId::Extension : AttributeId::PartName;
    std::u16string_view key;
    bool keySeen = false;
    ContentTypeIndex type = kUnknownContentType;
    bool typeSeen = false;
    while (NextAttribute()) {
        // The first occurrence of an attribute counts; a later one with the same id is ignored.
        if (cursor_.attribute == keyAttribute && !keySeen) {
            key = cursor_.value;
            keySeen = true;
        } else if (cursor_.attribute == AttributeId::ContentType && !typeSeen) {
            type = MediaTypeOf(cursor_.value);
            typeSeen = true;
        }
    }
    // Besides dropping useless entries, this keeps a negative type from being used as an index
    // into firstOverrideOfType below.
    if (static_cast<std::int32_t>(type) < 0 || key.empty())
        return;
    if (isDefault) {
        // The position is taken before the append, so it is that of the new entry. try_emplace
        // leaves an extension that is already mapped alone, so the first Default for it wins.
        package_.defaultByExtension.try_emplace(std::u16string(key), package_.defaults.size());
        package_.defaults.push_back({std::u16string(key), type});
    } else {
        std::int32_t& first = package_.firstOverrideOfType[static_cast<std::size_t>(type)];
        if (first < 0)
            first = static_cast<std::int32_t>(package_.overrides.size());
        package_.overrides.push_back({std::u16string(key), type});
    }
}

// Searches the overrides alone, since a Default names an extension and not a part. Returns null
// for an unknown type or one that no override declares.
const ContentTypeEntry* CFImport::FindPartByContentType(ContentTypeIndex type) const
{
    const auto index = static_cast<std::size_t>(type);
    if (index >= package_.firstOverrideOfType.size() || package_.firstOverrideOfType[index] < 0)
        return nullptr;
    return &package_.overrides[static_cast<std::size_t>(package_.firstOverrideOfType[index])];
}

// Goes by the extension, scanning back from the end. "media/image1.png" yields "png", while
// "media.x/image1" meets the slash before any dot and has no type.
const ContentTypeEntry* CFImport::ContentTypeOfPart(std::u16string_view partName) const
{
    for (std::size_t i = partName.size(); i > 0; --i) {
        const char16_t unit = partName[i - 1];
        if (unit == u'/' || unit == u'\\' || unit == u':')
            return nullptr;
        if (unit == u'.') {
            const auto found = package_.defaultByExtension.find(partName.substr(i));
            return found == package_.defaultByExtension.end() ? nullptr : &package_.defaults[found->second];
        }
    }
    return nullptr;
}

std::u16string CFImport::FindMainPartOfType(ContentTypeIndex type, RelationshipType relationship) const
{
    // The glossary document has parts of these types too; the main part's own are the ones meant.
    const RelationshipEntry* named = package_.mainRelationships.FindType(relationship);
    // The relationship wins only if it is internal, has a target and leads to a part that is in
    // the archive. Otherwise the first override of the type is taken, and without one the result
    // is an empty name.
    if (named != nullptr && named->mode == TargetMode::Internal && !named->target.empty()) {
        std::u16string name = ResolveTarget(FolderOf(package_.mainPartName), named->target);
        Part part;
        if (archive_.GetPart(name, part))
            return name;
    }
    const ContentTypeEntry* entry = FindPartByContentType(type);
    return entry == nullptr ? std::u16string() : entry->key;
}

// ---- Relationships ----

void CFImport::ReadPackageRelationships()
{
    RequireIdle();
    // The extension carries its dot here, while Default keys don't, hence the u"." added below.
    // The usual name is tried first and the declared one is a fallback.
    std::u16string candidate = package_.relsExtension;
    for (const ContentTypeEntry& entry : package_.defaults) {
        if (entry.type == ContentTypeIndex::Relationships) {
            candidate = u"." + entry.key;
            break;
        }
    }
    Part part;
    if (!archive_.GetPart(std::u16string(kRelsFolder) + package_.relsExtension, part)) {
        // A package without a relationships part is accepted: packageRelationships just gets no
        // entries.
        if (candidate == package_.relsExtension ||
            !archive_.GetPart(std::u16string(kRelsFolder) + candidate, part))
            return;
        // The package names its relationship parts with another extension: so do all its parts.
        package_.relsExtension = candidate;
    }
    SetPhase(ImportPhase::PackageRelationships);
    PushHandler(&CFImport::OnRelationshipsRoot, nullptr);
    ParsePart(part);
}

// Replaces the current part, its folder and its relationships. FindRelationship and
// AbsolutePartName answer for the part named here until the next call.
void CFImport::ReadPartRelationships(std::u16string_view partName)
{
    RequireIdle();
    package_.partRelationships.Clear();
    // Clearing the list has just invalidated whatever this pointed to.
    package_.currentRelationship = nullptr;
    package_.currentPart.assign(partName);
    package_.currentFolder = FolderOf(partName);
    const bool isMain = partName == package_.mainPartName;
    if (isMain)
        package_.mainRelationships.Clear();

    // For "/word/document.xml" the name built is "/word/_rels/document.xml.rels".
    const std::u16string_view fileName = partName.substr(package_.currentFolder.size());
    std::u16string relsName;
    relsName.append(package_.currentFolder)
        .append(kRelsFolder)
        .append(fileName)
        .append(package_.relsExtension);
    Part part;
    // The lists are already cleared, so a part without relationships doesn't inherit those of the
    // part read before it.
    if (!archive_.GetPart(relsName, part))
        return;
    SetPhase(ImportPhase::PartRelationships);
    PushHandler(&CFImport::OnRelationshipsRoot, nullptr);
    ParsePart(part);
    if (isMain)
        package_.mainRelationships = package_.partRelationships.FirstOfEachType();
}

void CFImport::OnRelationshipsRoot()
{
    if (parse_.element == ElementId::Relationships && parse_.ns == NamespaceId::PackageRelationships)
        PushChildHandler(&CFImport::OnRelationship);
}

void CFImport::OnRelationship()
{
    if (parse_.element != ElementId::Relationship || parse_.ns != NamespaceId::PackageRelationships)
        return;
    RelationshipEntry entry;
    while (NextAttribute()) {
        switch (cursor_.attribute) {
        case AttributeId::Id:
            entry.id.assign(cursor_.value);
            break;
        case AttributeId::Target:
            FixRelationshipTarget(entry, cursor_.value);
            break;
        case AttributeId::TargetMode:
            entry.mode = cursor_.value == u"External"   ? TargetMode::External
                         : cursor_.value == u"Internal" ? TargetMode::Internal
                                                        : kOtherTargetMode;
            break;
        case AttributeId::Type:
            entry.type = RelTypeFromUri(cursor_.value);
            break;
        default:
            break;
        }
    }
    // An entry dropped here can't be found by its id later, so a reference to a relationship of
    // unknown type behaves like one to a missing id.
    if (entry.type == kUnknownRelationship || entry.id.empty())
        return;
    // Both kinds of relationships part share this handler; the phase set before the parse decides
    // which list receives the entry.
    if (parse_.phase == ImportPhase::PackageRelationships)
        package_.packageRelationships.Add(std::move(entry));
    else if (parse_.phase == ImportPhase::PartRelationships)
        package_.partRelationships.Add(std::move(entry));
}

void CFImport::FixRelationshipTarget(RelationshipEntry& entry, std::u16string_view text)
{
    // Lookups such as FindMainPartOfType test for an empty target, so these words must not survive
    // as file names.
    if (text == u"NULL" || text == u"null")
        text = {};
    entry.target.assign(text);
}

// On a miss the previous currentRelationship stays in place, so callers must test the result
// before using it.
bool CFImport::FindRelationship(std::u16string_view id)
{
    const RelationshipEntry* found = package_.partRelationships.Find(id);
    if (found == nullptr)
        return false;
    package_.currentRelationship = found;
    return true;
}

std::u16string CFImport::AbsolutePartName(std::u16string_view target) const
{
    return ResolveTarget(package_.currentFolder, target);
}
