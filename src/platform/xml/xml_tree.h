// A compact element tree for writing XML parts, with an escaping UTF-8 serialiser.
//
// Elements, attributes and names live in a few flat arrays; attribute values and text are escaped
// and encoded into one byte pool as they are set, so that saving is a single pass of copies. What
// XML cannot carry (control codes other than tab, line feed and carriage return, U+FFFE, U+FFFF and
// unpaired surrogates) is dropped on the way in, so a saved part is always well formed.
//
// Namespaces are fixed up on save: an element whose prefix is not bound to its namespace where it
// stands gets the declaration on itself. Declarations set as xmlns attributes bind like any other.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

class XmlTree
{
public:
    using Node = std::uint32_t;
    using Name = std::uint32_t;      // an interned qualified name
    using Namespace = std::uint32_t; // an interned namespace URI; kNoNamespace is none
    static constexpr Node kNoNode = 0xFFFFFFFFu;
    static constexpr Namespace kNoNamespace = 0;

    XmlTree();

    // The same text always gives the same number within one tree.
    Name InternName(std::u16string_view qualifiedName);
    Name InternName(std::u16string_view prefix, std::u16string_view localName);
    Namespace InternNamespace(std::u16string_view uri);

    // A new root element; a root made before is forgotten together with its subtree.
    Node CreateRoot(Name name, Namespace ns);
    // A new last child of `parent`. It is not written until it is attached.
    Node AddChild(Node parent, Name name, Namespace ns);
    Namespace NamespaceOf(Node node) const { return elements_[node].Ns(); }
    std::u16string NamespaceUri(Namespace ns) const;

    // Sets an attribute; an attribute of the same name on the element takes the new value in its
    // place. A name xmlns or xmlns:prefix declares a namespace binding.
    void SetAttribute(Node node, Name name, std::u16string_view value);
    void SetAttribute(Node node, Name name, std::int32_t value);
    // Sets the xmlns or xmlns:prefix attribute `name` to the URI of `ns`, as SetAttribute with the
    // URI would.
    void DeclareNamespace(Node node, Name name, Namespace ns);
    // The element's text, written before its children; replaces earlier text.
    void SetText(Node node, std::u16string_view text);
    void SetText(Node node, std::int32_t value);

    // Whether a child was ever added (dropped ones count).
    bool HasChildren(Node node) const
    {
        return elements_[node].lastChild != kNoNode || (elements_[node].Flags() & kChildrenWritten) != 0;
    }
    // Whether the node has a child other than `child`.
    bool HasChildBesides(Node node, Node child) const
    {
        const Node last = elements_[node].lastChild;
        return last != kNoNode && (last != child || FirstChild(node) != child);
    }
    // Removes a childless element from the output for good.
    void Drop(Node node);
    bool IsDropped(Node node) const { return (elements_[node].Flags() & kDropped) != 0; }
    // Whether the element is attached or dropped: the output no longer changes with it.
    bool IsSettled(Node node) const { return (elements_[node].Flags() & (kAttached | kDropped)) != 0; }
    // Marks the element and every descendant that is not yet attached as part of the output. An
    // element that is already attached is left alone, with whatever was added below it since.
    void Attach(Node node);
    bool IsAttached(Node node) const { return (elements_[node].Flags() & kAttached) != 0; }

    // Whether the part starts with the XML declaration (UTF-8, standalone).
    void SetDeclaration(bool on) { declaration_ = on; }

    // Forgets the root, every element and the stream, as a new tree has none, but keeps the names
    // and namespaces interned and a little storage: the next part of a package is written into
    // the tree of the last, with the same numbers for the same names.
    void Clear();

    // The whole part as UTF-8, replacing what `out` held: the declaration and, when the root is
    // attached, the root's subtree. Attached children are written in the order they were added,
    // each on a line of its own indented one tab per level (at most 254 tabs).
    void Serialize(std::vector<std::uint8_t>& out) const;
    std::vector<std::uint8_t> Serialize() const;
    // The same bytes handed to `sink` in pieces of some tens of kilobytes as they are made, so that
    // a large part is never held whole. False as soon as the sink refuses a piece.
    using ByteSink = bool (*)(void* context, std::span<const std::uint8_t> bytes);
    bool Serialize(ByteSink sink, void* context) const;

    // Writing a part while it is built, so that its tree never holds the whole part. After
    // StartStream, WriteFinished(path) hands `sink` the part up to the end of the children that the
    // element at the end of `path` (the root, then each element down to it) has so far: they, and
    // whatever precedes them, are attached as Attach would attach them and must not change again;
    // the elements on the path stay open. The storage of the children written is used again when
    // nothing else was made or changed meanwhile. Serialize(sink, context) later goes on from there
    // to the end of the part, into the sink given here, and gives the same bytes as a tree that
    // was never streamed. False as soon as the sink refuses a piece, or for a path that is not one.
    void StartStream(ByteSink sink, void* context);
    bool IsStreaming() const { return stream_ != nullptr; }
    bool WriteFinished(std::span<const Node> path);
    // How often WriteFinished gave the children's storage back.
    std::size_t StreamReleases() const;

