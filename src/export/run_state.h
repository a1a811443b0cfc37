// The arguments of one export call, the exporter's flags and mode, the package being written and
// the host stream as the run reads it.
#pragma once

#include "hoststream/host_stream.h"
#include "hoststream/string_pool.h"
#include "package/opc/package.h"
#include "platform/memory.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

class CFExport;

// CFExport's flag word. The bits keep their places because the sub-exporter copies some of them
// from its parent.
enum class ExportFlag : std::uint32_t
{
    FrameShapeTypeWritten = 1u << 3, // the VML shape type of picture frames is in the document
    InTableCell = 1u << 4,           // the text walk is inside a table cell
    FieldResultHidden = 1u << 5,     // characters of a field result that is not written
    FieldOpen = 1u << 6,             // a w:fldChar "begin" awaits its "end"
};

// What the exporter is writing; section properties belong to the main text alone.
enum class ExportMode : std::uint32_t
{
    MainText = 0,
    Styles = 1, // the styles part, whose paragraph formats belong to no text
    HeadersFooters = 2,
    Frame = 6,      // a sub-exporter's text frame
    FrameKind1 = 7, // a sub-exporter's frame of kind 1: one in a header or footer
};

// A text frame's nested host stream, as the object writer hands it to a sub-exporter.
struct ExportFrameStream
{
    std::span<const std::uint8_t> stream;   // from its 14-byte header to the end of the nested stream
    std::span<const std::uint8_t> settings; // the S bytes of its compact settings record; may be empty
};

// The options record's fields that the export reads; the layout is the public header's.
struct ExportOptions
{
    const std::uint8_t* record = nullptr; // null when absent or not readable for 450 bytes
};

struct ExportRunState
{
    // ---- Arguments ----
    platform::MemoryHandle hostStream = platform::kNoMemory; // none in a sub-exporter
    platform::FileHandle outputFile = platform::kNoFile;     // kNoFile: hand back a memory handle
    platform::MemoryHandle* outputGlobal = nullptr;
    ExportOptions options;
    std::uint32_t* outputSize = nullptr;

    // ---- Sub-exporter ----
    CFExport* parent = nullptr;
    const ExportFrameStream* subStream = nullptr;

    std::uint32_t flags = 0; // ExportFlag bits

    // ---- The finished archive, owned until it is handed to the host ----
    platform::MemoryHandle packageBytes = platform::kNoMemory;
    std::uint32_t packageSize = 0;

    // ---- Package; none in a sub-exporter ----
    std::unique_ptr<CFPackage> package;
    CFPackagePart* documentPart = nullptr;
    CFXmlDocument* document = nullptr;
    // The w:body of the main document while it is written: its finished paragraphs and tables are
    // compressed and freed as the walk moves past them.
    CFXmlNode* streamedBody = nullptr;

    // ---- Host stream ----
    const std::uint8_t* hostData = nullptr; // the locked host stream; null when not locked
    std::span<const std::uint8_t> stream;   // the host stream, or the sub-stream
    HostStreamLayout layout;
    HostStreamHeader header;
    std::uint32_t version = 0;
    ExportMode mode = ExportMode::MainText;
    std::u16string title;

    // Texts the export gathers (list level texts); "." is always in it.
    CFStringPool stringPool;
};

constexpr bool HasFlag(std::uint32_t flags, ExportFlag flag)
{
    return (flags & static_cast<std::uint32_t>(flag)) != 0;
}
