#include "platform/xml/sax_reader.h"

#include <expat.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <unordered_map>
#include <utility>

namespace platform {

namespace {

// Separates the prefix from the URI in the keys of undeclared bindings, and the parts of the names
// that a namespace-aware parser reports. The unit cannot occur in an XML 1.0 name or namespace
// name.
constexpr char kNamespaceSeparator = '\x01';

// The document goes to the parser in pieces of this size, read into the parser's own buffer,
// which holds no more than a piece and what the last one left unparsed.
constexpr std::size_t kMaxChunk = std::size_t{1} << 18;

constexpr char kDoctypeRefused[] = "document type declarations are not accepted";

constexpr std::uint32_t kNone = UINT32_MAX;

// UTF-8 that the parser has already checked, as UTF-16; never more units than bytes. Returns the
// units written.
std::size_t Utf8ToUtf16(const char* text, std::size_t length, char16_t* out)
{
    char16_t* write = out;
    const auto* in = reinterpret_cast<const unsigned char*>(text);
    const auto* end = in + length;
    while (in < end) {
        const unsigned lead = *in++;
        if (lead < 0x80) {
            *write++ = static_cast<char16_t>(lead);
            continue;
        }
        const int trail = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
        unsigned code = lead & (0x3Fu >> trail);
        for (int i = 0; i < trail && in < end; ++i)
            code = (code << 6) | (*in++ & 0x3Fu);
        if (code >= 0x10000) {
            code -= 0x10000;
            *write++ = static_cast<char16_t>(0xD800 + (code >> 10));
            *write++ = static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        } else {
            *write++ = static_cast<char16_t>(code);
        }
    }
    return static_cast<std::size_t>(write - out);
}

// A growing buffer of units that is filled without first being initialised; it keeps its
// storage when cleared.
template <typename Unit> class Arena
{
public:
    std::size_t Size() const { return size_; }
    std::size_t Capacity() const { return capacity_; }
    const Unit* Data() const { return data_.get(); }
    bool Empty() const { return size_ == 0; }
    void Clear() { size_ = 0; }
    // Room for `count` units in all, so that filling up to there moves nothing.
    void ReserveTotal(std::size_t count)
    {
        if (count > size_)
            Reserve(count - size_);
    }

    void Append(const Unit* units, std::size_t count)
    {
        Reserve(count);
        std::copy(units, units + count, data_.get() + size_);
        size_ += count;
    }
    void Append(Unit unit)
    {
        Reserve(1);
        data_[size_++] = unit;
    }
    // Room for `count` more units at the end, to be filled and then kept with Commit.
    Unit* Room(std::size_t count)
    {
        Reserve(count);
        return data_.get() + size_;
    }
    void Commit(std::size_t count) { size_ += count; }

    // Gives back the room past the units it holds.
    void ShrinkToFit()
    {
        if (capacity_ == size_)
            return;
        std::unique_ptr<Unit[]> fitted(size_ == 0 ? nullptr : new Unit[size_]);
        std::copy(data_.get(), data_.get() + size_, fitted.get());
        data_ = std::move(fitted);
        capacity_ = size_;
    }

    // UTF-8 as UTF-16 (for an arena of char16_t); returns the units written.
    std::size_t AppendUtf8(const char* text, std::size_t length)
    {
        const std::size_t written = Utf8ToUtf16(text, length, Room(length));
        size_ += written;
        return written;
    }

private:
    void Reserve(std::size_t more)
    {
        if (capacity_ - size_ >= more)
            return;
        const std::size_t capacity = std::max({size_ + more, capacity_ * 2, std::size_t{256}});
        std::unique_ptr<Unit[]> grown(new Unit[capacity]);
        std::copy(data_.get(), data_.get() + size_, grown.get());
        data_ = std::move(grown);
        capacity_ = capacity;
    }

    std::unique_ptr<Unit[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

// A piece of an arena, kept as offsets because the arena may move while it is filled.
struct Slice
{
    std::size_t offset = 0;
    std::size_t length = 0;
};

// What a recording holds, one byte of kind and then its numbers (unsigned LEB128):
enum class Event : std::uint8_t
{
    BeginNamespace = 1, // binding number; the binding's declaration belongs to the next start
    EndNamespace = 2,   // ends the innermost binding in scope
    Start = 3,          // name number, attribute count, then for each: name number, value length
    End = 4,            // ends the innermost open element
    Text = 5,           // length in bytes, then the UTF-8 bytes
};

struct RecordedBinding
{
    Slice prefix;
    Slice uri;
    Slice declaration;        // xmlns or xmlns:prefix
    std::uint64_t serial = 0; // 0 for a URI that no declaration in scope gave
};

struct RecordedName
{
    std::uint32_t binding = kNone; // whose URI the name has; kNone: no namespace
    Slice local;                   // a piece of the qualified name
    Slice qualified;
};

std::u16string_view View(const Arena<char16_t>& arena, Slice slice)
{
    return {arena.Data() + slice.offset, slice.length};
}

// A log is kept in segments of whole events, each with the attribute values of its starts, so
// that it never needs one large block, and a replay that is the last can free what it has
// delivered. A segment takes events until it holds this many bytes of them.
constexpr std::size_t kSegmentBytes = std::size_t{1} << 20;

struct LogSegment
{
    std::vector<std::uint8_t> events;
    Arena<char16_t> values; // the attribute values, in the order of the events

    // A segment that takes no more events gives back the room that it does not fill.
    void Seal()
    {
        if (events.capacity() - events.size() > events.size() / 8)
            events.shrink_to_fit();
        if (values.Capacity() - values.Size() > values.Size() / 8)
            values.ShrinkToFit();
    }
};

} // namespace

struct SaxRecordingLog
{
    std::vector<LogSegment> segments; // only the first may be empty
    Arena<char16_t> nameChars;
    Arena<char16_t> bindingChars;
    std::vector<RecordedName> names;
    std::vector<RecordedBinding> bindings;
    SaxResult result;
    // The last event is character data delivered after the parse had ended.
    bool closingText = false;
    std::size_t elementCount = 0;
    std::size_t characterBytes = 0;

    void Clear()
    {
        closingText = false;
        elementCount = 0;
        characterBytes = 0;
        segments.clear();
        nameChars.Clear();
        bindingChars.Clear();
        names.clear();
        bindings.clear();
        result = SaxResult{};
    }

    std::size_t MemorySize() const
    {
        std::size_t size =
            2 * (nameChars.Capacity() + bindingChars.Capacity()) + names.capacity() * sizeof(RecordedName) +
            bindings.capacity() * sizeof(RecordedBinding) + segments.capacity() * sizeof(LogSegment);
        for (const LogSegment& segment : segments)
            size += segment.events.capacity() + 2 * segment.values.Capacity();
        return size;
    }

    bool HasEvents() const { return !segments.empty() && !segments.front().events.empty(); }

    // Forgets the events and values but keeps the first segment's room, for a parse that
    // delivers as it goes.
    void ForgetEvents()
    {
        if (segments.empty())
            return;
        segments.resize(1);
        segments.front().events.clear();
        segments.front().values.Clear();
    }

    // Begins an event, in a new segment when the last one is full.
    void Put(Event event)
    {
        if (segments.empty() || segments.back().events.size() >= kSegmentBytes) {
            if (!segments.empty())
                segments.back().Seal();
            segments.emplace_back();
        }
        segments.back().events.push_back(static_cast<std::uint8_t>(event));
    }
    // The rest of the event begun last.
    void PutNumber(std::uint64_t value)
    {
        std::vector<std::uint8_t>& events = segments.back().events;
        while (value >= 0x80) {
            events.push_back(static_cast<std::uint8_t>(value | 0x80));
            value >>= 7;
        }
        events.push_back(static_cast<std::uint8_t>(value));
    }
    void PutBytes(std::string_view bytes)
    {
        std::vector<std::uint8_t>& events = segments.back().events;
        events.insert(events.end(), bytes.begin(), bytes.end());
    }
    std::size_t PutValue(const char* utf8)
    {
        return segments.back().values.AppendUtf8(utf8, std::strlen(utf8));
    }

    SaxName Name(std::uint32_t id) const
    {
        const RecordedName& name = names[id];
        SaxName out{{}, View(nameChars, name.local), View(nameChars, name.qualified)};
        out.nameId = id;
        if (name.binding != kNone) {
            const RecordedBinding& binding = bindings[name.binding];
            out.uri = View(bindingChars, binding.uri);
            out.uriId = binding.serial;
        }
        return out;
    }
};

SaxRecording::SaxRecording() = default;
SaxRecording::~SaxRecording() = default;
SaxRecording::SaxRecording(SaxRecording&&) noexcept = default;
SaxRecording& SaxRecording::operator=(SaxRecording&&) noexcept = default;

bool SaxRecording::Empty() const
{
    return !log_ || !log_->HasEvents();
}

void SaxRecording::Clear()
{
    log_.reset();
}

std::size_t SaxRecording::MemorySize() const
{
    return log_ ? log_->MemorySize() : 0;
}

const SaxResult& SaxRecording::Result() const
{
    static const SaxResult kNothing;
    return log_ ? log_->result : kNothing;
}

std::size_t SaxRecording::ElementCount() const
{
    return log_ ? log_->elementCount : 0;
}

std::size_t SaxRecording::CharacterBytes() const
{
    return log_ ? log_->characterBytes : 0;
}

namespace {

using Log = SaxRecordingLog;

// Delivers the events of a log to a handler, and knows the bindings in scope while it does.
class Player
{
public:
    // `consumed`, the same log when the replay is its last, loses each segment once delivered.
    void Begin(const Log* log, Log* consumed = nullptr)
    {
        log_ = log;
        consumed_ = consumed;
        segment_ = 0;
        position_ = 0;
        valuePosition_ = 0;
        ForgetScope();
        pendingDeclarations_ = 0;
        open_.clear();
        names_.clear();
        namesBase_ = nullptr;
        bindingsBase_ = nullptr;
        viewsStale_ = true;
    }
    void End()
    {
        log_ = nullptr;
        consumed_ = nullptr;
    }
    bool AtEnd() const
    {
        return log_ == nullptr || log_->segments.empty() ||
               (segment_ + 1 >= log_->segments.size() && position_ == log_->segments[segment_].events.size());
    }
    // The log was emptied of its delivered events (a parse that delivers as it goes).
    void Rewind()
    {
        segment_ = 0;
        position_ = 0;
        valuePosition_ = 0;
    }

    // Delivers the events from the last one delivered to the end of the log; false when the
    // handler asked to stop.
    bool Run(SaxHandler& handler)
    {
        while (NextEvent()) {
            const std::vector<std::uint8_t>& events = log_->segments[segment_].events;
            switch (static_cast<Event>(events[position_++])) {
            case Event::BeginNamespace:
                Bind(static_cast<std::uint32_t>(Number()));
                ++pendingDeclarations_;
                viewsStale_ = true;
                break;
            case Event::EndNamespace:
                if (!scope_.empty()) {
                    *scopeEntries_.back() = scopeShadowed_.back();
                    scope_.pop_back();
                    scopeEntries_.pop_back();
                    scopeShadowed_.pop_back();
                }
                pendingDeclarations_ = std::min(pendingDeclarations_, scope_.size());
                viewsStale_ = true;
                break;
            case Event::Start:
                if (!Start(handler))
                    return false;
                break;
            case Event::End: {
                const std::uint32_t name = open_.back();
                open_.pop_back();
                if (!handler.EndElement(NameOf(name)))
                    return false;
                break;
            }
            case Event::Text: {
                const auto length = static_cast<std::size_t>(Number());
                const char* bytes = reinterpret_cast<const char*>(events.data() + position_);
                position_ += length;
                if (!handler.WantsCharacters())
                    break;
                const std::size_t units = Utf8ToUtf16(bytes, length, text_.Room(length));
                if (!handler.Characters({text_.Data(), units}))
                    return false;
                break;
            }
            }
        }
        return true;
    }

    std::span<const SaxNamespace> InScope() const
    {
        // A binding made while parsing may have moved the characters of the others.
        if (viewsStale_ || (log_ != nullptr && viewsBase_ != log_->bindingChars.Data())) {
            views_.clear();
            viewsBase_ = log_ != nullptr ? log_->bindingChars.Data() : nullptr;
            if (log_ != nullptr) {
                for (const std::uint32_t index : scope_) {
                    const RecordedBinding& binding = log_->bindings[index];
                    views_.push_back(
                        {View(log_->bindingChars, binding.prefix), View(log_->bindingChars, binding.uri)});
                }
            }
            viewsStale_ = false;
        }
        return views_;
    }

    bool Find(std::u16string_view prefix, std::u16string_view& uri) const
    {
        if (log_ == nullptr)
            return false;
        const auto found = innermost_.find(prefix);
        if (found == innermost_.end() || found->second == kNone)
            return false;
        uri = View(log_->bindingChars, log_->bindings[found->second].uri);
        return true;
    }

private:
    // Hashes UTF-16 keys without making a string of a view.
    struct UnitsHash
    {
        using is_transparent = void;
        std::size_t operator()(std::u16string_view units) const
        {
            return std::hash<std::u16string_view>{}(units);
        }
    };

    void Bind(std::uint32_t binding)
    {
        const std::u16string_view prefix = View(log_->bindingChars, log_->bindings[binding].prefix);
        auto entry = innermost_.find(prefix);
        if (entry == innermost_.end())
            entry = innermost_.emplace(std::u16string(prefix), kNone).first;
        scope_.push_back(binding);
        scopeEntries_.push_back(&entry->second);
        scopeShadowed_.push_back(entry->second);
        entry->second = binding;
    }

    // Only the bindings still in scope have an entry to undo: the others were undone as their
    // elements ended.
    void ForgetScope()
    {
        for (std::uint32_t* entry : scopeEntries_)
            *entry = kNone;
        scope_.clear();
        scopeEntries_.clear();
        scopeShadowed_.clear();
    }

    // Steps into the next segment when the current one has been delivered; false at the end of
    // what the log holds.
    bool NextEvent()
    {
        const std::vector<LogSegment>& segments = log_->segments;
        while (segment_ < segments.size() && position_ == segments[segment_].events.size()) {
            if (segment_ + 1 >= segments.size())
                return false;
            if (consumed_ != nullptr)
                consumed_->segments[segment_] = LogSegment{};
            ++segment_;
            position_ = 0;
            valuePosition_ = 0;
        }
        return segment_ < segments.size();
    }

    std::uint64_t Number()
    {
        const std::vector<std::uint8_t>& events = log_->segments[segment_].events;
        std::uint64_t value = 0;
        for (int shift = 0;; shift += 7) {
            const std::uint8_t byte = events[position_++];
            value |= std::uint64_t{byte & 0x7Fu} << shift;
            if ((byte & 0x80) == 0)
                return value;
        }
    }

    // The views of a name, made once for each name of the log (again when a parse that is
    // still writing the log has moved its characters).
    const SaxName& NameOf(std::uint32_t id)
    {
        if (log_->nameChars.Data() != namesBase_ || log_->bindingChars.Data() != bindingsBase_) {
            names_.clear();
            namesBase_ = log_->nameChars.Data();
            bindingsBase_ = log_->bindingChars.Data();
        }
        while (names_.size() <= id)
            names_.push_back(log_->Name(static_cast<std::uint32_t>(names_.size())));
        return names_[id];
    }

    bool Start(SaxHandler& handler)
    {
        const auto name = static_cast<std::uint32_t>(Number());
        const auto count = static_cast<std::size_t>(Number());
        attributes_.clear();
        // The element's own declarations come first, as the bindings that began just before it.
        for (std::size_t i = scope_.size() - pendingDeclarations_; i < scope_.size(); ++i) {
            const RecordedBinding& binding = log_->bindings[scope_[i]];
            SaxAttribute declaration;
            declaration.name.qualified = View(log_->bindingChars, binding.declaration);
            declaration.name.local = declaration.name.qualified.substr(0, 0);
            declaration.value = View(log_->bindingChars, binding.uri);
            attributes_.push_back(declaration);
        }
        pendingDeclarations_ = 0;
        for (std::size_t i = 0; i < count; ++i) {
            SaxAttribute attribute;
            attribute.name = NameOf(static_cast<std::uint32_t>(Number()));
            const auto length = static_cast<std::size_t>(Number());
            attribute.value = {log_->segments[segment_].values.Data() + valuePosition_, length};
            valuePosition_ += length;
            attributes_.push_back(attribute);
        }
        open_.push_back(name);
        return handler.StartElement(NameOf(name), SaxAttributes(attributes_));
    }

    const Log* log_ = nullptr;
    Log* consumed_ = nullptr;
    std::size_t segment_ = 0;
    std::size_t position_ = 0; // in the segment's events
    std::size_t valuePosition_ = 0;
    std::vector<std::uint32_t> scope_; // bindings in scope, outermost first
    // For each prefix that a log declared, its innermost binding in scope (kNone: none), and for
    // each binding in scope the entry it set and what the entry held before. Entries stay once
    // made, so that declaring a prefix again allocates nothing.
    std::unordered_map<std::u16string, std::uint32_t, UnitsHash, std::equal_to<>> innermost_;
    std::vector<std::uint32_t*> scopeEntries_;
    std::vector<std::uint32_t> scopeShadowed_;
    std::size_t pendingDeclarations_ = 0; // the last ones, which the next start declares
    std::vector<std::uint32_t> open_;     // names of the open elements
    std::vector<SaxAttribute> attributes_;
    std::vector<SaxName> names_;
    const char16_t* namesBase_ = nullptr;
    const char16_t* bindingsBase_ = nullptr;
    Arena<char16_t> text_;
    mutable std::vector<SaxNamespace> views_;
    mutable bool viewsStale_ = true;
    mutable const char16_t* viewsBase_ = nullptr;
};

// Beyond this many namespace declarations, or distinct names, in one document the parser is
// made anew.
constexpr std::size_t kDeclarationsBeforeRenewal = 256;
constexpr std::size_t kNamesBeforeRenewal = 4096;

// The namespaces that the prefixes xml and xmlns have without a declaration.
constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";
constexpr std::string_view kXmlnsNamespace = "http://www.w3.org/2000/xmlns/";

// What the namespace rules find wrong with declaring a prefix (empty: the default namespace):
// only the default namespace can be undeclared, xmlns cannot be declared, and xml and its
// namespace belong to each other, as xmlns and its namespace do.
XML_Error DeclarationError(std::string_view prefix, std::string_view uri)
{
    if (uri.empty() && !prefix.empty())
        return XML_ERROR_UNDECLARING_PREFIX;
    if (prefix == "xmlns")
        return XML_ERROR_RESERVED_PREFIX_XMLNS;
    const bool xmlPrefix = prefix == "xml";
    if (xmlPrefix != (uri == kXmlNamespace))
        return xmlPrefix ? XML_ERROR_RESERVED_PREFIX_XML : XML_ERROR_RESERVED_NAMESPACE_URI;
    if (uri == kXmlnsNamespace)
        return XML_ERROR_RESERVED_NAMESPACE_URI;
    // The separator of the names that a namespace-aware parser reports has no place in a URI.
    if (uri.find(kNamespaceSeparator) != std::string_view::npos)
        return XML_ERROR_SYNTAX;
    return XML_ERROR_NONE;
}

// A name as the document wrote it (prefix:local, or local), with the numbers it was last
// resolved to as an element and as an attribute and the generation of bindings they hold for.
struct WrittenName
{
    std::uint32_t hash = 0;
    std::uint32_t length = 0;
    std::size_t offset = 0;      // in the written bytes
    std::uint32_t colon = kNone; // where the prefix ends; kNone: no prefix
    bool wellFormed = false;     // a name as the namespace rules have them
    bool declaration = false;    // xmlns or xmlns:prefix
    std::uint64_t elementGeneration = 0;
    std::uint32_t elementName = kNone;
    std::uint64_t attributeGeneration = 0;
    std::uint32_t attributeName = kNone;
};

// Hashes UTF-8 keys without making a string of a view.
struct BytesHash
{
    using is_transparent = void;
    std::size_t operator()(std::string_view bytes) const { return std::hash<std::string_view>{}(bytes); }
};

// What the writer of a log knows of a binding beyond what the log keeps.
struct BindingLink
{
    std::uint32_t shadowed = kNone; // the binding of the same prefix that this one hides
    std::uint32_t* entry = nullptr; // the prefix's entry in Impl::innermost
    std::size_t uriBytes = 0;       // the URI's length in UTF-8
};

// The key of a name: its binding and its local name in UTF-8.
struct NameKey
{
    std::uint32_t binding = kNone;
    std::uint32_t hash = 0;
    std::size_t offset = 0; // in the key bytes
    std::size_t length = 0;
};

std::uint32_t HashName(std::uint32_t binding, const char* local, std::size_t length)
{
    std::uint32_t hash = 2166136261u ^ (binding * 0x9E3779B1u);
    for (std::size_t i = 0; i < length; ++i)
        hash = (hash ^ static_cast<unsigned char>(local[i])) * 16777619u;
    return hash;
}

} // namespace

struct SaxReader::Impl
{
    XML_Parser parser = nullptr;
    SaxHandler* handler = nullptr; // null while recording
    bool stopped = false;          // no event reaches the handler any more
    bool keepLog = false;          // a delivering parse that also records
    bool stoppedByHandler = false;
    bool doctypeRefused = false;
    // What the namespace rules found wrong, when they ended the parse.
    XML_Error namespaceError = XML_ERROR_NONE;
    std::exception_ptr failure; // raised by a handler, raised again once the parser has returned

    // The log being written: the caller's recording, or the reader's own, which a parse that
    // delivers as it goes empties of its events after each delivery.
    Log* log = nullptr;
    Log ownLog;
    Player player;
    bool playing = false; // the player serves the bindings in scope

    // Character data not yet in the log.
    std::string text;

    // Namespace bindings: per binding of the log, what the writer needs; the bindings in scope;
    // for each prefix (UTF-8) that has been declared, its innermost binding in scope, or kNone.
    // Entries of `innermost` stay once made, so that declaring a prefix again allocates nothing.
    std::vector<BindingLink> links;
    std::vector<std::uint32_t> openBindings;
    std::unordered_map<std::string, std::uint32_t, BytesHash, std::equal_to<>> innermost;
    // Bindings made for a URI that no declaration in scope gave (the xml prefix's), by prefix and
    // URI.
    std::unordered_map<std::string, std::uint32_t, BytesHash, std::equal_to<>> undeclared;
    std::string undeclaredKey;
    // For each open element, how many bindings its declarations began.
    std::vector<std::uint32_t> declaredBy;
    // Counts every change of the bindings in scope, so that a name resolved since the last one
    // needs no resolving again.
    std::uint64_t generation = 1;

    // The names of the log, found again by their key: an open-addressing table of name
    // numbers + 1.
    std::vector<NameKey> keys;
    std::string keyBytes;
    std::vector<std::uint32_t> slots;

    // The names as the document wrote them, found again by their bytes in the same way.
    std::vector<WrittenName> written;
    std::string writtenBytes;
    std::vector<std::uint32_t> writtenSlots;
    // For the start being read: the written names of its attributes, and the numbers of those
    // that are no declaration.
    std::vector<std::uint32_t> attributeWritten;
    std::vector<std::uint32_t> attributeNames;
    std::vector<std::pair<std::u16string_view, std::u16string_view>> expandedNames; // local, URI

    // A namespace-aware parser for the rare local name that begins beyond ASCII: whether it may
    // begin a name is the parser's own table.
    XML_Parser localNameParser = nullptr;

    Impl()
    {
        parser = XML_ParserCreate(nullptr);
        if (parser == nullptr) {
            throw std::bad_alloc();
        }
    }
    ~Impl()
    {
        XML_ParserFree(parser);
        if (localNameParser != nullptr)
            XML_ParserFree(localNameParser);
    }

    // The binding of a prefix where it stands: its innermost declaration, or for xml the
    // namespace it has undeclared; kNone when it has none.
    std::uint32_t PrefixBinding(std::string_view prefix)
    {
        const auto found = innermost.find(prefix);
        if (found != innermost.end() && found->second != kNone)
            return found->second;
        return prefix == "xml" ? UndeclaredBinding(prefix, kXmlNamespace) : kNone;
    }

    // The default namespace of an unprefixed element; kNone when none is declared, or it was
    // undeclared with xmlns="".
    std::uint32_t DefaultBinding()
    {
        const auto found = innermost.find(std::string_view());
        if (found == innermost.end() || found->second == kNone || links[found->second].uriBytes == 0)
            return kNone;
        return found->second;
    }

    std::uint32_t AddBinding(std::string_view prefix, std::string_view uri, std::uint64_t serial)
    {
        RecordedBinding binding;
        Arena<char16_t>& chars = log->bindingChars;
        binding.declaration.offset = chars.Size();
        for (const char c : std::string_view(prefix.empty() ? "xmlns" : "xmlns:"))
            chars.Append(static_cast<char16_t>(c));
        binding.prefix = {chars.Size(), chars.AppendUtf8(prefix.data(), prefix.size())};
        binding.declaration.length = chars.Size() - binding.declaration.offset;
        binding.uri = {chars.Size(), chars.AppendUtf8(uri.data(), uri.size())};
        binding.serial = serial;
        // Both lists keep one entry per binding, also when the second cannot grow.
        links.push_back({kNone, nullptr, uri.size()});
        try {
            log->bindings.push_back(binding);
        } catch (...) {
            links.pop_back();
            throw;
        }
        return static_cast<std::uint32_t>(log->bindings.size() - 1);
    }

    // A URI that a prefix has without a declaration in scope: the xml prefix's.
    std::uint32_t UndeclaredBinding(std::string_view prefix, std::string_view uri)
    {
        undeclaredKey.assign(prefix);
        undeclaredKey += kNamespaceSeparator;
        undeclaredKey += uri;
        const auto found = undeclared.find(std::string_view(undeclaredKey));
        if (found != undeclared.end())
            return found->second;
        const std::uint32_t binding = AddBinding(prefix, uri, 0);
        undeclared.emplace(undeclaredKey, binding);
        return binding;
    }

    // A declaration binds its prefix from its element on, until that element ends.
    void BeginBinding(std::string_view prefix, std::string_view uri)
    {
        const std::uint32_t binding = AddBinding(prefix, uri, nextSerial++);
        auto entry = innermost.find(prefix);
        if (entry == innermost.end())
            entry = innermost.emplace(std::string(prefix), kNone).first;
        links[binding].shadowed = entry->second;
        links[binding].entry = &entry->second;
        entry->second = binding;
        openBindings.push_back(binding);
        ++declarationsInParse;
        ++generation;
        log->Put(Event::BeginNamespace);
        log->PutNumber(binding);
    }

    // The bindings of an element end after it, the last declared first, so the binding that
    // ends is always the innermost one.
    void EndBinding()
    {
        const BindingLink& link = links[openBindings.back()];
        *link.entry = link.shadowed;
        openBindings.pop_back();
        ++generation;
        log->Put(Event::EndNamespace);
    }

    // The number of the name (binding, local), made when it is new: prefix:local is written
    // contiguously, so that the local name is a piece of the qualified one.
    std::uint32_t InternName(std::uint32_t binding, std::string_view local, std::string_view prefix)
    {
        const std::uint32_t hash = HashName(binding, local.data(), local.size());
        const std::size_t at = Slot(slots, keys, hash, [&](const NameKey& key) {
            return key.binding == binding &&
                   std::string_view(keyBytes.data() + key.offset, key.length) == local;
        });
        if (slots[at] != 0)
            return slots[at] - 1;
        RecordedName name;
        name.binding = binding;
        Arena<char16_t>& chars = log->nameChars;
        const std::size_t start = chars.Size();
        if (!prefix.empty()) {
            chars.AppendUtf8(prefix.data(), prefix.size());
            chars.Append(u':');
        }
        name.local = {chars.Size(), chars.AppendUtf8(local.data(), local.size())};
        name.qualified = {start, chars.Size() - start};
        log->names.push_back(name);
        keys.push_back({binding, hash, keyBytes.size(), local.size()});
        keyBytes.append(local);
        const auto id = static_cast<std::uint32_t>(log->names.size() - 1);
        slots[at] = id + 1;
        return id;
    }

    // The entry of a name as written, made when it is new.
    std::uint32_t Written(const char* name)
    {
        std::uint32_t hash = 2166136261u;
        const char* end = name;
        for (; *end != '\0'; ++end)
            hash = (hash ^ static_cast<unsigned char>(*end)) * 16777619u;
        const std::string_view bytes(name, static_cast<std::size_t>(end - name));
        const std::size_t at = Slot(writtenSlots, written, hash,
                                    [&](const WrittenName& known) { return WrittenBytes(known) == bytes; });
        if (writtenSlots[at] != 0)
            return writtenSlots[at] - 1;
        WrittenName entry;
        entry.hash = hash;
        entry.offset = writtenBytes.size();
        entry.length = bytes.size();
        const std::size_t colon = bytes.find(':');
        entry.colon = colon == std::string_view::npos ? kNone : static_cast<std::uint32_t>(colon);
        entry.wellFormed = colon == std::string_view::npos || QualifiedNameFits(bytes, colon);
        entry.declaration = bytes == "xmlns" || bytes.starts_with("xmlns:");
        writtenBytes.append(bytes);
        written.push_back(entry);
        const auto id = static_cast<std::uint32_t>(written.size() - 1);
        writtenSlots[at] = id + 1;
        return id;
    }

    std::string_view WrittenBytes(const WrittenName& name) const
    {
        return {writtenBytes.data() + name.offset, name.length};
    }

    // A name of the namespace rules has at most one colon, between a prefix and a local name
    // that begins as a name does.
    bool QualifiedNameFits(std::string_view name, std::size_t colon)
    {
        if (colon == 0 || colon + 1 == name.size() || name.find(':', colon + 1) != std::string_view::npos)
            return false;
        const auto first = static_cast<unsigned char>(name[colon + 1]);
        if (first < 0x80)
            return (first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z') || first == '_';
        if (localNameParser == nullptr) {
            localNameParser = XML_ParserCreateNS("UTF-8", kNamespaceSeparator);
            if (localNameParser == nullptr)
                throw std::bad_alloc();
        } else {
            XML_ParserReset(localNameParser, "UTF-8");
        }
        std::string element = "<";
        element.append(name.substr(colon + 1));
        element += "/>";
        if (XML_Parse(localNameParser, element.data(), static_cast<int>(element.size()), XML_TRUE) ==
            XML_STATUS_OK)
            return true;
        if (XML_GetErrorCode(localNameParser) == XML_ERROR_NO_MEMORY)
            throw std::bad_alloc();
        return false;
    }

    // The number of a written name as an element or as an attribute where it stands; kNone when
    // its prefix is bound to nothing. An unprefixed attribute has no namespace.
    std::uint32_t NameOf(std::uint32_t writtenIndex, bool element)
    {
        WrittenName& name = written[writtenIndex];
        std::uint64_t& resolvedIn = element ? name.elementGeneration : name.attributeGeneration;
        std::uint32_t& number = element ? name.elementName : name.attributeName;
        if (resolvedIn == generation)
            return number;
        const std::string_view bytes = WrittenBytes(name);
        std::string_view prefix;
        std::string_view local = bytes;
        std::uint32_t binding = kNone;
        if (name.colon != kNone) {
            prefix = bytes.substr(0, name.colon);
            local = bytes.substr(name.colon + 1);
            binding = PrefixBinding(prefix);
            if (binding == kNone)
                return kNone;
        } else if (element) {
            binding = DefaultBinding();
        }
        number = InternName(binding, local, prefix);
        resolvedIn = generation;
        return number;
    }

    // Two prefixed attributes of one element may not be the same local name in the same
    // namespace, whatever prefixes they were written with.
    bool ExpandedNamesRepeat()
    {
        const auto local = [this](const RecordedName& name) { return View(log->nameChars, name.local); };
        const auto uri = [this](const RecordedName& name) {
            return View(log->bindingChars, log->bindings[name.binding].uri);
        };
        constexpr std::size_t kComparedInPairs = 8;
        if (attributeNames.size() <= kComparedInPairs) {
            for (std::size_t i = 0; i < attributeNames.size(); ++i) {
                const RecordedName& a = log->names[attributeNames[i]];
                if (a.binding == kNone)
                    continue;
                for (std::size_t j = i + 1; j < attributeNames.size(); ++j) {
                    const RecordedName& b = log->names[attributeNames[j]];
                    if (b.binding != kNone && local(a) == local(b) && uri(a) == uri(b))
                        return true;
                }
            }
            return false;
        }
        expandedNames.clear();
        for (const std::uint32_t number : attributeNames) {
            const RecordedName& name = log->names[number];
            if (name.binding != kNone)
                expandedNames.emplace_back(local(name), uri(name));
        }
        std::sort(expandedNames.begin(), expandedNames.end());
        return std::adjacent_find(expandedNames.begin(), expandedNames.end()) != expandedNames.end();
    }

    // The slot of an open-addressing table of entry numbers + 1 that holds the entry of `hash`
    // that `same` accepts, or else the empty one where that entry belongs. The table grows first
    // when one more entry would fill more than half of it.
    template <typename Entries, typename Same>
    static std::size_t Slot(std::vector<std::uint32_t>& table, const Entries& entries, std::uint32_t hash,
                            Same same)
    {
        if (2 * (entries.size() + 1) > table.size())
            Rehash(table, entries);
        const std::size_t mask = table.size() - 1;
        std::size_t at = hash & mask;
        while (table[at] != 0) {
            const auto& entry = entries[table[at] - 1];
            if (entry.hash == hash && same(entry))
                break;
            at = (at + 1) & mask;
        }
        return at;
    }

    static void Rehash(std::vector<std::uint32_t>& table, const auto& entries)
    {
        table.assign(std::max<std::size_t>(64, table.size() * 2), 0);
        const std::size_t mask = table.size() - 1;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            std::size_t at = entries[i].hash & mask;
            while (table[at] != 0)
                at = (at + 1) & mask;
            table[at] = static_cast<std::uint32_t>(i + 1);
        }
    }

    // Runs a callback body; an exception is kept for later, since it must not cross the parser.
    template <typename Body> static void Guarded(void* self, Body body)
    {
        Impl& impl = *static_cast<Impl*>(self);
        try {
            body(impl);
        } catch (...) {
            impl.failure = std::current_exception();
            impl.Stop(true);
        }
    }

    void Stop(bool byHandler)
    {
        if (!stopped) {
            stopped = true;
            stoppedByHandler = byHandler;
            XML_StopParser(parser, XML_FALSE);
        }
    }

    // A document that breaks the namespace rules is not well formed.
    void Refuse(XML_Error error)
    {
        namespaceError = error;
        Stop(false);
    }

    // Hands what the log holds to the handler, when there is one; false when it asked to stop.
    bool Deliver()
    {
        if (handler == nullptr)
            return true;
        const bool goOn = player.Run(*handler);
        if (!keepLog) {
            log->ForgetEvents();
            player.Rewind();
        }
        if (!goOn)
            Stop(true);
        return goOn;
    }

    bool FlushText()
    {
        if (text.empty())
            return true;
        log->Put(Event::Text);
        log->PutNumber(text.size());
        log->characterBytes += text.size();
        log->PutBytes(text);
        text.clear();
        return Deliver();
    }

    // The parser reads names as XML has them; the namespace rules are applied here, in the order
    // a namespace-aware parse applies them: the form of every name, then the declarations, then
    // the prefixes of the attributes and of the element.
    void OnStartElement(const char* name, const char** atts)
    {
        if (stopped)
            return;
        const std::uint32_t element = Written(name);
        bool fits = written[element].wellFormed;
        attributeWritten.clear();
        for (const char** att = atts; *att != nullptr; att += 2) {
            const std::uint32_t attribute = Written(att[0]);
            fits = fits && written[attribute].wellFormed;
            attributeWritten.push_back(attribute);
        }
        if (!fits) {
            Refuse(XML_ERROR_INVALID_TOKEN);
            return;
        }
        std::uint32_t declared = 0;
        for (std::size_t i = 0; i < attributeWritten.size(); ++i) {
            const WrittenName& attribute = written[attributeWritten[i]];
            if (!attribute.declaration)
                continue;
            const std::string_view prefix = attribute.colon == kNone
                                                ? std::string_view()
                                                : WrittenBytes(attribute).substr(attribute.colon + 1);
            const std::string_view uri = atts[2 * i + 1];
            if (const XML_Error error = DeclarationError(prefix, uri); error != XML_ERROR_NONE) {
                Refuse(error);
                return;
            }
            if (!FlushText())
                return;
            BeginBinding(prefix, uri);
            ++declared;
        }
        declaredBy.push_back(declared);
        const std::uint32_t elementName = NameOf(element, true);
        attributeNames.clear();
        std::size_t prefixed = 0;
        for (const std::uint32_t attribute : attributeWritten) {
            if (written[attribute].declaration)
                continue;
            const std::uint32_t number = NameOf(attribute, false);
            if (number == kNone) {
                Refuse(XML_ERROR_UNBOUND_PREFIX);
                return;
            }
            if (written[attribute].colon != kNone)
                ++prefixed;
            attributeNames.push_back(number);
        }
        if (prefixed > 1 && ExpandedNamesRepeat()) {
            Refuse(XML_ERROR_DUPLICATE_ATTRIBUTE);
            return;
        }
        if (elementName == kNone) {
            Refuse(XML_ERROR_UNBOUND_PREFIX);
            return;
        }
        if (!FlushText())
            return;
        log->Put(Event::Start);
        ++log->elementCount;
        log->PutNumber(elementName);
        log->PutNumber(attributeNames.size());
        std::size_t next = 0;
        for (std::size_t i = 0; i < attributeWritten.size(); ++i) {
            if (written[attributeWritten[i]].declaration)
                continue;
            const char* value = atts[2 * i + 1];
            log->PutNumber(attributeNames[next++]);
            log->PutNumber(log->PutValue(value));
        }
        Deliver();
    }

    void OnEndElement()
    {
        if (stopped || !FlushText())
            return;
        log->Put(Event::End);
        if (!Deliver())
            return;
        for (std::uint32_t count = declaredBy.back(); count > 0; --count)
            EndBinding();
        declaredBy.pop_back();
    }

    void OnCharacters(const char* data, int length)
    {
        if (!stopped && length > 0)
            text.append(data, static_cast<std::size_t>(length));
    }

    // A namespace-aware parse takes no colon in the target of a processing instruction.
    void OnProcessingInstruction(const char* target)
    {
        if (!stopped && std::strchr(target, ':') != nullptr)
            Refuse(XML_ERROR_INVALID_TOKEN);
    }

    void OnDoctype()
    {
        doctypeRefused = true;
        Stop(false);
    }

    void Prepare(SaxHandler* target, Log& into)
    {
        ForgetBindings();
        // The parser keeps every name that a document used in tables that a reset clears entry
        // by entry, however large they grew: after a document of many names a new parser costs
        // less than resetting the old one for every document that follows.
        if (declarationsInParse > kDeclarationsBeforeRenewal || written.size() > kNamesBeforeRenewal) {
            XML_Parser renewed = XML_ParserCreate(nullptr);
            if (renewed == nullptr)
                throw std::bad_alloc();
            XML_ParserFree(parser);
            parser = renewed;
        } else {
            XML_ParserReset(parser, nullptr);
        }
        declarationsInParse = 0;
        XML_SetUserData(parser, this);
        XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
        XML_SetElementHandler(
            parser,
            [](void* self, const char* name, const char** atts) {
                Guarded(self, [&](Impl& impl) { impl.OnStartElement(name, atts); });
            },
            [](void* self, const char*) { Guarded(self, [&](Impl& impl) { impl.OnEndElement(); }); });
        XML_SetCharacterDataHandler(parser, [](void* self, const char* data, int length) {
            Guarded(self, [&](Impl& impl) { impl.OnCharacters(data, length); });
        });
        XML_SetProcessingInstructionHandler(parser, [](void* self, const char* piTarget, const char*) {
            static_cast<Impl*>(self)->OnProcessingInstruction(piTarget);
        });
        XML_SetStartDoctypeDeclHandler(parser, [](void* self, const char*, const char*, const char*, int) {
            static_cast<Impl*>(self)->OnDoctype();
        });
        // Nothing can be declared without a document type declaration; refuse it all the same.
        XML_SetEntityDeclHandler(parser,
                                 [](void* self, const char*, int, const char*, int, const char*, const char*,
                                    const char*, const char*) { static_cast<Impl*>(self)->OnDoctype(); });
        handler = target;
        keepLog = false;
        stopped = false;
        stoppedByHandler = false;
        doctypeRefused = false;
        namespaceError = XML_ERROR_NONE;
        failure = nullptr;
        log = &into;
        log->Clear();
        text.clear();
        links.clear();
        openBindings.clear();
        undeclared.clear();
        declaredBy.clear();
        keys.clear();
        keyBytes.clear();
        std::fill(slots.begin(), slots.end(), 0);
        written.clear();
        writtenBytes.clear();
        std::fill(writtenSlots.begin(), writtenSlots.end(), 0);
        player.Begin(log);
        playing = handler != nullptr;
    }

    // Only the bindings still in scope have an entry to clear: the others were undone as their
    // elements ended.
    void ForgetBindings()
    {
        for (const std::uint32_t binding : openBindings)
            *links[binding].entry = kNone;
        openBindings.clear();
        ++generation;
    }

    SaxResult Finish(bool parsed)
    {
        SaxResult result;
        const bool xmlError = !parsed && !stoppedByHandler;
        // Character data read before an XML error is delivered like everything before it.
        const bool deliverText = !stoppedByHandler && !doctypeRefused && !failure;
        if (deliverText) {
            try {
                log->closingText = !text.empty();
                if (FlushText() && parsed && !stopped && handler != nullptr)
                    handler->EndDocument();
            } catch (...) {
                failure = std::current_exception();
            }
        }
        if (parsed && !stopped) {
            result.status = SaxStatus::Complete;
        } else if (!xmlError) {
            result.status = SaxStatus::Stopped;
        } else {
            result.status = SaxStatus::XmlError;
            result.line = XML_GetCurrentLineNumber(parser);
            result.column = XML_GetCurrentColumnNumber(parser) + 1;
            const XML_Index index = XML_GetCurrentByteIndex(parser);
            result.byteOffset = index < 0 ? 0 : static_cast<std::uint64_t>(index);
            result.message =
                doctypeRefused ? kDoctypeRefused
                               : XML_ErrorString(namespaceError != XML_ERROR_NONE ? namespaceError
                                                                                  : XML_GetErrorCode(parser));
        }
        log->result = result;
        if (handler != nullptr) {
            // A parse that delivered as it went keeps nothing.
            ownLog.Clear();
        }
        handler = nullptr;
        log = nullptr;
        playing = false;
        player.End();
        text.clear();
        ForgetBindings();
        if (failure) {
            std::exception_ptr raised = std::exchange(failure, nullptr);
            std::rethrow_exception(raised);
        }
        return result;
    }

    // Hands the document to the parser piece by piece, straight into the parser's own buffer.
    bool ParseAll(SaxInput& document)
    {
        for (;;) {
            void* buffer = XML_GetBuffer(parser, static_cast<int>(kMaxChunk));
            if (buffer == nullptr) {
                if (!failure)
                    failure = std::make_exception_ptr(std::bad_alloc());
                return false;
            }
            std::size_t read = 0;
            try {
                read = document.Read(static_cast<std::uint8_t*>(buffer), kMaxChunk);
            } catch (...) {
                failure = std::current_exception();
                return false;
            }
            const bool last = read == 0;
            if (XML_ParseBuffer(parser, static_cast<int>(read), last ? XML_TRUE : XML_FALSE) !=
                XML_STATUS_OK) {
                if (XML_GetErrorCode(parser) == XML_ERROR_NO_MEMORY && !failure) {
                    failure = std::make_exception_ptr(std::bad_alloc());
                }
                return false;
            }
            if (last)
                return true;
        }
    }

    std::uint64_t nextSerial = 1;        // never reused in the reader's life
    std::size_t declarationsInParse = 0; // namespace declarations the current document made
};

namespace {

// A document that is all in memory already.
class SpanInput final : public SaxInput
{
public:
    explicit SpanInput(std::span<const std::uint8_t> bytes) : left_(bytes) {}
    std::size_t Read(std::uint8_t* into, std::size_t room) override
    {
        const std::size_t count = std::min(room, left_.size());
        std::copy_n(left_.data(), count, into);
        left_ = left_.subspan(count);
        return count;
    }

private:
    std::span<const std::uint8_t> left_;
};

} // namespace

// Parses a document into a recording, handing each event to `handler` as it is read when there
// is one. The recording grows as it is filled: room reserved for it up front, sized from the
// document, would be address space taken whether it is used or not.
SaxResult SaxReader::RecordInto(Impl& impl, SaxInput& document, SaxRecording& into, SaxHandler* handler)
{
    if (!into.log_)
        into.log_ = std::make_unique<SaxRecordingLog>();
    impl.Prepare(handler, *into.log_);
    impl.keepLog = true; // the events a handler was handed stay in the recording
    if (handler != nullptr)
        handler->StartDocument();
    return impl.Finish(impl.ParseAll(document));
}

SaxReader::SaxReader() : impl_(std::make_unique<Impl>()) {}

SaxReader::~SaxReader() = default;

SaxResult SaxReader::Parse(SaxInput& document, SaxHandler& handler)
{
    Impl& impl = *impl_;
    impl.Prepare(&handler, impl.ownLog);
    handler.StartDocument();
    return impl.Finish(impl.ParseAll(document));
}

SaxResult SaxReader::Parse(std::span<const std::uint8_t> document, SaxHandler& handler)
{
    SpanInput input(document);
    return Parse(input, handler);
}

SaxResult SaxReader::Record(SaxInput& document, SaxRecording& into)
{
    return RecordInto(*impl_, document, into, nullptr);
}

SaxResult SaxReader::Record(std::span<const std::uint8_t> document, SaxRecording& into)
{
    SpanInput input(document);
    return Record(input, into);
}

SaxResult SaxReader::RecordAndParse(SaxInput& document, SaxRecording& into, SaxHandler& handler)
{
    return RecordInto(*impl_, document, into, &handler);
}

SaxResult SaxReader::RecordAndParse(std::span<const std::uint8_t> document, SaxRecording& into,
                                    SaxHandler& handler)
{
    SpanInput input(document);
    return RecordAndParse(input, into, handler);
}

SaxResult SaxReader::ReplayLog(Impl& impl, const SaxRecording& recording, SaxHandler& handler,
                               SaxRecordingLog* consumed)
{
    static const SaxRecordingLog kEmpty;
    const SaxRecordingLog& log = recording.log_ ? *recording.log_ : kEmpty;
    struct EndOnExit
    {
        Impl& impl;
        ~EndOnExit()
        {
            impl.player.End();
            impl.playing = false;
        }
    } end{impl};
    impl.player.Begin(&log, consumed);
    impl.playing = true;
    handler.StartDocument();
    if (impl.player.Run(handler)) {
        if (log.result.status == SaxStatus::Complete)
            handler.EndDocument();
        return log.result;
    }
    // Character data that closes a document with an XML error is delivered after the error was
    // found, so stopping there leaves the parse's own ending, as it does in Parse.
    if (impl.player.AtEnd() && log.closingText && log.result.status == SaxStatus::XmlError)
        return log.result;
    return SaxResult{SaxStatus::Stopped};
}

SaxResult SaxReader::Replay(const SaxRecording& recording, SaxHandler& handler)
{
    return ReplayLog(*impl_, recording, handler, nullptr);
}

SaxResult SaxReader::ReplayAndForget(SaxRecording& recording, SaxHandler& handler)
{
    struct ClearOnExit
    {
        SaxRecording& recording;
        ~ClearOnExit() { recording.Clear(); }
    } clear{recording};
    return ReplayLog(*impl_, recording, handler, recording.log_.get());
}

bool SaxReader::FindNamespace(std::u16string_view prefix, std::u16string_view& uri) const
{
    return impl_->playing && impl_->player.Find(prefix, uri);
}

std::span<const SaxNamespace> SaxReader::InScopeNamespaces() const
{
    if (!impl_->playing)
        return {};
    return impl_->player.InScope();
}

} // namespace platform
