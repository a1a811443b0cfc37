// The drawings of an import: one DrawingObject for every picture, shape, group and text box met in
// any story, the embedded objects that shapes present, the picture and object items that carry
// their bytes, and the state that the DrawingML and VML readers share.
//
// Who does what: drawingml.cpp and vml.cpp read the elements and build objects and items;
// drawing_model.cpp holds the record operations and the object list; the picture items
// (LoadPicturePart, SizeObjectItems, WriteObjectItems) and the layout of floating objects at
// output time are written against the records below.
//
// Everything is addressed by index: the lists grow while text boxes are read after their story,
// so no pointer into them is kept across a parse.
#pragma once

#include "frame/position_index.h"
#include "frame/shared_buffer.h"
#include "hoststream/story.h"
#include "import/capture.h"
#include "import/package_state.h"
#include "package/xml/vocabulary.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// ---- Drawing objects ----

enum class DrawingFlag : std::uint32_t
{
    Group = 0x1,
    Ignored = 0x8,           // dropped: stays in the list and is skipped by every later step
    BegunInTable = 0x10,     // begun at the top level while a table of its story was open
    PlacedInline = 0x20,     // stands where an inline object would
    Stroked = 0x80,          // set by default
    LayoutInCell = 0x100,    //
    NoWrap = 0x200,          // wp:wrapNone, w10:wrap of type none
    TopAndBottom = 0x400,    // top-and-bottom wrapping
    Filled = 0x800,          // set by default
    TextBoxContent = 0x8000, // `textBox` holds the captured content of its text box
    SimplePosition = 0x10000,
    Child = 0x20000,        // a member of another object
    DirectShape = 0x40000,  // a VML shape standing directly in its w:pict or w:object
    WrapGiven = 0x80000,    // a w10:wrap element was read
    TextBoxOnly = 0x100000, // a shape read for its text box alone, dropped without one
};

inline constexpr std::uint32_t operator|(DrawingFlag a, DrawingFlag b)
{
    return static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b);
}

enum class DrawingKind : std::uint32_t
{
    Shape = 0,   // a shape or text box
    Picture = 1, // its item holds picture bytes
};

// Alignment of an object against its base; the same codes serve both directions.
enum class DrawingAlign : std::uint32_t
{
    None = 0,
    Start = 1, // left or top
    Center = 2,
    End = 3, // right or bottom
    Inside = 4,
    Outside = 5,
};

// What an object is positioned against.
enum class DrawingBase : std::uint32_t
{
    Margin = 0,
    Page = 1,
    Text = 2,      // the column horizontally, the paragraph vertically
    Character = 3, // the character horizontally, the line vertically
};

// Shape types with a meaning of their own here.
inline constexpr std::uint32_t kRectangleShape = 1;
inline constexpr std::uint32_t kTextBoxShape = 24;
inline constexpr std::uint32_t kPictureFrameShape = 75;
inline constexpr std::uint32_t kStandaloneTextBoxShape = 202; // a v:textbox written on its own
inline constexpr std::uint32_t kShapeTypeLimit = 203;         // o:spt values from here are refused

inline constexpr std::uint32_t kNoFill = 0x80000000;

inline constexpr std::int32_t kTwipsPerInch = 1440;
// A header or footer leaves out a drawing at least this tall: it would cover the page.
inline constexpr std::int64_t kMaxHeaderObjectHeight = 5760;

// The placement bits that the floating layout writes into the host's object record.
enum class DrawingPlacement : std::uint32_t
{
    Left = 2,
    Right = 4,
    Center = 8,
};

// One drawing. Lengths are twips. While a shape is read `right` and `bottom` hold its width and
// height; its end turns them into edges. For the members of a VML group the frame is in the
// group's coordinate units until the group places them.
struct DrawingObject
{
    std::uint32_t flags = DrawingFlag::Stroked | DrawingFlag::Filled;
    DrawingKind kind = DrawingKind::Shape;
    std::uint32_t shapeType = 0;
    std::uint32_t level = 1;  // 1 for an object without a parent
    std::uint32_t parent = 0; // 0-based index of the parent, when level > 1
    // 1-based into the text-box block list, and how many blocks the text box has there.
    std::uint32_t firstTextBoxBlock = 0;
    std::uint32_t textBoxBlockCount = 0;
    std::uint32_t item = 0; // 1-based into the anchored item list, 0 for none
    std::int32_t left = 0;  // the frame
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    // A group's coordinate rectangle: its origin and origin + coordinate size, set at its end.
    std::int32_t groupLeft = 0;
    std::int32_t groupTop = 0;
    std::int32_t groupRight = 0;
    std::int32_t groupBottom = 0;
    std::int32_t insetLeft = 144;
    std::int32_t insetTop = 72;
    std::int32_t insetRight = 144;
    std::int32_t insetBottom = 72;
    std::int32_t distLeft = 180; // wrap distances
    std::int32_t distTop = 0;
    std::int32_t distRight = 180;
    std::int32_t distBottom = 0;
    std::int32_t textWidth = 0; // what the text box's text may take
    std::uint32_t fillColor = kNoFill;
    std::int32_t strokeWeight = 15;
    DrawingAlign hAlign = DrawingAlign::None;
    DrawingBase hBase = DrawingBase::Text;
    DrawingAlign vAlign = DrawingAlign::None;
    DrawingBase vBase = DrawingBase::Text;
    std::u16string id;
    std::int32_t originX = 0; // VML coordinate space
    std::int32_t originY = 0;
    std::int32_t coordWidth = 1000;
    std::int32_t coordHeight = 1000;
    CapturedText textBox;
    std::size_t sectionIndex = 0;     // the section in force where the object was begun
    std::uint32_t anchorPosition = 0; // 1-based story position of the anchor
    std::uint32_t placement = 0;      // DrawingPlacement bits
    std::int32_t absoluteX = 0;
    std::int32_t absoluteY = 0;

