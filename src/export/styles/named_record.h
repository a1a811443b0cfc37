// The export's copy of one host style: the record in the stream, its name, and what the style
// writers derive from it.
#pragma once

#include "hoststream/style_records.h"
#include "hoststream/text_records.h"

#include <cstdint>
#include <string>
#include <vector>

struct NamedRecord
{
    const HostStyleRecord* record = nullptr; // into the locked host stream
    // The record's paragraph format as paragraphs compare with it: the flag bits that no
    // paragraph of the document carries cleared, the widow-control bits joined.
    ParaFormat paraFormat{};
    // The list of a list paragraph style, once the styles part has numbered it.
    std::uint32_t numId = 0;
    std::uint32_t ilvl = 0;
    std::uint32_t fontIndex = 0; // 1-based in the font table; 0 when the style names no face
    std::u16string name;
    // What w:styleId and every reference to the style say: the name, unless another record has
    // that name already or the name is empty; such records get an id of their own.
    std::u16string styleId;
};

// The id of the record at a 1-based index; an index of 0 or beyond the records counts as 1. An
// empty list raises 9.
const std::u16string& StyleNameByIndex(const std::vector<NamedRecord>& records, std::uint32_t index);

// Gives every record its w:styleId: the first record of each non-empty name keeps the name;
// records with a repeated or an empty name get ids that no other record's name or id uses.
void AssignStyleIds(std::vector<NamedRecord>& records);
