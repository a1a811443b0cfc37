// A picture as DrawingML: wp:inline in the line, or wp:anchor beside the paragraph it is anchored
// to, holding a pic:pic whose blip names the picture's relationship.
#include "export/cf_export.h"
#include "export/drawings/shape_units.h"
#include "export/xml_writing.h"
#include "frame/integers.h"

#include <algorithm>

namespace {

// The Add helpers below each fix one namespace and return the new child rather than the parent, so
// calls can nest: AddA(AddA(frame, graphic), graphicData) makes graphic under frame, graphicData
// under graphic, and yields graphicData. Children are appended as the calls run, so the order of
// calls is the order of elements in the part.
CFXmlNode& Add(CFXmlNode& parent, ElementId id, NamespaceId ns)
{
    return parent.CreateChildNs(id, ns);
}
CFXmlNode& AddWp(CFXmlNode& parent, ElementId id)
{
    return Add(parent, id, NamespaceId::WordDrawing);
}
CFXmlNode& AddA(CFXmlNode& parent, ElementId id)
{
    return Add(parent, id, NamespaceId::DrawingMain);
}
CFXmlNode& AddPic(CFXmlNode& parent, ElementId id)
{
    return Add(parent, id, NamespaceId::DrawingPicture);
}

// Takes 64 bits because sizes in EMU can exceed 32; 1440 twips, one inch, are already 914400 EMU.
void SetNumber(CFXmlNode& node, AttributeId id, std::int64_t value)
{
    node.SetAttributeString(id, DecimalText(value));
}

// A size in EMU, as DrawingML allows it: a negative host size is none, and none is larger than
// its coordinates reach.
std::int64_t SizeInEmu(std::int64_t twips)
{
    constexpr std::int64_t kLargestCoordinate = 27273042316900;
    // A width of -20 twips is written as 0, since the schema's extents may not be negative.
    return std::clamp<std::int64_t>(TwipsToEmu(twips), 0, kLargestCoordinate);
}

// An offset in EMU, which DrawingML keeps in 32 bits.
std::int64_t OffsetInEmu(std::int64_t twips)
{
    return ClampToInt32(TwipsToEmu(twips));
}

// The four distances, in the order the schema lists them.
void WriteDistances(CFXmlNode& node, const ObjectHeader& head)
{
    // The table pairs each attribute with its side because the host's array runs left, top, right,
    // bottom: distT reads element 1 and distL element 0.
    constexpr struct
    {
        AttributeId attribute;
        DistanceSide side;
    } kDistances[] = {{AttributeId::distT, DistanceSide::Top},
                      {AttributeId::distB, DistanceSide::Bottom},
                      {AttributeId::distL, DistanceSide::Left},
                      {AttributeId::distR, DistanceSide::Right}};
    for (const auto& d : kDistances)
        SetNumber(node, d.attribute, TwipsToEmu(head.distances[static_cast<int>(d.side)]));
}

const char16_t* OnOff(bool on)
{
    return on ? u"1" : u"0";
}

// The file part of a path: what follows its last backslash.
std::u16string_view FilePart(std::u16string_view path)
{
    // Only a backslash separates; a path without one is returned whole, and one that ends in a
    // backslash gives an empty name. The result is a view into the caller's string.
    const std::size_t slash = path.find_last_of(u'\\');
    return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

void WritePosition(CFXmlNode& anchor, const ObjectHeader& head, std::int64_t x, std::int64_t y)
{
    // The schema requires simplePos in every anchor, but its values are ignored because the
    // anchor's simplePos attribute is 0; positionH and positionV place the picture.
    CFXmlNode& simple = AddWp(anchor, ElementId::simplePos);
    simple.SetAttributeInt(AttributeId::x, 0);
    simple.SetAttributeInt(AttributeId::y, 0);

    CFXmlNode& horizontal = AddWp(anchor, ElementId::positionH);
    horizontal.SetAttributeString(AttributeId::relativeFrom, u"column");
    // A named placement replaces the horizontal offset, so x is then unused. The vertical position
    // is always an offset from the paragraph.
    if (const char16_t* align = PlacementName(head.flags))
        AddWp(horizontal, ElementId::align).SetText(align);
    else
        AddWp(horizontal, ElementId::posOffset).SetText(DecimalText(OffsetInEmu(x)));

    CFXmlNode& vertical = AddWp(anchor, ElementId::positionV);
    vertical.SetAttributeString(AttributeId::relativeFrom, u"paragraph");
    AddWp(vertical, ElementId::posOffset).SetText(DecimalText(OffsetInEmu(y)));
}

} // namespace

// Appends one run with the drawing to the paragraph. It returns false, with no run added, when the
// record holds no picture or the relationship cannot be made. The record's id and target must be
// set beforehand.
bool CFExport::WritePicture(CFXmlNode& paragraph, ExportObject& record)
{
    ExportPictureRecord* picture = record.Picture();
    if (picture == nullptr)
        return false;
    const ObjectHeader& head = record.head;
    const std::int64_t width = ScaledLength(head.width, head.scaleX);
    const std::int64_t height = ScaledLength(head.height, head.scaleY);
    // The host's x and y leave out the left and top distances, so they are added back: x 100 with
    // a left distance of 180 gives 280. Widening first keeps the sum from overflowing 32 bits.
    const std::int64_t x = std::int64_t{head.distances[static_cast<int>(DistanceSide::Left)]} + head.x;
    const std::int64_t y = std::int64_t{head.distances[static_cast<int>(DistanceSide::Top)]} + head.y;
    // Inline pictures take their number too, so that a floating one's does not depend on them.
    const std::uint32_t zOrder = ObjectCounters().pictureZ++;

    const bool linked = !picture->linkName.empty();
    // The blip below names this same id, so the relationship has to exist under it. Making it
    // before the first element means a failure leaves no half-built run, though the z-order number
    // is already spent.
    const std::uint32_t id = picture->ids.GetId(0);
    if (!EnsureRelationship(paragraph, picture->target, RelationshipType::image, id))
        return false;

    CFXmlNode& drawing = AddW(AddW(paragraph, ElementId::r), ElementId::drawing);
    CFXmlNode& frame = AddWp(drawing, head.floating ? ElementId::anchor : ElementId::inline_);
    WriteDistances(frame, head);
    if (head.floating) {
        frame.SetAttributeString(AttributeId::simplePos, u"0");
        SetNumber(frame, AttributeId::relativeHeight, zOrder);
        frame.SetAttributeString(AttributeId::behindDoc,
                                 OnOff(HasFlag(head.flags, ExportObjectFlag::BehindText)));
        // NoMove is written twice: here it locks the anchor, and in picLocks it locks the picture
        // itself.
        frame.SetAttributeString(AttributeId::locked, OnOff(HasFlag(head.flags, ExportObjectFlag::NoMove)));
        frame.SetAttributeString(AttributeId::layoutInCell, u"1");
        frame.SetAttributeString(AttributeId::allowOverlap, u"1");
        frame.SetAttributeString(AttributeId::hidden,
                                 HasFlag(head.flags, ExportObjectFlag::HiddenAnchor) ? u"true" : u"false");
        WritePosition(frame, head, x, y);
    }

    // The schema fixes the order of the frame's children: position, extent, wrapping, docPr,
    // graphic. Moving one of these blocks makes the part invalid.
    CFXmlNode& extent = AddWp(frame, ElementId::extent);
    SetNumber(extent, AttributeId::cx, SizeInEmu(width));
    SetNumber(extent, AttributeId::cy, SizeInEmu(height));
    // An anchor needs exactly one wrapping element, while wp:inline allows none.
    if (head.floating) {
        if (head.wrap == static_cast<std::uint16_t>(ExportWrap::TopAndBottom))
            AddWp(frame, ElementId::wrapTopAndBottom);
        else
            AddWp(frame, ElementId::wrapSquare).SetAttributeString(AttributeId::wrapText, u"bothSides");
    }

    // The counter is raised before use, so the first drawing has docPr id 1 and the name "Image
    // 1", and its cNvPr id is 0.
    const std::uint32_t drawingId = ++ObjectCounters().drawingIds;
    const std::u16string imageName = u"Image " + DecimalText(drawingId);
    CFXmlNode& docPr = AddWp(frame, ElementId::docPr);
    SetNumber(docPr, AttributeId::id, drawingId);
    docPr.SetAttributeString(AttributeId::name, imageName);
    if (linked)
        docPr.SetAttributeString(AttributeId::descr, picture->linkName);

    CFXmlNode& graphicData = AddA(AddA(frame, ElementId::graphic), ElementId::graphicData);
    // The uri tells the reader which vocabulary graphicData holds, so it must match the namespace
    // of the pic element inside.
    graphicData.SetAttributeString(AttributeId::uri, NamespaceUri(NamespaceId::DrawingPicture));
    CFXmlNode& pic = AddPic(graphicData, ElementId::pic);

    CFXmlNode& nvPicPr = AddPic(pic, ElementId::nvPicPr);
    CFXmlNode& cNvPr = AddPic(nvPicPr, ElementId::cNvPr);
    SetNumber(cNvPr, AttributeId::id, std::int64_t{drawingId} - 1);
    cNvPr.SetAttributeString(AttributeId::name,
                             linked ? std::u16string(FilePart(picture->linkName)) : imageName);
    CFXmlNode& locks = AddA(AddPic(nvPicPr, ElementId::cNvPicPr), ElementId::picLocks);
    if (HasFlag(head.flags, ExportObjectFlag::NoMove))
        locks.SetAttributeString(AttributeId::noMove, u"1");
    if (HasFlag(head.flags, ExportObjectFlag::NoResize))
        locks.SetAttributeString(AttributeId::noResize, u"1");

    CFXmlNode& blipFill = AddPic(pic, ElementId::blipFill);
    // An embed reference leads to a media part in the package, a link reference to an external
    // target; the choice must agree with the target the relationship was made with.
    AddA(blipFill, ElementId::blip)
        .SetAttributeStringNs(linked ? AttributeId::link : AttributeId::embed, NamespaceId::Relationships,
                              picture->ids.GetRId(0));
    AddA(AddA(blipFill, ElementId::stretch), ElementId::fillRect);

    // The size repeats that of extent, from the same scaled values, so the two agree. The offset
    // stays 0 because the inline or anchor element already places the picture.
    CFXmlNode& spPr = AddPic(pic, ElementId::spPr);
    CFXmlNode& xfrm = AddA(spPr, ElementId::xfrm);
    CFXmlNode& off = AddA(xfrm, ElementId::off);
    off.SetAttributeInt(AttributeId::x, 0);
    off.SetAttributeInt(AttributeId::y, 0);
    CFXmlNode& ext = AddA(xfrm, ElementId::ext);
    SetNumber(ext, AttributeId::cx, SizeInEmu(width));
    SetNumber(ext, AttributeId::cy, SizeInEmu(height));
    CFXmlNode& geometry = AddA(spPr, ElementId::prstGeom);
    geometry.SetAttributeString(AttributeId::prst, u"rect");
    AddA(geometry, ElementId::avLst);
    return true;
}
