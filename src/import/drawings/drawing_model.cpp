// The drawing records and the object list that every story's drawings join.
#include "import/drawings/drawing_model.h"

#include "import/cf_import.h"

#include "frame/filter_name.h"

#include <algorithm>

namespace {

// What a shape takes from its shape type besides the content flags.
constexpr std::uint32_t kMergedFlags = DrawingFlag::TextBoxContent | DrawingFlag::WrapGiven;

} // namespace

void DrawingObject::Merge(const DrawingObject& type)
{
    if (this == &type)
        return;
    flags |= type.flags & kMergedFlags;
    kind = type.kind;
    shapeType = type.shapeType;
    firstTextBoxBlock = type.firstTextBoxBlock;
    textBoxBlockCount = type.textBoxBlockCount;
    item = type.item;
    distLeft = type.distLeft;
    distTop = type.distTop;
    distRight = type.distRight;
    distBottom = type.distBottom;
    fillColor = type.fillColor;
    strokeWeight = type.strokeWeight;
    textBox = type.textBox;
    placement = type.placement;
    absoluteX = type.absoluteX;
    absoluteY = type.absoluteY;
}

std::size_t ContainerIdIndex::Find(const std::vector<DrawingObject>& objects, std::u16string_view id)
{
    // Cut back below what was indexed (the container ended without a new one starting): the
    // index starts again from the same place.
    if (scanned_ > objects.size())
        Restart(start_);
    const auto idAt = [&objects](std::size_t position) -> std::u16string_view {
        return objects[position].id;
    };
    for (; scanned_ < objects.size(); ++scanned_) {
        const std::u16string& key = objects[scanned_].id;
        if (!key.empty())
            first_.Add(key, scanned_, idAt);
    }
    return first_.Find(id, idAt);
}

// ---- Beginning and ending an object ----

void CFImport::BeginDrawingObject(bool group)
{
    DrawingList& d = drawings_;
    const std::uint32_t parentIndex = d.insideShapetype ? 0 : d.current;
    d.objects.emplace_back();
    d.insideShapetype = false;
    d.current = static_cast<std::uint32_t>(d.objects.size());
    DrawingObject& object = d.objects.back();
    if (parentIndex != 0 && parentIndex < d.current) {
        const DrawingObject& parent = d.objects[parentIndex - 1];
        object.parent = parentIndex - 1;
        object.level = parent.level + 1;
        // An object begun directly in the text of a text box is no member of the box.
        if (parent.IsGroup() || parentIndex != d.textBoxOwner)
            object.Set(DrawingFlag::Child);
    } else {
        object.level = 1;
        if (tables_.Open())
            object.Set(DrawingFlag::BegunInTable);
    }
    object.sectionIndex = sections_.cursor;
    object.anchorPosition = Story().Length() + 1;
    object.Set(DrawingFlag::Group, group);
}

void CFImport::FinishDrawingObject()
{
    DrawingObject* object = drawings_.Current();
    if (object == nullptr)
        return;
    if (object->id.starts_with(kIgnoredShapeId))
        object->Set(DrawingFlag::Ignored);
    const bool atCharacter =
        object->hBase == DrawingBase::Character && object->vBase == DrawingBase::Character;
    const bool directWithoutWrap = (object->flags & (DrawingFlag::DirectShape | DrawingFlag::WrapGiven)) ==
                                   static_cast<std::uint32_t>(DrawingFlag::DirectShape);
    if (!object->Has(DrawingFlag::Child) && object->left == 0 && object->top == 0 &&
        (atCharacter || directWithoutWrap))
        object->Set(DrawingFlag::PlacedInline);
    if (object->Has(DrawingFlag::NoWrap))
        object->distLeft = object->distTop = object->distRight = object->distBottom = 0;
    // Only a plain RGB value of a filled object is a fill the host can show.
    if (!object->Has(DrawingFlag::Filled) || object->fillColor >= 0x1000000)
        object->fillColor = kNoFill;
}

// ---- Look-ups ----

ContentTypeIndex CFImport::PartContentTypeIndex(std::u16string_view partName)
{
    DrawingList& d = drawings_;
    if (!d.overridesIndexed) {
        for (std::size_t i = 0; i < package_.overrides.size(); ++i)
            d.overrideByName.try_emplace(package_.overrides[i].key, i);
        d.overridesIndexed = true;
    }
    const auto found = d.overrideByName.find(partName);
    if (found != d.overrideByName.end())
        return package_.overrides[found->second].type;
    const ContentTypeEntry* byExtension = ContentTypeOfPart(partName);
    return byExtension == nullptr ? kNoId<ContentTypeIndex> : byExtension->type;
}

// ---- Shape types and the end of the import ----

void CFImport::EndShapetype()
{
    // The object that was current before the shape type is current again.
    if (drawings_.insideShapetype && !drawings_.shapeTypes.empty())
        SyncTextBoxFlag(drawings_.shapeTypes.back());
    drawings_.insideShapetype = false;
}

void CFImport::ClearDrawingLists()
{
    DrawingList& d = drawings_;
    d.objects.clear();
    d.current = 0;
    d.textBoxOwner = 0;
    Story().ObjectItems().clear();
    Story().Anchors().clear();
    d.textBoxBlocks.clear();
    d.anchoredItems.clear();
    // The shape types' items were in the list just emptied.
    d.shapeTypes.clear();
    d.shapeTypeById.clear();
    d.shapeTypesWithItems.clear();
    d.insideShapetype = false;
}
