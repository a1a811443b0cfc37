// The engine under every part reader: the reader's events become element ids, and each element's
// start and end go to the handler installed for its depth.
#include "frame/error.h"
#include "frame/text_utils.h"
#include "import/cf_import.h"

namespace {

// Deletions, text moved away, permission ranges and proofing marks: the dispatchers take them
// and skip them with all their content. (Insertions and text moved here never reach a
// dispatcher: they are read through.)
constexpr ElementId kSkippedMarkup[] = {
    ElementId::del, ElementId::moveFrom, ElementId::permStart, ElementId::permEnd, ElementId::proofErr,
};

// How many frames the stacks gain beyond the depth that needs them.
constexpr std::size_t kStackGrowth = 10;

PartParse ToPartParse(platform::SaxStatus status)
{
    switch (status) {
    case platform::SaxStatus::Complete:
        return PartParse::Complete;
    case platform::SaxStatus::Stopped:
        return PartParse::Stopped;
    case platform::SaxStatus::XmlError:
        break;
    }
    return PartParse::XmlError;
}

} // namespace

// ---- Parsing one part ----

void CFImport::RequireIdle() const
{
    if (parse_.phase != ImportPhase::Idle)
        ThrowGeneralError();
}

void CFImport::BeginParse()
{
    parse_.elementCounter = 0;
    parse_.paragraphCounter = 0;
    parse_.rootAccepted = false;
    parse_.bodySeen = false;
    parse_.captureRequested = false;
    parse_.handled = false;
    if (!parse_.reader)
        parse_.reader = std::make_unique<platform::SaxReader>();
}

PartParse CFImport::Finished(const platform::SaxResult& result)
{
    parse_.lastResult = result;
    parse_.lastParse = ToPartParse(result.status);
    return parse_.lastParse;
}

namespace {

struct ResetOnExit
{
    CFImport& self;
    ~ResetOnExit() { self.ResetAfterParse(); }
};

} // namespace

PartParse CFImport::Parse(std::span<const std::uint8_t> xml)
{
    BeginParse();
    const ResetOnExit reset{*this};
    return Finished(parse_.reader->Parse(xml, *this));
}

PartParse CFImport::Replay(const platform::SaxRecording& recording)
{
    BeginParse();
    const ResetOnExit reset{*this};
    return Finished(parse_.reader->Replay(recording, *this));
}

PartParse CFImport::Replay(platform::SaxRecording&& recording)
{
    BeginParse();
    const ResetOnExit reset{*this};
    return Finished(parse_.reader->ReplayAndForget(recording, *this));
}

namespace {

// A part's bytes, handed to the reader as they are inflated.
class PartInput final : public platform::SaxInput
{
public:
    explicit PartInput(ZipEntryReader& entry) : entry_(entry) {}
    std::size_t Read(std::uint8_t* into, std::size_t room) override { return entry_.Read(into, room); }

private:
    ZipEntryReader& entry_;
};

void RaiseForDamagedPart(ZipStatus status)
{
    RaiseForPartStatus(status);
    if (status != ZipStatus::Ok)
        ThrowFilterError(FilterResult::ReadFailed);
}

// Runs `parse` over the part's bytes as they are inflated. Whether they were whole is known only
// at their end, so the rest is inflated after a parse that ends early, and a damaged part fails
// as one, as it would have before any of it was parsed.
template <typename Parse> PartParse ParseInflating(const Part& part, Parse parse)
{
    ZipEntryReader entry(part);
    RaiseForDamagedPart(entry.Open());
    PartInput input(entry);
    PartParse parsed = PartParse::Complete;
    try {
        parsed = parse(input);
    } catch (...) {
        RaiseForDamagedPart(entry.Finish());
        throw;
    }
    RaiseForDamagedPart(entry.Finish());
    return parsed;
}

} // namespace

PartParse CFImport::RecordAndParse(const Part& part, platform::SaxRecording& into)
{
    BeginParse();
    const ResetOnExit reset{*this};
    return ParseInflating(part, [&](platform::SaxInput& input) {
        return Finished(parse_.reader->RecordAndParse(input, into, *this));
    });
}

