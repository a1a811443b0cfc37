#include "platform/xml/xml_tree.h"

#include "platform/utf16.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <limits>
#include <new>

namespace platform {

namespace {

constexpr std::u16string_view kXmlNamespaceUri = u"http://www.w3.org/XML/1998/namespace";
constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
// The most text storage that a cleared tree keeps.
constexpr std::size_t kKeptPool = std::size_t{64} * 1024;
// Deeper elements are indented no further.
constexpr std::size_t kMaxIndent = 254;
// What a sink is handed at a time: large enough that deflating it costs no more than deflating the
// whole, small enough to stay in the cache.
constexpr std::size_t kSinkPiece = std::size_t{64} * 1024;

enum class Escaping
{
    None,
    Text,
    Attribute,
};

const char* EscapeInText(char16_t c);
const char* EscapeInAttribute(char16_t c);

template <Escaping mode> const char* EscapeFor(char16_t c)
{
    if constexpr (mode == Escaping::Text)
        return EscapeInText(c);
    else if constexpr (mode == Escaping::Attribute)
        return EscapeInAttribute(c);
    else
        return nullptr;
}

// Printable ASCII that stands as it is, by code.
template <Escaping mode>
constexpr std::array<bool, 0x80> kPlain = [] {
    std::array<bool, 0x80> plain{};
    for (char16_t c = 0x20; c < 0x80; ++c)
        plain[c] = mode == Escaping::None ||
                   (c != u'&' && c != u'<' && c != u'>' && (mode == Escaping::Text || c != u'"'));
    return plain;
}();

template <Escaping mode> bool IsPlain(char16_t c)
{
    return c < 0x80 && kPlain<mode>[c];
}

// The most bytes that one UTF-16 unit becomes, as `&quot;`.
constexpr std::size_t kMostBytesPerUnit = 6;
// Text is written in slices of this many units, so that the room made for one stays small.
constexpr std::size_t kSliceUnits = 4096;

// Writes UTF-8 for text[i, end) at `at`, which has room for kMostBytesPerUnit bytes a unit,
// escaped as `mode` asks and leaving out what XML cannot carry; returns the end of what it wrote.
// A surrogate pair may run past `end`: `i` is left after the last unit taken.
template <Escaping mode>
char* EncodeUtf8(char* at, std::u16string_view text, std::size_t& next, std::size_t end)
{
    const std::size_t n = text.size();
    const char16_t* units = text.data();
    // Counted here rather than through `next`, which a byte written might alias.
    std::size_t i = next;
    for (; i < end; ++i) {
        const char16_t c = units[i];
        // Most text is printable ASCII without markup.
        if (IsPlain<mode>(c)) {
            *at++ = static_cast<char>(c);
            continue;
        }
        if (c < 0x80) {
            if (const char* escaped = EscapeFor<mode>(c)) {
                while (*escaped != '\0')
                    *at++ = *escaped++;
            } else if (c >= 0x20 || c == u'\t' || c == u'\n' || c == u'\r') {
                *at++ = static_cast<char>(c);
            }
            // Other control codes are not characters of XML 1.0.
        } else if (c < 0x800) {
            *at++ = static_cast<char>(0xC0 | (c >> 6));
            *at++ = static_cast<char>(0x80 | (c & 0x3F));
        } else if (IsHighSurrogate(c)) {
            if (i + 1 < n && IsLowSurrogate(units[i + 1])) {
                const char32_t cp = CombineSurrogates(c, units[i + 1]);
                *at++ = static_cast<char>(0xF0 | (cp >> 18));
                *at++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
                *at++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                *at++ = static_cast<char>(0x80 | (cp & 0x3F));
                ++i;
            }
            // An unpaired surrogate is no character.
        } else if (IsLowSurrogate(c) || c == 0xFFFE || c == 0xFFFF) {
            // Not characters of XML.
        } else {
            *at++ = static_cast<char>(0xE0 | (c >> 12));
            *at++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *at++ = static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    next = i;
    return at;
}

// Appends UTF-8 for the text, escaped as `mode` asks, to a buffer that makes room for a number
// of bytes (Room) and is told where the bytes written end (Done).
template <Escaping mode, typename Buffer> void AppendUtf8(Buffer& out, std::u16string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t end = std::min(text.size(), i + kSliceUnits);
        char* at = out.Room(kMostBytesPerUnit * (end - i));
        out.Done(EncodeUtf8<mode>(at, text, i, end));
    }
}

// A string as such a buffer.
class StringBuffer
{
public:
    explicit StringBuffer(std::string& text) : text_(text) {}
    char* Room(std::size_t n)
    {
        const std::size_t size = text_.size();
        text_.resize(size + n);
        return text_.data() + size;
    }
    void Done(const char* end) { text_.resize(static_cast<std::size_t>(end - text_.data())); }

private:
    std::string& text_;
};

template <Escaping mode> void AppendUtf8(std::string& out, std::u16string_view text)
{
    StringBuffer buffer(out);
    AppendUtf8<mode>(buffer, text);
}

const char* EscapeInText(char16_t c)
{
    switch (c) {
    case u'&':
        return "&amp;";
    case u'<':
        return "&lt;";
    case u'>':
        return "&gt;";
    case u'\r':
        // A reader turns a bare carriage return into a line feed.
        return "&#13;";
    default:
        return nullptr;
    }
}

const char* EscapeInAttribute(char16_t c)
{
    switch (c) {
    case u'"':
        return "&quot;";
    case u'\t':
        // A reader turns white space in an attribute value into blanks unless it is a reference.
        return "&#9;";
    case u'\n':
        return "&#10;";
    default:
        return EscapeInText(c);
    }
}

std::uint32_t Checked32(std::size_t n)
{
    if (n > std::numeric_limits<std::uint32_t>::max())
        throw std::bad_alloc();
    return static_cast<std::uint32_t>(n);
}

// The most characters of a 32-bit number in decimal.
constexpr std::size_t kMostDigits = 11;

} // namespace

void AppendEscapedUtf8(std::string& out, std::u16string_view text, bool inAttribute)
{
    if (inAttribute)
        AppendUtf8<Escaping::Attribute>(out, text);
    else
        AppendUtf8<Escaping::Text>(out, text);
}

XmlTree::XmlTree()
{
    prefixes_.emplace_back();      // 0: no prefix
    prefixes_.emplace_back("xml"); // 1: bound everywhere
    namespaces_.push_back({});     // kNoNamespace
    namespaceIndex_.emplace(std::u16string(), kNoNamespace);
    InternNamespace(kXmlNamespaceUri);
}

std::uint32_t XmlTree::InternPrefix(std::string_view prefix)
{
    // Few prefixes are ever used in a part.
    for (std::size_t i = 0; i < prefixes_.size(); ++i)
        if (prefixes_[i] == prefix)
            return static_cast<std::uint32_t>(i);
    prefixes_.emplace_back(prefix);
    return Checked32(prefixes_.size() - 1);
}

XmlTree::Name XmlTree::InternUtf8(const std::string& qualified)
{
    if (const auto found = nameIndex_.find(qualified); found != nameIndex_.end())
        return found->second;

    NameRecord record;
    const std::size_t start = names_.size();
    names_ += ' ';
    names_ += qualified;
    names_ += "=\"</";
    names_ += qualified;
    names_ += '>';
    const std::uint32_t length = Checked32(qualified.size());
    record.text = {Checked32(start + 1), length};
    record.asAttribute = {Checked32(start), length + 3};
    record.endTag = {Checked32(start + length + 3), length + 3};
    const std::string_view name(qualified);
    const std::size_t colon = name.find(':');
    if (name == "xmlns") {
        record.declares = 0;
    } else if (colon != std::string_view::npos) {
        const std::string_view prefix = name.substr(0, colon);
        if (prefix == "xmlns")
            record.declares = InternPrefix(name.substr(colon + 1));
        else
            record.prefix = InternPrefix(prefix);
    }
    const Name id = Checked32(nameRecords_.size());
    nameRecords_.push_back(record);
    nameIndex_.emplace(qualified, id);
    return id;
}

XmlTree::Name XmlTree::InternName(std::u16string_view qualifiedName)
{
    scratch_.clear();
    AppendUtf8<Escaping::None>(scratch_, qualifiedName);
    return InternUtf8(scratch_);
}

XmlTree::Name XmlTree::InternName(std::u16string_view prefix, std::u16string_view localName)
{
    scratch_.clear();
    if (!prefix.empty()) {
        AppendUtf8<Escaping::None>(scratch_, prefix);
        scratch_ += ':';
    }
    AppendUtf8<Escaping::None>(scratch_, localName);
    return InternUtf8(scratch_);
}

XmlTree::Namespace XmlTree::InternNamespace(std::u16string_view uri)
{
    if (const auto found = namespaceIndex_.find(uri); found != namespaceIndex_.end())
        return found->second;
    NamespaceRecord record;
    const std::size_t start = names_.size();
    AppendEscapedUtf8(names_, uri, true);
    record.escaped = {Checked32(start), Checked32(names_.size() - start)};
    record.uri = std::u16string(uri);
    const Namespace id = Checked32(namespaces_.size());
    // An element keeps its namespace in the bits beside its flags.
    if (id >= kMostNamespaces)
        throw std::bad_alloc();
    namespaces_.push_back(record);
    namespaceIndex_.emplace(std::u16string(uri), id);
    return id;
}

std::u16string XmlTree::NamespaceUri(Namespace ns) const
{
    return ns < namespaces_.size() ? namespaces_[ns].uri : std::u16string();
}

void XmlTree::Clear()
{
    elements_.Clear();
    attributes_.Clear();
    declarations_.clear();
    poolLength_ = 0;
    if (pool_.size() > kKeptPool)
        std::string().swap(pool_);
    root_ = kNoNode;
    declaration_ = false;
    stream_.reset();
    pending_.clear();
}

XmlTree::Element& XmlTree::NewElement(Name name, Namespace ns, Node& node)
{
    node = Checked32(elements_.size());
    if (node == kNoNode)
        throw std::bad_alloc();
    // Items of the paged array never move: the reference stays good while more are added.
    Element& element = elements_.emplace_back();
    element.name = name;
    element.nsAndFlags = ns & (kMostNamespaces - 1);
    return element;
}

XmlTree::Node XmlTree::CreateRoot(Name name, Namespace ns)
{
    if (stream_ != nullptr)
        stream_->strayChildren = true;
    Node root = kNoNode;
    NewElement(name, ns, root);
    root_ = root;
    return root_;
}

XmlTree::Node XmlTree::AddChild(Node parent, Name name, Namespace ns)
{
    NoteParent(parent);
    Node child = kNoNode;
    Element& element = NewElement(name, ns, child);
    Element& p = elements_[parent];
    if (p.lastChild == kNoNode) {
        element.nextSibling = child;
    } else {
        Element& last = elements_[p.lastChild];
        element.nextSibling = last.nextSibling;
        last.nextSibling = child;
    }
    p.lastChild = child;
    return child;
}

std::uint32_t XmlTree::AttributeSlot(Node node, Name name)
{
    Element& element = elements_[node];
    // The search for the name ends at the last attribute, where a new one is linked on, so the
    // element keeps no link to its last attribute.
    std::uint32_t last = kNone;
    for (std::uint32_t a = element.firstAttribute; a != kNone; last = a, a = attributes_[a].next)
        if (attributes_[a].name == name)
            return a;
    const std::uint32_t index = Checked32(attributes_.size());
    if (last == kNone)
        element.firstAttribute = index;
    else
        attributes_[last].next = index;
    attributes_.emplace_back().name = name;
    return index;
}

class XmlTree::PoolBuffer
{
public:
    explicit PoolBuffer(XmlTree& tree) : tree_(tree) {}
    char* Room(std::size_t n) { return tree_.PoolRoom(n); }
    void Done(const char* end) { tree_.PoolDone(end); }

private:
    XmlTree& tree_;
};

void XmlTree::GrowPool(std::size_t n)
{
    pool_.resize(std::max({poolLength_ + n, pool_.size() * 2, std::size_t{256}}));
}

XmlTree::Span XmlTree::PoolText(std::u16string_view text, bool inAttribute)
{
    const std::size_t start = poolLength_;
    PoolBuffer pool(*this);
    if (inAttribute)
        AppendUtf8<Escaping::Attribute>(pool, text);
    else
        AppendUtf8<Escaping::Text>(pool, text);
    return {Checked32(start), Checked32(poolLength_ - start)};
}

XmlTree::Span XmlTree::PoolNumber(std::int32_t value)
{
    const std::size_t start = poolLength_;
    char* at = PoolRoom(kMostDigits);
    PoolDone(std::to_chars(at, at + kMostDigits, value).ptr);
    return {Checked32(start), Checked32(poolLength_ - start)};
}

void XmlTree::SetAttribute(Node node, Name name, std::u16string_view value)
{
    NoteChange(node);
    const std::uint32_t declares = nameRecords_[name].declares;
    const Namespace declared = declares == kNone ? kNone : InternNamespace(value);
    const Span span = PoolText(value, true);
    const std::uint32_t index = AttributeSlot(node, name);
    attributes_[index].value = span;
    if (declares != kNone)
        declarations_[index] = declared;
}

void XmlTree::SetAttribute(Node node, Name name, std::int32_t value)
{
    NoteChange(node);
    const Span span = PoolNumber(value);
    const std::uint32_t index = AttributeSlot(node, name);
    attributes_[index].value = span;
    // A number is no namespace URI.
    if (nameRecords_[name].declares != kNone)
        declarations_.erase(index);
}

void XmlTree::DeclareNamespace(Node node, Name name, Namespace ns)
{
    if (nameRecords_[name].declares == kNone || ns >= namespaces_.size()) {
        SetAttribute(node, name, NamespaceUri(ns));
        return;
    }
    NoteChange(node);
    // The URI is kept escaped as an attribute value already.
    const Span escaped = namespaces_[ns].escaped;
    const std::size_t start = poolLength_;
    char* at = PoolRoom(escaped.length);
    PoolDone(std::copy_n(names_.data() + escaped.offset, escaped.length, at));
    const std::uint32_t index = AttributeSlot(node, name);
    attributes_[index].value = {Checked32(start), escaped.length};
    declarations_[index] = ns;
}

void XmlTree::SetText(Node node, std::u16string_view text)
{
    NoteChange(node);
    const Span span = PoolText(text, false);
    attributes_[AttributeSlot(node, kTextName)].value = span;
}

void XmlTree::SetText(Node node, std::int32_t value)
{
    NoteChange(node);
    const Span span = PoolNumber(value);
    attributes_[AttributeSlot(node, kTextName)].value = span;
}

void XmlTree::Drop(Node node)
{
    elements_[node].SetFlags(kDropped);
}

void XmlTree::Attach(Node node)
{
    if (IsSettled(node))
        return;
    std::vector<Node>& pending = pending_;
    pending.assign(1, node);
    while (!pending.empty()) {
        const Node n = pending.back();
        pending.pop_back();
        // An attached child was closed on its own, with what it had then; a dropped one is gone.
        if (IsSettled(n))
            continue;
        elements_[n].AddFlags(kAttached);
        for (Node c = FirstChild(n); c != kNoNode; c = NextChild(n, c))
            pending.push_back(c);
    }
}

namespace {

// A new line and the deepest indentation: a line's start is a prefix of it.
constexpr auto kLineAndTabs = [] {
    std::array<char, 1 + kMaxIndent> text{};
    text[0] = '\n';
    for (std::size_t i = 1; i < text.size(); ++i)
        text[i] = '\t';
    return text;
}();

// What a writing's buffer holds at first when nothing says how much it will need.
constexpr std::size_t kFirstRoom = 4096;

// Copies `n` bytes, from sizeof(Word) to twice that, as a first and a last word that may overlap.
template <typename Word> void PutWords(std::uint8_t* at, const char* from, std::size_t n)
{
    Word head{};
    Word tail{};
    std::memcpy(&head, from, sizeof(Word));
    std::memcpy(&tail, from + n - sizeof(Word), sizeof(Word));
    std::memcpy(at, &head, sizeof(Word));
    std::memcpy(at + n - sizeof(Word), &tail, sizeof(Word));
}

// 16 bytes, as a word that the compiler moves in one go.
struct Bytes16
{
    std::uint64_t low;
    std::uint64_t high;
};

// Copies `n` bytes. Most names and values are a few bytes long, and a call to memcpy for each
// costs more than the copy: short ones are moved as words, reading nothing outside the source.
inline std::uint8_t* Put(std::uint8_t* at, const char* from, std::size_t n)
{
    if (n >= 16 && n <= 32) {
        PutWords<Bytes16>(at, from, n);
    } else if (n >= 8 && n < 16) {
        PutWords<std::uint64_t>(at, from, n);
    } else if (n >= 4 && n < 8) {
        PutWords<std::uint32_t>(at, from, n);
    } else if (n > 0 && n < 4) {
        at[0] = static_cast<std::uint8_t>(from[0]);
        at[n / 2] = static_cast<std::uint8_t>(from[n / 2]);
        at[n - 1] = static_cast<std::uint8_t>(from[n - 1]);
    } else if (n > 32) {
        std::memcpy(at, from, n);
    }
    return at + n;
}

} // namespace

// Writes a tree, or goes on writing one, into a WriteState. Each tag is written in one go: its
// size is known before it is written, room is made once, and the bytes are copied in place.
class XmlTree::Writer
{
public:
    // `attaching`: the same tree, when the writing may attach what it writes.
    Writer(const XmlTree& tree, WriteState& state, XmlTree* attaching = nullptr)
        : tree_(tree), s_(state), attaching_(attaching), names_(tree.names_.data()), pool_(tree.pool_.data())
    {
    }

