// Copying one element's subtree as XML text while the parse goes on.
#include "import/capture.h"

#include "frame/text_utils.h"
#include "import/cf_import.h"
#include "platform/xml/xml_tree.h"

#include <string_view>
#include <utility>

void AppendUtf8(std::string& out, std::u16string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t code = text[i];
        if (code >= 0xD800 && code <= 0xDFFF) {
            const bool paired =
                code <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
            if (paired) {
                code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
                ++i;
            } else {
                code = 0xFFFD;
            }
        }
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
}

namespace {

constexpr std::u16string_view kMarkupCompatibilityUri =
    u"http://schemas.openxmlformats.org/markup-compatibility/2006";

void AppendAttribute(std::string& out, std::u16string_view qualified, std::u16string_view value)
{
    out += ' ';
    AppendUtf8(out, qualified);
    out += "=\"";
    platform::AppendEscapedUtf8(out, value, true);
    out += '"';
}

} // namespace

void CFImport::RequestCapture(CapturedText* into)
{
    parse_.captureRequested = true;
    capture_.requested = into;
}

void CFImport::BeginCapture(const platform::SaxName& name, const platform::SaxAttributes& attributes)
{
    CapturedText* target = std::exchange(capture_.requested, nullptr);
    if (capture_.running || !parse_.reader)
        return;
    // Only the main document and its headers and footers keep text-box content: a text box
    // inside a text box is passed over and dropped.
    if (stories_.kind != StoryKind::Main && stories_.kind != StoryKind::HeaderFooter)
        target = nullptr;
    capture_.running = true;
    capture_.depth = parse_.depth;
    capture_.target = target;
    capture_.output.clear();
    capture_.prefixes.clear();
    if (target == nullptr)
        return;

    // None of the root's own attributes is kept, but its declarations are: they join the ones
    // that the copy turns out to need, written when it ends.
    std::string& out = capture_.output;
    out += '<';
    AppendUtf8(out, name.qualified);
    capture_.declarationsAt = out.size();
    out += '>';
    NotePrefix(name.qualified, true);
    for (const platform::SaxAttribute& attribute : attributes.All()) {
        if (attribute.name.local.empty())
            NotePrefix(attribute.name.DeclaredPrefix(), false);
    }
}

void CFImport::NotePrefix(std::u16string_view name, bool qualified)
{
    if (qualified) {
        // A name without a prefix stands in the default namespace; an attribute's, in none.
        const std::size_t colon = name.find(u':');
        name = colon == std::u16string_view::npos ? std::u16string_view{} : name.substr(0, colon);
    }
    if (capture_.prefixes.find(name) == capture_.prefixes.end())
        capture_.prefixes.emplace(name);
}

// The prefixes that a markup-compatibility attribute lists (qualified names or bare prefixes),
// as an mc:Ignorable or the Requires of an mc:Choice does.
void CFImport::NoteListedPrefixes(std::u16string_view value)
{
    std::size_t at = 0;
    while (at < value.size()) {
        while (at < value.size() && IsXmlSpace(value[at]))
            ++at;
        std::size_t end = at;
        while (end < value.size() && !IsXmlSpace(value[end]))
            ++end;
        if (end > at) {
            const std::u16string_view token = value.substr(at, end - at);
            NotePrefix(token.substr(0, token.find(u':')), false);
        }
        at = end;
    }
}

void CFImport::CaptureStartElement(const platform::SaxName& name, const platform::SaxAttributes& attributes)
{
    if (capture_.target == nullptr)
        return;
    std::string& out = capture_.output;
    out += '<';
    AppendUtf8(out, name.qualified);
    NotePrefix(name.qualified, true);
    const bool compatibilityElement = name.uri == kMarkupCompatibilityUri;
    for (const platform::SaxAttribute& attribute : attributes.All()) {
        AppendAttribute(out, attribute.name.qualified, attribute.value);
        if (attribute.name.local.empty())
            continue; // a declaration, which the copy keeps where it stands
        if (attribute.name.qualified.find(u':') != std::u16string_view::npos)
            NotePrefix(attribute.name.qualified, true);
        if (attribute.name.uri == kMarkupCompatibilityUri ||
            (compatibilityElement && attribute.name.qualified == u"Requires"))
            NoteListedPrefixes(attribute.value);
    }
    out += '>';
}

void CFImport::CaptureEndElement(const platform::SaxName& name)
{
    if (capture_.target == nullptr)
        return;
    std::string& out = capture_.output;
    out += "</";
    AppendUtf8(out, name.qualified);
    out += '>';
}

void CFImport::CaptureCharacters(std::u16string_view text)
{
    if (capture_.target != nullptr)
        platform::AppendEscapedUtf8(capture_.output, text, false);
}

void CFImport::EndCapture(bool complete)
{
    if (complete && capture_.target != nullptr) {
        // While the root ends, the bindings in scope are those where it started, its own
        // included. In prefix order, the default namespace first; one undeclared (xmlns="")
        // needs no declaration in a copy that starts here, nor does a prefix bound nowhere
        // around the root (it is declared inside, where it is used).
        std::string declarations;
        for (const std::u16string& prefix : capture_.prefixes) {
            std::u16string_view uri;
            if (!parse_.reader->FindNamespace(prefix, uri) || uri.empty())
                continue;
            declarations += " xmlns";
            if (!prefix.empty()) {
                declarations += ':';
                AppendUtf8(declarations, prefix);
            }
            declarations += "=\"";
            platform::AppendEscapedUtf8(declarations, uri, true);
            declarations += '"';
        }
        capture_.output.insert(capture_.declarationsAt, declarations);
        capture_.target->xml.swap(capture_.output);
        capture_.target->present = true;
    }
    capture_.output.clear();
    capture_.prefixes.clear();
    capture_.running = false;
    capture_.depth = 0;
    capture_.target = nullptr;
}
