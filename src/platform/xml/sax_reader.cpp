#include "platform/xml/sax_reader.h"

#include <expat.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <unordered_map>
#include <utility>

namespace platform {

namespace {

// Separates the URI, the local name and the prefix in the names that the parser reports. The
// unit cannot occur in an XML 1.0 name or namespace name.
constexpr char kNamespaceSeparator = '\x01';

// The parser takes its input as an int length; larger documents go in pieces of this size.
constexpr std::size_t kMaxChunk = std::size_t{1} << 30;

constexpr char kDoctypeRefused[] = "document type declarations are not accepted";

// A growing buffer of UTF-16 units that is filled without first being initialised; it keeps its
// storage from one element to the next.
class UnitArena
{
public:
    std::size_t Size() const { return size_; }
    const char16_t* Data() const { return data_.get(); }
    bool Empty() const { return size_ == 0; }
    void Clear() { size_ = 0; }
    void Truncate(std::size_t size) { size_ = std::min(size_, size); }

    void Append(const char16_t* units, std::size_t count)
    {
        Reserve(count);
        std::copy(units, units + count, data_.get() + size_);
        size_ += count;
    }
    void Append(char16_t unit) { Append(&unit, 1); }
    void AppendAscii(std::string_view ascii)
    {
        Reserve(ascii.size());
        std::copy(ascii.begin(), ascii.end(), data_.get() + size_);
        size_ += ascii.size();
    }
    // UTF-8 that the parser has already checked; returns the units written.
    std::size_t AppendUtf8(const char* text, std::size_t length)
    {
        Reserve(length); // never more units than bytes
        char16_t* const start = data_.get() + size_;
        char16_t* write = start;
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
        const auto written = static_cast<std::size_t>(write - start);
        size_ += written;
        return written;
    }

private:
    void Reserve(std::size_t more)
    {
        if (capacity_ - size_ >= more)
            return;
        const std::size_t capacity = std::max({size_ + more, capacity_ * 2, std::size_t{256}});
        std::unique_ptr<char16_t[]> grown(new char16_t[capacity]);
        std::copy(data_.get(), data_.get() + size_, grown.get());
        data_ = std::move(grown);
        capacity_ = capacity;
    }

    std::unique_ptr<char16_t[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

// A piece of an arena, kept as offsets because the arena may move while it is filled.
struct Slice
{
    std::size_t offset = 0;
    std::size_t length = 0;
};

constexpr std::size_t kNoBinding = static_cast<std::size_t>(-1);

struct NameSlices
{
    Slice uri;                        // in the names arena, when `binding` is kNoBinding
    std::size_t binding = kNoBinding; // else the binding whose URI it is
    Slice local;
    Slice qualified;
};

struct AttributeSlices
{
    NameSlices name;
    Slice value;
};

struct Binding
{
    Slice prefix;
    Slice uri;
    std::size_t shadowed = kNoBinding; // the binding of the same prefix that this one hides
    std::size_t uriBytes = 0;          // the URI's length in UTF-8
    std::uint64_t serial = 0;
};

// Hashes UTF-8 keys without making a string of a view.
struct BytesHash
{
    using is_transparent = void;
    std::size_t operator()(std::string_view bytes) const { return std::hash<std::string_view>{}(bytes); }
};

} // namespace

struct SaxReader::Impl
{
    XML_Parser parser = nullptr;
    SaxHandler* handler = nullptr;
    bool stopped = false; // no event reaches the handler any more
    bool stoppedByHandler = false;
    bool doctypeRefused = false;
    std::exception_ptr failure; // raised by a handler, raised again once the parser has returned

    // The current element's names and attributes.
    UnitArena names;
    std::vector<AttributeSlices> attributeSlices;
    std::vector<SaxAttribute> attributes;

    // Character data not yet delivered.
    UnitArena text;

