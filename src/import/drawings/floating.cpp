// The layout of floating objects against the written block that anchors them, and the object
// records and inline text boxes that carry them in the block.
#include "import/drawings/floating.h"

#include "frame/error.h"
#include "frame/integers.h"
#include "import/cf_import.h"
#include "platform/system.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// The page of the anchor's section.
struct PageValues
{
    // Everything here is 64-bit, so sums of margins, sizes and offsets further down do not
    // overflow before ClampToInt32 brings them back to the range of the object fields.
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::int64_t left = 0;
    std::int64_t top = 0;
    std::int64_t right = 0;
    std::int64_t bottom = 0;
    std::int64_t textWidth = 0;
};

// A page width of 12240 with side margins of 1440 gives a text width of 9360. Margins that
// together exceed the page give 0, not a negative column.
PageValues PageOf(const SectionProps& section)
{
    PageValues page;
    page.width = static_cast<std::int64_t>(section.pageWidth);
    page.height = static_cast<std::int64_t>(section.pageHeight);
    page.left = section.leftMargin;
    page.top = section.topMargin;
    page.right = section.rightMargin;
    page.bottom = section.bottomMargin;
    page.textWidth = std::max<std::int64_t>(0, page.width - page.right - page.left);
    return page;
}

// The table rows of a block with the row that holds each, so that the rows around a position are
// found without walking every row before it.
struct RowIndex
{
    struct Row
    {
        std::uint32_t start = 0; // of the first cell
        std::uint32_t end = 0;   // of the last cell
        // An index into `rows`, or -1 for a row that no other row holds. A parent stands earlier
        // in the list than the rows inside it.
        std::int64_t parent = -1;
        // A view, not a copy: the cell records must outlive the index.
        std::span<const TableCellRecord> cells;
    };
    std::vector<Row> rows;

    // One pass with a stack of the rows still open. It relies on rows being listed by start, an
    // outer row before the rows in its cells. Rows 0..100, 10..40 and 50..60 show it: the second
    // gets the first as parent, and the third closes the second and also gets the first.
    explicit RowIndex(const CFTextBlock& block)
    {
        std::vector<std::size_t> open;
        for (const auto& entry : block.TableRows()) {
            const auto cells = RowCells(entry);
            // A row without cells has no range, and front() and back() need at least one cell.
            if (cells.empty())
                continue;
            Row row{cells.front().start, cells.back().end, -1, cells};
            // The test is strict, so a row that ends exactly where the next one starts still
            // counts as holding it.
            while (!open.empty() && rows[open.back()].end < row.start)
                open.pop_back();
            if (!open.empty())
                row.parent = static_cast<std::int64_t>(open.back());
            open.push_back(rows.size());
            rows.push_back(row);
        }
    }

    // The rows that hold the position, outermost first: of the rows that start at or before it,
    // those whose last cell ends at or after it.
    std::vector<std::size_t> Around(std::uint32_t position) const
    {
        // Finds the last row that starts at or before the position. The binary search depends on
        // `rows` being sorted by start.
        auto stop = std::upper_bound(rows.begin(), rows.end(), position,
                                     [](std::uint32_t p, const Row& row) { return p < row.start; });
        std::int64_t r = static_cast<std::int64_t>(stop - rows.begin()) - 1;
        // Climbing by parent passes over no candidate: a row that was closed before this one
        // started also ended before the position. With rows 0..100 and 10..40, position 45 first
        // meets 10..40, which ends too early, and then its parent 0..100, which holds it.
        while (r >= 0 && rows[static_cast<std::size_t>(r)].end < position)
            r = rows[static_cast<std::size_t>(r)].parent;
        std::vector<std::size_t> chain;
        for (; r >= 0; r = rows[static_cast<std::size_t>(r)].parent)
            chain.push_back(static_cast<std::size_t>(r));
        // The climb gives the innermost row first, while the caller adds up cell offsets from the
        // outside in.
        std::reverse(chain.begin(), chain.end());
        return chain;
    }
};

// The cell that the anchor stands in, for objects laid out inside it.
struct CellFrame
{
    bool found = false;
    // True when the anchor is the first position of the innermost cell found, so nothing in the
    // cell stands before it.
    bool atStart = false;
    std::int64_t width = 0;
    std::int64_t leftBorder = 0;
    std::int64_t rightBorder = 0;
    std::int64_t leftInset = 0;
    std::int64_t topInset = 0;
    std::int64_t rightInset = 0;

