// DrawingML pictures of w:drawing: an inline picture becomes an object character with its item in
// the story; an anchored one a floating object with an anchor, laid out with the output. Only
// pic:pic graphics carry bytes; any other graphic keeps its frame and shows as "Unknown Format".
#include "frame/links.h"
#include "frame/text_utils.h"
#include "import/cf_import.h"
#include "import/text/value_readers.h"

#include <algorithm>
#include <array>
#include <limits>
#include <memory>

namespace {

// A header or footer picture this tall or taller would cover the page, and is dropped.

std::int32_t SignedEmu(std::u16string_view value)
{
    return EmuToTwips(WStrToInt64(value, false));
}

// Distances and extents are unsigned.
std::int32_t UnsignedEmu(std::u16string_view value)
{
    return UnsignedEmuToTwips(WStrToInt64(value, false));
}

// The far edge of an extent from its near one, clamped like the lengths.
std::int32_t EdgeAfter(std::int32_t from, std::uint32_t extent)
{
    return static_cast<std::int32_t>(
        std::min<std::int64_t>(std::int64_t{from} + extent, std::numeric_limits<std::int32_t>::max()));
}

// An on/off attribute that reads as true unless it says otherwise.
bool XmlBool(std::u16string_view value)
{
    bool on = true;
    ParseXmlBoolean(value, on);
    return on;
}

struct RelativeFrom
{
    std::u16string_view name;
    DrawingBase base;
    DrawingAlign align;
};

constexpr RelativeFrom kHorizontalFrom[] = {
    {u"character", DrawingBase::Character, DrawingAlign::None},
    {u"column", DrawingBase::Text, DrawingAlign::None},
    {u"insideMargin", DrawingBase::Margin, DrawingAlign::Inside},
    {u"leftMargin", DrawingBase::Margin, DrawingAlign::Start},
    {u"margin", DrawingBase::Margin, DrawingAlign::None},
    {u"outsideMargin", DrawingBase::Margin, DrawingAlign::Outside},
    {u"page", DrawingBase::Page, DrawingAlign::None},
    {u"rightMargin", DrawingBase::Margin, DrawingAlign::End},
};

constexpr RelativeFrom kVerticalFrom[] = {
    {u"bottomMargin", DrawingBase::Margin, DrawingAlign::End},
    {u"insideMargin", DrawingBase::Margin, DrawingAlign::Inside},
    {u"line", DrawingBase::Character, DrawingAlign::None},
    {u"margin", DrawingBase::Margin, DrawingAlign::None},
    {u"outsideMargin", DrawingBase::Margin, DrawingAlign::Outside},
    {u"page", DrawingBase::Page, DrawingAlign::None},
    {u"paragraph", DrawingBase::Text, DrawingAlign::None},
    {u"topMargin", DrawingBase::Margin, DrawingAlign::Start},
};

struct AlignWord
{
    std::u16string_view name;
    DrawingAlign align;
};

constexpr AlignWord kHorizontalAlign[] = {
    {u"center", DrawingAlign::Center},   {u"inside", DrawingAlign::Inside}, {u"left", DrawingAlign::Start},
    {u"outside", DrawingAlign::Outside}, {u"right", DrawingAlign::End},
};

constexpr AlignWord kVerticalAlign[] = {
    {u"bottom", DrawingAlign::End},      {u"center", DrawingAlign::Center}, {u"inside", DrawingAlign::Inside},
    {u"outside", DrawingAlign::Outside}, {u"top", DrawingAlign::Start},
};

template <typename Table> const auto* FindWord(const Table& table, std::u16string_view word)
{
    for (const auto& entry : table)
        if (entry.name == word)
            return &entry;
    return static_cast<decltype(&table[0])>(nullptr);
}

bool IsImageType(ContentTypeIndex type)
{
    return type >= ContentTypeIndex::Gif && type <= ContentTypeIndex::Wmf;
}

} // namespace

// ---- Relationships of pictures ----

