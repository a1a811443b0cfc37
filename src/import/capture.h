// Subtree capture: the XML of one element and everything inside it, copied as UTF-8 text while the
// parse goes on. A text box's content is captured this way during the main pass and parsed later
// as a story of its own, so the copy must parse again alone: its root declares, as bound where the
// copied element stands, every prefix that a name inside uses or that a markup-compatibility
// attribute inside lists, and its own declarations; its descendants keep their attributes and
// declarations. The bindings in scope that nothing inside uses are left out, so that a copy costs
// what the subtree holds, not what the document declared around it.
#pragma once

#include "platform/xml/sax_reader.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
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
    std::string output;                // the copy so far, from its root's start tag on
    std::size_t declarationsAt = 0;    // where in output the root's declarations go
    // The prefixes (the default namespace as an empty one) that the copy may need declared.
    std::set<std::u16string, std::less<>> prefixes;
};

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
void AppendUtf8(std::string& out, std::u16string_view text);