    // May be negative when the borders and insets exceed the cell's width; it is not clamped here.
    std::int64_t InnerWidth() const { return width - rightInset - leftInset - rightBorder - leftBorder; }
};

std::int64_t Positive(std::int64_t v)
{
    return v > 0 ? v : 0;
}

// Inside is treated like Start. Callers test None, this and Center first, so whatever alignment is
// left falls to the right or bottom case.
bool IsStart(DrawingAlign align)
{
    return align == DrawingAlign::Start || align == DrawingAlign::Inside;
}

std::uint32_t Placement(DrawingPlacement placement)
{
    return static_cast<std::uint32_t>(placement);
}

// A stroked text box takes in half its border on every side.
void GrowByStroke(DrawingObject& object)
{
    // The odd unit goes to the right and bottom, so the total growth equals the weight: a weight
    // of 5 adds 2 on the left and 3 on the right. Each call grows the rectangle again, and since
    // left and top move, positions derived from them earlier are stale afterwards.
    const std::int64_t w = object.strokeWeight;
    object.left = ClampToInt32(object.left - w / 2);
    object.top = ClampToInt32(object.top - w / 2);
    object.right = ClampToInt32(object.right + (w + 1) / 2);
    object.bottom = ClampToInt32(object.bottom + (w + 1) / 2);
}

bool HasTextBox(const DrawingObject& object)
{
    return object.textBoxBlockCount != 0;
}

// Walks a group's members and, inside every member group that `visit` enters, that group's
// members, in list order: the order of a walk that descends into each group as it meets it. The
// list holds every group's members right after it, one level deeper, so one pass over the group's
// range does it, without recursion however deep the groups nest. visit(index, parent) is called
// for each member reached (0-based, with its group) and returns whether to enter it.
template <typename Visit>
void WalkGroup(std::vector<DrawingObject>& objects, std::size_t group, Visit&& visit)
{
    // Levels alone tell where the group ends: the first object at its level or above stops the
    // walk.
    const std::uint32_t level = objects[group].level;
    std::vector<std::size_t> entered{group}; // innermost last, one level apart
    for (std::size_t i = group + 1; i < objects.size() && objects[i].level > level; ++i) {
        const std::uint32_t memberLevel = objects[i].level;
        // Leaves the groups that ended before this member. The starting group is never popped,
        // because the loop admits only deeper levels, so `entered` is not empty here. Take levels
        // 1, 2, 3, 2, 3 where the second level-2 member is not entered: the last object finds the
        // level-1 group on top, is not exactly one level below it, and is passed over.
        while (objects[entered.back()].level >= memberLevel)
            entered.pop_back();
        // Inside a member that was not entered: passed over with it.
        if (objects[entered.back()].level + 1 != memberLevel)
            continue;
        if (visit(i, entered.back()))
            entered.push_back(i);
    }
}

// The shift from a group's coordinates to where its members stand.
std::int64_t OffsetX(const DrawingObject& group)
{
    // A group at absoluteX 500 whose groupLeft is 200 has a shift of 300, so a member with left
    // 250 stands at 550. The widening comes before the subtraction so that two 32-bit extremes
    // cannot overflow.
    return std::int64_t{group.absoluteX} - group.groupLeft;
}

std::int64_t OffsetY(const DrawingObject& group)
{
    return std::int64_t{group.absoluteY} - group.groupTop;
}

// Moves a group's members down with it.
void OffsetGroupChildren(std::vector<DrawingObject>& objects, std::size_t group, std::int64_t delta)
{
    // The group's own position is left to the caller. An ignored member stays where it is, and so
    // does everything inside it, because the walk does not enter it.
    WalkGroup(objects, group, [&](std::size_t i, std::size_t) {
        if (objects[i].IsIgnored())
            return false;
        objects[i].absoluteY = ClampToInt32(std::int64_t{objects[i].absoluteY} + delta);
        return objects[i].IsGroup();
    });
}

struct Rect
{
    std::int64_t left = 0;
    std::int64_t top = 0;
    std::int64_t right = 0;
    std::int64_t bottom = 0;

    // The rectangle can only grow, so it has to start from a real extent; starting from the
    // default zeros would pull the origin into the result.
    void Include(std::int64_t x, std::int64_t y)
    {
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x);
        bottom = std::max(bottom, y);
    }
};

