// VML of w:pict and w:object: shapes, rectangles, groups, shape types, text boxes, picture data
// and embedded objects. At the end of its container a drawing either becomes an inline object or
// stays floating for the layout of the output; a w:object never leaves anything floating.
#include "frame/filter_name.h"
#include "frame/links.h"
#include "frame/text_utils.h"
#include "import/cf_import.h"
#include "import/text/value_readers.h"
#include "platform/system.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace {

// Only the view shrinks, nothing is copied. Text made of blanks alone comes back empty, and
// ParseVmlStyle takes an empty name or value as the end of the style.
std::u16string_view Trim(std::u16string_view s)
{
    while (!s.empty() && IsXmlSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsXmlSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

// "t" and "true", "f" and "false"; any other text counts as true.
bool ReadVmlBool(std::u16string_view value)
{
    // The comparison is exact, so "False" or an empty value also reads as true.
    return !(value == u"f" || value == u"false");
}

// Splits at commas and blanks; an empty item stands between two commas. Calls f(index, item) for
// at most `limit` items.
template <typename F> void SplitItems(std::u16string_view value, std::size_t limit, F&& f)
{
    // A separator is one comma with blanks around it, or blanks alone. ",,5pt" calls f with empty
    // text for 0 and 1 and with "5pt" for 2. "a," gives one item, because a comma at the end opens
    // no further one. Callers must therefore preset the slots for which no call comes.
    std::size_t pos = 0;
    // The limit keeps the index below the size of the caller's array; text after the last wanted
    // item is not looked at.
    for (std::size_t index = 0; index < limit; ++index) {
        while (pos < value.size() && IsXmlSpace(value[pos]))
            ++pos;
        if (pos >= value.size())
            return;
        std::size_t end = pos;
        while (end < value.size() && value[end] != u',' && !IsXmlSpace(value[end]))
            ++end;
        f(index, value.substr(pos, end - pos));
        pos = end;
        while (pos < value.size() && IsXmlSpace(value[pos]))
            ++pos;
        if (pos < value.size() && value[pos] == u',')
            ++pos;
    }
}

// One value for each field of the drawing that a style can change. Several property names may lead
// to the same value, and a new value needs its case in the switch of ParseVmlStyle.
enum class StyleEffect
{
    Height,
    Left,
    Top,
    Width,
    HorizontalAlign,
    HorizontalBase,
    VerticalAlign,
    VerticalBase,
    DistBottom,
    DistLeft,
    DistRight,
    DistTop,
};

// Ties the spelling of a property to its effect. "left" and "margin-left" share one effect, as do
// "top" and "margin-top", so the one that stands later in the style wins.
struct StyleName
{
    std::u16string_view name;
    StyleEffect property;
};

// The properties with an effect; the others (margins right and bottom, wrap style, position,
// visibility, z-index) are read over.
constexpr StyleName kStyleNames[] = {
    {u"height", StyleEffect::Height},
    {u"left", StyleEffect::Left},
    {u"margin-left", StyleEffect::Left},
    {u"margin-top", StyleEffect::Top},
    {u"mso-position-horizontal", StyleEffect::HorizontalAlign},
    {u"mso-position-horizontal-relative", StyleEffect::HorizontalBase},
    {u"mso-position-vertical", StyleEffect::VerticalAlign},
    {u"mso-position-vertical-relative", StyleEffect::VerticalBase},
    {u"mso-wrap-distance-bottom", StyleEffect::DistBottom},
    {u"mso-wrap-distance-left", StyleEffect::DistLeft},
    {u"mso-wrap-distance-right", StyleEffect::DistRight},
    {u"mso-wrap-distance-top", StyleEffect::DistTop},
    {u"top", StyleEffect::Top},
    {u"width", StyleEffect::Width},
};

// The code is cast unchanged to DrawingAlign or DrawingBase, so the numbers in the four tables
// below must stay equal to the values of those enumerations.
struct KeywordCode
{
    std::u16string_view word;
    std::uint32_t code;
};

constexpr KeywordCode kHorizontalAlignWords[] = {
    {u"absolute", 0}, {u"center", 2}, {u"inside", 4}, {u"left", 1}, {u"outside", 5}, {u"right", 3},
};
constexpr KeywordCode kHorizontalBaseWords[] = {
    {u"char", 3},
    {u"margin", 0},
    {u"page", 1},
    {u"text", 2},
};
constexpr KeywordCode kVerticalAlignWords[] = {
    {u"absolute", 0}, {u"bottom", 3}, {u"center", 2}, {u"inside", 4}, {u"outside", 5}, {u"top", 1},
};
constexpr KeywordCode kVerticalBaseWords[] = {
    {u"line", 3},
    {u"margin", 0},
    {u"page", 1},
    {u"text", 2},
};

// On a miss the code is left untouched and false is returned; the callers then keep the alignment
// or base the drawing already has. The comparison is exact, with no folding of case.
template <std::size_t N>
bool FindCode(const KeywordCode (&table)[N], std::u16string_view word, std::uint32_t& code)
{
    for (const KeywordCode& entry : table) {
        if (entry.word == word) {
            code = entry.code;
            return true;
        }
    }
    return false;
}

// Width and height wait in right and bottom while the style is read; a drawing without a
// positive size is dropped.
void ResolveFrame(DrawingObject& object)
{
    // Must run once for an object, after its last attribute: left 100 with width 50 gives right
    // 150, and a second call would make it 250. The sum is built in 64 bits because two large
    // values could overflow an int32. A dropped object keeps the plain sizes in right and bottom.
    if (object.right > 0 && object.bottom > 0) {
        object.right = static_cast<std::int32_t>(std::int64_t{object.left} + object.right);
        object.bottom = static_cast<std::int32_t>(std::int64_t{object.top} + object.bottom);
    } else {
        object.Set(DrawingFlag::Ignored);
    }
}

// The key of an entry of the index of OLE entries by shape id.
auto OleEntryShapeId(const DrawingList& d)
{
    // The index holds positions and reads the id through this function, so an entry must already
    // be in oleEntries when its position is added or moved. The list is captured by reference, so
    // the function must not outlive it.
    return [&d](std::size_t entry) -> std::u16string_view { return d.oleEntries[entry].shapeId; };
}

} // namespace

// ---- Attribute readers ----

void CFImport::ParseVmlStyle(std::u16string_view style)
{
    // Walks the "name: value;" pairs from left to right and writes each known one straight into
    // the current drawing, so a repeated property takes its last value. Width and height go to
    // right and bottom, and ResolveFrame turns them into edges later. Unknown names are passed
    // over. The walk ends at a missing colon, an empty name or an empty value, and what was set
    // before that stays.
    DrawingObject* current = drawings_.Current();
    if (current == nullptr)
        return;
    DrawingObject& object = *current;
    const auto dpi = static_cast<std::uint32_t>(ScreenDpiX());
    // Members of a group are placed in the group's coordinate units.
    const CssUnit positionUnit = object.Has(DrawingFlag::Child) ? CssUnit::AsIs : CssUnit::Unknown;

    std::size_t pos = 0;
    while (pos < style.size()) {
        while (pos < style.size() && IsXmlSpace(style[pos]))
            ++pos;
        const std::size_t colon = style.find(u':', pos);
        if (colon == std::u16string_view::npos)
            return;
        const std::u16string_view name = Trim(style.substr(pos, colon - pos));
        if (name.empty())
            return;
        pos = colon + 1;
        while (pos < style.size() && IsXmlSpace(style[pos]))
            ++pos;
        if (pos >= style.size())
            return;
        std::u16string_view value;
        std::size_t next = 0;
        const char16_t quote = style[pos];
        // A quoted value may contain semicolons: in name:'a;b';left:5pt the search for the next
        // pair starts behind the closing quote, so "left" is still found. Without a closing quote
        // the rest of the style is the value, and this pair is the last.
        if (quote == u'"' || quote == u'\'') {
            const std::size_t close = style.find(quote, pos + 1);
            const std::size_t end = close == std::u16string_view::npos ? style.size() : close;
            value = style.substr(pos + 1, end - pos - 1);
            next = close == std::u16string_view::npos ? close : style.find(u';', close + 1);
        } else {
            next = style.find(u';', pos);
            value =
                style.substr(pos, next == std::u16string_view::npos ? std::u16string_view::npos : next - pos);
        }
        value = Trim(value);
        if (value.empty())
            return;

        const auto found = std::find_if(std::begin(kStyleNames), std::end(kStyleNames),
                                        [name](const StyleName& entry) { return entry.name == name; });
        if (found != std::end(kStyleNames)) {
            // "auto" writes nothing, so a size or position that is already on the object remains.
            const bool isAuto = value == u"auto";
            std::uint32_t code = 0;
            switch (found->property) {
            case StyleEffect::Height:
                if (!isAuto)
                    object.bottom = ParseCssLength(value, dpi, positionUnit);
                break;
            case StyleEffect::Width:
                if (!isAuto)
                    object.right = ParseCssLength(value, dpi, positionUnit);
                break;
            case StyleEffect::Left:
                if (!isAuto)
                    object.left = ParseCssLength(value, dpi, positionUnit);
                break;
            case StyleEffect::Top:
                if (!isAuto)
                    object.top = ParseCssLength(value, dpi, positionUnit);
                break;
            case StyleEffect::HorizontalAlign:
                if (FindCode(kHorizontalAlignWords, value, code))
                    object.hAlign = static_cast<DrawingAlign>(code);
                break;
            case StyleEffect::HorizontalBase:
                if (FindCode(kHorizontalBaseWords, value, code))
                    object.hBase = static_cast<DrawingBase>(code);
                break;
            case StyleEffect::VerticalAlign:
                if (FindCode(kVerticalAlignWords, value, code))
                    object.vAlign = static_cast<DrawingAlign>(code);
                break;
            case StyleEffect::VerticalBase:
                if (FindCode(kVerticalBaseWords, value, code))
                    object.vBase = static_cast<DrawingBase>(code);
                break;
            // The distances to the text are read with the Emu unit in groups as well, as they do
            // not depend on positionUnit.
            case StyleEffect::DistBottom:
                object.distBottom = ParseCssLength(value, dpi, CssUnit::Emu);
                break;
            case StyleEffect::DistLeft:
                object.distLeft = ParseCssLength(value, dpi, CssUnit::Emu);
                break;
            case StyleEffect::DistRight:
                object.distRight = ParseCssLength(value, dpi, CssUnit::Emu);
                break;
            case StyleEffect::DistTop:
                object.distTop = ParseCssLength(value, dpi, CssUnit::Emu);
                break;
            }
        }
        if (next == std::u16string_view::npos)
            return;
        pos = next + 1;
    }
}

void CFImport::ReadCoordPair(std::u16string_view value, bool size)
{
    DrawingObject* object = drawings_.Current();
    if (object == nullptr)
        return;
    // Numbers that are missing or empty stay 0. For an origin that is the value itself; for a size
    // it leads to the replacement below.
    std::int32_t numbers[2] = {0, 0};
    SplitItems(value, 2, [&numbers](std::size_t index, std::u16string_view item) {
        numbers[index] = item.empty() ? 0 : WStrValueToInt(item);
    });
    if (!size) {
        object->originX = numbers[0];
        object->originY = numbers[1];
        return;
    }
    // A coordinate space without extent: a group keeps 0, so that its own size is used.
    const std::int32_t none = object->IsGroup() ? 0 : 1000;
    // Each direction is judged alone: the size "200" gives a shape 200 by 1000 and a group 200 by
    // 0. OnVmlGroupEnd puts the group's own height in place of that 0, so no division by zero can
    // follow.
    object->coordWidth = numbers[0] < 1 ? none : numbers[0];
    object->coordHeight = numbers[1] < 1 ? none : numbers[1];
}

void CFImport::ReadInsets(std::u16string_view value)
{
    DrawingObject* object = drawings_.Current();
    if (object == nullptr)
        return;
    // A fresh object supplies the default insets, and all four are set back first, so nothing of
    // an earlier inset value remains. ",,5pt" changes only the right inset, while left, top and
    // bottom keep their defaults. Negative lengths become 0.
    const DrawingObject defaults;
    std::int32_t* insets[4] = {&object->insetLeft, &object->insetTop, &object->insetRight,
                               &object->insetBottom};
    const std::int32_t initial[4] = {defaults.insetLeft, defaults.insetTop, defaults.insetRight,
                                     defaults.insetBottom};
    for (int i = 0; i < 4; ++i)
        *insets[i] = initial[i];
    const auto dpi = static_cast<std::uint32_t>(ScreenDpiX());
    SplitItems(value, 4, [&](std::size_t index, std::u16string_view item) {
        if (!item.empty())
            *insets[index] = std::max(ParseCssLength(item, dpi, CssUnit::Unknown), 0);
    });
}

// The return value tells whether the attribute belongs to this reader, not whether its value was
// usable: a colour that cannot be parsed leaves the old one and still gives true. There must be a
// current drawing, since Current() is dereferenced at once.
bool CFImport::ReadVmlFillAttribute()
{
    DrawingObject& object = *drawings_.Current();
    if (AttributeNamespace() == NamespaceId::Office)
        return false;
    if (Attribute() == AttributeId::fillcolor) {
        std::uint32_t color = 0;
        if (ParseVmlColor(AttributeValue(), color))
            object.fillColor = color;
        return true;
    }
    if (Attribute() == AttributeId::filled) {
        object.Set(DrawingFlag::Filled, ReadVmlBool(AttributeValue()));
        return true;
    }
    return false;
}

// First reader for shapes, shape types, groups and images. False hands the same attribute on to
// the next reader, ReadVmlShapeAttribute or, for groups, ReadVmlFillAttribute. Needs a current
// drawing. The namespace is tested first because the Office attributes have their own set of
// names.
bool CFImport::ReadVmlCommonAttribute()
{
    DrawingObject& object = *drawings_.Current();
    const std::u16string_view value = AttributeValue();
    if (AttributeNamespace() == NamespaceId::Office) {
        switch (Attribute()) {
        case AttributeId::allowincell:
            object.Set(DrawingFlag::LayoutInCell, ReadVmlBool(value));
            return true;
        case AttributeId::bullet:
        case AttributeId::hr:
            // Bullets and horizontal rules drawn as pictures are the host's own business.
            if (ReadVmlBool(value))
                object.Set(DrawingFlag::Ignored);
            return true;
        default:
            // This is the way by which the Office attribute spt reaches ReadVmlShapeAttribute.
            return false;
        }
    }
    switch (Attribute()) {
    case AttributeId::coordorigin:
        ReadCoordPair(value, false);
        return true;
    case AttributeId::coordsize:
        ReadCoordPair(value, true);
        return true;
    case AttributeId::id:
        object.id.assign(value);
        return true;
    case AttributeId::style:
        ParseVmlStyle(value);
        return true;
    default:
        return false;
    }
}

bool CFImport::ReadVmlShapeAttribute()
{
    DrawingObject& object = *drawings_.Current();
    const std::u16string_view value = AttributeValue();
    if (AttributeNamespace() == NamespaceId::Office) {
        if (Attribute() != AttributeId::spt)
            return false;
        // The cast to unsigned lets one comparison cover both ends: -1 becomes 4294967295 and is
        // refused like a number that is too large. The shape type then stays as it was.
        const auto type = static_cast<std::uint32_t>(WStrValueToInt(value));
        if (type < kShapeTypeLimit)
            object.shapeType = type;
        return true;
    }
    switch (Attribute()) {
    case AttributeId::stroked:
        object.Set(DrawingFlag::Stroked, ReadVmlBool(value));
        return true;
    case AttributeId::strokeweight: {
        const std::int32_t weight =
            ParseCssLength(value, static_cast<std::uint32_t>(ScreenDpiX()), CssUnit::Emu);
        // A negative width is not taken over, and the object keeps its earlier weight.
        if (weight >= 0)
            object.strokeWeight = weight;
        return true;
    }
    default:
        return ReadVmlFillAttribute();
    }
}

// The lookup happens at the moment the attribute is read, so a type counts only if its element
// came earlier; "#t1" finds the type with the id "t1". An unknown reference leaves the shape
// unchanged. The merge falls between the shape's other attributes, so anything changed in Merge
// must work with fields that are set before it and fields that are set after it.
void CFImport::ApplyShapetype(std::u16string_view reference)
{
    if (reference.starts_with(u'#'))
        reference.remove_prefix(1);
    DrawingObject* object = drawings_.Current();
    const auto found = drawings_.shapeTypeById.find(reference);
    if (object == nullptr || reference.empty() || found == drawings_.shapeTypeById.end())
        return;
    object->Merge(drawings_.shapeTypes[found->second]);
}

// Compares only the beginning of the id. It has to run after the attribute loop, as the id may
// stand at any place among the attributes.
void CFImport::TestIgnoreId()
{
    DrawingObject* object = drawings_.Current();
    if (object != nullptr && object->id.starts_with(kIgnoredShapeId))
        object->Set(DrawingFlag::Ignored);
}

// ---- Containers ----

void CFImport::OnPict()
{
    // A text box's own pictures and shapes are not read: the host has no drawings in text boxes.
    if (stories_.kind != StoryKind::Main && stories_.kind != StoryKind::HeaderFooter)
        return;
    drawings_.insideObject = false;
    BeginVmlContainer();
}

void CFImport::OnObject()
{
    DrawingList& d = drawings_;
    // Set to 0 first, because EndVmlContainer uses these two as the last choice for the size and
    // must not see those of an earlier object.
    d.dxaOrig = d.dyaOrig = 0;
    while (NextAttribute()) {
        if (AttributeNamespace() != NamespaceId::WordMain)
            continue;
        if (Attribute() == AttributeId::dxaOrig)
            d.dxaOrig = WStrValueToInt(AttributeValue());
        else if (Attribute() == AttributeId::dyaOrig)
            d.dyaOrig = WStrValueToInt(AttributeValue());
    }
    // Stays set for all children and makes OnVmlChild more selective; EndVmlContainer reads and
    // clears it in one step.
    d.insideObject = true;
    BeginVmlContainer();
}

// Notes how long each list is before the first child. Whatever lies beyond these marks belongs to
// the container, and by that EndVmlContainer and TruncateToContainer know what to place or remove.
// The marks are a single record and not a stack: a container begun before this one ends would
// replace them. The id index restarts too, so an OLE entry finds only shapes of its own container.
void CFImport::BeginVmlContainer()
{
    DrawingList& d = drawings_;
    d.container.anchors = Story().Anchors().size();
    d.container.objects = d.objects.size();
    d.container.items = d.anchoredItems.size();
    d.container.textBoxBlocks = d.textBoxBlocks.size();
    d.container.oleEntries = d.oleEntries.size();
    d.objectById.Restart(d.objects.size());
    PushHandler(&CFImport::OnVmlChild, &CFImport::EndVmlContainer);
}

// A w:object takes only shapes, shape types and the OLE element; a w:pict takes the other figures
// as well. The variant passed on decides how much of a figure is kept: an outline lasts only if it
// has a text box, a rectangle also without one.
void CFImport::OnVmlChild()
{
    const bool inObject = drawings_.insideObject;
    if (CurrentNamespace() == NamespaceId::Office) {
        if (CurrentElement() == ElementId::OLEObject)
            OnOleObject();
        return;
    }
    if (CurrentNamespace() != NamespaceId::Vml)
        return;
    switch (CurrentElement()) {
    case ElementId::shape:
        OnVmlShape(VmlShapeVariant::Direct);
        break;
    case ElementId::rect:
        if (!inObject)
            OnVmlShape(VmlShapeVariant::Rectangle);
        break;
    case ElementId::arc:
    case ElementId::curve:
    case ElementId::line:
    case ElementId::oval:
    case ElementId::polyline:
    case ElementId::roundrect:
        if (!inObject)
            OnVmlShape(VmlShapeVariant::Outline);
        break;
    case ElementId::group:
        if (!inObject)
            OnVmlGroup();
        break;
    case ElementId::shapetype:
        OnShapetype();
        break;
    case ElementId::textbox:
        if (!inObject)
            OnVmlTextBox(true);
        break;
    default:
        break;
    }
}

// The result counts from 1, and 0 means no entry. If the container began with 3 entries, position
// 3 gives 4, while position 2 belongs to an earlier container and gives 0.
std::uint32_t CFImport::ContainerOleEntryIndex(std::u16string_view id) const
{
    // Only an entry of the same container: shape ids start again in every part, so the same id
    // in another story names another object.
    if (id.empty())
        return 0;
    const DrawingList& d = drawings_;
    const std::size_t found = d.oleEntryById.Find(id, OleEntryShapeId(d));
    if (found == kNoPosition || found < d.container.oleEntries || found >= d.oleEntries.size())
        return 0;
    return static_cast<std::uint32_t>(found) + 1;
}

// Decides what becomes of the drawings read since BeginVmlContainer. A w:object with an anchor or
// an OLE entry becomes one inline object. A w:pict does so only if its last anchored drawing is
// placed inline and has an item; otherwise its anchors stay. After an inline object, and after a
// w:object that yielded nothing, the lists go back to their marks.
void CFImport::EndVmlContainer()
{
    DrawingList& d = drawings_;
    const bool isObject = std::exchange(d.insideObject, false);
    CFStory& story = Story();
    const VmlContainerMark mark = d.container;

    if (story.Anchors().size() > mark.anchors || (isObject && d.oleEntries.size() > mark.oleEntries)) {
        DrawingObject* object = nullptr;
        if (story.Anchors().size() > mark.anchors)
            object = d.At(story.Anchors().back().objectIndex);
        // Only the last anchor is looked at, so if a container holds several drawings the last one
        // decides for all of them.
        const bool inlinePlaced = object != nullptr && object->Has(DrawingFlag::PlacedInline);
        if (isObject || inlinePlaced) {
            ImportObjectItem* item = object == nullptr ? nullptr : d.Item(object->item);
            ImportObjectItem made;
            if (item == nullptr && isObject) {
                // An object without a preview still carries its storage; what cannot be had of it
                // is shown as "Unknown Format" rather than lost.
                made.oleEntry = object != nullptr ? ContainerOleEntryIndex(object->id) : 0;
                // When the shape id leads nowhere, the first entry of this container is taken.
                // Mark 3 means positions from 3 on are new, so the number counted from 1 is 4.
                if (made.oleEntry == 0 && d.oleEntries.size() > mark.oleEntries)
                    made.oleEntry = static_cast<std::uint32_t>(mark.oleEntries) + 1;
                // LoadPicturePart works on currentItem, so the item is lent to it and fetched
                // back. The reset afterwards keeps the next picture from starting with this one's
                // data.
                d.currentItem = made;
                LoadPicturePart();
                made = d.currentItem;
                d.currentItem.Reset();
                item = &made;
            }
            if (item != nullptr) {
                // Second chance for the link: the OLE element may stand after the shape, and then
                // its entry did not exist yet when the picture was read.
                if (item->oleEntry == 0 && object != nullptr)
                    item->oleEntry = ContainerOleEntryIndex(object->id);
                // Missing sizes are filled in on a copy. Width and height are each taken from the
                // item, then from the drawing's frame, then from dxaOrig or dyaOrig, and a
                // negative original size counts as 0. A frame from 100 to 1540 gives 1440. With no
                // drawing at all the original size is used directly.
                ImportObjectItem copy = *item;
                if (copy.width < 1) {
                    const std::int64_t w = object == nullptr ? 0 : std::int64_t{object->right} - object->left;
                    copy.width = static_cast<std::uint32_t>(w >= 1 ? w : std::max(d.dxaOrig, 0));
                }
                if (copy.height < 1) {
                    const std::int64_t h = object == nullptr ? 0 : std::int64_t{object->bottom} - object->top;
                    copy.height = static_cast<std::uint32_t>(h >= 1 ? h : std::max(d.dyaOrig, 0));
                }
                AppendInlineObject(copy, {});
                // Comes after the append, since the item pointer may lead into anchoredItems,
                // which is cut here. The OLE entries are not cut, because the inline object still
                // refers to its entry by number.
                TruncateToContainer(mark);
                return;
            }
        }
        // A picture's floating objects stay for the layout of the output.
        if (!isObject)
            return;
    } else if (!isObject) {
        return;
    }
    TruncateToContainer(mark);
}

// Takes the lists back to the state noted by BeginVmlContainer. Each size is compared first, so
// that a resize can only shorten a list and never fills it up with empty records.
void CFImport::TruncateToContainer(const VmlContainerMark& mark)
{
    DrawingList& d = drawings_;
    CFStory& story = Story();
    if (story.Anchors().size() > mark.anchors)
        story.Anchors().resize(mark.anchors);
    if (d.anchoredItems.size() > mark.items)
        d.anchoredItems.resize(mark.items);
    if (d.textBoxBlocks.size() > mark.textBoxBlocks)
        d.textBoxBlocks.resize(mark.textBoxBlocks);
    if (d.objects.size() > mark.objects)
        d.objects.resize(mark.objects);
    // Shape types outlive their container: an item they took from it is gone with it.
    while (!d.shapeTypesWithItems.empty()) {
        // Item numbers count from 1 and rise along this list, so the search can stop at the first
        // type whose item is still there. With 2 items left, a type with item 3 becomes a plain
        // shape again, and one with item 2 ends the loop.
        DrawingObject& type = d.shapeTypes[d.shapeTypesWithItems.back()];
        if (type.item <= d.anchoredItems.size())
            break;
        type.item = 0;
        type.kind = DrawingKind::Shape;
        d.shapeTypesWithItems.pop_back();
    }
    // The current drawing may have been among those removed; 0 stands for none.
    if (d.current > d.objects.size())
        d.current = 0;
}

// ---- Shapes ----

void CFImport::OnVmlShape(VmlShapeVariant variant)
{
    DrawingList& d = drawings_;
    BeginDrawingObject(false);
    {
        DrawingObject& object = d.objects.back();
        if (variant == VmlShapeVariant::Direct && object.level == 1)
            object.Set(DrawingFlag::DirectShape);
    }
    while (NextAttribute()) {
        const bool office = AttributeNamespace() == NamespaceId::Office;
        if (Attribute() == kUnknownAttribute)
            continue;
        // In this switch "continue" ends the turn for the attribute, while "break" lets the
        // readers below see it. A type reference is followed for real shapes only; rectangles and
        // outlines do not take over a shape type.
        switch (Attribute()) {
        case AttributeId::adj:
        case AttributeId::equationxml:
        case AttributeId::gfxdata:
        case AttributeId::path:
            if (!office)
                continue;
            break;
        case AttributeId::type:
            if (!office && (variant == VmlShapeVariant::Direct || variant == VmlShapeVariant::InGroup)) {
                ApplyShapetype(AttributeValue());
                continue;
            }
            break;
        default:
            break;
        }
        if (!ReadVmlCommonAttribute())
            ReadVmlShapeAttribute();
    }
    TestIgnoreId();
    // The order matters from here on: the frame is resolved after all attributes, and the header
    // test after that, because until then bottom holds a height and not an edge.
    DrawingObject& object = d.objects.back();
    ResolveFrame(object);
    if (stories_.kind == StoryKind::HeaderFooter &&
        std::int64_t{object.bottom} - object.top >= kMaxHeaderObjectHeight)
        object.Set(DrawingFlag::Ignored);
    // Set after the attributes, so it overrides a type number given by spt.
    if (variant == VmlShapeVariant::Rectangle || variant == VmlShapeVariant::Outline)
        object.shapeType = kRectangleShape;
    if (variant == VmlShapeVariant::Outline)
        object.Set(DrawingFlag::TextBoxOnly);
    // Both ways name OnVmlShapeEnd as their end. It has to run for a dropped shape as well, as it
    // removes the object and makes the parent current again.
    if (object.IsIgnored())
        SkipChildren(&CFImport::OnVmlShapeEnd);
    else
        PushHandler(&CFImport::OnVmlShapeChild, &CFImport::OnVmlShapeEnd);
}

// Shared by shapes, shape types and groups, and by the image of a group, so the current drawing
// can be any of these. The functions called from here test for a group themselves where it
// matters.
void CFImport::OnVmlShapeChild()
{
    DrawingObject* current = drawings_.Current();
    if (current == nullptr)
        return;
    const NamespaceId ns = CurrentNamespace();
    if (ns == NamespaceId::OfficeWord) {
        if (CurrentElement() != ElementId::wrap)
            return;
        // The element alone counts as a given wrap, even without a type. An unknown type changes
        // no further flag.
        current->Set(DrawingFlag::WrapGiven);
        if (!FindAttribute(AttributeId::type))
            return;
        const std::u16string_view type = AttributeValue();
        if (type == u"none")
            current->Set(DrawingFlag::NoWrap);
        else if (type == u"square" || type == u"through" || type == u"tight")
            current->Clear(DrawingFlag::TopAndBottom);
        else if (type == u"topAndBottom")
            current->Set(DrawingFlag::TopAndBottom);
        return;
    }
    if (ns != NamespaceId::Vml)
        return;
    switch (CurrentElement()) {
    case ElementId::fill:
        OnVmlFill();
        break;
    case ElementId::imagedata:
        OnImageData();
        break;
    case ElementId::textbox:
        OnVmlTextBox(false);
        break;
    default:
        break;
    }
}

// The element takes precedence over the attributes of the shape: colour and state start anew here,
// and then "color" and "on" are applied in the order they stand. A picture fill becomes the item
// of the drawing, but unlike in OnImageData the kind stays as it is.
void CFImport::OnVmlFill()
{
    DrawingList& d = drawings_;
    DrawingObject* current = d.Current();
    current->fillColor = kNoFill;
    current->Set(DrawingFlag::Filled);
    while (NextAttribute()) {
        current = d.Current();
        if (AttributeNamespace() == NamespaceId::Relationships) {
            // A drawing holds one item at most. A group, a picture, an outline kept for its text,
            // or a drawing that already has an item takes no picture from the fill.
            if (Attribute() != AttributeId::id || current->IsGroup() ||
                current->kind == DrawingKind::Picture || current->item != 0 ||
                current->Has(DrawingFlag::TextBoxOnly))
                continue;
            if (ResolvePictureRel(PictureRel::Either)) {
                if (d.currentItem.oleEntry == 0)
                    d.currentItem.oleEntry = ContainerOleEntryIndex(current->id);
                LoadPicturePart();
                AddAnchoredItem();
            }
            // Runs also when the relationship could not be resolved, so that nothing half filled
            // reaches the next picture.
            d.currentItem.Reset();
            continue;
        }
        if (Attribute() == AttributeId::color) {
            std::uint32_t color = 0;
            if (ParseVmlColor(AttributeValue(), color))
                current->fillColor = color;
        } else if (Attribute() == AttributeId::on) {
            current->Set(DrawingFlag::Filled, ReadVmlBool(AttributeValue()));
        }
    }
}

// Stores the finished currentItem and links it to the current drawing. The number counts from 1,
// so the third item gets 3 and 0 stays free for no item. The caller resets currentItem afterwards.
void CFImport::AddAnchoredItem()
{
    DrawingList& d = drawings_;
    d.anchoredItems.push_back(d.currentItem);
    DrawingObject* current = d.Current();
    current->item = static_cast<std::uint32_t>(d.anchoredItems.size());
    // The type is noted so that TruncateToContainer can take the item away from it again when the
    // item is removed.
    if (d.insideShapetype)
        d.shapeTypesWithItems.push_back(d.shapeTypes.size() - 1);
}

// Expects an empty currentItem, and each way out after the attribute loop leaves it empty again.
// The relationship comes first; the Office href is used only when the relationship gave neither a
// part nor a link. Without either, the drawing stays a plain shape.
void CFImport::OnImageData()
{
    DrawingList& d = drawings_;
    DrawingObject* current = d.Current();
    if (current->IsGroup() || current->item != 0 || current->Has(DrawingFlag::TextBoxOnly))
        return;
    std::u16string_view href;
    while (NextAttribute()) {
        if (Attribute() == AttributeId::id && AttributeNamespace() == NamespaceId::Relationships)
            ResolvePictureRel(PictureRel::Either);
        else if (Attribute() == AttributeId::href && AttributeNamespace() == NamespaceId::Office)
            href = AttributeValue();
    }
    ImportObjectItem& item = d.currentItem;
    if (item.partName.empty() && item.linkName.empty()) {
        if (href.empty()) {
            item.Reset();
            return;
        }
        SetPictureLink(href);
    }
    current = d.Current();
    if (item.oleEntry == 0)
        item.oleEntry = ContainerOleEntryIndex(current->id);
    LoadPicturePart();
    AddAnchoredItem();
    current = d.Current();
    current->kind = DrawingKind::Picture;
    // A shape that shows a picture is no text box.
    if (current->Has(DrawingFlag::TextBoxContent) || current->textBox.present) {
        current->textBox = CapturedText{};
        current->Clear(DrawingFlag::TextBoxContent);
    }
    d.currentItem.Reset();
}

// Closes shapes, outlines and free-standing text boxes, dropped ones included. The text box state
// must be settled before the outline test, and that test before the decision to anchor, since each
// step relies on the one before.
void CFImport::OnVmlShapeEnd()
{
    DrawingList& d = drawings_;
    FinishDrawingObject();
    const std::uint32_t index = d.current;
    DrawingObject* object = d.At(index);
    if (object == nullptr)
        return;
    SyncTextBoxFlag(*object);
    // A shape read for its text box leaves nothing behind without one.
    if (object->Has(DrawingFlag::TextBoxOnly) && !object->textBox.present)
        object->Set(DrawingFlag::Ignored);
    // The parent is stored as a position from 0, while d.current counts from 1 and uses 0 for
    // none. A parent at position 2 gives 3, and a drawing of level 1 gives 0.
    const std::uint32_t parentIndex = object->level > 1 ? object->parent + 1 : 0;
    if (!object->IsIgnored()) {
        // A member of a group gets no anchor of its own, because the anchor of the outermost group
        // stands for it. The exception is a member whose parent is the textBoxOwner.
        if (object->level == 1 || parentIndex == d.textBoxOwner)
            Story().Anchors().push_back(AnchorRecord{0, static_cast<std::uint32_t>(sections_.cursor),
                                                     object->anchorPosition, index, 0});
    } else if (index == d.objects.size()) {
        // Only the last object can be taken out. Removing one from the middle would shift the
        // positions that anchors and parent numbers rely on, so such an object stays in the list
        // with its Ignored flag.
        d.objects.pop_back();
    }
    d.current = parentIndex;
}

void CFImport::SyncTextBoxFlag(DrawingObject& object)
{
    // The capture sets only its own record; a capture that was dropped leaves no content.
    object.Set(DrawingFlag::TextBoxContent, object.textBox.present);
    if (!object.textBox.present)
        object.textBox.xml.clear();
}

// ---- Text boxes ----

void CFImport::OnVmlTextBox(bool freeStanding)
{
    DrawingList& d = drawings_;
    if (freeStanding) {
        BeginDrawingObject(false);
        d.objects.back().shapeType = kStandaloneTextBoxShape;
    } else {
        const DrawingObject* current = d.Current();
        if (current->IsGroup() || current->kind == DrawingKind::Picture || current->textBox.present)
            return;
    }
    while (NextAttribute()) {
        DrawingObject& object = *d.Current();
        const std::u16string_view value = AttributeValue();
        if (AttributeNamespace() == NamespaceId::Office) {
            if (Attribute() == AttributeId::insetmode && value != u"custom")
                object.insetLeft = object.insetTop = object.insetRight = object.insetBottom = 0;
            continue;
        }
        switch (Attribute()) {
        case AttributeId::id:
            object.id.assign(value);
            break;
        case AttributeId::inset:
            ReadInsets(value);
            break;
        case AttributeId::style:
            ParseVmlStyle(value);
            break;
        default:
            break;
        }
    }
    // Needed inside a shape too, because the id of the text box has replaced that of the shape.
    TestIgnoreId();
    DrawingObject& object = *d.Current();
    if (!freeStanding) {
        if (!object.IsIgnored())
            PushChildHandler(&CFImport::OnTextBoxContent);
        return;
    }
    ResolveFrame(object);
    if (object.IsIgnored())
        SkipChildren(&CFImport::OnVmlShapeEnd);
    else
        PushHandler(&CFImport::OnTextBoxContent, &CFImport::OnVmlShapeEnd);
}

void CFImport::OnTextBoxContent()
{
    // One capture at a time: a further content element met while one is running is passed over.
    if (!IsW(ElementId::txbxContent) || CaptureRunning())
        return;
    DrawingObject* object = drawings_.Current();
    if (object == nullptr)
        return;
    // The record stays where it is until the element ends: nothing runs while it is copied.
    RequestCapture(&object->textBox);
}

// ---- Shape types ----

void CFImport::OnShapetype()
{
    DrawingList& d = drawings_;
    if (d.insideShapetype)
        return;
    d.shapeTypes.emplace_back();
    d.insideShapetype = true;
    while (NextAttribute()) {
        if (AttributeNamespace() != NamespaceId::Office &&
            (Attribute() == AttributeId::adj || Attribute() == AttributeId::path))
            continue;
        if (!ReadVmlCommonAttribute())
            ReadVmlShapeAttribute();
    }
    DrawingObject& type = d.shapeTypes.back();
    // The first type with an id keeps it, and a later one with the same id is stored but not found
    // by reference. A type without an id is not entered at all.
    if (!type.id.empty())
        d.shapeTypeById.try_emplace(type.id, d.shapeTypes.size() - 1);
    if (type.IsIgnored())
        SkipChildren(&CFImport::EndShapetype);
    else
        PushHandler(&CFImport::OnVmlShapeChild, &CFImport::EndShapetype);
}

// ---- Embedded objects ----

void CFImport::OnOleObject()
{
    // The host may ask for the preview pictures alone.
    if ((OptionFlags() & filter_options::kNoOleObjects) != 0)
        return;
    DrawingList& d = drawings_;
    OleObjectEntry entry;
    while (NextAttribute()) {
        const std::u16string_view value = AttributeValue();
        if (AttributeNamespace() == NamespaceId::Relationships) {
            if (Attribute() != AttributeId::id || value.empty() || !FindRelationship(value))
                continue;
            const RelationshipEntry& rel = *CurrentRelationship();
            // A target outside the package leaves partName empty, and the entry is then refused
            // below.
            if (rel.mode != TargetMode::Internal)
                continue;
            entry.relationship = rel.type;
            // The part may be declared as an embedded object or as the application's own file
            // (a workbook, a document). Only a compound file can be the host's object: that is
            // settled when its storage is built, and any other part leaves the preview picture.
            if (rel.type == RelationshipType::oleObject && !rel.target.empty())
                entry.partName = AbsolutePartName(rel.target);
            continue;
        }
        switch (Attribute()) {
        case AttributeId::ShapeID:
            entry.shapeId.assign(value);
            break;
        case AttributeId::Type:
            entry.type = value == u"Embed"  ? OleEntryType::Embed
                         : value == u"Link" ? OleEntryType::Link
                                            : OleEntryType::Other;
            break;
        case AttributeId::DrawAspect:
            entry.aspect = value == u"Content" ? OleEntryAspect::Content
                           : value == u"Icon"  ? OleEntryAspect::Icon
                                               : OleEntryAspect::Other;
            break;
        default:
            break;
        }
    }
    // All conditions must hold together: a linked object or one shown as an icon, for example,
    // makes no entry, and only the preview picture is left.
    if (entry.shapeId.empty() || entry.type != OleEntryType::Embed ||
        entry.aspect != OleEntryAspect::Content || entry.relationship != RelationshipType::oleObject ||
        entry.partName.empty())
        return;
    d.oleEntries.push_back(std::move(entry));
    const std::size_t entryIndex = d.oleEntries.size() - 1;
    const OleObjectEntry& added = d.oleEntries.back();
    // An entry of an earlier container gives way: shape ids start again in every part.
    const auto [byId, inserted] = d.oleEntryById.Add(added.shapeId, entryIndex, OleEntryShapeId(d));
    // If the container starts at position 3, an id known from position 1 is moved to the new
    // entry. An id already used at position 3 stays there, so within a container the first entry
    // wins.
    if (!inserted && byId < d.container.oleEntries)
        d.oleEntryById.Move(added.shapeId, entryIndex, OleEntryShapeId(d));

    // The shape of the same container that shows the object, when it came first.
    const std::size_t shape = d.objectById.Find(d.objects, added.shapeId);
    if (shape == ContainerIdIndex::kNone)
        return;
    // The number counts from 1, as ContainerOleEntryIndex returns it. An item that already has an
    // entry keeps it, so a second OLE element with the same id changes nothing.
    if (ImportObjectItem* item = d.Item(d.objects[shape].item); item != nullptr && item->oleEntry == 0)
        item->oleEntry = static_cast<std::uint32_t>(entryIndex) + 1;
}

// ---- Groups ----

void CFImport::OnVmlGroup()
{
    DrawingList& d = drawings_;
    BeginDrawingObject(true);
    while (NextAttribute()) {
        const bool office = AttributeNamespace() == NamespaceId::Office;
        if (office &&
            (Attribute() == AttributeId::tablelimits || Attribute() == AttributeId::tableproperties))
            continue;
        if (office && Attribute() == AttributeId::editas) {
            // Diagrams and organisation charts drawn as groups cannot be shown by the host.
            if (AttributeValue() != u"canvas")
                d.objects.back().Set(DrawingFlag::Ignored);
            continue;
        }
        if (Attribute() == kUnknownAttribute)
            continue;
        if (!ReadVmlCommonAttribute())
            ReadVmlFillAttribute();
    }
    TestIgnoreId();
    DrawingObject& group = d.objects.back();
    ResolveFrame(group);
    if (group.IsIgnored())
        SkipChildren(&CFImport::OnVmlGroupEnd);
    else
        PushHandler(&CFImport::OnVmlGroupChild, &CFImport::OnVmlGroupEnd);
}

// Members are told apart first, and all other elements, such as a fill or a wrap, go to
// OnVmlShapeChild and act on the group. Here a rect counts as an outline, unlike directly in a
// w:pict, so it disappears if it has no text box.
void CFImport::OnVmlGroupChild()
{
    if (CurrentNamespace() == NamespaceId::Office && CurrentElement() == ElementId::diagram)
        return;
    if (CurrentNamespace() == NamespaceId::Vml) {
        switch (CurrentElement()) {
        case ElementId::shape:
            OnVmlShape(VmlShapeVariant::InGroup);
            return;
        case ElementId::group:
            OnVmlGroup();
            return;
        case ElementId::shapetype:
            OnShapetype();
            return;
        case ElementId::image:
            OnVmlImage();
            return;
        case ElementId::arc:
        case ElementId::curve:
        case ElementId::line:
        case ElementId::oval:
        case ElementId::polyline:
        case ElementId::rect:
        case ElementId::roundrect:
            OnVmlShape(VmlShapeVariant::Outline);
            return;
        default:
            break;
        }
    }
    OnVmlShapeChild();
}

void CFImport::OnVmlImage()
{
    // No object is made for the image. Its attributes reach the group, except those that would
    // move or resize the group: the image's frame is in the group's coordinates.
    DrawingObject* group = drawings_.Current();
    if (group == nullptr)
        return;
    while (NextAttribute()) {
        if (AttributeNamespace() != NamespaceId::Office &&
            (Attribute() == AttributeId::style || Attribute() == AttributeId::coordorigin ||
             Attribute() == AttributeId::coordsize || Attribute() == AttributeId::id))
            continue;
        if (!ReadVmlCommonAttribute())
            ReadVmlShapeAttribute();
    }
    // The attributes may just have marked the group as ignored, in which case the children of the
    // image are not read either.
    if (!drawings_.Current()->IsIgnored())
        PushChildHandler(&CFImport::OnVmlShapeChild);
}

// Runs after all members have ended. It fixes the group's inner rectangle, and for an outermost
// group it also sets the anchor and converts the coordinates of everything inside. An inner group
// only notes its rectangle, in its own units, and waits for the outermost one.
void CFImport::OnVmlGroupEnd()
{
    DrawingList& d = drawings_;
    FinishDrawingObject();
    const std::uint32_t index = d.current;
    DrawingObject* group = d.At(index);
    if (group == nullptr)
        return;
    const std::uint32_t parentIndex = group->level > 1 ? group->parent + 1 : 0;
    // A group that is still the last object has no members left and is removed, ignored or not. An
    // ignored group with members stays in the list without an anchor, since removing it would
    // shift their positions.
    if (group->IsIgnored() || index == d.objects.size()) {
        if (index == d.objects.size())
            d.objects.pop_back();
        d.current = parentIndex;
        return;
    }
    const std::int32_t w = static_cast<std::int32_t>(std::int64_t{group->right} - group->left);
    const std::int32_t h = static_cast<std::int32_t>(std::int64_t{group->bottom} - group->top);
    // Both serve as divisors below and cannot be 0: a coordinate size is used only if positive,
    // and the group's own size is positive because ResolveFrame drops a group that has none. With
    // the group's own size the factor is 1.
    const std::int32_t cw = group->coordWidth > 0 ? group->coordWidth : w;
    const std::int32_t ch = group->coordHeight > 0 ? group->coordHeight : h;
    group->groupLeft = group->originX;
    group->groupTop = group->originY;
    group->groupRight = static_cast<std::int32_t>(std::int64_t{group->originX} + cw);
    group->groupBottom = static_cast<std::int32_t>(std::int64_t{group->originY} + ch);
    if (group->level == 1) {
        Story().Anchors().push_back(
            AnchorRecord{0, static_cast<std::uint32_t>(sections_.cursor), group->anchorPosition, index, 0});
        // Equal sizes mean one coordinate is one twip already, and the walk can be left out.
        if (w != cw || h != ch) {
            // The members' coordinates become twips; the group's own frame is twips already.
            for (std::size_t i = index - 1; i < d.objects.size(); ++i) {
                DrawingObject& member = d.objects[i];
                if (member.IsGroup()) {
                    member.groupLeft = platform::MulDiv(member.groupLeft, w, cw);
                    member.groupRight = platform::MulDiv(member.groupRight, w, cw);
                    member.groupTop = platform::MulDiv(member.groupTop, h, ch);
                    member.groupBottom = platform::MulDiv(member.groupBottom, h, ch);
                }
                // The inner rectangle of the group itself was converted just above, and its outer
                // frame must not be.
                if (i == index - 1)
                    continue;
                member.left = platform::MulDiv(member.left, w, cw);
                member.right = platform::MulDiv(member.right, w, cw);
                member.top = platform::MulDiv(member.top, h, ch);
                member.bottom = platform::MulDiv(member.bottom, h, ch);
            }
        }
    }
    // Makes the enclosing group current again, so that its next member is attached to it; after an
    // outermost group it is 0.
    d.current = parentIndex;
}