    // The declaration, and the root's start tag when the root is there to be written (`force`:
    // open whatever it holds yet).
    void Begin(bool force)
    {
        s_.begun = true;
        if (tree_.declaration_)
            Done(Put(Room(kDeclaration.size()), kDeclaration.data(), kDeclaration.size()));
        if (tree_.root_ == kNoNode || (!force && !tree_.IsAttached(tree_.root_)))
            return;
        // xml is bound everywhere, the default namespace starts unbound.
        s_.bindings = {{0, kNoNamespace}, {1, 1}};
        ++s_.bindingsAdded;
        const auto mark = static_cast<std::uint32_t>(s_.bindings.size());
        if (WriteStart(tree_.root_, force, 0, false, false))
            s_.stack.push_back({tree_.root_, kNoNode, mark, 0, false, false});
    }

    // Writes on until `floor` elements are left open; false when the sink refused a piece.
    bool Drain(std::size_t floor)
    {
        while (s_.stack.size() > floor) {
            if (!HandOver(false))
                return false;
            const Frame& top = s_.stack.back();
            const Node child = NextOf(top);
            if (child != kNoNode)
                OpenChild(child, false, top.attaching);
            else
                CloseTop();
        }
        return true;
    }

    // The child `child` of the innermost open element, written whole. `attach`: attached on the
    // way, with its subtree, as Attach would attach them, so that the subtree is walked once.
    bool WriteChild(Node child, bool attach = false)
    {
        const std::size_t floor = s_.stack.size();
        OpenChild(child, false, attach);
        return Drain(floor);
    }