// Places a group's members from the group's position and grows `bounds` over them. The first
// member with content (a text box or an item) goes to `content`, 1-based.
void ComputeGroupBounds(std::vector<DrawingObject>& objects, std::size_t group, std::uint32_t& content,
                        Rect& bounds)
{
    // A parent is visited before its members, so its absolute position is already set when they
    // need it. For the outermost group the caller has to set absoluteX and absoluteY beforehand.
    WalkGroup(objects, group, [&](std::size_t i, std::size_t parent) {
        const std::int64_t dx = OffsetX(objects[parent]);
        const std::int64_t dy = OffsetY(objects[parent]);
        DrawingObject& member = objects[i];
        if (member.IsIgnored())
            return false;
        // The members' own distances are dropped; the caller gives new ones to the content member,
        // built from the group's.
        member.distLeft = member.distTop = member.distRight = member.distBottom = 0;
        member.absoluteX = ClampToInt32(member.left + dx);
        member.absoluteY = ClampToInt32(member.top + dy);
        if (!member.IsGroup()) {
            if (member.Has(DrawingFlag::Stroked) && HasTextBox(member)) {
                GrowByStroke(member);
                // Computed a second time because growing by the stroke has just moved left and
                // top.
                member.absoluteX = ClampToInt32(member.left + dx);
                member.absoluteY = ClampToInt32(member.top + dy);
            }
            if (content == 0 && (HasTextBox(member) || member.item != 0))
                content = static_cast<std::uint32_t>(i + 1);
        }
        // A member group's own members do not move it: its extent counts as it is now.
        bounds.Include(member.absoluteX, member.absoluteY);
        // The far corner is the absolute position plus the member's size, since right and bottom
        // are still in the parent group's coordinates.
        bounds.Include(std::int64_t{member.absoluteX} + member.right - member.left,
                       std::int64_t{member.absoluteY} + member.bottom - member.top);
        return member.IsGroup();
    });
}

// Objects anchored in one paragraph keep their vertical order and spacing: each is measured
// against the first of them, and one that would stand above it moves the earlier ones down.
// The moves are summed while the paragraph lasts and made when it ends.
class VerticalStack
{
public:
    explicit VerticalStack(std::vector<DrawingObject>& objects) : objects_(objects) {}

    // `target_` is the smallest target so far, and the object that has it stays at its own
    // absoluteY. With targets 300, 500 and 100, the second moves down 200 at once; the third
    // lowers the reference to 100 and raises the shift to 200; the flush then moves the first two
    // by 200. They end 200, 400 and 0 below the start, spaced as their targets are.
    void Add(std::size_t object, std::uint32_t position, std::int64_t target)
    {
        // A new position closes the previous paragraph, so the objects of one paragraph must be
        // added one after another.
        if (!open_ || position != position_) {
            Flush();
            open_ = true;
            position_ = position;
            target_ = target;
            shift_ = 0;
            members_.push_back({object, 0});
            return;
        }
        const std::int64_t d = target - target_;
        if (d > 0)
            Move(object, d);
        if (d < 0) {
            // The newcomer becomes the reference. It is stored below with the shift already
            // raised, so its own increase is not applied to it.
            target_ = target;
            shift_ += -d;
        }
        members_.push_back({object, shift_});
    }

    // Gives each member the part of the shift that came after it joined. It has to be called once
    // after the last Add, or the moves of the last paragraph are lost.
    void Flush()
    {
        for (const Member& member : members_) {
            if (shift_ != member.joined)
                Move(member.object, shift_ - member.joined);
        }
        members_.clear();
    }

private:
    void Move(std::size_t object, std::int64_t delta)
    {
        objects_[object].absoluteY = ClampToInt32(objects_[object].absoluteY + delta);
        // Members hold absolute positions of their own, so moving the group alone would leave them
        // behind.
        if (objects_[object].IsGroup())
            OffsetGroupChildren(objects_, object, delta);
    }

    struct Member
    {
        std::size_t object = 0;
        std::int64_t joined = 0; // the shift of the earlier members when it joined
    };
    std::vector<DrawingObject>& objects_;
    std::vector<Member> members_;
    bool open_ = false;
    std::uint32_t position_ = 0;
    std::int64_t target_ = 0;
    std::int64_t shift_ = 0;
};

