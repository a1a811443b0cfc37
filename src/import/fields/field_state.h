// What the import keeps while it reads fields, bookmarks and hyperlinks: the stack of open
// fields, the mark that runs are being committed under, the bookmark names already met, the two
// link bases, the field filter and the form field being read.
#pragma once

#include "frame/links.h"
#include "frame/name_set.h"
#include "frame/position_index.h"
#include "hoststream/field_data.h"
#include "hoststream/mark_records.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Where a field's reading stands.
enum class FieldPhase : std::uint32_t
{
    None = 0,
    Instruction = 19, // after w:fldChar begin: instruction text is being gathered
    Result = 20,      // after separate, and for w:fldSimple and w:hyperlink: result text
};

enum class FieldFlag : std::uint32_t
{
    Suppressed = 0x1,      // the result produces no text
    ParsePending = 0x2,    // the instruction is still to be parsed
    MadeMark = 0x4,        // the field opened a mark that its runs carry
    FieldRecord = 0x100,   // the mark is a field record
    RecordsWanted = 0x200, // the host asks for field records and no mark was open at the start
    InsideRecord = 0x400,  // inside a field that is, or may become, a field record
    Dirty = 0x800,         // w:dirty
    Locked = 0x1000,       // w:fldLock
    Simple = 0x4000,       // a w:fldSimple: its element's end closes it
    FormData = 0x8000,     // w:ffData was given
};

struct PendingField
{
    FieldPhase phase = FieldPhase::None;
    FieldId fieldId = FieldId::None; // known once the instruction is parsed
    std::uint32_t flags = 0;         // FieldFlag bits
    std::uint32_t resultStart = 0;   // story length where the field, then its result, began
    std::u16string instruction;

    bool Has(FieldFlag flag) const { return (flags & static_cast<std::uint32_t>(flag)) != 0; }
    void Set(FieldFlag flag) { flags |= static_cast<std::uint32_t>(flag); }
    void Clear(FieldFlag flag) { flags &= ~static_cast<std::uint32_t>(flag); }
};

// The open fields, innermost last. Entries are kept when fields close, so that their
// instruction strings keep their storage for the next fields.
class FieldStack
{
public:
    bool Empty() const { return count_ == 0; }
    std::size_t Size() const { return count_; }
    PendingField* Innermost() { return count_ == 0 ? nullptr : &entries_[count_ - 1]; }
    const PendingField* Innermost() const { return count_ == 0 ? nullptr : &entries_[count_ - 1]; }
    PendingField& Push(FieldPhase phase, std::uint32_t storyLength);
    void Pop();
    void Clear();
    // The innermost field changes phase; every change of phase goes through here.
    void SetPhase(PendingField& field, FieldPhase phase);
    // Whether any open field, not only the innermost, is still gathering its instruction.
    bool AnyInInstruction() const { return instructionsOpen_ != 0; }
    // Whether a field around the innermost one is still gathering its instruction.
    bool AnyOuterInInstruction() const
    {
        const bool innermost = count_ != 0 && entries_[count_ - 1].phase == FieldPhase::Instruction;
        return instructionsOpen_ > (innermost ? 1u : 0u);
    }

private:
    std::vector<PendingField> entries_;
    std::size_t count_ = 0;
    std::size_t instructionsOpen_ = 0;
};

// The mark that runs are committed under, and the counter behind mark ids. Ids grow through the
// whole conversion in 32 bits; a written block renumbers its own.
struct MarkState
{
    std::uint32_t nextMarkId = 0;       // the last id handed out
    std::uint32_t storyFirstMarkId = 0; // nextMarkId when the current story began
    std::uint32_t openMarkId = 0;       // 0: no mark open
    std::uint8_t openMarkState = 0;
    MarkKind openMarkKind = MarkKind::Plain;
    FieldId openFieldId = FieldId::None;

    bool Open() const { return openMarkId != 0; }
    void CloseOpen()
    {
        openMarkId = 0;
        openMarkState = 0;
        openMarkKind = MarkKind::Plain;
        openFieldId = FieldId::None;
    }
};

// The two places that links are settled against, once per conversion.
struct LinkBases
{
    std::u16string linkBase; // absolute targets are moved here; empty when none
    LinkRecord linkBaseRecord;
    std::u16string documentBase; // relative targets are resolved against it; empty when none
    LinkRecord documentBaseRecord;
    // A target being rebuilt, and the folder part of a relative one; their storage serves every
    // link.
    std::u16string scratch;
    std::u16string folder;
};

// An option of ResolveLinkTarget beside the parse flags: a drive path is percent-decoded too.
inline constexpr std::uint32_t kResolveDecodeDrivePath = 0x40;

// Bits of the options record's flags that fields look at.
inline constexpr std::uint32_t kOptionFieldHyperlinks = 0x400; // HYPERLINK fields become links

// The ids and names of the bookmark starts of the whole document, to refuse a second one of an
// id or a name.
class BookmarksMet
{
    std::vector<std::int32_t> ids_;
    PositionIndex<std::int32_t> idIndex_;
    NameSet names_;

    auto IdAt() const
    {
        return [this](std::size_t position) { return ids_[position]; };
    }

public:
    bool HasId(std::int32_t id) const { return idIndex_.Find(id, IdAt()) != kNoPosition; }
    void AddId(std::int32_t id)
    {
        if (idIndex_.Add(id, ids_.size(), IdAt()).second)
            ids_.push_back(id);
    }
    // False when the name was met before.
    bool AddName(std::u16string_view name) { return names_.Add(name); }
};

struct FieldsState
{
    FieldStack fields;
    MarkState marks;
    BookmarksMet bookmarks;
    LinkBases links;
    FieldFilter filter;
    CFFieldData formData;
    std::u16string linkText; // a hyperlink's target or the arguments of its field record
};