    // Opens `child` of the innermost open element, content or not.
    void OpenChildForced(Node child) { OpenChild(child, true, false); }

    // Hands over what is written: all of it, or once it is a piece's worth.
    bool HandOver(bool all)
    {
        if (s_.sink == nullptr || s_.length == 0 || (!all && s_.length < kSinkPiece))
            return true;
        const bool taken = s_.sink(s_.context, std::span<const std::uint8_t>(s_.out.data(), s_.length));
        s_.length = 0;
        return taken;
    }

private:
    // Where the next `n` bytes go.
    std::uint8_t* Room(std::size_t n)
    {
        if (s_.out.size() - s_.length < n)
            Grow(n);
        return s_.out.data() + s_.length;
    }
    void Grow(std::size_t n) { s_.out.resize(std::max({s_.length + n, s_.out.size() * 2, kFirstRoom})); }
    // Ends a write that Room began.
    void Done(const std::uint8_t* at) { s_.length = static_cast<std::size_t>(at - s_.out.data()); }
    std::uint8_t* PutName(std::uint8_t* at, Span span) const
    {
        return Put(at, names_ + span.offset, span.length);
    }
    std::uint8_t* PutValue(std::uint8_t* at, Span span) const
    {
        return Put(at, pool_ + span.offset, span.length);
    }
    static std::uint8_t* NewLine(std::uint8_t* at, std::size_t depth)
    {
        return Put(at, kLineAndTabs.data(), 1 + std::min(depth, kMaxIndent));
    }