// The fields of an object record that the layout gives.
void FillObjectRecord(ObjectRecord& record, const DrawingObject& object)
{
    // The kind and payload size are not set here; the text box writer sets them after this call.
    std::uint16_t wrap = static_cast<std::uint16_t>(ObjectWrap::Floating);
    if (!object.Has(DrawingFlag::TopAndBottom))
        wrap |= static_cast<std::uint16_t>(ObjectWrap::Around);
    record.wrapFlags = wrap;
    record.anchorPosition = Low16(object.anchorPosition);
    // The record's position is that of the outer edge, with the distance included: absoluteX 500
    // and distLeft 20 give 480. The width and height remain those of the object itself.
    record.x = ClampToInt32(std::int64_t{object.absoluteX} - object.distLeft);
    record.y = ClampToInt32(std::int64_t{object.absoluteY} - object.distTop);
    record.width = static_cast<std::uint32_t>(std::int64_t{object.right} - object.left);
    record.height = static_cast<std::uint32_t>(std::int64_t{object.bottom} - object.top);
    record.scaleX = 100;
    record.scaleY = 100;
    record.flags = static_cast<std::uint16_t>(object.placement);
    record.leftDistance = Low16(object.distLeft);
    record.topDistance = Low16(object.distTop);
    record.rightDistance = Low16(object.distRight);
    record.bottomDistance = Low16(object.distBottom);
}

} // namespace

// Frees the previous buffer first, so a pointer from an earlier call is dead after this one.
std::uint8_t* TextBoxStreamBlock::Allocate(std::uint32_t size)
{
    Free();
    handle_ = platform::MemAlloc(size);
    if (handle_ == platform::kNoMemory)
        ThrowFilterError(FilterResult::OutOfMemory);
    // The handle is already stored, so if the lock fails a later Free still releases the memory,
    // and skips the unlock because `bytes_` is null.
    bytes_ = static_cast<std::uint8_t*>(platform::MemLock(handle_));
    if (bytes_ == nullptr)
        ThrowFilterError(FilterResult::OutOfMemory);
    size_ = size;
    return bytes_;
}

// May be called repeatedly: the handle is reset, so a second call returns at once.
void TextBoxStreamBlock::Free()
{
    if (handle_ == platform::kNoMemory)
        return;
    if (bytes_ != nullptr)
        platform::MemUnlock(handle_);
    platform::MemFree(handle_);
    handle_ = platform::kNoMemory;
    bytes_ = nullptr;
    size_ = 0;
}

// Works in two passes over the anchors. Positions are computed for all of them before any record
// is written, because a later object in a paragraph can still push the earlier ones down, and a
// record written too soon would hold the old position.
void CFImport::LayoutDrawingObjects(TextBlockRecord& record)
{
    if (record.anchors.empty())
        return;
    floating_.insertions = BlockObjectInsertions{};
    {
        // The inner scope ends the parsed block's life before the same bytes are handed to Apply.
        CFTextBlock block;
        block.Parse(record.bytes.Bytes());
        ComputeAnchorPositions(record, block);
    }
    auto& objects = drawings_.objects;
    for (AnchorRecord& anchor : record.anchors) {
        // Object indexes are 1-based, and 0 means no object. Anchors of ignored objects were
        // marked done by the first pass and drop out here.
        if ((anchor.flags & kAnchorDone) != 0 || anchor.objectIndex == 0 ||
            anchor.objectIndex > objects.size())
            continue;
        const DrawingObject& object = objects[anchor.objectIndex - 1];
        if (object.IsGroup())
            LayoutGroup(anchor.objectIndex);
        else if (HasTextBox(object))
            WriteTextBoxObject(anchor.objectIndex);
        else if (object.item != 0)
            WritePictureObject(anchor.objectIndex);
        // Set even when nothing could be written, so a failed object is not tried again.
        anchor.flags |= kAnchorDone;
    }
    floating_.insertions.Apply(record.bytes);
    // With the anchors gone, a second call for the same record returns at its first test.
    record.anchors.clear();
}