    // Namespace bindings in scope; bindings from firstPendingBinding on belong to the element
    // that is about to start.
    UnitArena bindingChars;
    std::vector<Binding> bindings;
    std::uint64_t nextSerial = 1; // never reused in the reader's life
    // For each prefix (UTF-8) that has been declared, its innermost binding in scope, or
    // kNoBinding; entries stay once made, so that declaring a prefix again allocates nothing.
    std::unordered_map<std::string, std::size_t, BytesHash, std::equal_to<>> innermost;
    mutable std::string prefixScratch;
    std::size_t firstPendingBinding = 0;
    mutable std::vector<SaxNamespace> bindingViews;
    mutable bool bindingViewsStale = true;
    // The last prefix that FindBinding looked up, and its innermost binding.
    mutable std::string lastPrefix;
    mutable std::size_t lastInnermost = kNoBinding;
    mutable bool lastPrefixValid = false;

    Impl()
    {
        parser = XML_ParserCreateNS(nullptr, kNamespaceSeparator);
        if (parser == nullptr) {
            throw std::bad_alloc();
        }
    }
    ~Impl() { XML_ParserFree(parser); }

    static std::u16string_view View(const UnitArena& arena, Slice slice)
    {
        return {arena.Data() + slice.offset, slice.length};
    }

    static Slice Append(UnitArena& arena, const char* utf8, std::size_t length)
    {
        const std::size_t offset = arena.Size();
        return {offset, arena.AppendUtf8(utf8, length)};
    }

    // The binding that the parser resolved a prefixed (or, with an empty prefix, unprefixed)
    // name with: the innermost one of that prefix. Its URI is handed out as it stands, so that
    // it is not converted again for every name.
    std::size_t FindBinding(std::string_view prefix, std::size_t uriBytes) const
    {
        // Nearly every name of a part has the prefix of the name before, so the last answer is
        // kept until the bindings change.
        if (!lastPrefixValid || lastPrefix != prefix) {
            const auto found = innermost.find(prefix);
            lastInnermost = found == innermost.end() ? kNoBinding : found->second;
            lastPrefix.assign(prefix);
            lastPrefixValid = true;
        }
        if (lastInnermost == kNoBinding)
            return kNoBinding;
        return bindings[lastInnermost].uriBytes == uriBytes ? lastInnermost : kNoBinding;
    }

    // Splits a reported name (uri SEP local SEP prefix, uri SEP local, or local) into the arena,
    // writing prefix:local contiguously so that the local name is a piece of the qualified one.
    NameSlices AppendName(const char* reported)
    {
        const char* first = std::strchr(reported, kNamespaceSeparator);
        NameSlices slices;
        if (first == nullptr) {
            slices.local = Append(names, reported, std::strlen(reported));
            slices.qualified = slices.local;
            return slices;
        }
        const auto uriBytes = static_cast<std::size_t>(first - reported);
        const char* local = first + 1;
        const char* second = std::strchr(local, kNamespaceSeparator);
        const std::size_t localLength =
            second == nullptr ? std::strlen(local) : static_cast<std::size_t>(second - local);
        const char* prefix = second == nullptr ? "" : second + 1;
        slices.binding = FindBinding(prefix, uriBytes);
        if (slices.binding == kNoBinding)
            slices.uri = Append(names, reported, uriBytes);
        if (second == nullptr) {
            slices.local = Append(names, local, localLength);
            slices.qualified = slices.local;
            return slices;
        }
        const Slice prefixSlice = Append(names, prefix, std::strlen(prefix));
        names.Append(u':');
        slices.local = Append(names, local, localLength);
        slices.qualified = {prefixSlice.offset, prefixSlice.length + 1 + slices.local.length};
        return slices;
    }

