// Embedded objects and text frames as VML: an object's shape shows its preview picture and carries
// an o:OLEObject; a text frame is a text-box shape whose story a sub-exporter writes.
#include "export/cf_export.h"
#include "export/drawings/shape_units.h"
#include "export/run_properties.h"
#include "export/xml_writing.h"
#include "frame/filter_name.h"
#include "frame/integers.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace {

CFXmlNode& AddV(CFXmlNode& parent, ElementId id)
{
    return parent.CreateChildNs(id, NamespaceId::Vml);
}
CFXmlNode& AddO(CFXmlNode& parent, ElementId id)
{
    return parent.CreateChildNs(id, NamespaceId::Office);
}
void SetO(CFXmlNode& node, AttributeId id, std::u16string_view value)
{
    node.SetAttributeStringNs(id, NamespaceId::Office, value);
}

// The picture frame's shape type, written once per document and named by every object's shape.
constexpr std::u16string_view kOleShapeTypeId = u"_x0000_t75";
// The decimal shape number follows, so the first object's shape is "_x0000_s1025".
constexpr std::u16string_view kShapeIdPrefix = u"_x0000_s";
// The order is part of the data: "@n" stands for the result of the formula at index n, counted
// from 0, both within these formulas and in the shape type's path. An entry added or moved in the
// middle shifts every later reference.
constexpr std::array<const char16_t*, 12> kPictureFrameFormulas = {
    u"if lineDrawn pixelLineWidth 0",
    u"sum @0 1 0",
    u"sum 0 0 @1",
    u"prod @2 1 2",
    u"prod @3 21600 pixelWidth",
    u"prod @3 21600 pixelHeight",
    u"sum @0 0 1",
    u"prod @6 1 2",
    u"prod @7 21600 pixelWidth",
    u"sum @8 21600 0",
    u"prod @7 21600 pixelHeight",
    u"sum @10 21600 0",
};

// The first shape number of an object; each object takes the next.
constexpr std::uint32_t kFirstOleShape = 1025;
// The shape of a text box.
constexpr std::uint16_t kTextBoxShapeType = 202;
// The host's "no colour" words, which leave the default fill; any other word above a colour is
// an automatic fill.
constexpr std::uint32_t kNoFillColours[] = {kNoPageColour, kNoBackColor, kAutoTextColor};
constexpr std::uint32_t kLargestColour = 0xFFFFFF;
// A grey with three equal bytes, so it reads the same in either channel order.
constexpr std::uint32_t kFallbackFill = 0xCCCCCC;
constexpr std::int16_t kFallbackInset = 100; // twips: 5 points on each side
constexpr std::u16string_view kFallbackText = u"Problem with OLE-object";

// The header holds the wrap as a raw number, so a value that matches neither compared mode also
// ends up as "none".
void WriteWrap(CFXmlNode& shape, const ObjectHeader& head)
{
    const char16_t* type = u"none";
    if (head.wrap == static_cast<std::uint16_t>(ExportWrap::TopAndBottom))
        type = u"topAndBottom";
    else if (head.wrap == static_cast<std::uint16_t>(ExportWrap::Square))
        type = u"square";
    shape.CreateChildNs(ElementId::wrap, NamespaceId::OfficeWord).SetAttributeString(AttributeId::type, type);
}

// Each declaration brings its own closing semicolon, as in "width:28.35pt;", so callers can append
// or skip properties without minding separators.
void AppendStyle(std::u16string& style, std::u16string_view name, std::u16string_view value)
{
    style.append(name).append(u":").append(value).append(u";");
}

std::u16string Points(std::int64_t twips)
{
    return PointsText(twips) + u"pt";
}

// Four insets in twips as "Lpt,Tpt,Rpt,Bpt".
std::u16string InsetText(const std::int16_t (&insets)[4])
{
    std::u16string text;
    for (int side = 0; side < 4; ++side) {
        if (side != 0)
            text.push_back(u',');
        text.append(Points(insets[side]));
    }
    return text;
}

// All in twips. The fields are 64 bits wide so that scaling, added distances and line widths are
// worked out in full before the callers clamp them to 32 bits.
struct ShapeBox
{
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::int64_t x = 0;
    std::int64_t y = 0;
};

// The size is the scaled one and the position includes the wrap distance on that side: a width of
// 1440 at 50 percent gives 720, and x 100 with a left distance of 180 gives 280.
ShapeBox PictureBox(const ObjectHeader& head)
{
    return {ScaledLength(head.width, head.scaleX), ScaledLength(head.height, head.scaleY),
            std::int64_t{head.distances[static_cast<int>(DistanceSide::Left)]} + head.x,
            std::int64_t{head.distances[static_cast<int>(DistanceSide::Top)]} + head.y};
}

} // namespace