void CFImport::Record(std::span<const std::uint8_t> xml, platform::SaxRecording& into)
{
    if (!parse_.reader)
        parse_.reader = std::make_unique<platform::SaxReader>();
    parse_.reader->Record(xml, into);
}

void CFImport::RecordPart(const Part& part, platform::SaxRecording& into)
{
    if (!parse_.reader)
        parse_.reader = std::make_unique<platform::SaxReader>();
    ParseInflating(part, [&](platform::SaxInput& input) {
        parse_.reader->Record(input, into);
        return PartParse::Complete;
    });
}

void CFImport::ResetAfterParse()
{
    // A part that ends early must leave nothing to the next one: no handler, no text target, no
    // half-made capture.
    if (capture_.running)
        EndCapture(false);
    capture_.requested = nullptr;
    parse_.captureRequested = false;
    parse_.phase = ImportPhase::Idle;
    parse_.start = nullptr;
    parse_.currentEnd = nullptr;
    parse_.text = nullptr;
    parse_.depth = 0;
    parse_.skipDepth = 0;
    parse_.prefixes.clear();
    parse_.prefixText.clear();
    for (HandlerFrame& frame : parse_.handlers)
        frame = HandlerFrame{};
    cursor_.Bind(kUnboundNamespace, nullptr);
}

bool CFImport::IsMainPart(const Part& part) const
{
    return !package_.mainArchiveName.empty() && part.Name() == package_.mainArchiveName;
}

const std::vector<std::uint8_t>& CFImport::PartBytes(const Part& part)
{
    if (otherPartCacheName_ != part.Name() || otherPartCache_.empty()) {
        otherPartCacheName_.clear();
        const ZipStatus status = part.GetData(otherPartCache_);
        RaiseForPartStatus(status);
        if (status != ZipStatus::Ok)
            ThrowFilterError(FilterResult::ReadFailed);
        otherPartCacheName_ = part.Name();
    }
    return otherPartCache_;
}

PartParse CFImport::ParsePart(const Part& part)
{
    const PartParse result = Parse(PartBytes(part));
    // The main document must be whole: a damaged one would lose the rest of its text.
    if (IsMainPart(part) && result == PartParse::XmlError)
        ThrowFilterError(FilterResult::BadInput);
    return result;
}

// ---- The handler stack ----

void CFImport::PushHandler(ElementHandler start, ElementHandler end)
{
    parse_.handlers.at(static_cast<std::size_t>(parse_.depth)) = {parse_.start, end};
    parse_.start = start;
    parse_.skipDepth = 0;
}

void CFImport::PushChildHandler(ElementHandler start)
{
    PushHandler(start, &CFImport::PopHandler);
}

void CFImport::PopHandler()
{
    HandlerFrame& frame = parse_.handlers.at(static_cast<std::size_t>(parse_.depth));
    if (frame.savedStart != nullptr) {
        parse_.start = frame.savedStart;
        frame = HandlerFrame{};
    }
}

void CFImport::SkipChildren(ElementHandler end)
{
    parse_.handlers.at(static_cast<std::size_t>(parse_.depth)) = {parse_.start, end};
    parse_.start = nullptr;
}

const ElementFrame& CFImport::ElementAt(std::int32_t depth) const
{
    return parse_.elements.at(static_cast<std::size_t>(depth));
}

// ---- The reader's events ----

void CFImport::StartDocument()
{
    parse_.depth = 0;
    parse_.skipDepth = 0;
    parse_.names.Clear();
}

void CFImport::EndDocument()
{
    if (capture_.running)
        EndCapture(true);
    parse_.phase = ImportPhase::Idle;
    parse_.start = nullptr;
}

