// The export's copy of one host style: the record in the stream, its name, and what the style
// writers derive from it.
#pragma once

#include "hoststream/style_records.h"
#include "hoststream/text_records.h"

#include <cstdint>
#include <string>

struct NamedRecord
{
    const HostStyleRecord* record = nullptr; // into the locked host stream
    ParaFormat paraFormat{};
    std::uint32_t numId = 0;
    std::uint32_t ilvl = 0;
    std::uint32_t fontIndex = 0;
    std::u16string name; // also the style's w:styleId
};