// Every call uses up a z-index, even for an inline shape that doesn't show it, so call it once per
// shape. An inline picture gets only its size; x and y count only for floating shapes.
std::u16string CFExport::MakeVmlStyle(const ExportObject& record, std::int32_t width, std::int32_t height,
                                      std::int32_t x, std::int32_t y, bool textBox)
{
    ExportObjectCounters& counters = ObjectCounters();
    // Text boxes and pictures are numbered by separate counters, each in the order in which the
    // shapes are written.
    const std::uint32_t zIndex = textBox ? counters.textBoxZ++ : counters.pictureZ++;
    const ObjectHeader& head = record.head;
    std::u16string style;
    AppendStyle(style, u"width", Points(width));
    AppendStyle(style, u"height", Points(height));
    if (head.floating) {
        AppendStyle(style, u"position", u"absolute");
        AppendStyle(style, u"margin-left", Points(x));
        AppendStyle(style, u"margin-top", Points(y));
        AppendStyle(style, u"z-index", DecimalText(zIndex));
        // The margins are written in either case; without a placement flag there is no such
        // property and margin-left alone sets the position.
        if (const char16_t* placement = PlacementName(head.flags))
            AppendStyle(style, u"mso-position-horizontal", placement);
        constexpr struct
        {
            const char16_t* name;
            DistanceSide side;
        } kWrapDistances[] = {{u"mso-wrap-distance-top", DistanceSide::Top},
                              {u"mso-wrap-distance-right", DistanceSide::Right},
                              {u"mso-wrap-distance-bottom", DistanceSide::Bottom},
                              {u"mso-wrap-distance-left", DistanceSide::Left}};
        // These distances are plain numbers in EMU, unlike the lengths in points above: 180 twips
        // become "114300". A distance of 0 is left out.
        for (const auto& distance : kWrapDistances)
            if (const std::uint16_t value = head.distances[static_cast<int>(distance.side)]; value != 0)
                AppendStyle(style, distance.name, DecimalText(TwipsToEmu(value)));
        if (head.pageRelative) {
            AppendStyle(style, u"mso-position-horizontal-relative", u"page");
            AppendStyle(style, u"mso-position-vertical-relative", u"page");
        }
    } else if (textBox) {
        AppendStyle(style, u"mso-position-horizontal-relative", u"char");
        AppendStyle(style, u"mso-position-vertical-relative", u"line");
    }
    return style;
}

void CFExport::WriteOleShapetype(CFXmlNode& node)
{
    if (HasFlag(run_.flags, ExportFlag::FrameShapeTypeWritten))
        return;
    // The flag goes to this exporter and all its parents. When a text frame's exporter writes the
    // type first, the exporters that carry on after it must not write the same id again.
    for (CFExport* exporter = this; exporter != nullptr; exporter = exporter->run_.parent)
        exporter->SetFlag(ExportFlag::FrameShapeTypeWritten, true);

    CFXmlNode& type = AddV(node, ElementId::shapetype);
    type.SetAttributeString(AttributeId::id, kOleShapeTypeId);
    type.SetAttributeString(AttributeId::coordsize, u"21600,21600");
    SetO(type, AttributeId::spt, u"75");
    SetO(type, AttributeId::preferrelative, u"t");
    // The "@" numbers are results of the formulas below: @4 and @5 are the left and top of the
    // frame, for instance, and @11 and @9 its opposite sides.
    type.SetAttributeString(AttributeId::path, u"m@4@5l@4@11@9@11@9@5xe");
    type.SetAttributeString(AttributeId::filled, u"f");
    type.SetAttributeString(AttributeId::stroked, u"f");
    AddV(type, ElementId::stroke).SetAttributeString(AttributeId::joinstyle, u"miter");
    CFXmlNode& formulas = AddV(type, ElementId::formulas);
    for (const char16_t* formula : kPictureFrameFormulas)
        AddV(formulas, ElementId::f).SetAttributeString(AttributeId::eqn, formula);
    CFXmlNode& path = AddV(type, ElementId::path);
    SetO(path, AttributeId::extrusionok, u"f");
    path.SetAttributeString(AttributeId::gradientshapeok, u"f");
    SetO(path, AttributeId::connecttype, u"rect");
    CFXmlNode& lock = AddO(type, ElementId::lock);
    lock.SetAttributeStringNs(AttributeId::ext, NamespaceId::Vml, u"edit");
    lock.SetAttributeString(AttributeId::aspectratio, u"t");
}