bool CFImport::StartElement(const platform::SaxName& name, const platform::SaxAttributes& attributes)
{
    ++parse_.depth;
    ++parse_.elementCounter;
    if (capture_.running) {
        CaptureStartElement(name, attributes);
        return true;
    }
    if (parse_.skipDepth != 0) {
        if (parse_.depth > parse_.skipDepth)
            return true;
        parse_.skipDepth = 0;
    }
    // Unless the handler pushes one, this element's children are skipped.
    parse_.skipDepth = parse_.depth;
    if (parse_.start == nullptr)
        return false;
    parse_.handled = false;

    const auto depth = static_cast<std::size_t>(parse_.depth);
    if (parse_.elements.size() < depth + 1) {
        parse_.elements.resize(depth + kStackGrowth);
        parse_.handlers.resize(depth + kStackGrowth);
    }

    const NameIdCache::Ids& ids = parse_.names.Of(name);
    parse_.element = ids.element;
    parse_.ns = ids.ns;
    parse_.unknownUri.clear();
    if (parse_.ns == kUnknownNamespace)
        parse_.unknownUri.assign(name.uri);
    ElementFrame& frame = parse_.elements[depth];
    frame.element = parse_.element;
    frame.ns = parse_.ns;
    frame.unknownUri.assign(parse_.unknownUri);

    frame.branchTaken = false;
    NotePrefixes(attributes);

    // An unknown namespace reaches no handler: the element and all its content are ignored.
    if (parse_.ns == kUnknownNamespace)
        return true;
    if (parse_.ns == NamespaceId::MarkupCompatibility) {
        OnMarkupCompatibility(attributes);
        return true;
    }
    // The document is read as it stands once its tracked changes are accepted: what was
    // inserted, or moved here, stands in the place of its container. In properties these
    // elements are empty marks, so reading them through changes nothing there.
    if (parse_.ns == NamespaceId::WordMain &&
        (parse_.element == ElementId::ins || parse_.element == ElementId::moveTo)) {
        PushChildHandler(parse_.start);
        return true;
    }
    cursor_.Bind(parse_.ns, &attributes);
    (this->*parse_.start)();
    cursor_.Bind(kUnboundNamespace, nullptr);

    if (parse_.captureRequested) {
        parse_.captureRequested = false;
        BeginCapture(name, attributes);
    }
    return true;
}

bool CFImport::EndElement(const platform::SaxName& name)
{
    if (capture_.running) {
        CaptureEndElement(name);
        if (parse_.depth > capture_.depth) {
            --parse_.depth;
            return true;
        }
        EndCapture(true);
    }
    if (parse_.skipDepth != 0 && parse_.depth >= parse_.skipDepth) {
        if (parse_.depth > parse_.skipDepth) {
            --parse_.depth;
            return true;
        }
        parse_.skipDepth = 0;
    }
    std::vector<PrefixBinding>& prefixes = parse_.prefixes;
    while (!prefixes.empty() && prefixes.back().depth >= parse_.depth) {
        parse_.prefixText.resize(prefixes.back().offset);
        prefixes.pop_back();
    }
    HandlerFrame& frame = parse_.handlers.at(static_cast<std::size_t>(parse_.depth));
    if (frame.end != nullptr) {
        const ElementHandler end = frame.end;
        frame.end = nullptr;
        parse_.currentEnd = end;
        (this->*end)();
        parse_.currentEnd = nullptr;
        if (end != &CFImport::PopHandler)
            PopHandler();
    }
    --parse_.depth;
    return true;
}

bool CFImport::WantsCharacters() const
{
    // Character data that neither a capture nor a text handler keeps is never converted.
    return capture_.running ? capture_.target != nullptr : parse_.text != nullptr;
}

bool CFImport::Characters(std::u16string_view text)
{
    if (capture_.running) {
        CaptureCharacters(text);
        return true;
    }
    if (parse_.text != nullptr && !text.empty())
        (this->*parse_.text)(text);
    return true;
}

// ---- Markup compatibility ----

