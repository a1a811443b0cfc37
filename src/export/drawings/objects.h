// State of the object writer: one record for every picture, embedded object and text frame of
// the stories, made before any part is written, and the counters behind part names, drawing ids,
// shape numbers and z-orders.
#pragma once

#include "export/document.h"
#include "export/run_state.h"
#include "hoststream/records.h"
#include "package/opc/package.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

enum class ExportObjectKind : std::int32_t
{
    None = -1, // kept only so that the objects after it keep their places
    Picture = 0,
    TextFrame = 1,
    OleObject = 2,
};

// ObjectHeader::wrap
enum class ExportWrap : std::uint16_t
{
    TopAndBottom = 2,
    Square = 3,
};

// Placement and lock bits of an object's flags (ObjectFlag), and the two the writer adds.
enum class ExportObjectFlag : std::uint16_t
{
    PlaceLeft = 0x2,
    PlaceRight = 0x4,
    PlaceCenter = 0x8,
    BehindText = 0x20,
    NoMove = 0x100,
    NoResize = 0x200,
    HiddenAnchor = 0x4000,
};
constexpr bool HasFlag(std::uint16_t flags, ExportObjectFlag flag)
{
    return (flags & static_cast<std::uint16_t>(flag)) != 0;
}

enum class DistanceSide : std::uint8_t
{
    Left = 0,
    Top = 1,
    Right = 2,
    Bottom = 3,
};

// What every object record begins with: where it stands and how large it is.
struct ObjectHeader
{
    bool floating = false;     // anchored to a paragraph start rather than standing in the line
    bool pageRelative = false; // the page background
    std::uint16_t flags = 0;   // ExportObjectFlag bits
    std::uint16_t scaleX = 0;  // percent; 0 = not scaled
    std::uint16_t scaleY = 0;
    std::int32_t width = 0; // twips, before scaling
    std::int32_t height = 0;
    std::uint16_t wrap = 0;           // ExportWrap; other values: none
    std::uint16_t anchorPosition = 0; // the paragraph start a floating object belongs to
    std::int32_t x = 0;               // twips from the anchor, without the left and top distances
    std::int32_t y = 0;
    std::uint16_t distances[4] = {}; // by DistanceSide, twips
    // The story that holds the object: the main text (0, all bits set), or a header or footer by
    // its record position and slot; and the text block within it.
    TextRange range{0, 0xFFFFFFFF};
    const std::uint8_t* block = nullptr;
    ExportObjectKind kind = ExportObjectKind::None;
};

struct ExportPictureRecord
{
    CFRIdOwner ids{1};
    std::u16string linkName; // empty for an embedded picture
    CFUri target;            // the media part, or the link as an external target
};

struct ExportOleRecord
{
    CFRIdOwner ids{2}; // the preview picture, the object
    CFUri preview;     // the OLEImage part
    CFUri object;      // the OLEObject part
    std::u16string progId;
    bool converted = false; // false: the object's archive was not recognised
};
inline constexpr std::size_t kOlePreviewId = 0;
inline constexpr std::size_t kOleObjectId = 1;

struct ExportObject;

// A text block of a story: the walk meets the same block bytes once for each header or footer
// record that uses them.
struct ObjectBlockKey
{
    const std::uint8_t* block = nullptr;
    TextRange range;

    bool operator==(const ObjectBlockKey& other) const
    {
        return block == other.block && range.start == other.range.start && range.end == other.range.end;
    }
};
struct ObjectBlockKeyHash
{
    std::size_t operator()(const ObjectBlockKey& key) const
    {
        const auto address = reinterpret_cast<std::uintptr_t>(key.block);
        return std::hash<std::uintptr_t>{}(address ^ (std::uintptr_t{key.range.start} << 8) ^
                                           (std::uintptr_t{key.range.end} << 3));
    }
};

// The records of one story kind (or of one frame), in the order in which the text walk meets
// them, and the next one to write.
struct ExportObjectList
{
    std::vector<ExportObject> records;
    std::size_t next = 0;
    // Where the records of each text block begin, by the block's key.
    std::unordered_map<ObjectBlockKey, std::size_t, ObjectBlockKeyHash> blockStarts;
};

struct ExportFrameNode
{
    // The frame's nested host stream and its compact settings record.
    ExportFrameStream stream;
    std::uint16_t blockCount = 0;
    const DocumentSettingsHead* settings = nullptr;
    // The inline objects of the frame's story; a frame keeps no floating objects of its own.
    ExportObjectList inlineObjects;
};

struct ExportObject
{
    ObjectHeader head;
    std::variant<std::monostate, ExportPictureRecord, ExportOleRecord, ExportFrameNode> body;

    ExportPictureRecord* Picture() { return std::get_if<ExportPictureRecord>(&body); }
    ExportOleRecord* Ole() { return std::get_if<ExportOleRecord>(&body); }
    ExportFrameNode* Frame() { return std::get_if<ExportFrameNode>(&body); }
    const ExportFrameNode* Frame() const { return std::get_if<ExportFrameNode>(&body); }
};

struct ExportObjectCounters
{
    std::uint32_t images = 0;
    std::uint32_t oleObjects = 0; // shared by an object's part and its preview's part
    std::uint32_t drawingIds = 0;
    std::uint32_t oleShapes = 0;
    std::uint32_t pictureZ = 1000000;
    std::uint32_t textBoxZ = 1;
};

struct ExportObjectState
{
    // By story kind: 0 the main text, 1 headers and footers.
    ExportObjectList inlineObjects[2];
    ExportObjectList floatingObjects[2];
    // The page background, a frame that stands once at the start of the main text.
    ExportObject background;
    bool hasBackground = false;
    ExportObjectCounters counters; // a sub-exporter uses its parent's
    // The relationships made for records, by the part they stand in: a part's own list is not
    // searched once for every picture. A sub-exporter uses its parent's.
    std::unordered_map<const void*, std::unordered_set<std::uint32_t>> related;
    // In a sub-exporter: its frame's objects.
    ExportFrameNode* frame = nullptr;
    // The range of the story whose paragraph is being written.
    TextRange currentRange{0, 0xFFFFFFFF};
};