// Returns false when the record holds no OLE data or a relationship can't be made; the fallback
// box counts as written and gives true.
bool CFExport::WriteOleObject(CFXmlNode& paragraph, ExportObject& record)
{
    ExportOleRecord* ole = record.Ole();
    if (ole == nullptr)
        return false;
    if (!ole->converted) {
        WriteOleFallbackBox(paragraph, record);
        return true;
    }
    // Both relationships are settled before this method adds its run, so a failure here leaves no
    // shape that refers to an absent picture or object.
    if (!EnsureRelationship(paragraph, ole->object, RelationshipType::oleObject,
                            ole->ids.GetId(kOleObjectId)) ||
        !EnsureRelationship(paragraph, ole->preview, RelationshipType::image, ole->ids.GetId(kOlePreviewId)))
        return false;

    const ObjectHeader& head = record.head;
    const ShapeBox box = PictureBox(head);
    // Taken only after the early returns, so an object that fails or falls back uses no number.
    // The third object written gets 1027, which serves as "_x0000_s1027" for the shape and as
    // "1027" for ObjectID.
    const std::uint32_t shapeNumber = kFirstOleShape + ObjectCounters().oleShapes++;
    const std::u16string shapeId = std::u16string(kShapeIdPrefix) + DecimalText(shapeNumber);

    CFXmlNode& run = AddW(paragraph, ElementId::r);
    CFXmlNode& holder = AddW(run, head.floating ? ElementId::pict : ElementId::object);
    // The original size is the unscaled one, while the style carries the scaled one: a width of
    // 2000 at 50 percent gives dxaOrig 2000 and a style width of 50pt.
    if (!head.floating) {
        SetWUnsigned(holder, AttributeId::dxaOrig, head.width);
        SetWUnsigned(holder, AttributeId::dyaOrig, head.height);
    }
    // The type has to be in the document for the shape's "#" reference below to resolve, so the
    // first object's holder carries it, ahead of the shape.
    WriteOleShapetype(holder);

    CFXmlNode& shape = AddV(holder, ElementId::shape);
    shape.SetAttributeString(AttributeId::id, shapeId);
    shape.SetAttributeString(AttributeId::type, u"#" + std::u16string(kOleShapeTypeId));
    shape.SetAttributeString(AttributeId::style,
                             MakeVmlStyle(record, ClampToInt32(box.width), ClampToInt32(box.height),
                                          ClampToInt32(box.x), ClampToInt32(box.y), false));
    if (!head.floating) {
        SetO(shape, AttributeId::ole, u"");
        SetO(shape, AttributeId::allowoverlap, u"f");
    }
    CFXmlNode& image = AddV(shape, ElementId::imagedata);
    image.SetAttributeStringNs(AttributeId::id, NamespaceId::Relationships, ole->ids.GetRId(kOlePreviewId));
    SetO(image, AttributeId::title, u"");
    // An inline object sits in its line like a character, so there is no text to wrap around it.
    if (head.floating)
        WriteWrap(shape, head);

    CFXmlNode& object = AddO(holder, ElementId::OLEObject);
    object.SetAttributeString(AttributeId::Type, u"Embed");
    if (!ole->progId.empty())
        object.SetAttributeString(AttributeId::ProgID, ole->progId);
    // Must equal the id of the shape above: it ties the embedded object to the shape that shows
    // its preview.
    object.SetAttributeString(AttributeId::ShapeID, shapeId);
    object.SetAttributeString(AttributeId::DrawAspect, u"Content");
    object.SetAttributeString(AttributeId::ObjectID, DecimalText(shapeNumber));
    // This is the object's own data; the imagedata element above refers to the preview through the
    // other id of the same record.
    object.SetAttributeStringNs(AttributeId::id, NamespaceId::Relationships, ole->ids.GetRId(kOleObjectId));
    return true;
}