void CFImport::NotePrefixes(const platform::SaxAttributes& attributes)
{
    // An element's own declarations come first among its attributes.
    for (const platform::SaxAttribute& attribute : attributes.All()) {
        const platform::SaxName& name = attribute.name;
        if (!name.local.empty() || !name.uri.empty())
            break;
        const std::u16string_view prefix = name.DeclaredPrefix();
        if (prefix.empty())
            continue; // the default namespace has no prefix to be named by
        parse_.prefixes.push_back({parse_.depth, static_cast<std::uint32_t>(parse_.prefixText.size()),
                                   static_cast<std::uint32_t>(prefix.size()),
                                   NamespaceIdOf(attribute.value)});
        parse_.prefixText.append(prefix);
    }
}

bool CFImport::IsReadNamespacePrefix(std::u16string_view prefix) const
{
    for (auto binding = parse_.prefixes.rbegin(); binding != parse_.prefixes.rend(); ++binding) {
        if (std::u16string_view(parse_.prefixText).substr(binding->offset, binding->length) == prefix)
            return binding->ns != kUnknownNamespace;
    }
    return false;
}

bool CFImport::IsChoiceReadable(const platform::SaxAttributes& attributes) const
{
    for (const platform::SaxAttribute& attribute : attributes.All()) {
        if (!attribute.name.uri.empty() || AttributeIdOf(attribute.name.local) != AttributeId::Requires)
            continue;
        // A list of prefixes, each of which must name a namespace that this filter reads.
        const std::u16string_view value = attribute.value;
        bool any = false;
        std::size_t pos = 0;
        while (pos < value.size()) {
            if (IsXmlSpace(value[pos])) {
                ++pos;
                continue;
            }
            std::size_t end = pos;
            while (end < value.size() && !IsXmlSpace(value[end]))
                ++end;
            if (!IsReadNamespacePrefix(value.substr(pos, end - pos)))
                return false;
            any = true;
            pos = end;
        }
        return any;
    }
    return false;
}

void CFImport::OnMarkupCompatibility(const platform::SaxAttributes& attributes)
{
    if (parse_.start == &CFImport::OnAlternateContentChild) {
        // A branch of alternate content: the first that this filter can read is read in the
        // place of the whole, by the handler in force where the alternate content stands; the
        // other branches are skipped with their content.
        ElementFrame& alternate = parse_.elements.at(static_cast<std::size_t>(parse_.depth - 1));
        const bool readable = parse_.element == ElementId::Fallback ||
                              (parse_.element == ElementId::Choice && IsChoiceReadable(attributes));
        if (readable && !alternate.branchTaken) {
            alternate.branchTaken = true;
            PushChildHandler(parse_.handlers.at(static_cast<std::size_t>(parse_.depth - 1)).savedStart);
        }
        return;
    }
    // Any other element of the namespace is skipped with its content.
    if (parse_.element == ElementId::AlternateContent)
        PushChildHandler(&CFImport::OnAlternateContentChild);
}

void CFImport::OnAlternateContentChild()
{
    // Only the branches count, and they are taken before any handler runs.
}

// ---- Shared dispatch ----

void CFImport::OnUnknownElement()
{
    if (parse_.ns == NamespaceId::WordMain) {
        for (const ElementId skipped : kSkippedMarkup) {
            if (parse_.element == skipped) {
                parse_.handled = true;
                return;
            }
        }
    }
    OnRangeMark();
}

void CFImport::OnBlockSdt()
{
    if (IsW(ElementId::sdtContent))
        PushChildHandler(&CFImport::OnBlockContent);
}

void CFImport::OnBlockCustomXml()
{
    if (!IsW(ElementId::customXmlPr))
        OnBlockContent();
}

void CFImport::OnParagraphSdt()
{
    if (IsW(ElementId::sdtContent))
        PushChildHandler(&CFImport::OnParagraphContent);
}

void CFImport::OnParagraphCustomXml()
{
    if (!IsW(ElementId::customXmlPr))
        OnParagraphContent();
}

void CFImport::OnTableSdt()
{
    if (IsW(ElementId::sdtContent))
        PushChildHandler(&CFImport::OnTableContent);
}

void CFImport::OnTableCustomXml()
{
    if (!IsW(ElementId::customXmlPr))
        OnTableContent();
}

void CFImport::OnRowCustomXml()
{
    if (!IsW(ElementId::customXmlPr))
        OnRowContent();
}
