// The payloads that a host text block carries for its objects, as the export reads them: the
// picture sub-head with an embedded picture's bytes or a link's name, the archive of an embedded
// object, a text frame's nested stream; and the blank preview of an object that has none.
#pragma once

#include "hoststream/records.h"
#include "package/xml/vocabulary.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// A picture type that the package can hold.
struct PictureType
{
    const char* hostType;      // the host's type, lower-case
    const char16_t* extension; // of the media part
    ContentTypeIndex contentType;
};

// The type of the host's file-type field (up to four letters, any case, NUL-padded); null for a
// type the package does not take.
const PictureType* FindPictureType(std::span<const char, 4> fileType);

struct PicturePayload
{
    bool linked = false;
    std::u16string linkName;             // a linked picture's path
    const PictureType* type = nullptr;   // an embedded picture's type; null when not exported
    std::span<const std::uint8_t> bytes; // an embedded picture's file
};

// Reads a picture payload; an offset or a length that leaves the payload raises 9. A WMF loses
// the 22-byte placeable header that the host keeps in front of it (a shorter one raises 9).
PicturePayload ReadPicturePayload(std::span<const std::uint8_t> payload);

// A Windows metafile of one rectangle over 0, 0, cx, cy: the preview of an object without one.
std::vector<std::uint8_t> MakeBlankMetafile(std::int32_t cx, std::int32_t cy);

// A numbered part name: the stem, the number with at least four digits, a full stop and the
// extension ("/word/media/image" and 1 give /word/media/image0001.png).
std::u16string NumberedPartName(std::u16string_view stem, std::uint32_t number,
                                std::u16string_view extension);
