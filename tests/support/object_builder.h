// Pictures, embedded objects and text frames for hand-built host streams: their payloads, their
// inline items and floating records, and their insertion into a block that is already built.
//
//     BuiltHostStream stream = OneBlock({u"A\u0001B"}).Build();
//     AddBlockObjects(stream, MainBlock(stream, 0), {InlineItem(ObjectKind::Picture,
//     MakePicturePayload("png", png))});
//
// An inline item needs its U+0001 in the block's text; a floating record names the position of
// the paragraph start it is anchored to.
#pragma once

#include "host_stream_builder.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// An embedded picture of the host's file type ("png", "jpeg", ...); `shift` is the sub-head's
// offset word that moves the file on.
Bytes MakePicturePayload(std::string_view type, std::span<const std::uint8_t> file, std::int16_t shift = 0);
// A linked picture: the 8-bit name, then (unless empty) the UTF-16 name.
Bytes MakeLinkedPicturePayload(std::string_view name8, std::u16string_view name16);
// The archive of an embedded object's storage, as the host writes it (first word: payload - 4)
// or as the import does (first word: storage + 42, and a 16-byte tail).
enum class ArchiveForm
{
    Host,
    Import,
};
Bytes ObjectArchive(std::span<const std::uint8_t> storage, ArchiveForm form);
// A text frame's nested stream: `stream` built without sections; its settings head gets the
// frame's insets, fill and line width.
Bytes FramePayload(const BuiltHostStream& stream, const std::int16_t (&insets)[4], std::uint32_t fill,
                   std::uint16_t lineWidth);

struct InlineGeometry
{
    std::uint16_t flags = 0;
    std::uint16_t scaleX = 100;
    std::uint16_t scaleY = 100;
    std::uint16_t width = 1440;
    std::uint16_t height = 720;
};
Bytes InlineItem(ObjectKind kind, std::span<const std::uint8_t> payload, const InlineGeometry& geometry = {});

struct FloatingGeometry
{
    std::uint16_t wrap = 3; // square
    std::uint16_t anchorPosition = 1;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t width = 1440;
    std::uint32_t height = 720;
    std::uint16_t scaleX = 100;
    std::uint16_t scaleY = 100;
    std::uint16_t flags = 0;
    std::uint16_t distances[4] = {}; // left, top, right, bottom
};
Bytes FloatingRecord(ObjectKind kind, std::span<const std::uint8_t> payload,
                     const FloatingGeometry& geometry = {});

// Where a block stands in a built stream: its offset, and the section entry that holds it (for
// a header or footer) whose size grows with it.
struct BlockPlace
{
    std::size_t offset = 0;
    std::size_t entryOffset = 0; // 0: a block of the main story
};
BlockPlace MainBlock(const BuiltHostStream& stream, std::size_t index);
// The block of a section entry's story.
BlockPlace SectionBlock(const BuiltHostStream& stream, std::size_t section, SectionStory story);

// Inserts inline items (into a block that has none) and floating records (into a block without
// an object-record list); counts, sizes and the stream's later offsets follow.
void AddBlockObjects(BuiltHostStream& stream, BlockPlace place, const std::vector<Bytes>& items,
                     const std::vector<Bytes>& records = {});

// The page background: a frame in the stream's extra-record area, with its place on the page.
struct BackgroundGeometry
{
    std::int16_t x = 0;
    std::uint32_t y = 0;
    std::int16_t width = 0;
    std::int16_t height = 0;
    std::uint16_t flags = 0;
};
void AddBackgroundFrame(BuiltHostStream& stream, const Bytes& frame, const BackgroundGeometry& geometry);

// A minimal compound file holding one stream, by the platform's writer, and the same with a
// cached metafile presentation.
Bytes SmallCompoundFile(std::u16string_view streamName, std::span<const std::uint8_t> data);