    void Bind(std::uint32_t prefix, Namespace ns)
    {
        s_.bindings.push_back({prefix, ns});
        ++s_.bindingsAdded;
    }
    // The innermost binding of the prefix, and whether there is none. Most elements of a part are
    // in the scope of the same bindings and have one of a few prefixes, so the last answer is kept.
    std::size_t InnermostBinding(std::uint32_t prefix, bool& unbound)
    {
        const std::vector<Binding>& bindings = s_.bindings;
        if (s_.lookupAdded != s_.bindingsAdded || s_.lookupSize != bindings.size() ||
            s_.lookupPrefix != prefix) {
            std::size_t bound = bindings.size();
            bool none = true;
            while (bound > 0) {
                if (bindings[--bound].prefix == prefix) {
                    none = false;
                    break;
                }
            }
            s_.lookupAdded = s_.bindingsAdded;
            s_.lookupSize = bindings.size();
            s_.lookupPrefix = prefix;
            s_.lookupBound = bound;
            s_.lookupUnbound = none;
        }
        unbound = s_.lookupUnbound;
        return s_.lookupBound;
    }

    // The first child of `parent` from `n` on that is written: an attached one, or while
    // `attaching`, any that is not dropped.
    Node NextAttached(Node parent, Node n, bool attaching) const
    {
        while (n != kNoNode && (attaching ? tree_.IsDropped(n) : !tree_.IsAttached(n)))
            n = tree_.NextChild(parent, n);
        return n;
    }
    Node NextOf(const Frame& frame) const
    {
        const Node after = frame.lastWritten == kNoNode ? tree_.FirstChild(frame.node)
                                                        : tree_.NextChild(frame.node, frame.lastWritten);
        return NextAttached(frame.node, after, frame.attaching);
    }