void CFImport::ComputeAnchorPositions(TextBlockRecord& record, const CFTextBlock& block)
{
    auto& objects = drawings_.objects;
    const auto& sections = sections_.records;
    PageValues page = sections.empty() ? PageOf(SectionProps{}) : PageOf(sections.front());
    std::size_t currentSection = 0;

    const auto paragraphs = block.Paragraphs();
    const auto paraFormats = block.ParaFormats();
    const auto cellFormats = block.CellFormats();
    const RowIndex rows(block);
    VerticalStack stack(objects);

    for (AnchorRecord& anchor : record.anchors) {
        if ((anchor.flags & kAnchorDone) != 0)
            continue;
        if (anchor.objectIndex == 0 || anchor.objectIndex > objects.size() ||
            objects[anchor.objectIndex - 1].IsIgnored()) {
            anchor.flags |= kAnchorDone;
            continue;
        }
        // A section index beyond the list keeps the page that was in use for the anchor before.
        if (anchor.sectionIndex != currentSection && anchor.sectionIndex < sections.size()) {
            currentSection = anchor.sectionIndex;
            page = PageOf(sections[currentSection]);
        }
        const std::size_t index = anchor.objectIndex - 1;
        DrawingObject& object = objects[index];
        object.anchorPosition = anchor.position;

        // The anchor paragraph gives the indents; a floating object is anchored at its start.
        std::int64_t leftIndent = 0;
        std::int64_t rightIndent = 0;
        if (!paragraphs.empty()) {
            // Finds the first paragraph that ends at or after the anchor: with ends at 10 and 25,
            // position 10 belongs to the first and 11 to the second. An anchor past the last end
            // takes the last paragraph.
            auto found = std::lower_bound(
                paragraphs.begin(), paragraphs.end(), anchor.position,
                [](const ParagraphRecord& paragraph, std::uint32_t p) { return paragraph.end < p; });
            if (found == paragraphs.end())
                --found;
            const std::uint32_t format = found->paraFormatIndex;
            // Format indexes are 1-based too; one out of range leaves both indents at 0.
            if (format >= 1 && format <= paraFormats.size()) {
                leftIndent = paraFormats[format - 1].leftIndent;
                rightIndent = paraFormats[format - 1].rightIndent;
            }
            // An inline text box outside a group keeps its exact position in the text. The others
            // are moved to the paragraph's start, which also gives them the common position by
            // which VerticalStack gathers them.
            const bool inlineTextBox = !object.IsGroup() && object.level <= 1 && HasTextBox(object) &&
                                       object.Has(DrawingFlag::PlacedInline);
            if (!inlineTextBox)
                anchor.position = object.anchorPosition = found->start;
        }

        // The column: the text width, or the inside of the table cells around the anchor.
        std::int64_t columnLeft = 0;
        std::int64_t columnRight = page.textWidth;
        CellFrame cell;
        if (object.Has(DrawingFlag::BegunInTable)) {
            // Adds up the left edges of the nested cells, outermost first, while the other values
            // are overwritten, so the innermost cell decides. An outer cell at 100 and an inner
            // one at 50 with border 10 and inset 20 give an offset of 150 and a column that starts
            // at 180.
            std::int64_t offset = 0;
            for (std::size_t r : rows.Around(anchor.position)) {
                const auto cells = rows.rows[r].cells;
                // Cells are in text order, so the first one that ends at or after the anchor is
                // the one that holds it.
                const auto hit = std::find_if(cells.begin(), cells.end(), [&](const TableCellRecord& c) {
                    return c.end >= anchor.position;
                });
                if (hit == cells.end())
                    continue;
                CellFormat format{};
                const std::uint32_t formatIndex = hit->cellFormatIndex;
                if (formatIndex >= 1 && formatIndex <= cellFormats.size())
                    format = cellFormats[formatIndex - 1].format;
                offset += hit->left;
                columnLeft = static_cast<std::int64_t>(offset + format.leftBorder + format.leftInset);
                columnRight =
                    std::max(columnLeft, static_cast<std::int64_t>(offset + hit->width - format.rightInset -
                                                                   format.rightBorder));
                cell.found = true;
                cell.atStart = anchor.position == hit->start;
                cell.width = hit->width;
                // The frame takes negative borders and insets as 0, while the column edges above
                // use them as they are.
                cell.leftBorder = Positive(format.leftBorder);
                cell.rightBorder = Positive(format.rightBorder);
                cell.leftInset = Positive(format.leftInset);
                cell.topInset = Positive(format.topInset);
                cell.rightInset = Positive(format.rightInset);
            }
        }
        const bool cellMode = cell.found && object.Has(DrawingFlag::LayoutInCell);

        // The size, and for a group the offset of its frame in the rectangle of its members.
        std::int64_t dx = 0;
        std::int64_t dy = 0;
        std::int64_t w = 0;
        std::int64_t h = 0;
        if (object.IsGroup()) {
            // A provisional position, so that the members and `bounds` share the coordinates of
            // the group's own rectangle. The final position is set further down, and LayoutGroup
            // places the members again from it.
            object.absoluteX = object.left;
            object.absoluteY = object.top;
            Rect bounds{object.left, object.top, object.right, object.bottom};
            std::uint32_t content = 0;
            ComputeGroupBounds(objects, index, content, bounds);
            DrawingObject& group = objects[index];
            // A group gets no record of its own, so its first content member carries the wrapping
            // distances: the gap to the group's edge plus the group's distance. A member 40 inside
            // the left edge of a group with distLeft 100 gets 140. A negative sum becomes 0, as
            // the distances were cleared before.
            if (content != 0) {
                DrawingObject& member = objects[content - 1];
                const std::int64_t mw = std::int64_t{member.right} - member.left;
                const std::int64_t mh = std::int64_t{member.bottom} - member.top;
                auto atLeast = [](std::int32_t& distance, std::int64_t value) {
                    distance = ClampToInt32(std::max<std::int64_t>(distance, value));
                };
                atLeast(member.distLeft, std::int64_t{member.absoluteX} - group.left + group.distLeft);
                atLeast(member.distTop, std::int64_t{member.absoluteY} - group.top + group.distTop);
                atLeast(member.distRight, group.right - (member.absoluteX + mw) + group.distRight);
                atLeast(member.distBottom, group.bottom - (member.absoluteY + mh) + group.distBottom);
                if (group.Has(DrawingFlag::TopAndBottom))
                    member.Set(DrawingFlag::TopAndBottom);
            }
            // The size takes in members that stick out of the group. If one reaches 30 left of the
            // group's edge, dx is 30: the alignment places the whole extent, and dx leads from its
            // left edge back to the group's.
            w = bounds.right - bounds.left;
            h = bounds.bottom - bounds.top;
            dx = std::int64_t{group.left} - bounds.left;
            dy = std::int64_t{group.top} - bounds.top;
        } else {
            // Has to come before the size is taken, so that the border counts in the alignment.
            if (object.Has(DrawingFlag::Stroked) && HasTextBox(object))
                GrowByStroke(object);
            w = std::int64_t{object.right} - object.left;
            h = std::int64_t{object.bottom} - object.top;
        }
        DrawingObject& o = objects[index];
        o.absoluteX = o.left;
        o.absoluteY = o.top;
        const bool group = o.IsGroup();
        const std::int64_t rightDistance = group ? 0 : o.distRight;
        const DrawingAlign hAlign = o.hAlign;

        // Horizontally.
        const std::int64_t C = columnLeft;
        const std::int64_t CR = columnRight;
        const std::int64_t TW = page.textWidth;
        const std::int64_t ML = page.left;
        std::int64_t x = 0;
        // Stays 0 unless the object is aligned against the text; in the other cases x alone gives
        // the position.
        std::uint32_t placement = 0;
        switch (o.hBase) {
        case DrawingBase::Character:
            x = dx + leftIndent;
            break;
        case DrawingBase::Text:
            // Without an alignment the object's own left counts from the column as it is, and the
            // paragraph indents play no part.
            if (hAlign == DrawingAlign::None) {
                x = o.left;
            } else if (IsStart(hAlign)) {
                x = dx + leftIndent;
                placement = Placement(DrawingPlacement::Left);
            } else if (hAlign == DrawingAlign::Center) {
                x = (CR - 2 * rightIndent - w - C) / 2 + dx;
                placement = Placement(DrawingPlacement::Center);
            } else {
                x = dx - w - C - rightIndent + CR;
                placement = Placement(DrawingPlacement::Right);
            }
            if (group)
                placement = 0;
            break;
        case DrawingBase::Margin:
        case DrawingBase::Page: {
            const bool onPage = o.hBase == DrawingBase::Page;
            if (cellMode) {
                // Positions here count from the inside of the cell, after its border and inset. A
                // page-based object is centred over the cell with its insets: with an inner width
                // of 900, an object 300 wide and insets of 100 and 0, x is 250 instead of 300.
                const std::int64_t IW = cell.InnerWidth();
                if (hAlign == DrawingAlign::None)
                    x = onPage ? o.left + dx - cell.leftInset : o.left + dx;
                else if (IsStart(hAlign))
                    x = onPage ? dx - cell.leftInset - ML : dx;
                else if (hAlign == DrawingAlign::Center)
                    x = onPage ? (IW - w + cell.rightInset + cell.leftInset) / 2 - cell.leftInset + dx
                               : (IW - w) / 2 + dx;
                else
                    x = (onPage ? IW - w + dx + cell.rightInset : IW - w + dx) - rightDistance;
            } else {
                // Results are relative to the column, so its left edge is taken off, and for
                // page-based objects the left margin as well: left 2000 with a margin of 1440 and
                // a column at 0 gives 560.
                const std::int64_t pageShift = onPage ? ML : 0;
                if (hAlign == DrawingAlign::None || IsStart(hAlign))
                    x = o.left - C - pageShift;
                else if (hAlign == DrawingAlign::Center)
                    x = (TW - w) / 2 - C + dx - pageShift;
                else
                    x = (onPage ? dx - w - C - ML + page.width : dx - w - C + TW) - rightDistance;
            }
            break;
        }
        }
        if (cellMode && !o.Has(DrawingFlag::NoWrap)) {
            // Kept inside the cell.
            const std::int64_t highest = cell.width - w - cell.leftInset - cell.rightBorder - cell.leftBorder;
            if (x > highest) {
                x = highest;
                placement = 0;
            }
            if (x < -cell.leftInset) {
                x = -cell.leftInset;
                placement = 0;
            }
        }
        o.absoluteX = ClampToInt32(x);
        o.placement = placement;

        // Vertically: against the paragraph, or stacked with the objects of its paragraph.
        const std::int64_t T = o.top + dy;
        const std::int64_t PH = page.height;
        const std::int64_t MT = page.top;
        const std::int64_t MB = page.bottom;
        // At the start of its cell the paragraph's own place is known, so an offset from the
        // cell's top can be used directly. Elsewhere the paragraph's height on the page is not
        // known here, and the page position serves only as a target to compare with other objects
        // of the paragraph.
        const bool atCellStart = cellMode && cell.atStart;
        std::int64_t y = dy;
        bool stacked = false;
        std::int64_t target = 0;
        const DrawingAlign vAlign = o.vAlign;
        if (o.vBase == DrawingBase::Margin || o.vBase == DrawingBase::Page) {
            const bool onPage = o.vBase == DrawingBase::Page;
            const bool startish = vAlign == DrawingAlign::None || IsStart(vAlign);
            if (startish && atCellStart) {
                y = onPage ? T - cell.topInset : T;
            } else {
                stacked = true;
                // Unaligned targets count from the top of the page: with T at 200 and a top margin
                // of 1440, a page-based object has 200 and a margin-based one 1640.
                if (vAlign == DrawingAlign::None)
                    target = onPage ? T : T + MT;
                else if (IsStart(vAlign))
                    target = dy;
                else if (vAlign == DrawingAlign::Center)
                    target = onPage ? (PH - h) / 2 + dy : (PH - h - MB - MT) / 2 + dy;
                else
                    target = onPage ? dy - h + PH : dy - h - MB + PH;
            }
        } else if (o.vBase == DrawingBase::Text && vAlign == DrawingAlign::None) {
            y = o.top;
        }
        // Has to precede the stack's Add, which moves the object by adding to absoluteY.
        o.absoluteY = ClampToInt32(y);
        if (stacked) {
            anchor.flags |= kAnchorStacked;
            stack.Add(index, anchor.position, target);
        }
    }
    stack.Flush();
}