void CFImport::SetPictureLink(std::u16string_view target)
{
    ImportObjectItem& item = drawings_.currentItem;
    item.linkName.assign(target);
    if (IsUnknownFormatName(item.linkName)) {
        item.Set(ItemFlag::UnknownFormat, true);
        return;
    }
    ResolveLinkTarget(item.linkName, ParseKeep);
    item.Set(ItemFlag::UnknownFormat, false);
}

bool CFImport::ResolvePictureRel(PictureRel mode)
{
    if (AttributeNamespace() != NamespaceId::Relationships || AttributeValue().empty())
        return false;
    if (!FindRelationship(AttributeValue()))
        return false;
    const RelationshipEntry& rel = *CurrentRelationship();
    if (rel.type != RelationshipType::image)
        return false;
    ImportObjectItem& item = drawings_.currentItem;
    if (rel.mode == TargetMode::External) {
        if (mode == PictureRel::Embedded || rel.target.empty())
            return false;
        SetPictureLink(rel.target);
        return !item.linkName.empty();
    }
    if (rel.mode != TargetMode::Internal || mode == PictureRel::Linked || rel.target.empty())
        return false;
    std::u16string partName = AbsolutePartName(rel.target);
    const ContentTypeIndex type = PartContentTypeIndex(partName);
    if (!IsImageType(type)) {
        // The host cannot name the format of such bytes: the picture stands as a placeholder,
        // unless a link was given beside it.
        item.contentType = kNoId<ContentTypeIndex>;
        if (item.linkName.empty())
            SetPictureLink(kUnknownFormatName);
        return false;
    }
    item.partName = std::move(partName);
    item.contentType = type;
    return true;
}

// ---- w:drawing ----

void CFImport::OnDrawing()
{
    drawings_.anchorOpen = false;
    drawings_.currentItem.Reset();
    PushChildHandler(&CFImport::OnDrawingChild);
}

void CFImport::OnDrawingChild()
{
    if (CurrentNamespace() != NamespaceId::WordDrawing)
        return;
    if (CurrentElement() == ElementId::inline_) {
        PushHandler(&CFImport::OnInlineChild, &CFImport::OnInlineEnd);
        return;
    }
    if (CurrentElement() != ElementId::anchor)
        return;
    // An anchor inside an object that is still open (a text box being read) is passed over.
    if (drawings_.Current() != nullptr)
        return;
    BeginDrawingObject(false);
    drawings_.anchorOpen = true;
    DrawingObject& object = drawings_.objects.back();
    while (NextAttribute()) {
        const std::u16string_view value = AttributeValue();
        switch (Attribute()) {
        case AttributeId::distB:
            object.distBottom = UnsignedEmu(value);
            break;
        case AttributeId::distL:
            object.distLeft = UnsignedEmu(value);
            break;
        case AttributeId::distR:
            object.distRight = UnsignedEmu(value);
            break;
        case AttributeId::distT:
            object.distTop = UnsignedEmu(value);
            break;
        case AttributeId::hidden: {
            const bool hidden = XmlBool(value);
            drawings_.state.Set(DrawingStateBit::Hidden, hidden);
            object.Set(DrawingFlag::Ignored, hidden);
            break;
        }
        case AttributeId::layoutInCell:
            object.Set(DrawingFlag::LayoutInCell, XmlBool(value));
            break;
        case AttributeId::simplePos:
            object.Set(DrawingFlag::SimplePosition, XmlBool(value));
            break;
        default:
            break;
        }
    }
    if (drawings_.state.Has(DrawingStateBit::Hidden))
        SkipChildren(&CFImport::OnAnchorEnd);
    else
        PushHandler(&CFImport::OnAnchorChild, &CFImport::OnAnchorEnd);
}

void CFImport::OnDocPr()
{
    // An anchored picture keeps its non-visual id as its object's id.
    DrawingObject* object = drawings_.anchorOpen ? drawings_.Current() : nullptr;
    while (NextAttribute()) {
        if (Attribute() == AttributeId::hidden)
            drawings_.state.Set(DrawingStateBit::Hidden, XmlBool(AttributeValue()));
        else if (Attribute() == AttributeId::id && object != nullptr)
            object->id.assign(AttributeValue());
    }
    PushChildHandler(&CFImport::OnHlinkClick);
}