    bool Has(DrawingFlag flag) const { return (flags & static_cast<std::uint32_t>(flag)) != 0; }
    void Set(DrawingFlag flag) { flags |= static_cast<std::uint32_t>(flag); }
    void Clear(DrawingFlag flag) { flags &= ~static_cast<std::uint32_t>(flag); }
    void Set(DrawingFlag flag, bool on) { on ? Set(flag) : Clear(flag); }
    bool IsGroup() const { return Has(DrawingFlag::Group); }
    bool IsIgnored() const { return Has(DrawingFlag::Ignored); }

    // Back to the defaults.
    void Reset() { *this = DrawingObject{}; }
    // A shape that names a shape type takes over the template's content, wrapping and fill;
    // its frame, insets, position, id and nesting stay its own.
    void Merge(const DrawingObject& type);
};

// The first drawing object with an id among those that the open VML container made, found
// through an index that takes in the objects added since it was last asked, and starts again with
// every container. While a container is open its objects are only added to, and whenever an
// object is looked for, those before it are complete: their ids are final.
class ContainerIdIndex
{
public:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    void Restart(std::size_t start)
    {
        first_.Clear();
        start_ = scanned_ = start;
    }
    // The 0-based position of the first object from the container's start with that id, or kNone.
    std::size_t Find(const std::vector<DrawingObject>& objects, std::u16string_view id);

private:
    PositionIndex<std::u16string_view> first_; // positions into the object list
    std::size_t start_ = 0;
    std::size_t scanned_ = 0;
};

// ---- Embedded objects ----

enum class OleEntryType : std::int32_t
{
    Other = -1,
    Embed = 0,
    Link = 1,
};

enum class OleEntryAspect : std::int32_t
{
    Other = -1,
    Content = 0,
    Icon = 1,
};

// One accepted o:OLEObject: an embedded, content-aspect object of an internal package part.
struct OleObjectEntry
{
    std::u16string shapeId;
    OleEntryType type = OleEntryType::Other;
    OleEntryAspect aspect = OleEntryAspect::Other;
    RelationshipType relationship = kNoId<RelationshipType>;
    std::u16string partName; // the compound file's part
};

// ---- Picture and object items ----

enum class ItemKind : std::uint32_t
{
    Picture = 0,
    OleStorage = 2, // data holds the object's compound storage with its preview
};

enum class ItemFlag : std::uint32_t
{
    NoMove = 0x8,
    NoResize = 0x10,
    UnknownFormat = 0x20, // the link name is "Unknown Format"
};

inline constexpr std::u16string_view kUnknownFormatName = u"Unknown Format";
inline bool IsUnknownFormatName(std::u16string_view name)
{
    return name == kUnknownFormatName;
}

// A picture or embedded object: where its bytes come from and, once written, the bytes. Inline
// items live in their story's item list (the base's `position` is the 1-based position of their
// U+0001); floating ones in the anchored item list, with `position` the anchor's.
class ImportObjectItem final : public StoryInlineItem
{
public:
    // The placeable header that a Windows metafile part may start with (22 bytes).
    std::array<std::uint8_t, 22> placeable{};
    std::u16string linkName; // an external target, or "Unknown Format"
    std::u16string partName; // the absolute name of the part that holds the bytes
    CFSharedBuffer data;     // the item's own bytes, when it has any
    std::uint32_t size = 0;  // bytes of the picture (or of the storage, for kind OleStorage)
    ItemKind kind = ItemKind::Picture;
    ContentTypeIndex contentType = kNoId<ContentTypeIndex>;
    std::uint32_t width = 0; // twips; 0 when unknown
    std::uint32_t height = 0;
    std::uint32_t scaleX = 100; // percent
    std::uint32_t scaleY = 100;
    std::uint32_t oleEntry = 0; // 1-based into the embedded-object entries, 0 for none
    std::uint32_t flags = 0;    // ItemFlag

