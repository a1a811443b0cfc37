// A namespace-aware XML reader that hands its events out as UTF-16.
//
// Every name and value is a counted view into a buffer that the reader reuses, valid only for the
// length of the callback that receives it. A document type declaration is refused as an XML
// error, so no entity is ever declared, loaded or expanded. The reader is reusable: one object
// parses any number of documents, one at a time.
//
// A document that is read more than once is parsed once into a recording, which holds its events
// compactly (each distinct name once, attribute values as UTF-16, character data as UTF-8) and
// delivers them again, exactly as a parse would, as often as it is replayed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace platform {

// A name as the document wrote it, with its namespace resolved.
struct SaxName
{
    std::u16string_view uri;       // empty when the name has no namespace
    std::u16string_view local;     // empty for a namespace declaration
    std::u16string_view qualified; // prefix:local as written, or local alone
    // The same number for every name of one namespace binding, and never the same for two
    // bindings in the reader's life: a key for remembering what a URI means. 0 when unknown.
    std::uint64_t uriId = 0;
    // The same number for every occurrence of one name (a local name in one binding) within one
    // parse, or within every replay of one recording; names are numbered from 0 in the order they
    // first occur. kNoSaxName for a namespace declaration.
    std::uint32_t nameId = kNoSaxName;

    // For a namespace declaration, the prefix that it binds: xmlns:p gives p, xmlns the empty one.
    std::u16string_view DeclaredPrefix() const
    {
        const std::size_t colon = qualified.find(u':');
        return colon == std::u16string_view::npos ? std::u16string_view{} : qualified.substr(colon + 1);
    }

    static constexpr std::uint32_t kNoSaxName = UINT32_MAX;
};

struct SaxAttribute
{
    SaxName name;
    std::u16string_view value;
};

// The attributes of one element start, in document order. The element's own namespace
// declarations come first, as attributes with an empty URI and local name whose qualified name is
// xmlns or xmlns:prefix and whose value is the namespace URI.
class SaxAttributes
{
public:
    explicit SaxAttributes(std::span<const SaxAttribute> items) : items_(items) {}
    std::int32_t Count() const { return static_cast<std::int32_t>(items_.size()); }
    const SaxAttribute& At(std::int32_t index) const { return items_[static_cast<std::size_t>(index)]; }
    std::span<const SaxAttribute> All() const { return items_; }

private:
    std::span<const SaxAttribute> items_;
};

// One namespace binding in scope; the default namespace has an empty prefix. An undeclared
// default namespace (xmlns="") is a binding with an empty URI.
struct SaxNamespace
{
    std::u16string_view prefix;
    std::u16string_view uri;
};

// Receives the events of a parse. Returning false from an element or text event stops the parse.
class SaxHandler
{
public:
    virtual ~SaxHandler() = default;
    virtual void StartDocument() {}
    // Called only when the whole document was read.
    virtual void EndDocument() {}
    virtual bool StartElement(const SaxName& name, const SaxAttributes& attributes) = 0;
    virtual bool EndElement(const SaxName& name) = 0;
    // Adjacent character data arrives in one call, whatever the input's lines and references.
    virtual bool Characters(std::u16string_view text) = 0;
    // Asked just before character data would be delivered: false passes it over, unconverted.
    virtual bool WantsCharacters() const { return true; }
};

enum class SaxStatus
{
    Complete, // the whole document was read
    XmlError, // not well-formed, a document type declaration, or an encoding the reader lacks
    Stopped,  // a handler asked to stop
};

// How a parse ended; for an XML error, where it was found (1-based line and column, 0-based byte).
struct SaxResult
{
    SaxStatus status = SaxStatus::Complete;
    std::uint64_t line = 0;
    std::uint64_t column = 0;
    std::uint64_t byteOffset = 0;
    const char* message = ""; // a static text naming the error, empty when there is none
};

// A document that the reader takes in pieces as they are made (inflated, say), so that nobody
// needs to hold the whole of it.
class SaxInput
{
public:
    virtual ~SaxInput() = default;
    // Writes the next bytes of the document to `into`, at most `room`, and returns how many;
    // 0 once all of it was read.
    virtual std::size_t Read(std::uint8_t* into, std::size_t room) = 0;
};

struct SaxRecordingLog; // what a recording holds; defined by the reader

// The events of one parsed document, with how the parse ended. Made by SaxReader::Record and
// delivered by SaxReader::Replay; it holds no reference to the document's bytes.
class SaxRecording
{
public:
    SaxRecording();
    ~SaxRecording();
    SaxRecording(SaxRecording&&) noexcept;
    SaxRecording& operator=(SaxRecording&&) noexcept;
    SaxRecording(const SaxRecording&) = delete;
    SaxRecording& operator=(const SaxRecording&) = delete;

    bool Empty() const;
    // Forgets the events and frees their memory.
    void Clear();
    // The bytes that the recording holds.
    std::size_t MemorySize() const;
    // How the parse that made the recording ended.
    const SaxResult& Result() const;
    // The elements, and the bytes of character data (no fewer than its UTF-16 units), that it holds.
    std::size_t ElementCount() const;
    std::size_t CharacterBytes() const;

private:
    friend class SaxReader;
    std::unique_ptr<SaxRecordingLog> log_;
};

class SaxReader
{
public:
    SaxReader();
    ~SaxReader();
    SaxReader(const SaxReader&) = delete;
    SaxReader& operator=(const SaxReader&) = delete;

    // Parses one whole document. Raises std::bad_alloc when the parser cannot be had. An input
    // is read no further than the parse goes.
    SaxResult Parse(std::span<const std::uint8_t> document, SaxHandler& handler);
    SaxResult Parse(SaxInput& document, SaxHandler& handler);
    // Parses one whole document into `into`, replacing what it held, and calls no handler.
    SaxResult Record(std::span<const std::uint8_t> document, SaxRecording& into);
    SaxResult Record(SaxInput& document, SaxRecording& into);
    // Records as Record does and delivers each event to `handler` as it is read, as Parse does;
    // a handler that stops the parse leaves `into` with the events up to there, and Stopped.
    SaxResult RecordAndParse(std::span<const std::uint8_t> document, SaxRecording& into, SaxHandler& handler);
    SaxResult RecordAndParse(SaxInput& document, SaxRecording& into, SaxHandler& handler);
    // Delivers a recording's events to `handler` as Parse delivered them to a handler that
    // never stops, and ends the same way: Stopped only when `handler` asks to stop.
    SaxResult Replay(const SaxRecording& recording, SaxHandler& handler);
    // Replays for the last time: what has been delivered is freed as the replay goes on, and
    // the recording is empty once it ends, however it ends.
    SaxResult ReplayAndForget(SaxRecording& recording, SaxHandler& handler);

    // The namespace bindings in scope at the current event, outermost first; a prefix bound
    // again further in appears once per binding, the innermost last. Valid during a callback.
    std::span<const SaxNamespace> InScopeNamespaces() const;
    // The URI that a prefix (empty: the default namespace) is bound to at the current event;
    // false when it is bound to none.
    bool FindNamespace(std::u16string_view prefix, std::u16string_view& uri) const;

private:
    struct Impl;
    static SaxResult RecordInto(Impl& impl, SaxInput& document, SaxRecording& into, SaxHandler* handler);
    static SaxResult ReplayLog(Impl& impl, const SaxRecording& recording, SaxHandler& handler,
                               SaxRecordingLog* consumed);
    std::unique_ptr<Impl> impl_;
};

} // namespace platform