void CFImport::OnHlinkClick()
{
    if (CurrentElement() != ElementId::hlinkClick || CurrentNamespace() != NamespaceId::DrawingMain)
        return;
    while (NextAttribute()) {
        if (Attribute() != AttributeId::id || AttributeNamespace() != NamespaceId::Relationships)
            continue;
        if (!FindRelationship(AttributeValue()))
            return;
        const RelationshipEntry& rel = *CurrentRelationship();
        // Only a link out of the document; a target inside the package is no hyperlink here.
        if (rel.type != RelationshipType::hyperlink || rel.mode != TargetMode::External)
            return;
        std::u16string target = rel.target;
        ResolveLinkTarget(target, 0);
        drawings_.state.hyperlink = std::move(target);
        return;
    }
}

void CFImport::OnFrameLocks()
{
    if (CurrentElement() != ElementId::graphicFrameLocks || CurrentNamespace() != NamespaceId::DrawingMain)
        return;
    while (NextAttribute()) {
        if (Attribute() == AttributeId::noMove)
            drawings_.state.Set(DrawingStateBit::NoMove, XmlBool(AttributeValue()));
        else if (Attribute() == AttributeId::noResize)
            drawings_.state.Set(DrawingStateBit::NoResize, XmlBool(AttributeValue()));
    }
}

void CFImport::OnPicLocks()
{
    if (CurrentElement() != ElementId::picLocks || CurrentNamespace() != NamespaceId::DrawingMain)
        return;
    ImportObjectItem& item = drawings_.currentItem;
    while (NextAttribute()) {
        if (Attribute() == AttributeId::noMove)
            item.Set(ItemFlag::NoMove, XmlBool(AttributeValue()));
        else if (Attribute() == AttributeId::noResize)
            item.Set(ItemFlag::NoResize, XmlBool(AttributeValue()));
    }
}

void CFImport::OnGraphic()
{
    if (CurrentElement() != ElementId::graphicData || CurrentNamespace() != NamespaceId::DrawingMain)
        return;
    // Charts, diagrams and other graphics have no picture bytes: their item stays without source.
    if (FindAttribute(AttributeId::uri) && AttributeValue() == NameOf(NamespaceId::DrawingPicture))
        PushChildHandler(&CFImport::OnGraphicData);
}

void CFImport::OnGraphicData()
{
    if (CurrentElement() == ElementId::pic && CurrentNamespace() == NamespaceId::DrawingPicture)
        PushChildHandler(&CFImport::OnPicChild);
}

void CFImport::OnPicChild()
{
    if (CurrentNamespace() != NamespaceId::DrawingMain && CurrentNamespace() != NamespaceId::DrawingPicture)
        return;
    switch (CurrentElement()) {
    case ElementId::blipFill:
        PushChildHandler(&CFImport::OnBlipFill);
        break;
    case ElementId::nvPicPr:
        PushChildHandler(&CFImport::OnNvPicPr);
        break;
    default:
        break; // spPr and extensions have no effect
    }
}

void CFImport::OnNvPicPr()
{
    if (CurrentNamespace() != NamespaceId::DrawingPicture)
        return;
    if (CurrentElement() == ElementId::cNvPicPr)
        PushChildHandler(&CFImport::OnPicLocks);
    else if (CurrentElement() == ElementId::cNvPr)
        OnDocPr();
}

void CFImport::OnBlipFill()
{
    if (CurrentElement() != ElementId::blip || CurrentNamespace() != NamespaceId::DrawingMain)
        return;
    // Both are tried: the part's bytes are preferred when they can be had, the link kept beside.
    while (NextAttribute()) {
        if (Attribute() == AttributeId::embed)
            ResolvePictureRel(PictureRel::Embedded);
        else if (Attribute() == AttributeId::link)
            ResolvePictureRel(PictureRel::Linked);
    }
}

// ---- Children of wp:anchor and wp:inline ----

bool CFImport::OnPlacementChild()
{
    const NamespaceId ns = CurrentNamespace();
    if (ns == NamespaceId::DrawingMain) {
        if (CurrentElement() == ElementId::graphic)
            PushChildHandler(&CFImport::OnGraphic);
        return true;
    }
    if (ns != NamespaceId::WordDrawing)
        return true;
    switch (CurrentElement()) {
    case ElementId::docPr:
        OnDocPr();
        return true;
    case ElementId::cNvGraphicFramePr:
        PushChildHandler(&CFImport::OnFrameLocks);
        return true;
    default:
        return false;
    }
}

