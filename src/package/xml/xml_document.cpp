/*
 * Builds an XML tree through light node handles and writes it to a byte vector or a sink, either
 * whole or in pieces while it is still growing. A document holds the tree, the handles and the
 * caches of interned names; a handle pairs an element number with its document and parent. The
 * root must be created before children can hang from it, and handles then add children, attributes
 * and text. Element, attribute and namespace ids serve as indexes into the caches, so a name is
 * normally interned once and found again by its number.
 */
#include "package/xml/xml_document.h"

#include "frame/error.h"

#include <algorithm>

namespace {

// Node objects are made in blocks of this many.
constexpr std::size_t kNodeChunk = 256;

// A cached name knows its namespace by a byte.
static_assert(kIdCount<NamespaceId> < 255);

// Stops a bad id before it is used as an index into the name and namespace caches.
template <typename Id> void RequireValid(Id id)
{
    if (!IsValidId(id))
        ThrowGeneralError();
}

} // namespace

// ---- CFXmlNode ----

platform::XmlTree& CFXmlNode::Tree() const
{
    return document_->tree_;
}

// Gives the element number or throws, which catches a handle without a document, a root not yet
// created and a node already dropped.
platform::XmlTree::Node CFXmlNode::RequireElement() const
{
    if (document_ == nullptr || element_ == platform::XmlTree::kNoNode)
        ThrowGeneralError();
    return element_;
}

void* CFXmlNode::Owner() const
{
    return document_ == nullptr ? nullptr : document_->owner_;
}

CFXmlNode& CFXmlNode::CreateChild(ElementId id, std::u16string_view prefix, std::u16string_view namespaceUri)
{
    const auto element = RequireElement();
    RequireValid(id);
    platform::XmlTree& tree = Tree();
    // With an empty URI the child takes its parent's namespace, so callers pass one just where the
    // namespace changes.
    const auto ns = namespaceUri.empty() ? tree.NamespaceOf(element) : tree.InternNamespace(namespaceUri);
    const auto child = tree.AddChild(element, document_->ElementNameOf(id, prefix), ns);
    return document_->NewNode(*this, child);
}

CFXmlNode& CFXmlNode::CreateChildNs(ElementId id, NamespaceId ns)
{
    const auto element = RequireElement();
    RequireValid(id);
    RequireValid(ns);
    // The namespace comes from the id here and is not inherited; the prefix is the one
    // NamespacePrefix gives for it.
    const auto child = Tree().AddChild(element, document_->ElementNameIn(id, ns), document_->NamespaceOf(ns));
    return document_->NewNode(*this, child);
}

void CFXmlNode::SetAttribute(AttributeId id, std::u16string_view prefix, std::u16string_view value)
{
    const auto element = RequireElement();
    RequireValid(id);
    Tree().SetAttribute(element, document_->AttributeNameOf(id, prefix), value);
}

void CFXmlNode::SetAttributeStringNs(AttributeId id, NamespaceId ns, std::u16string_view value)
{
    const auto element = RequireElement();
    RequireValid(id);
    RequireValid(ns);
    Tree().SetAttribute(element, document_->AttributeNameIn(id, ns), value);
}

void CFXmlNode::SetAttributeIntNs(AttributeId id, NamespaceId ns, std::int32_t value)
{
    const auto element = RequireElement();
    RequireValid(id);
    RequireValid(ns);
    Tree().SetAttribute(element, document_->AttributeNameIn(id, ns), value);
}

void CFXmlNode::SetAttributeString(AttributeId id, std::u16string_view value)
{
    SetAttribute(id, {}, value);
}

void CFXmlNode::SetAttributeInt(AttributeId id, std::u16string_view prefix, std::int32_t value)
{
    const auto element = RequireElement();
    RequireValid(id);
    Tree().SetAttribute(element, document_->AttributeNameOf(id, prefix), value);
}

void CFXmlNode::SetAttributeRaw(std::u16string_view qualifiedName, std::u16string_view value)
{
    const auto element = RequireElement();
    platform::XmlTree& tree = Tree();
    // Names given as text have no id to index the caches by, so they are interned on every call.
    tree.SetAttribute(element, tree.InternName(qualifiedName), value);
}

void CFXmlNode::SetAttributeRawInt(std::u16string_view qualifiedName, std::int32_t value)
{
    const auto element = RequireElement();
    platform::XmlTree& tree = Tree();
    tree.SetAttribute(element, tree.InternName(qualifiedName), value);
}

void CFXmlNode::SetText(std::u16string_view text)
{
    Tree().SetText(RequireElement(), text);
}

void CFXmlNode::SetTextNumber(std::int32_t value)
{
    Tree().SetText(RequireElement(), value);
}

bool CFXmlNode::HasChildren() const
{
    return element_ != platform::XmlTree::kNoNode && Tree().HasChildren(element_);
}

bool CFXmlNode::HasChildBesides(const CFXmlNode& child) const
{
    return element_ != platform::XmlTree::kNoNode && Tree().HasChildBesides(element_, child.element_);
}

