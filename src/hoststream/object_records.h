// Records of a text block that carry pictures, embedded objects and text boxes: the inline
// object item, the floating object record, the picture sub-head and the embedded-object archive.
#pragma once

#include "frame/endian.h"

#include <cstdint>

enum class ObjectKind : std::uint16_t
{
    Picture = 0x8000,
    OleObject = 0x8001,
    TextBox = 0x8007,
};

// Object flags of an item head and of a floating record.
enum class ObjectFlag : std::uint16_t
{
    PlaceLeft = 0x2,
    PlaceRight = 0x4,
    PlaceCenter = 0x8,
    NoMove = 0x100,
    NoResize = 0x200,
    OleObject = 0x4000,
};

// Head of one inline object item; the payload follows.
struct ObjectItemHead
{
    Le32 kind;   // ObjectKind
    Le16 flags;  // ObjectFlag
    Le16 scaleX; // percent
    Le16 scaleY;
    Le16 width; // twips
    Le16 height;
    Le16 reserved14;
    Le32 payloadSize;

    std::uint64_t PayloadSize() const { return payloadSize; }
};
static_assert(sizeof(ObjectItemHead) == 20);

// ObjectRecord::wrapFlags
enum class ObjectWrap : std::uint16_t
{
    Around = 0x1, // set unless the object wraps top and bottom
    Floating = 0x2,
};

// One floating object of a block; the payload follows.
struct ObjectRecord
{
    Le32 reserved0;
    Le16 kind;      // ObjectKind
    Le16 wrapFlags; // ObjectWrap
    Le16 anchorPosition;
    LeI32 x; // twips from the left edge of the text column, less the left wrap distance
    LeI32 y; // from the top of the anchor paragraph, less the top wrap distance
    Le32 width;
    Le32 height;
    Le16 scaleX;
    Le16 scaleY;
    Le16 flags; // ObjectFlag
    Le16 leftDistance;
    Le16 topDistance;
    Le16 rightDistance;
    Le16 bottomDistance;
    std::uint8_t reserved40[16]{};
    Le32 payloadSize;

    std::uint64_t PayloadSize() const { return payloadSize; }
};
static_assert(sizeof(ObjectRecord) == 60);

inline constexpr std::uint16_t kPictureSubHeadTag = 220;

// Starts the payload of a picture.
struct PictureSubHead
{
    Le16 reserved0;
    Le16 tag; // kPictureSubHeadTag
    Le32 payloadSize;
    Le16 scaleX;
    Le16 reserved10;
    Le32 reserved12;
    Le16 linkNameLength; // bytes of the 8-bit link name; 0 for an embedded picture
    Le16 reserved18;
    char fileType[4]{}; // three letters and a NUL for an embedded picture
};
static_assert(sizeof(PictureSubHead) == 24);

// Head of the archive that carries an embedded object's storage. The storage follows, then four
// u32: two zeros and the object's width and height in screen pixels, which archiveSize leaves out.
struct CQzobjItem
{
    Le32 archiveSize; // storage size + 42
    Le16 marker;      // 0xFFFF
    Le16 reserved6;
    Le16 classNameLength; // 10
    char className[10]{}; // the class name, without terminator
    std::uint8_t reserved20{};
    std::uint8_t one21{};
    Le16 reserved22;
    Le32 objectNumber; // 1 for the first object of a conversion
    Le32 one28;
    Le16 reserved32;
    Le16 one34;
    Le16 reserved36;
    Le32 storageSize;
};
static_assert(sizeof(CQzobjItem) == 42);

inline constexpr char kObjectArchiveClass[10] = {'C', 'Q', 'z', 'o', 'b', 'j', 'I', 't', 'e', 'm'};
inline constexpr std::uint16_t kObjectArchiveMarker = 0xFFFF;