    void OpenChild(Node child, bool force, bool attach)
    {
        // An element attached before keeps what it had then, as with Attach.
        const bool attachHere = attach && attaching_ != nullptr && !tree_.IsSettled(child);
        if (attachHere)
            attaching_->elements_[child].AddFlags(kAttached);
        Frame& top = s_.stack.back();
        top.lastWritten = child;
        top.wroteChild = true;
        const std::uint32_t depth = top.depth + 1;
        const auto mark = static_cast<std::uint32_t>(s_.bindings.size());
        if (WriteStart(child, force, depth, true, attachHere))
            s_.stack.push_back({child, kNoNode, mark, depth, false, attachHere});
    }

    void CloseTop()
    {
        const Frame frame = s_.stack.back();
        s_.stack.pop_back();
        const Span end = tree_.nameRecords_[tree_.elements_[frame.node].name].endTag;
        std::uint8_t* at = Room(1 + kMaxIndent + end.length);
        if (frame.wroteChild)
            at = NewLine(at, frame.depth);
        Done(PutName(at, end));
        s_.bindings.resize(frame.bindingMark);
    }

    // Writes the start tag, on a line of its own at `depth` when `newLine`; false when the element
    // closed itself for want of content (`attaching`: its children are being attached).
    bool WriteStart(Node node, bool force, std::uint32_t depth, bool newLine, bool attaching)
    {
        const Element& element = tree_.elements_[node];
        const NameRecord& name = tree_.nameRecords_[element.name];
        const std::size_t mark = s_.bindings.size();
        Span content;
        // The line, `<name`, and `/>` or `>` and the content.
        std::size_t need = 1 + kMaxIndent + 1 + name.text.length + 2;
        for (std::uint32_t a = element.firstAttribute; a != kNone; a = tree_.attributes_[a].next) {
            const Attribute& attribute = tree_.attributes_[a];
            if (attribute.name == kTextName) {
                content = attribute.value;
                continue;
            }
            const NameRecord& attributeName = tree_.nameRecords_[attribute.name];
            need += attributeName.asAttribute.length + attribute.value.length + 1;
            if (attributeName.declares != kNone) {
                if (const auto declared = tree_.declarations_.find(a); declared != tree_.declarations_.end())
                    Bind(attributeName.declares, declared->second);
            }
        }
        need += content.length;

        // The innermost binding of the element's prefix; the default one always has a binding.
        bool unbound = true;
        const std::size_t bound = InnermostBinding(name.prefix, unbound);
        // A declaration of its own prefix on the element itself stands as the caller set it; a
        // prefix cannot be bound to no namespace.
        const Namespace ns = element.Ns();
        const bool declare = (unbound || (bound < mark && s_.bindings[bound].ns != ns)) &&
                             !(name.prefix != 0 && ns == kNoNamespace);
        std::string_view prefix;
        Span uri;
        if (declare) {
            prefix = tree_.prefixes_[name.prefix];
            uri = tree_.namespaces_[ns].escaped;
            // ` xmlns:prefix="uri"`
            need += 10 + prefix.size() + uri.length;
        }

        std::uint8_t* at = Room(need);
        if (newLine)
            at = NewLine(at, depth);
        *at++ = '<';
        at = PutName(at, name.text);
        if (declare) {
            at = Put(at, " xmlns", 6);
            if (name.prefix != 0) {
                *at++ = ':';
                at = Put(at, prefix.data(), prefix.size());
            }
            *at++ = '=';
            *at++ = '"';
            at = PutName(at, uri);
            *at++ = '"';
            Bind(name.prefix, ns);
        }
        for (std::uint32_t a = element.firstAttribute; a != kNone; a = tree_.attributes_[a].next) {
            const Attribute& attribute = tree_.attributes_[a];
            if (attribute.name == kTextName)
                continue;
            at = PutName(at, tree_.nameRecords_[attribute.name].asAttribute);
            at = PutValue(at, attribute.value);
            *at++ = '"';
        }
        if (!force && content.length == 0 &&
            NextAttached(node, tree_.FirstChild(node), attaching) == kNoNode) {
            *at++ = '/';
            *at++ = '>';
            Done(at);
            s_.bindings.resize(mark);
            return false;
        }
        *at++ = '>';
        Done(PutValue(at, content));
        return true;
    }