bool CFXmlNode::DropIfEmpty()
{
    // The root has no parent and is therefore never dropped, even when it has no children.
    if (parent_ == nullptr || element_ == platform::XmlTree::kNoNode || Tree().HasChildren(element_))
        return false;
    Tree().Drop(element_);
    // Clearing the number turns the handle into a dead one: setters throw through RequireElement,
    // while HasChildren and Close do nothing with it.
    element_ = platform::XmlTree::kNoNode;
    return true;
}

void CFXmlNode::Close()
{
    if (element_ != platform::XmlTree::kNoNode)
        Tree().Attach(element_);
}

// ---- CFXmlDocument ----

std::unique_ptr<CFXmlDocument> CFXmlDocument::Create(void* owner)
{
    return std::make_unique<CFXmlDocument>(owner);
}

// The caches get one slot per id up front, so lookups index them directly and never grow them. The
// owner pointer is stored and handed back, not freed here.
CFXmlDocument::CFXmlDocument(void* owner)
    : elementNames_(kIdCount<ElementId>), attributeNames_(kIdCount<AttributeId>),
      namespaces_(kIdCount<NamespaceId>, kNoNamespaceYet),
      declarationNames_(kIdCount<NamespaceId>, kNoNameYet), owner_(owner)
{
    // The root handle knows its document from the start but has no element until MakeRoot, so
    // adding to it earlier throws.
    root_.document_ = this;
    tree_.SetDeclaration(true);
}

CFXmlDocument::~CFXmlDocument() = default;

// Empties the document for another use while keeping the interned names and the first block of
// handles. Child references obtained before this call must not be used again, since their blocks
// are freed or handed out anew.
void CFXmlDocument::Reset(void* owner)
{
    tree_.Clear();
    tree_.SetDeclaration(true);
    root_.parent_ = nullptr;
    root_.element_ = platform::XmlTree::kNoNode;
    root_.depth_ = 0;
    // The names cached stay good: the tree keeps their numbers.
    if (chunks_.size() > 1)
        chunks_.resize(1);
    // With no block in use, the next NewNode starts at slot 0 of the block kept and allocates
    // nothing.
    chunksInUse_ = 0;
    usedInChunk_ = 0;
    chunkMark_ = 0;
    usedMark_ = 0;
    owner_ = owner;
}

CFXmlNode& CFXmlDocument::CreateRoot(ElementId id, std::u16string_view prefix,
                                     std::u16string_view namespaceUri,
                                     std::span<const NamespaceId> declarations)
{
    RequireValid(id);
    return MakeRoot(ElementNameOf(id, prefix), tree_.InternNamespace(namespaceUri), declarations);
}

CFXmlNode& CFXmlDocument::MakeRoot(platform::XmlTree::Name name, platform::XmlTree::Namespace ns,
                                   std::span<const NamespaceId> declarations)
{
    const auto root = tree_.CreateRoot(name, ns);
    root_.element_ = root;
    for (const NamespaceId declared : declarations) {
        const std::u16string_view prefix = NamespacePrefix(declared);
        // Namespaces without a prefix are not declared here: an element of one declares it itself.
        if (prefix.empty())
            continue;
        auto& declaration = declarationNames_[static_cast<std::size_t>(declared)];
        if (declaration == kNoNameYet)
            declaration = tree_.InternName(u"xmlns", prefix);
        tree_.DeclareNamespace(root, declaration, NamespaceOf(declared));
    }
    return root_;
}

CFXmlNode& CFXmlDocument::CreateRootNs(ElementId id, NamespaceId ns,
                                       std::span<const NamespaceId> declarations)
{
    RequireValid(id);
    RequireValid(ns);
    // The empty prefix leaves the root's name bare, while CreateRootPrefixed takes the prefix from
    // the namespace.
    return MakeRoot(ElementNameOf(id, {}), NamespaceOf(ns), declarations);
}

CFXmlNode& CFXmlDocument::CreateRootPrefixed(ElementId id, NamespaceId ns,
                                             std::span<const NamespaceId> declarations)
{
    RequireValid(id);
    RequireValid(ns);
    return MakeRoot(ElementNameIn(id, ns), NamespaceOf(ns), declarations);
}

void CFXmlDocument::SaveToStream(std::vector<std::uint8_t>& out) const
{
    tree_.Serialize(out);
}

std::vector<std::uint8_t> CFXmlDocument::Save() const
{
    return tree_.Serialize();
}

bool CFXmlDocument::SaveTo(platform::XmlTree::ByteSink sink, void* context) const
{
    return tree_.Serialize(sink, context);
}

void CFXmlDocument::StartStream(platform::XmlTree::ByteSink sink, void* context)
{
    tree_.StartStream(sink, context);
    // Handles made before streaming starts lie below the mark, so a later rewind does not reuse
    // them.
    chunkMark_ = chunksInUse_;
    usedMark_ = usedInChunk_;
}

