// The state of one parse: the phase, the handler stack and the element being started.
#pragma once

#include "import/name_ids.h"
#include "platform/xml/sax_reader.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CFImport;

// An element handler: a member of the converter that reads the current element from the parse
// state. A start handler runs when a child element starts, an end handler when the element that
// installed it ends.
using ElementHandler = void (CFImport::*)();
// Receives character data while it is set.
using TextHandler = void (CFImport::*)(std::u16string_view text);

// Which part is being parsed; Idle between parses. A part reader refuses to start unless the
// phase is Idle.
enum class ImportPhase : std::int32_t
{
    Idle = 0,
    ContentTypes = 1,
    PackageRelationships = 2,
    PartRelationships = 3,
    Prepass = 4,
    MainPass = 5,
    Styles = 6,
    Theme = 7,
    Settings = 8,
    FontTable = 9,
    CoreProperties = 10,
    ExtendedProperties = 11,
    Numbering = 12,
};

// How the last parse ended.
enum class PartParse
{
    Complete, // the whole part was read
    XmlError, // the part is not well-formed (or declares a document type); what came before stays
    Stopped,  // an element arrived with no start handler to take it
};

// One frame per element depth: the start handler to restore and the end handler to run when the
// element at that depth ends.
struct HandlerFrame
{
    ElementHandler savedStart = nullptr;
    ElementHandler end = nullptr;
};

// One entry per open element: its name as ids, and its namespace URI when that is not in the
// table.
struct ElementFrame
{
    ElementId element = kUnknownElement;
    NamespaceId ns = kNoNamespace;
    std::u16string unknownUri;
    // Alternate content only: one of its branches has been taken.
    bool branchTaken = false;
};

// A namespace prefix declared on an open element, with the id of the namespace it names.
struct PrefixBinding
{
    std::int32_t depth = 0;
    std::uint32_t offset = 0; // the prefix in ParseState::prefixText
    std::uint32_t length = 0;
    NamespaceId ns = kUnknownNamespace;
};

struct ParseState
{
    ImportPhase phase = ImportPhase::Idle;
    PartParse lastParse = PartParse::Complete;

    // Document flags: cleared when a parse begins.
    bool rootAccepted = false;     // the part's root element was taken by its root handler
    bool bodySeen = false;         // a w:body was seen in the main document
    bool captureRequested = false; // copy the current element's subtree once its start handler returns
    bool handled = false;          // a dispatcher took the current element (cleared at every start)

    std::int32_t depth = 0;             // 1 for the root element, 0 outside it
    std::int32_t skipDepth = 0;         // the depth of the element whose children are skipped, or 0
    std::uint32_t elementCounter = 0;   // elements started in this parse, skipped ones included
    std::uint32_t paragraphCounter = 0; // the element counter at the last paragraph start

    // The element being started.
    ElementId element = kUnknownElement;
    NamespaceId ns = kUnknownNamespace;
    std::u16string unknownUri;

    NameIdCache names;

    std::vector<HandlerFrame> handlers;
    std::vector<ElementFrame> elements;
    // The prefixes declared on the open elements that were not skipped, outermost first: what
    // the Requires of an alternate-content choice names. They come from the elements' own
    // declarations, so that they are the same whatever delivers the events.
    std::vector<PrefixBinding> prefixes;
    std::u16string prefixText;
    ElementHandler start = nullptr;      // receives the next child element's start
    ElementHandler currentEnd = nullptr; // the end handler being run
    TextHandler text = nullptr;          // receives character data; none ignores it

    // The reader, made once and used for every part.
    std::unique_ptr<platform::SaxReader> reader;
    platform::SaxResult lastResult; // where the last parse stopped
};
