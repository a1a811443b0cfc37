// The XML writer of the export: a tree of CFXmlNode elements named through the vocabulary.
//
// Elements are created detached and filled in any order; Close on the root attaches the whole tree
// when the part is complete, and SaveToStream writes it as UTF-8, indented one tab per level, with
// children in the order in which they were created. Nodes belong to their document: a CFXmlNode
// reference stays valid, and keeps its address, for the document's whole life.
//
// A bad element or attribute id, and any use of a node that has no element (a root not yet created,
// a dropped node), raise General.
#pragma once

#include "package/xml/vocabulary.h"
#include "platform/xml/xml_tree.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

class CFXmlDocument;

class CFXmlNode
{
public:
    CFXmlNode() = default;
    CFXmlNode(const CFXmlNode&) = delete;
    CFXmlNode& operator=(const CFXmlNode&) = delete;

    // A new last child, named prefix:name (the name alone without a prefix). Without a namespace URI
    // the child takes this element's namespace.
    CFXmlNode& CreateChild(ElementId id, std::u16string_view prefix = {},
                           std::u16string_view namespaceUri = {});
    // The same with the prefix and the URI of a namespace of the vocabulary.
    CFXmlNode& CreateChildNs(ElementId id, NamespaceId ns);

    // Attributes are written in the order of the first call for each name; setting a name again
    // replaces its value.
    void SetAttribute(AttributeId id, std::u16string_view prefix, std::u16string_view value);
    void SetAttributeStringNs(AttributeId id, NamespaceId ns, std::u16string_view value);
    void SetAttributeString(AttributeId id, std::u16string_view value);
    void SetAttributeInt(AttributeId id, std::u16string_view prefix, std::int32_t value);
    void SetAttributeInt(AttributeId id, std::int32_t value) { SetAttributeInt(id, {}, value); }
    void SetAttributeIntNs(AttributeId id, NamespaceId ns, std::int32_t value);
    // Names outside the vocabulary, as the caller qualifies them.
    void SetAttributeRaw(std::u16string_view qualifiedName, std::u16string_view value);
    void SetAttributeRawInt(std::u16string_view qualifiedName, std::int32_t value);

    // The element's text content (escaped on save); it is not a child.
    void SetText(std::u16string_view text);
    void SetTextNumber(std::int32_t value);

    // Whether a child was ever created here; dropped children still count.
    bool HasChildren() const;
    // Whether the node has a child other than `child`.
    bool HasChildBesides(const CFXmlNode& child) const;
    // Removes an element that has a parent and never had a child; true when it was removed. The node
    // has no element afterwards and must not be used again.
    bool DropIfEmpty();
    // Attaches this element and its subtree; on the root, when the part is complete. Nothing is
    // written to an attached element afterwards.
    void Close();

    CFXmlNode* Parent() const { return parent_; }
    // 0 for the root, the parent's depth + 1 for a child.
    std::uint32_t Depth() const { return depth_; }
    CFXmlDocument& Document() const { return *document_; }
    // The value the document was created with.
    void* Owner() const;

private:
    friend class CFXmlDocument;

    platform::XmlTree& Tree() const;
    platform::XmlTree::Node RequireElement() const;

    CFXmlDocument* document_ = nullptr;
    CFXmlNode* parent_ = nullptr;
    platform::XmlTree::Node element_ = platform::XmlTree::kNoNode;
    std::uint32_t depth_ = 0;
};

class CFXmlDocument
{
public:
    // A new document that starts with the XML declaration; `owner` is handed back by every node.
    static std::unique_ptr<CFXmlDocument> Create(void* owner = nullptr);
    explicit CFXmlDocument(void* owner = nullptr);
    CFXmlDocument(const CFXmlDocument&) = delete;
    CFXmlDocument& operator=(const CFXmlDocument&) = delete;
    ~CFXmlDocument();

    // The root element prefix:name in the namespace, with xmlns:prefix declarations for each entry
    // of `declarations` that has a prefix, in their order.
    CFXmlNode& CreateRoot(ElementId id, std::u16string_view prefix, std::u16string_view namespaceUri,
                          std::span<const NamespaceId> declarations = {});
    // The root without a prefix, in the namespace of the vocabulary.
    CFXmlNode& CreateRootNs(ElementId id, NamespaceId ns, std::span<const NamespaceId> declarations = {});
    // The root with the namespace's own prefix.
    CFXmlNode& CreateRootPrefixed(ElementId id, NamespaceId ns,
                                  std::span<const NamespaceId> declarations = {});

    // Makes the document a new one with the given owner, whose nodes are all gone, keeping what it
    // learnt of names: a package writes each part into the document of the part before.
    void Reset(void* owner);

