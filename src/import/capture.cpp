// Copying one element's subtree as XML text while the parse goes on.
#include "import/capture.h"

#include "import/cf_import.h"
#include "platform/xml/xml_tree.h"

#include <algorithm>
#include <span>
#include <utility>
#include <vector>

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

void CFImport::BeginCapture(const platform::SaxName& name)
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
    if (target == nullptr)
        return;

    // The root's start tag declares every namespace in scope, each as bound where the element
    // stands (its own declarations included): names inside, and the prefixes that attribute
    // values such as mc:Ignorable list, may use any of them. None of the element's own
    // attributes is kept.
    std::string& out = capture_.output;
    out += '<';
    AppendUtf8(out, name.qualified);
    const std::span<const platform::SaxNamespace> scope = parse_.reader->InScopeNamespaces();
    std::vector<platform::SaxNamespace>& sorted = capture_.scope;
    sorted.assign(scope.begin(), scope.end());
    // Outermost first: after a stable sort by prefix the last of each prefix is the innermost.
    std::stable_sort(
        sorted.begin(), sorted.end(),
        [](const platform::SaxNamespace& a, const platform::SaxNamespace& b) { return a.prefix < b.prefix; });
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        const platform::SaxNamespace& binding = sorted[i];
        if (i + 1 < sorted.size() && sorted[i + 1].prefix == binding.prefix)
            continue;
        // An undeclared default namespace needs no declaration in a copy that starts here.
        if (binding.uri.empty())
            continue;
        out += " xmlns";
        if (!binding.prefix.empty()) {
            out += ':';
            AppendUtf8(out, binding.prefix);
        }
        out += "=\"";
        platform::AppendEscapedUtf8(out, binding.uri, true);
        out += '"';
    }
    out += '>';
}

void CFImport::CaptureStartElement(const platform::SaxName& name, const platform::SaxAttributes& attributes)
{
    if (capture_.target == nullptr)
        return;
    std::string& out = capture_.output;
    out += '<';
    AppendUtf8(out, name.qualified);
    for (const platform::SaxAttribute& attribute : attributes.All())
        AppendAttribute(out, attribute.name.qualified, attribute.value);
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
        capture_.target->xml.swap(capture_.output);
        capture_.target->present = true;
    }
    capture_.output.clear();
    capture_.running = false;
    capture_.depth = 0;
    capture_.target = nullptr;
}