    bool Has(ItemFlag flag) const { return (flags & static_cast<std::uint32_t>(flag)) != 0; }
    void Set(ItemFlag flag, bool on)
    {
        on ? flags |= static_cast<std::uint32_t>(flag) : flags &= ~static_cast<std::uint32_t>(flag);
    }

    // Empty again for the next picture element; the content type stays.
    void Reset()
    {
        const ContentTypeIndex type = contentType;
        *this = ImportObjectItem{};
        contentType = type;
    }
    // After the item has been written: the bytes and names go, the rest stays.
    void Clear()
    {
        data.Release();
        linkName.clear();
        partName.clear();
        kind = ItemKind::Picture;
        width = height = 0;
        oleEntry = 0;
        scaleX = scaleY = 100;
    }
};

// ---- The state of the drawing being read ----

enum class DrawingStateBit : std::uint32_t
{
    Hidden = 2,
    NoMove = 8,
    NoResize = 16,
};

struct DrawingState
{
    std::u16string hyperlink;      // a:hlinkClick target, resolved
    std::uint32_t extentWidth = 0; // wp:extent, twips
    std::uint32_t extentHeight = 0;
    std::uint32_t bits = 0; // DrawingStateBit

    bool Has(DrawingStateBit bit) const { return (bits & static_cast<std::uint32_t>(bit)) != 0; }
    void Set(DrawingStateBit bit, bool on)
    {
        on ? bits |= static_cast<std::uint32_t>(bit) : bits &= ~static_cast<std::uint32_t>(bit);
    }
    void Reset() { *this = DrawingState{}; }
};

// AnchorRecord::flags
inline constexpr std::uint32_t kAnchorDone = 0x1;    // written, or dropped
inline constexpr std::uint32_t kAnchorStacked = 0x2; // took part in the vertical stacking

// The sizes of the lists when a w:pict or w:object began, so that its end can cut them back.
struct VmlContainerMark
{
    std::size_t anchors = 0;
    std::size_t objects = 0;
    std::size_t items = 0;
    std::size_t textBoxBlocks = 0;
    std::size_t oleEntries = 0;
};

// The drawings of all stories, kept until the output is written, with the blocks of their text
// boxes and the items of their pictures.
struct DrawingList
{
    std::vector<DrawingObject> objects;
    std::uint32_t current = 0;      // 1-based into objects; 0 when no object is current
    std::uint32_t textBoxOwner = 0; // 1-based: the object whose text box is being read, else 0
    std::vector<TextBlockRecord> textBoxBlocks;

    // v:shapetype templates; while one is read it is current instead of `current`.
    std::vector<DrawingObject> shapeTypes;
    bool insideShapetype = false;

    std::vector<OleObjectEntry> oleEntries;
    std::vector<ImportObjectItem> anchoredItems;
    ImportObjectItem currentItem; // the item being filled
    DrawingState state;
    bool anchorOpen = false; // a wp:anchor is being read, and its object is current

    VmlContainerMark container; // saved at the start of the open w:pict or w:object
    bool insideObject = false;  // a w:object is being read
    std::int32_t dxaOrig = 0;   // the size w:object says it was made at, twips
    std::int32_t dyaOrig = 0;
    std::uint32_t objectsWritten = 0; // embedded objects written so far, for their numbers

    // The text of the wp:align or wp:posOffset being read, and which one it is.
    std::u16string positionText;
    bool positionVertical = false;
    bool positionIsOffset = false;

    // By shape id, the first OLE entry that the latest container to make one with that id made.
    PositionIndex<std::u16string_view> oleEntryById;
    // The open container's drawing objects by id, the first of each.
    ContainerIdIndex objectById;
    // First entries by id of the shape types, which are never cut back.
    FirstIndexMap shapeTypeById;
    // Shape types that hold an item, in the order of their items, so that cutting the item list
    // back clears the indexes it leaves dangling.
    std::vector<std::size_t> shapeTypesWithItems;

    // The Override entries by part name, made when a picture first asks for a content type.
    FirstIndexMap overrideByName;
    bool overridesIndexed = false;

    DrawingObject* Current()
    {
        if (insideShapetype)
            return shapeTypes.empty() ? nullptr : &shapeTypes.back();
        return current == 0 || current > objects.size() ? nullptr : &objects[current - 1];
    }
    DrawingObject* At(std::uint32_t index) // 1-based
    {
        return index == 0 || index > objects.size() ? nullptr : &objects[index - 1];
    }
    ImportObjectItem* Item(std::uint32_t index) // 1-based into anchoredItems
    {
        return index == 0 || index > anchoredItems.size() ? nullptr : &anchoredItems[index - 1];
    }
};
