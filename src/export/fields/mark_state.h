// State of the export of marks: bookmarks, hyperlinks, page numbers and fields.
#pragma once

#include "frame/name_set.h"
#include "hoststream/field_data.h"
#include "hoststream/mark_records.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// One mark record of the current block, with its data.
struct BlockMark
{
    const MarkRecord* head = nullptr;
    std::span<const std::uint8_t> data;

    std::uint16_t Id() const { return head->id; }
    MarkKind Kind() const { return static_cast<MarkKind>(head->kind); }
    std::uint32_t Value() const { return head->value; }
};

struct ExportMarkState
{
    // The block's mark records in their order, and the positions of their (id, kind) keys
    // sorted, so that a run finds the first record of its mark without a walk.
    std::vector<BlockMark> records;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> byKey; // key, index into records

    FieldId fieldNumber = FieldId::None; // of the last field record begun
    CFFieldData formData;                // of the last form field

    // ---- Kept by the exporter that owns the document (a text frame's uses its parent's) ----
    std::uint32_t nextBookmarkId = 0;
    // Names already given a w:bookmarkStart: a bookmark that resumes, or a name that comes again,
    // gets no second start.
    NameSet bookmarkNames;

    // ---- Per exporter ----
    // The w:id and name of the bookmark started and not yet ended.
    std::optional<std::uint32_t> openBookmark;
    std::u16string openBookmarkName;
};

// The key of a mark record in ExportMarkState::byKey.
constexpr std::uint32_t MarkKey(std::uint16_t id, std::uint8_t kind)
{
    return (std::uint32_t{id} << 8) | kind;
}
