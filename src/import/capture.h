// Subtree capture: the XML of one element and everything inside it, copied as UTF-8 text while the
// parse goes on. A text box's content is captured this way during the main pass and parsed later
// as a story of its own, so the copy must parse again alone: its root declares every namespace
// in scope that the copied names use, wherever it was declared, and its descendants keep their
// attributes and declarations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

// Where a finished capture goes. The requester owns it and keeps it in place until the captured
// element has ended (no handler runs while a capture runs, so nothing can move it).
struct CapturedText
{
    std::string xml;      // UTF-8, without an XML declaration
    bool present = false; // set when a whole subtree was copied into xml
};

struct CaptureState
{
    bool running = false;
    std::int32_t depth = 0;            // depth of the captured element
    CapturedText* target = nullptr;    // null: the capture is made and dropped
    CapturedText* requested = nullptr; // the target named by the last request
    std::string output;                // the copy after its root's start tag
    std::u16string root;               // the captured element's qualified name

    // The prefixes that the copied element and attribute names use ("" for the default
    // namespace), in the order first met; the set only finds them again.
    struct PrefixHash
    {
        using is_transparent = void;
        std::size_t operator()(std::u16string_view text) const
        {
            return std::hash<std::u16string_view>{}(text);
        }
    };
    std::vector<std::u16string> prefixes;
    std::unordered_set<std::u16string, PrefixHash, std::equal_to<>> prefixSet;
    std::string head; // scratch: the root's start tag
};

// Writes an XML escape of UTF-16 text as UTF-8: &, < and > in text; &, <, " and the white space
// that attribute normalisation would lose in attribute values.
void AppendEscapedText(std::string& out, std::u16string_view text);
void AppendEscapedAttribute(std::string& out, std::u16string_view value);
// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
void AppendUtf8(std::string& out, std::u16string_view text);