    CFXmlNode& Root() { return root_; }
    bool HasRoot() const { return root_.element_ != platform::XmlTree::kNoNode; }
    // Whether the root is closed: the part is complete.
    bool IsClosed() const { return HasRoot() && tree_.IsAttached(root_.element_); }
    void* Owner() const { return owner_; }

    // The part as UTF-8, replacing what `out` held. A root that was never closed is not written:
    // the part is then the declaration alone.
    void SaveToStream(std::vector<std::uint8_t>& out) const;
    std::vector<std::uint8_t> Save() const;
    // The same bytes handed to `sink` piece by piece; false when the sink refused one. A document
    // that streams goes on into the sink that it streams into.
    bool SaveTo(platform::XmlTree::ByteSink sink, void* context) const;

    // Writing the part while it is built, for parts too large to hold whole. After StartStream,
    // WriteFinishedChildren(container) hands `sink` the part up to the end of the children that
    // `container` has so far, and frees their nodes: those children, and all that stands before
    // them, must not be touched again (their CFXmlNode references die with them). The root must be
    // closed before the document is saved, which writes the rest into the same sink.
    void StartStream(platform::XmlTree::ByteSink sink, void* context);
    bool IsStreaming() const { return tree_.IsStreaming(); }
    bool WriteFinishedChildren(CFXmlNode& container);

private:
    friend class CFXmlNode;

    // Names of vocabulary ids under a prefix, cached so that a name is hashed once per document
    // rather than once per element.
    static constexpr platform::XmlTree::Namespace kNoNamespaceYet = 0xFFFFFFFFu;
    static constexpr platform::XmlTree::Name kNoNameYet = 0xFFFFFFFFu;

    struct CachedName
    {
        platform::XmlTree::Name name = 0;
        bool filled = false;
        std::uint8_t prefixLength = 0;
        // The namespace of the vocabulary whose prefix this is, plus 1; 0 when not known.
        std::uint8_t namespaceKey = 0;
        char16_t prefix[8] = {};
    };

    platform::XmlTree::Name ElementNameOf(ElementId id, std::u16string_view prefix);
    platform::XmlTree::Name AttributeNameOf(AttributeId id, std::u16string_view prefix);
    // The same under the prefix of a namespace of the vocabulary, found without comparing it: a
    // slot that knows its namespace is filled.
    static std::uint8_t NamespaceKey(NamespaceId ns)
    {
        return static_cast<std::uint8_t>(static_cast<std::size_t>(ns) + 1);
    }
    platform::XmlTree::Name ElementNameIn(ElementId id, NamespaceId ns)
    {
        const CachedName& slot = elementNames_[static_cast<std::size_t>(id)];
        return slot.namespaceKey == NamespaceKey(ns)
                   ? slot.name
                   : CachedLookupIn(tree_, elementNames_, static_cast<std::size_t>(id), ns, NameOf(id));
    }
    platform::XmlTree::Name AttributeNameIn(AttributeId id, NamespaceId ns)
    {
        const CachedName& slot = attributeNames_[static_cast<std::size_t>(id)];
        return slot.namespaceKey == NamespaceKey(ns)
                   ? slot.name
                   : CachedLookupIn(tree_, attributeNames_, static_cast<std::size_t>(id), ns, NameOf(id));
    }
    static platform::XmlTree::Name CachedLookup(platform::XmlTree& tree, std::vector<CachedName>& cache,
                                                std::size_t index, std::u16string_view prefix,
                                                std::u16string_view localName);
    static platform::XmlTree::Name CachedLookupIn(platform::XmlTree& tree, std::vector<CachedName>& cache,
                                                  std::size_t index, NamespaceId ns,
                                                  std::u16string_view localName);
    platform::XmlTree::Namespace NamespaceOf(NamespaceId ns);
    CFXmlNode& MakeRoot(platform::XmlTree::Name name, platform::XmlTree::Namespace ns,
                        std::span<const NamespaceId> declarations);
    CFXmlNode& NewNode(CFXmlNode& parent, platform::XmlTree::Node element);

    platform::XmlTree tree_;
    CFXmlNode root_;
    // Node objects in chunks, so that references stay valid as the tree grows.
    std::vector<std::unique_ptr<CFXmlNode[]>> chunks_;
    std::size_t chunksInUse_ = 0; // chunks past these are kept for reuse
    std::size_t usedInChunk_ = 0;
    // While streaming: where the node objects stood when the tree last gave its storage back.
    std::size_t chunkMark_ = 0;
    std::size_t usedMark_ = 0;
    std::vector<CachedName> elementNames_;
    std::vector<CachedName> attributeNames_;
    std::vector<platform::XmlTree::Namespace> namespaces_; // by NamespaceId; kNoNamespaceYet when unset
    // The xmlns:prefix name that declares each namespace, by NamespaceId; kNoNameYet when not made.
    std::vector<platform::XmlTree::Name> declarationNames_;
    void* owner_ = nullptr;
};