    std::size_t ElementCount() const { return elements_.size(); }

private:
    static constexpr std::uint8_t kAttached = 1;
    static constexpr std::uint8_t kDropped = 2;
    // An element whose children were written by WriteFinished and unlinked from it.
    static constexpr std::uint8_t kChildrenWritten = 4;
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

    struct Span
    {
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
    };
    // A name is kept in names_ as it is written after an element's attributes and at its end,
    // ` name="` then `</name>`, so that writing either is one copy.
    struct NameRecord
    {
        Span text;                      // in names_, inside the attribute form
        Span asAttribute;               // ` name="`
        Span endTag;                    // `</name>`
        std::uint32_t prefix = 0;       // prefix number; 0 is none
        std::uint32_t declares = kNone; // for xmlns names: the prefix number it binds
    };
    struct NamespaceRecord
    {
        Span escaped; // the URI as an attribute value, in names_
        std::u16string uri;
    };
    // A large part has millions of elements and attributes, so both are kept small: the children
    // of an element form a ring, the last child's sibling link leading back to the first, so that
    // the element needs only its last child; its text is an entry of its attribute list under
    // kTextName; and its flags share a word with its namespace, which is read with them.
    static constexpr std::uint32_t kNamespaceBits = 24;
    static constexpr Namespace kMostNamespaces = Namespace{1} << kNamespaceBits;
    struct Element
    {
        Name name = 0;
        std::uint32_t nsAndFlags = kNoNamespace; // the namespace, and above it kAttached, ...
        Node lastChild = kNoNode;
        Node nextSibling = kNoNode; // for the last child: its parent's first child
        std::uint32_t firstAttribute = kNone;

        Namespace Ns() const { return nsAndFlags & (kMostNamespaces - 1); }
        std::uint8_t Flags() const { return static_cast<std::uint8_t>(nsAndFlags >> kNamespaceBits); }
        void SetFlags(std::uint8_t flags) { nsAndFlags = Ns() | (std::uint32_t{flags} << kNamespaceBits); }
        void AddFlags(std::uint8_t flags) { nsAndFlags |= std::uint32_t{flags} << kNamespaceBits; }
    };
    static_assert(sizeof(Element) == 20);
    struct Attribute
    {
        Name name = 0; // kTextName for the element's text
        Span value;    // in pool_
        std::uint32_t next = kNone;
    };
    static_assert(sizeof(Attribute) == 16);
    static constexpr Name kTextName = 0xFFFFFFFFu;

    Node FirstChild(Node node) const
    {
        const Node last = elements_[node].lastChild;
        return last == kNoNode ? kNoNode : elements_[last].nextSibling;
    }
    // The child after `child` of `parent`; kNoNode after the last.
    Node NextChild(Node parent, Node child) const
    {
        return child == elements_[parent].lastChild ? kNoNode : elements_[child].nextSibling;
    }

    // Lets the maps be searched with a view, without making a string.
    template <typename View> struct ViewHash
    {
        using is_transparent = void;
        std::size_t operator()(View text) const { return std::hash<View>{}(text); }
    };
    template <typename View> struct ViewEqual
    {
        using is_transparent = void;
        bool operator()(View a, View b) const { return a == b; }
    };

    // A growable array in pages of a fixed size. Its items never move, and it holds at most one
    // page beyond what it stores, where a vector holds up to twice that, and three times while it
    // grows: the tree of a large part is the export's largest block.
    template <typename T, unsigned kShift> class PagedArray
    {
    public:
        std::size_t size() const { return size_; }
        T& operator[](std::size_t i) { return pages_[i >> kShift][i & kMask]; }
        const T& operator[](std::size_t i) const { return pages_[i >> kShift][i & kMask]; }
        T& emplace_back()
        {
            if ((size_ >> kShift) == pages_.size())
                pages_.push_back(std::make_unique<T[]>(kPage));
            T& item = (*this)[size_++];
            item = T{}; // a slot given back by Shrink holds what it held
            return item;
        }
        void push_back(const T& item) { emplace_back() = item; }
        // Forgets the items from `size` on; their pages stay for the items that follow.
        void Shrink(std::size_t size) { size_ = std::min(size_, size); }
        // Forgets every item and keeps the first page alone.
        void Clear()
        {
            size_ = 0;
            if (pages_.size() > 1)
                pages_.resize(1);
        }

    private:
        static constexpr std::size_t kPage = std::size_t{1} << kShift;
        static constexpr std::size_t kMask = kPage - 1;
        std::vector<std::unique_ptr<T[]>> pages_;
        std::size_t size_ = 0;
    };