// Takes a 1-based index and returns how many members got a record. It expects the group's final
// position, as ComputeAnchorPositions leaves it.
std::uint32_t CFImport::LayoutGroup(std::uint32_t groupIndex)
{
    auto& objects = drawings_.objects;
    std::uint32_t written = 0;
    WalkGroup(objects, groupIndex - 1, [&](std::size_t i, std::size_t parent) {
        if (objects[i].IsIgnored())
            return false;
        DrawingObject& member = objects[i];
        const DrawingObject& group = objects[parent];
        // Section and anchor pass down one level at a time; a nested group has received them
        // before its own members are reached.
        member.sectionIndex = group.sectionIndex;
        member.anchorPosition = group.anchorPosition;
        // Replaces the positions worked out from the group's provisional place, so the members
        // follow the alignment and the moves made since.
        member.absoluteX = ClampToInt32(member.left + OffsetX(group));
        member.absoluteY = ClampToInt32(member.top + OffsetY(group));
        if (member.IsGroup())
            return true;
        const auto memberIndex = static_cast<std::uint32_t>(i + 1);
        if (HasTextBox(member))
            written += WriteTextBoxObject(memberIndex) ? 1 : 0;
        else if (member.item != 0)
            written += WritePictureObject(memberIndex) ? 1 : 0;
        return false;
    });
    return written;
}