    SaxName MakeName(const NameSlices& slices) const
    {
        SaxName name{View(names, slices.uri), View(names, slices.local), View(names, slices.qualified)};
        if (slices.binding != kNoBinding) {
            const Binding& binding = bindings[slices.binding];
            name.uri = View(bindingChars, binding.uri);
            name.uriId = binding.serial;
        }
        return name;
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

    bool FlushText()
    {
        if (text.Empty()) {
            return true;
        }
        const bool goOn = handler->Characters({text.Data(), text.Size()});
        text.Clear();
        if (!goOn) {
            Stop(true);
        }
        return goOn;
    }

    void OnStartElement(const char* name, const char** atts)
    {
        if (stopped || !FlushText()) {
            return;
        }
        names.Clear();
        attributeSlices.clear();
        const NameSlices element = AppendName(name);
        for (std::size_t i = firstPendingBinding; i < bindings.size(); ++i) {
            AttributeSlices declaration;
            const Slice prefix = bindings[i].prefix;
            const std::size_t start = names.Size();
            names.AppendAscii(prefix.length == 0 ? "xmlns" : "xmlns:");
            names.Append(bindingChars.Data() + prefix.offset, prefix.length);
            declaration.name.qualified = {start, names.Size() - start};
            declaration.name.local = {start, 0};
            const Slice uri = bindings[i].uri;
            declaration.value = {names.Size(), uri.length};
            names.Append(bindingChars.Data() + uri.offset, uri.length);
            attributeSlices.push_back(declaration);
        }
        firstPendingBinding = bindings.size();
        for (const char** att = atts; *att != nullptr; att += 2) {
            AttributeSlices attribute;
            attribute.name = AppendName(att[0]);
            attribute.value = Append(names, att[1], std::strlen(att[1]));
            attributeSlices.push_back(attribute);
        }
        attributes.clear();
        for (const AttributeSlices& slices : attributeSlices) {
            attributes.push_back({MakeName(slices.name), View(names, slices.value)});
        }
        if (!handler->StartElement(MakeName(element), SaxAttributes(attributes))) {
            Stop(true);
        }
    }

    void OnEndElement(const char* name)
    {
        if (stopped || !FlushText()) {
            return;
        }
        names.Clear();
        const NameSlices element = AppendName(name);
        if (!handler->EndElement(MakeName(element))) {
            Stop(true);
        }
    }

    void OnCharacters(const char* data, int length)
    {
        if (!stopped && length > 0) {
            text.AppendUtf8(data, static_cast<std::size_t>(length));
        }
    }

    void OnStartNamespace(const char* prefix, const char* uri)
    {
        Binding binding;
        binding.prefix = prefix != nullptr ? Append(bindingChars, prefix, std::strlen(prefix))
                                           : Slice{bindingChars.Size(), 0};
        binding.uriBytes = uri != nullptr ? std::strlen(uri) : 0;
        binding.uri =
            uri != nullptr ? Append(bindingChars, uri, binding.uriBytes) : Slice{bindingChars.Size(), 0};
        binding.serial = nextSerial++;
        const std::string_view key = prefix != nullptr ? prefix : "";
        auto entry = innermost.find(key);
        if (entry == innermost.end())
            entry = innermost.emplace(std::string(key), kNoBinding).first;
        binding.shadowed = entry->second;
        entry->second = bindings.size();
        bindings.push_back(binding);
        bindingViewsStale = true;
        lastPrefixValid = false;
    }

    // The parser ends an element's declarations after the element, the last declared first, so
    // the binding that ends is always the last one.
    void OnEndNamespace(const char* prefix)
    {
        if (bindings.empty()) {
            return;
        }
        const auto entry = innermost.find(std::string_view(prefix != nullptr ? prefix : ""));
        if (entry != innermost.end())
            entry->second = bindings.back().shadowed;
        bindingChars.Truncate(bindings.back().prefix.offset);
        bindings.pop_back();
        firstPendingBinding = std::min(firstPendingBinding, bindings.size());
        bindingViewsStale = true;
        lastPrefixValid = false;
    }

    void OnDoctype()
    {
        doctypeRefused = true;
        Stop(false);
    }

    void Prepare(SaxHandler& target)
    {
        XML_ParserReset(parser, nullptr);
        XML_SetUserData(parser, this);
        XML_SetReturnNSTriplet(parser, 1);
        XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
        XML_SetElementHandler(
            parser,
            [](void* self, const char* name, const char** atts) {
                Guarded(self, [&](Impl& impl) { impl.OnStartElement(name, atts); });
            },
            [](void* self, const char* name) {
                Guarded(self, [&](Impl& impl) { impl.OnEndElement(name); });
            });
        XML_SetCharacterDataHandler(parser, [](void* self, const char* data, int length) {
            Guarded(self, [&](Impl& impl) { impl.OnCharacters(data, length); });
        });
        XML_SetNamespaceDeclHandler(
            parser,
            [](void* self, const char* prefix, const char* uri) {
                Guarded(self, [&](Impl& impl) { impl.OnStartNamespace(prefix, uri); });
            },
            [](void* self, const char* prefix) { static_cast<Impl*>(self)->OnEndNamespace(prefix); });
        XML_SetStartDoctypeDeclHandler(parser, [](void* self, const char*, const char*, const char*, int) {
            static_cast<Impl*>(self)->OnDoctype();
        });
        // Nothing can be declared without a document type declaration; refuse it all the same.
        XML_SetEntityDeclHandler(parser,
                                 [](void* self, const char*, int, const char*, int, const char*, const char*,
                                    const char*, const char*) { static_cast<Impl*>(self)->OnDoctype(); });
        handler = &target;
        stopped = false;
        stoppedByHandler = false;
        doctypeRefused = false;
        failure = nullptr;
        names.Clear();
        text.Clear();
        bindingChars.Clear();
        bindings.clear();
        ForgetBindings();
        firstPendingBinding = 0;
        bindingViewsStale = true;
        lastPrefixValid = false;
    }

    void ForgetBindings()
    {
        for (auto& entry : innermost)
            entry.second = kNoBinding;
    }

    SaxResult Finish(bool parsed)
    {
        SaxResult result;
        const bool xmlError = !parsed && !stoppedByHandler;
        // Character data read before an XML error is delivered like everything before it.
        const bool deliverText = !stoppedByHandler && !doctypeRefused && !failure;
        if (deliverText) {
            try {
                if (FlushText() && parsed && !stopped)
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
            result.message = doctypeRefused ? kDoctypeRefused : XML_ErrorString(XML_GetErrorCode(parser));
        }
        handler = nullptr;
        text.Clear();
        bindings.clear();
        ForgetBindings();
        bindingChars.Clear();
        firstPendingBinding = 0;
        bindingViewsStale = true;
        lastPrefixValid = false;
        if (failure) {
            std::exception_ptr raised = std::exchange(failure, nullptr);
            std::rethrow_exception(raised);
        }
        return result;
    }
};

SaxReader::SaxReader() : impl_(std::make_unique<Impl>()) {}

SaxReader::~SaxReader() = default;

SaxResult SaxReader::Parse(std::span<const std::uint8_t> document, SaxHandler& handler)
{
    Impl& impl = *impl_;
    impl.Prepare(handler);
    handler.StartDocument();
    const char* data = reinterpret_cast<const char*>(document.data());
    std::size_t left = document.size();
    bool parsed = true;
    do {
        const std::size_t chunk = std::min(left, kMaxChunk);
        left -= chunk;
        if (XML_Parse(impl.parser, data, static_cast<int>(chunk), left == 0 ? XML_TRUE : XML_FALSE) !=
            XML_STATUS_OK) {
            if (XML_GetErrorCode(impl.parser) == XML_ERROR_NO_MEMORY && !impl.failure) {
                impl.failure = std::make_exception_ptr(std::bad_alloc());
            }
            parsed = false;
            break;
        }
        data += chunk;
    } while (left > 0);
    return impl.Finish(parsed);
}

bool SaxReader::FindNamespace(std::u16string_view prefix, std::u16string_view& uri) const
{
    const Impl& impl = *impl_;
    impl.prefixScratch.clear();
    for (const char16_t unit : prefix) {
        // Prefixes are names: only ASCII ones can be looked up here, which are the ones in use.
        if (unit >= 0x80)
            return false;
        impl.prefixScratch.push_back(static_cast<char>(unit));
    }
    const auto found = impl.innermost.find(std::string_view(impl.prefixScratch));
    if (found == impl.innermost.end() || found->second == kNoBinding)
        return false;
    uri = impl.View(impl.bindingChars, impl.bindings[found->second].uri);
    return true;
}

std::span<const SaxNamespace> SaxReader::InScopeNamespaces() const
{
    const Impl& impl = *impl_;
    if (impl.bindingViewsStale) {
        impl.bindingViews.clear();
        for (const Binding& binding : impl.bindings) {
            impl.bindingViews.push_back(
                {impl.View(impl.bindingChars, binding.prefix), impl.View(impl.bindingChars, binding.uri)});
        }
        impl.bindingViewsStale = false;
    }
    return impl.bindingViews;
}

} // namespace platform