    struct Binding
    {
        std::uint32_t prefix;
        Namespace ns;
    };
    // An element whose start tag is written and whose end tag is not.
    struct Frame
    {
        Node node;
        Node lastWritten; // the last child written or opened; kNoNode for none yet
        std::uint32_t bindingMark;
        std::uint32_t depth;
        bool wroteChild;
        bool attaching; // its children are attached as they are written
    };
    // Where a writing stands: what it has still to hand over (the first `length` bytes of `out`,
    // whose size is the room there is), the prefix bindings in scope (innermost last) and the
    // open elements.
    struct WriteState
    {
        std::vector<std::uint8_t> out;
        std::size_t length = 0;
        std::vector<Binding> bindings;
        // The last search of the bindings for a prefix, good while no binding was added since.
        std::uint64_t bindingsAdded = 0;
        std::uint64_t lookupAdded = ~std::uint64_t{0};
        std::size_t lookupSize = 0;
        std::uint32_t lookupPrefix = 0;
        std::size_t lookupBound = 0;
        bool lookupUnbound = true;
        std::vector<Frame> stack;
        ByteSink sink = nullptr;
        void* context = nullptr;
        bool begun = false; // the declaration and the root's start tag are written
    };
    // A writing that goes on across WriteFinished calls, and the storage that the elements made
    // since the last release take: what a release gives back.
    struct Stream
    {
        WriteState state;
        Node elementMark = 0;
        std::uint32_t attributeMark = 0;
        std::size_t poolMark = 0;
        bool oldChanged = false; // an element below the mark took a new value
        // The element below the mark that was given children since, when there is one; whether
        // there were more, or a new root.
        Node oldParent = kNoNode;
        bool strayChildren = false;
        std::size_t releases = 0;
    };
    class Writer;
    class PoolBuffer;
    // Room for `n` more bytes in the pool, and the end of what was written there.
    char* PoolRoom(std::size_t n)
    {
        if (pool_.size() - poolLength_ < n)
            GrowPool(n);
        return pool_.data() + poolLength_;
    }
    void GrowPool(std::size_t n);
    void PoolDone(const char* end) { poolLength_ = static_cast<std::size_t>(end - pool_.data()); }
    // The text or number written into the pool.
    Span PoolText(std::u16string_view text, bool inAttribute);
    Span PoolNumber(std::int32_t value);

    // A new element, numbered `node`.
    Element& NewElement(Name name, Namespace ns, Node& node);
    bool SerializeInto(std::vector<std::uint8_t>& out, ByteSink sink, void* context) const;
    // Notes a change to an element that a release would not give back.
    void NoteChange(Node node)
    {
        if (stream_ != nullptr && node < stream_->elementMark)
            stream_->oldChanged = true;
    }
    // Notes a new child of an element that a release would not give back.
    void NoteParent(Node parent)
    {
        if (stream_ != nullptr && parent < stream_->elementMark && parent != stream_->oldParent) {
            stream_->strayChildren = stream_->strayChildren || stream_->oldParent != kNoNode;
            stream_->oldParent = parent;
        }
    }
    // Gives back the storage of the elements from the mark on when the subtrees of the children
    // of `container` that were written, the first of them `firstWritten`, hold all of them and
    // their attributes; otherwise moves the mark to the end.
    void Release(Node container, Node firstWritten);
    // The index of the element's attribute of that name, linked on at the end when new.
    std::uint32_t AttributeSlot(Node node, Name name);
    std::uint32_t InternPrefix(std::string_view prefix);
    Name InternUtf8(const std::string& qualified);

    PagedArray<Element, 10> elements_;
    PagedArray<Attribute, 11> attributes_;
    // The namespace that each xmlns attribute binds, by attribute; such attributes are few.
    std::unordered_map<std::uint32_t, Namespace> declarations_;
    std::vector<NameRecord> nameRecords_;
    std::vector<NamespaceRecord> namespaces_;
    std::vector<std::string> prefixes_;
    std::unordered_map<std::string, Name, ViewHash<std::string_view>, ViewEqual<std::string_view>> nameIndex_;
    std::unordered_map<std::u16string, Namespace, ViewHash<std::u16string_view>,
                       ViewEqual<std::u16string_view>>
        namespaceIndex_;
    std::string names_; // qualified names and escaped URIs
    // Escaped attribute values and text: the first poolLength_ bytes; the rest is room for more.
    std::string pool_;
    std::size_t poolLength_ = 0;
    std::string scratch_; // a name being interned
    Node root_ = kNoNode;
    bool declaration_ = false;
    std::unique_ptr<Stream> stream_;
    std::vector<Node> pending_; // the elements that Attach has still to visit
};

// Appends the text as UTF-8, escaped for an attribute value in double quotes (`inAttribute`) or for
// element content, leaving out what XML cannot carry.
void AppendEscapedUtf8(std::string& out, std::u16string_view text, bool inAttribute);

} // namespace platform