void CFImport::OnAnchorChild()
{
    DrawingObject* current = drawings_.Current();
    if (current == nullptr || OnPlacementChild())
        return;
    DrawingObject& object = *current;
    switch (CurrentElement()) {
    case ElementId::wrapNone:
        object.Set(DrawingFlag::NoWrap);
        break;
    case ElementId::wrapTopAndBottom:
        object.Set(DrawingFlag::TopAndBottom);
        [[fallthrough]];
    case ElementId::wrapSquare:
        while (NextAttribute()) {
            switch (Attribute()) {
            case AttributeId::distB:
                object.distBottom = UnsignedEmu(AttributeValue());
                break;
            case AttributeId::distL:
                if (CurrentElement() == ElementId::wrapSquare)
                    object.distLeft = UnsignedEmu(AttributeValue());
                break;
            case AttributeId::distR:
                if (CurrentElement() == ElementId::wrapSquare)
                    object.distRight = UnsignedEmu(AttributeValue());
                break;
            case AttributeId::distT:
                object.distTop = UnsignedEmu(AttributeValue());
                break;
            default:
                break;
            }
        }
        break;
    case ElementId::wrapThrough:
    case ElementId::wrapTight:
        while (NextAttribute()) {
            if (Attribute() == AttributeId::distL)
                object.distLeft = UnsignedEmu(AttributeValue());
            else if (Attribute() == AttributeId::distR)
                object.distRight = UnsignedEmu(AttributeValue());
        }
        break;
    case ElementId::positionH:
    case ElementId::positionV: {
        const bool vertical = CurrentElement() == ElementId::positionV;
        if (FindAttribute(AttributeId::relativeFrom)) {
            RelativeFrom from{{}, DrawingBase::Page, DrawingAlign::None};
            const RelativeFrom* found = vertical ? FindWord(kVerticalFrom, AttributeValue())
                                                 : FindWord(kHorizontalFrom, AttributeValue());
            if (found != nullptr)
                from = *found;
            (vertical ? object.vBase : object.hBase) = from.base;
            (vertical ? object.vAlign : object.hAlign) = from.align;
        }
        PushChildHandler(vertical ? &CFImport::OnPositionVChild : &CFImport::OnPositionHChild);
        break;
    }
    case ElementId::extent:
        while (NextAttribute()) {
            if (Attribute() == AttributeId::cx)
                drawings_.state.extentWidth = static_cast<std::uint32_t>(UnsignedEmu(AttributeValue()));
            else if (Attribute() == AttributeId::cy)
                drawings_.state.extentHeight = static_cast<std::uint32_t>(UnsignedEmu(AttributeValue()));
        }
        // The size counts from the position read before it.
        object.right = EdgeAfter(object.left, drawings_.state.extentWidth);
        object.bottom = EdgeAfter(object.top, drawings_.state.extentHeight);
        break;
    case ElementId::simplePos:
        if (!object.Has(DrawingFlag::SimplePosition))
            break;
        object.hAlign = object.vAlign = DrawingAlign::None;
        object.hBase = object.vBase = DrawingBase::Page;
        while (NextAttribute()) {
            if (Attribute() == AttributeId::x)
                object.left = SignedEmu(AttributeValue());
            else if (Attribute() == AttributeId::y)
                object.top = SignedEmu(AttributeValue());
        }
        break;
    default:
        break;
    }
}

void CFImport::OnInlineChild()
{
    if (OnPlacementChild())
        return;
    ImportObjectItem& item = drawings_.currentItem;
    switch (CurrentElement()) {
    case ElementId::extent:
        while (NextAttribute()) {
            if (Attribute() == AttributeId::cx)
                item.width = static_cast<std::uint32_t>(UnsignedEmu(AttributeValue()));
            else if (Attribute() == AttributeId::cy)
                item.height = static_cast<std::uint32_t>(UnsignedEmu(AttributeValue()));
        }
        break;
    default:
        break;
    }
}