bool CFImport::WritePictureObject(std::uint32_t objectIndex)
{
    const DrawingObject& object = drawings_.objects[objectIndex - 1];
    ImportObjectItem* item = drawings_.Item(object.item);
    if (item == nullptr)
        return false;
    const std::uint32_t size = SizeObjectItem(*item, ItemHead::Floating);
    const auto entry = floating_.insertions.AddObjectRecord(size);
    // Without room for a record the picture is dropped, and its item is cleared just as after a
    // successful write.
    if (entry.empty()) {
        item->Clear();
        return false;
    }
    auto& record = *reinterpret_cast<ObjectRecord*>(entry.data());
    FillObjectRecord(record, object);
    // The item takes the size from the layout, and must have it before it is written behind the
    // record.
    item->width = record.width;
    item->height = record.height;
    WriteObjectItem(*item, entry, ItemHead::Floating);
    item->Clear();
    return true;
}

// Returns true only for a floating record. An inline text box is added to the insertions too, but
// gives false.
bool CFImport::WriteTextBoxObject(std::uint32_t objectIndex)
{
    auto& blocks = drawings_.textBoxBlocks;
    {
        const DrawingObject& object = drawings_.objects[objectIndex - 1];
        if (object.firstTextBoxBlock == 0 || object.firstTextBoxBlock > blocks.size() ||
            blocks[object.firstTextBoxBlock - 1].bytes.Empty())
            return false;
    }
    // The stream is sized first and then written into a buffer of exactly that size. The buffer is
    // shared by all text boxes, so its content must be copied into the entry before it is freed at
    // the end.
    const std::uint32_t size = TextBoxStreamSize(drawings_.objects[objectIndex - 1]);
    std::uint8_t* stream = floating_.textBoxStream.Allocate(size);
    WriteTextBoxStream(drawings_.objects[objectIndex - 1], {stream, size});
    MeasureTextBox(drawings_.objects[objectIndex - 1]);

    // Looked up after MeasureTextBox, so the size and position below are read as they stand once
    // it has run.
    const DrawingObject& object = drawings_.objects[objectIndex - 1];
    bool written = false;
    // The same condition under which ComputeAnchorPositions kept the exact text position, which
    // the inline object is now inserted at. A group member has a deeper level and takes the
    // floating way.
    if (object.Has(DrawingFlag::PlacedInline) && object.level <= 1) {
        const auto entry = floating_.insertions.AddInlineObject(
            size + static_cast<std::uint32_t>(sizeof(ObjectItemHead)), object.anchorPosition);
        auto& head = *reinterpret_cast<ObjectItemHead*>(entry.data());
        head.kind = static_cast<std::uint32_t>(ObjectKind::TextBox);
        head.scaleX = 100;
        head.scaleY = 100;
        head.width = Low16(std::int64_t{object.right} - object.left);
        head.height = Low16(std::int64_t{object.bottom} - object.top);
        std::memcpy(entry.data() + sizeof(ObjectItemHead), stream, size);
    } else {
        const auto entry =
            floating_.insertions.AddObjectRecord(size + static_cast<std::uint32_t>(sizeof(ObjectRecord)));
        if (!entry.empty()) {
            auto& record = *reinterpret_cast<ObjectRecord*>(entry.data());
            FillObjectRecord(record, object);
            // Set after FillObjectRecord, which leaves these two fields alone; the payload size
            // counts the stream without the record in front of it.
            record.kind = static_cast<std::uint16_t>(ObjectKind::TextBox);
            record.payloadSize = size;
            std::memcpy(entry.data() + sizeof(ObjectRecord), stream, size);
            written = true;
        }
    }
    floating_.textBoxStream.Free();
    // The block's bytes are given up whether or not a record could be added.
    blocks[object.firstTextBoxBlock - 1].bytes.Release();
    return written;
}