// Writes out what is finished under the container and, if the tree released elements, takes back
// their handles. References to nodes made since the mark must not be kept across such a call.
// Returns false when not streaming, for another document's node, or when the write fails.
bool CFXmlDocument::WriteFinishedChildren(CFXmlNode& container)
{
    if (!tree_.IsStreaming() || container.document_ != this)
        return false;
    std::vector<platform::XmlTree::Node> path;
    for (const CFXmlNode* node = &container; node != nullptr; node = node->parent_)
        path.push_back(node->RequireElement());
    // The walk goes from the container up to the root, but WriteFinished is given the path root
    // first.
    std::reverse(path.begin(), path.end());
    const std::size_t releases = tree_.StreamReleases();
    if (!tree_.WriteFinished(path))
        return false;
    if (tree_.StreamReleases() != releases) {
        // The nodes made since the mark were all in the children written.
        chunksInUse_ = chunkMark_;
        usedInChunk_ = usedMark_;
    } else {
        // Nothing was released, so the handles made so far must stay. With the mark at slot 10 and
        // 50 slots used, a release goes back to 10; otherwise the mark moves up to 50.
        chunkMark_ = chunksInUse_;
        usedMark_ = usedInChunk_;
    }
    return true;
}

platform::XmlTree::Namespace CFXmlDocument::NamespaceOf(NamespaceId ns)
{
    // Interned on first use; Reset leaves the entry in place.
    auto& interned = namespaces_[static_cast<std::size_t>(ns)];
    if (interned == kNoNamespaceYet)
        interned = tree_.InternNamespace(NamespaceUri(ns));
    return interned;
}

CFXmlNode& CFXmlDocument::NewNode(CFXmlNode& parent, platform::XmlTree::Node element)
{
    // The 257th node finds 256 slots used and moves to slot 0 of the second block. A block left
    // over from a rewind is taken before a new one is allocated.
    if (chunksInUse_ == 0 || usedInChunk_ == kNodeChunk) {
        if (chunksInUse_ == chunks_.size())
            chunks_.push_back(std::make_unique<CFXmlNode[]>(kNodeChunk));
        ++chunksInUse_;
        usedInChunk_ = 0;
    }
    // Blocks are held by pointer, so growing the list never moves a node, and parent pointers and
    // returned references stay good.
    CFXmlNode& node = chunks_[chunksInUse_ - 1][usedInChunk_++];
    node.document_ = this;
    node.parent_ = &parent;
    node.element_ = element;
    node.depth_ = parent.depth_ + 1;
    return node;
}

platform::XmlTree::Name CFXmlDocument::CachedLookup(platform::XmlTree& tree, std::vector<CachedName>& cache,
                                                    std::size_t index, std::u16string_view prefix,
                                                    std::u16string_view localName)
{
    CachedName& slot = cache[index];
    // A slot remembers one prefix per id, so using an id with two prefixes in turn interns again
    // at each switch.
    if (slot.filled && slot.prefixLength == prefix.size() &&
        std::equal(prefix.begin(), prefix.end(), slot.prefix))
        return slot.name;
    const auto name = tree.InternName(prefix, localName);
    // A prefix too long for the slot is still interned and returned, but the slot keeps its former
    // contents.
    if (prefix.size() <= std::size(slot.prefix)) {
        slot.filled = true;
        slot.name = name;
        // Clears the key of the former namespace, which would otherwise let CachedLookupIn match
        // it and return this new name.
        slot.namespaceKey = 0;
        slot.prefixLength = static_cast<std::uint8_t>(prefix.size());
        std::copy(prefix.begin(), prefix.end(), slot.prefix);
    }
    return name;
}

platform::XmlTree::Name CFXmlDocument::CachedLookupIn(platform::XmlTree& tree, std::vector<CachedName>& cache,
                                                      std::size_t index, NamespaceId ns,
                                                      std::u16string_view localName)
{
    CachedName& slot = cache[index];
    const std::uint8_t key = NamespaceKey(ns);
    // Matching one byte saves fetching the prefix and comparing it; on a miss CachedLookup does
    // the work and the key is noted afterwards.
    if (slot.filled && slot.namespaceKey == key)
        return slot.name;
    const auto name = CachedLookup(tree, cache, index, NamespacePrefix(ns), localName);
    // The slot now holds the name under this prefix, unless the prefix was too long for it.
    if (slot.filled && slot.name == name)
        slot.namespaceKey = key;
    return name;
}

platform::XmlTree::Name CFXmlDocument::ElementNameOf(ElementId id, std::u16string_view prefix)
{
    // Elements and attributes have separate caches because both kinds of id are used as plain
    // indexes and could collide in one.
    return CachedLookup(tree_, elementNames_, static_cast<std::size_t>(id), prefix, NameOf(id));
}

platform::XmlTree::Name CFXmlDocument::AttributeNameOf(AttributeId id, std::u16string_view prefix)
{
    return CachedLookup(tree_, attributeNames_, static_cast<std::size_t>(id), prefix, NameOf(id));
}