// Returns the empty textbox element, which the caller still has to give its inset and content.
// Both the text frames' box and the fallback for OLE objects are built on this.
CFXmlNode* CFExport::WriteTextBox(CFXmlNode& paragraph, ExportObject& record, std::uint32_t lineWidth,
                                  std::uint32_t fillColour)
{
    const ObjectHeader& head = record.head;
    ShapeBox box = PictureBox(head);
    // The stroke is drawn centred on the shape's edge, so the shape shrinks by one line width and
    // moves in by half of it, rounded up. With a line of 15 twips, a width of 2000 becomes 1985
    // and x grows by 8.
    box.width -= lineWidth;
    box.height -= lineWidth;
    box.x += (lineWidth + 1) / 2;
    box.y += (lineWidth + 1) / 2;

    CFXmlNode& shape = AddV(AddW(AddW(paragraph, ElementId::r), ElementId::pict), ElementId::shape);
    if (head.pageRelative)
        shape.SetAttributeString(AttributeId::id, kIgnoredShapeId);
    shape.SetAttributeString(AttributeId::coordsize, u"21600,21600");
    SetO(shape, AttributeId::spt, DecimalText(kTextBoxShapeType));
    shape.SetAttributeString(AttributeId::path, u"m,l,21600r21600,l21600,xe");
    // Three cases: a "no colour" word writes no attribute, a value up to and including 0xFFFFFF is
    // written with "#", and a larger one uses ColorToHex's text as it is.
    if (std::find(std::begin(kNoFillColours), std::end(kNoFillColours), fillColour) ==
        std::end(kNoFillColours))
        shape.SetAttributeString(AttributeId::fillcolor, fillColour > kLargestColour
                                                             ? ColorToHex(fillColour)
                                                             : u"#" + ColorToHex(fillColour));
    if (lineWidth == 0)
        shape.SetAttributeString(AttributeId::stroked, u"f");
    // A number without a unit is EMU here, so a line of 15 twips gives "9525". It is written for
    // width 0 too, where the stroke is already turned off.
    shape.SetAttributeString(AttributeId::strokeweight, DecimalText(TwipsToEmu(lineWidth)));
    shape.SetAttributeString(AttributeId::style,
                             MakeVmlStyle(record, ClampToInt32(box.width), ClampToInt32(box.height),
                                          ClampToInt32(box.x), ClampToInt32(box.y), true));
    if (head.pageRelative) {
        CFXmlNode& lock = AddO(shape, ElementId::lock);
        lock.SetAttributeStringNs(AttributeId::ext, NamespaceId::Vml, u"edit");
        lock.SetAttributeString(AttributeId::selection, u"t");
    }
    AddV(shape, ElementId::stroke).SetAttributeString(AttributeId::joinstyle, u"miter");
    CFXmlNode& path = AddV(shape, ElementId::path);
    path.SetAttributeString(AttributeId::gradientshapeok, u"true");
    SetO(path, AttributeId::connecttype, u"rect");
    // The reference is kept while more children are added to the shape, and then handed out, so
    // nodes must stay in place when they gain siblings.
    CFXmlNode& textBox = AddV(shape, ElementId::textbox);
    if (head.floating) {
        WriteWrap(shape, head);
    } else {
        // Together with the style's char and line anchors, this keeps an inline box in its line;
        // the header's wrap mode isn't consulted.
        shape.CreateChildNs(ElementId::wrap, NamespaceId::OfficeWord)
            .SetAttributeString(AttributeId::type, u"none");
        shape.CreateChildNs(ElementId::anchorlock, NamespaceId::OfficeWord);
    }
    return &textBox;
}

// Fills the element that WriteTextBox returned. A record without a frame node is an error here and
// throws, before anything is written.
void CFExport::WriteFrameText(CFXmlNode& textBox, ExportObject& frame, std::uint32_t frameKind)
{
    ExportFrameNode* node = frame.Frame();
    if (node == nullptr)
        ThrowGeneralError();
    std::int16_t insets[4] = {};
    // Margins are copied by index, so they must be in the order left, top, right, bottom that
    // InsetText writes. Without settings the inset is still written, as zeros, because a box
    // without the attribute takes the format's default insets.
    if (node->settings != nullptr)
        for (int side = 0; side < 4; ++side)
            insets[side] = node->settings->margins[side];
    textBox.SetAttributeString(AttributeId::inset, InsetText(insets));
    CFXmlNode& content = AddW(textBox, ElementId::txbxContent);

    // The story has its own stream and therefore its own exporter, which lives only for this call
    // and writes below the content element. Its frame is set before RunSub, so that it is known
    // throughout the run.
    CFExport sub(*this, &node->stream);
    sub.objects_.frame = node;
    sub.RunSub(&content, frameKind);
}

// Stands in for an object that wasn't converted, at the object's own scaled size and position.
// With a line width of 0 the box isn't shrunk and has no stroke. It takes its z-index from the
// text boxes' counter.
void CFExport::WriteOleFallbackBox(CFXmlNode& paragraph, ExportObject& record)
{
    CFXmlNode* textBox = WriteTextBox(paragraph, record, 0, kFallbackFill);
    if (textBox == nullptr)
        ThrowGeneralError();
    // 100 twips on each side come out as "5pt,5pt,5pt,5pt".
    const std::int16_t insets[4] = {kFallbackInset, kFallbackInset, kFallbackInset, kFallbackInset};
    textBox->SetAttributeString(AttributeId::inset, InsetText(insets));
    // The message is fixed text, so its single paragraph and run are built directly instead of
    // through a sub-exporter.
    CFXmlNode& text =
        AddW(AddW(AddW(AddW(*textBox, ElementId::txbxContent), ElementId::p), ElementId::r), ElementId::t);
    text.SetText(kFallbackText);
}