    const XmlTree& tree_;
    WriteState& s_;
    XmlTree* attaching_;
    // The tree's texts: nothing is added to them while it is written.
    const char* names_;
    const char* pool_;
};

std::vector<std::uint8_t> XmlTree::Serialize() const
{
    std::vector<std::uint8_t> out;
    Serialize(out);
    return out;
}

void XmlTree::Serialize(std::vector<std::uint8_t>& out) const
{
    SerializeInto(out, nullptr, nullptr);
}

bool XmlTree::Serialize(ByteSink sink, void* context) const
{
    if (stream_ != nullptr) {
        // The rest of a streamed part goes where its beginning went.
        WriteState& state = stream_->state;
        Writer writer(*this, state);
        if (!state.begun)
            writer.Begin(false);
        return writer.Drain(0) && writer.HandOver(true);
    }
    std::vector<std::uint8_t> piece;
    return SerializeInto(piece, sink, context) && (piece.empty() || sink(context, piece));
}

// Writes into `out`; with a sink, `out` is handed over and emptied whenever it holds a piece's
// worth, and what is left at the end stays for the caller to hand over.
bool XmlTree::SerializeInto(std::vector<std::uint8_t>& out, ByteSink sink, void* context) const
{
    WriteState state;
    state.out = std::move(out);
    state.out.clear();
    state.sink = sink;
    state.context = context;
    // Room for about the whole part, or for a piece when it is handed over in pieces.
    std::size_t room = kDeclaration.size();
    if (root_ != kNoNode && IsAttached(root_))
        room += poolLength_ + elements_.size() * 24 + attributes_.size() * 12 + 64;
    if (sink != nullptr)
        room = std::min(room, kSinkPiece + kSinkPiece / 4);
    state.out.resize(room);
    Writer writer(*this, state);
    writer.Begin(false);
    const bool done = writer.Drain(0);
    state.out.resize(state.length);
    out = std::move(state.out);
    return done;
}

// ---- Streaming ----

void XmlTree::StartStream(ByteSink sink, void* context)
{
    stream_ = std::make_unique<Stream>();
    stream_->state.sink = sink;
    stream_->state.context = context;
    stream_->state.out.resize(kSinkPiece + kSinkPiece / 4);
    stream_->elementMark = Checked32(elements_.size());
    stream_->attributeMark = Checked32(attributes_.size());
    stream_->poolMark = poolLength_;
}

std::size_t XmlTree::StreamReleases() const
{
    return stream_ == nullptr ? 0 : stream_->releases;
}

bool XmlTree::WriteFinished(std::span<const Node> path)
{
    if (stream_ == nullptr || path.empty() || path.front() != root_)
        return false;
    const Node container = path.back();
    // Each child is attached as closing the root would attach it, all but the dropped ones; with
    // nothing to write yet the container stays as it is, so that an element that never gets
    // content still closes itself.
    bool any = false;
    for (Node c = FirstChild(container); c != kNoNode && !any; c = NextChild(container, c))
        any = !IsDropped(c);
    if (!any)
        return true;

    WriteState& state = stream_->state;
    Writer writer(*this, state, this);
    if (!state.begun)
        writer.Begin(true);
    if (state.stack.empty() || state.stack.front().node != root_)
        return false;
    // Open each element of the path, after whatever stands before it in its parent.
    for (std::size_t level = 1; level < path.size(); ++level) {
        if (state.stack.size() > level) {
            if (state.stack[level].node != path[level])
                return false;
            continue;
        }
        if (state.stack.size() != level)
            return false;
        const Node parent = path[level - 1];
        for (;;) {
            const Frame& top = state.stack.back();
            const Node c =
                top.lastWritten == kNoNode ? FirstChild(parent) : NextChild(parent, top.lastWritten);
            if (c == kNoNode)
                return false; // not a child
            if (c == path[level])
                break;
            Attach(c);
            if (IsAttached(c)) {
                if (!writer.WriteChild(c))
                    return false;
            } else {
                state.stack.back().lastWritten = c;
            }
        }
        writer.OpenChildForced(path[level]);
    }
    if (state.stack.size() != path.size())
        return false;

    // The container's children, each whole; then they leave the container, which goes on with
    // the children made from now on.
    const Node firstWritten = FirstChild(container);
    for (Node c = firstWritten; c != kNoNode; c = NextChild(container, c)) {
        if (!IsDropped(c) && !writer.WriteChild(c, true))
            return false;
    }
    state.stack.back().lastWritten = kNoNode;
    elements_[container].lastChild = kNoNode;
    elements_[container].AddFlags(kChildrenWritten);
    if (!writer.HandOver(false))
        return false;
    Release(container, firstWritten);
    return true;
}

void XmlTree::Release(Node container, Node firstWritten)
{
    Stream& stream = *stream_;
    // A child is made after its parent, and children are linked in the order they are made. So the
    // elements from the mark on lie in the subtrees written when those subtrees begin at or after
    // the mark and every element made since is a child of the container or of an element made
    // since. Their attributes came after the mark too, and an attribute set on an older element
    // is a change to it.
    const bool all = !stream.oldChanged && !stream.strayChildren &&
                     (stream.oldParent == kNoNode || stream.oldParent == container) &&
                     (firstWritten == kNoNode || firstWritten >= stream.elementMark);
    if (all) {
        elements_.Shrink(stream.elementMark);
        attributes_.Shrink(stream.attributeMark);
        poolLength_ = stream.poolMark;
        std::erase_if(declarations_, [&](const auto& entry) { return entry.first >= stream.attributeMark; });
        ++stream.releases;
    } else {
        // Something else was made or changed: what there is now stays, and later children are
        // given back from here.
        stream.elementMark = Checked32(elements_.size());
        stream.attributeMark = Checked32(attributes_.size());
        stream.poolMark = poolLength_;
    }
    stream.oldChanged = false;
    stream.oldParent = kNoNode;
    stream.strayChildren = false;
}

} // namespace platform