void CFImport::OnPositionHChild()
{
    if (CurrentNamespace() != NamespaceId::WordDrawing)
        return;
    if (CurrentElement() != ElementId::align && CurrentElement() != ElementId::posOffset)
        return;
    drawings_.positionVertical = false;
    drawings_.positionIsOffset = CurrentElement() == ElementId::posOffset;
    BeginTextElement(drawings_.positionText, &CFImport::EndPositionText);
}

void CFImport::OnPositionVChild()
{
    OnPositionHChild();
    drawings_.positionVertical = true;
}

void CFImport::EndPositionText()
{
    EndText();
    DrawingObject* object = drawings_.Current();
    if (object == nullptr)
        return;
    const std::u16string_view text = drawings_.positionText;
    const bool vertical = drawings_.positionVertical;
    if (drawings_.positionIsOffset) {
        (vertical ? object->top : object->left) = SignedEmu(text);
        return;
    }
    const AlignWord* word = vertical ? FindWord(kVerticalAlign, text) : FindWord(kHorizontalAlign, text);
    if (word != nullptr)
        (vertical ? object->vAlign : object->hAlign) = word->align;
}

// ---- Ends ----

void CFImport::OnAnchorEnd()
{
    DrawingList& d = drawings_;
    FinishDrawingObject();
    const std::uint32_t index = d.current;
    if (index != 0 && index == d.objects.size()) {
        DrawingObject& object = d.objects.back();
        const bool tooTall = stories_.kind == StoryKind::HeaderFooter &&
                             std::int64_t{object.bottom} - object.top >= kMaxHeaderObjectHeight;
        if (tooTall)
            object.Set(DrawingFlag::Ignored);
        if (d.state.Has(DrawingStateBit::Hidden) || object.IsIgnored()) {
            d.objects.pop_back();
        } else {
            LoadPicturePart();
            ImportObjectItem& item = d.currentItem;
            if (d.state.Has(DrawingStateBit::NoMove))
                item.Set(ItemFlag::NoMove, true);
            if (d.state.Has(DrawingStateBit::NoResize))
                item.Set(ItemFlag::NoResize, true);
            item.position = object.anchorPosition;
            d.anchoredItems.push_back(item);
            object.item = static_cast<std::uint32_t>(d.anchoredItems.size());
            object.kind = DrawingKind::Picture;
            object.shapeType = kPictureFrameShape;
            Story().Anchors().push_back(AnchorRecord{0, static_cast<std::uint32_t>(sections_.cursor),
                                                     object.anchorPosition, index, 0});
        }
    }
    d.current = 0;
    d.anchorOpen = false;
    d.currentItem.Reset();
    d.state.Reset();
}

void CFImport::OnInlineEnd()
{
    DrawingList& d = drawings_;
    if (!d.state.Has(DrawingStateBit::Hidden)) {
        LoadPicturePart();
        ImportObjectItem& item = d.currentItem;
        if (d.state.Has(DrawingStateBit::NoMove))
            item.Set(ItemFlag::NoMove, true);
        if (d.state.Has(DrawingStateBit::NoResize))
            item.Set(ItemFlag::NoResize, true);
        AppendInlineObject(item, d.state.hyperlink);
    }
    d.currentItem.Reset();
    d.state.Reset();
}

void CFImport::AppendInlineObject(const ImportObjectItem& item, std::u16string_view hyperlink)
{
    // The picture makes a link of its own only where no link is open around it already.
    CFStory& story = Story();
    ApplyCharFormat(false);
    std::uint32_t link = 0;
    if (!hyperlink.empty() && !fields_.marks.Open()) {
        link = OpenNewMark(MarkKind::Hyperlink);
        AddTextMark(link, MarkKind::Hyperlink, hyperlink);
    }
    story.Text().push_back(kObjectAnchor);
    ApplyCharFormat(false);
    if (link != 0)
        fields_.marks.CloseOpen();
    auto inlineItem = std::make_unique<ImportObjectItem>(item);
    inlineItem->position = story.Length();
    story.ObjectItems().push_back(std::move(inlineItem));
}
