// The stories of a document: the main document's body, every header and footer, and every text
// box. Each story part is parsed twice, a pre-pass that counts and a main pass that builds the
// story; the story root's end writes it, and a part that ended early is written by its reader.
#include "import/cf_import.h"

#include "frame/error.h"
#include "frame/integers.h"

#include <algorithm>
#include <limits>

namespace {

// The last position a written block can hold.
constexpr std::uint32_t kMaxBlockPosition = 65535;

// Where each of the four imported slots stands in the section header: the story order of its
// distance, inheritance word and blocks, its content bit and its same-as-previous flag.
struct SlotInfo
{
    SectionSlot slot;
    SectionStory story;
    SectionContent content;
    SectionFlag inheritFlag;
};
// In slot order, the order in which a section's parts are read.
constexpr SlotInfo kSlotInfo[] = {
    {SectionSlot::Header, SectionStory::Header, SectionContent::Header, SectionFlag::InheritHeader},
    {SectionSlot::Footer, SectionStory::Footer, SectionContent::Footer, SectionFlag::InheritFooter},
    {SectionSlot::FirstHeader, SectionStory::FirstHeader, SectionContent::FirstHeader,
     SectionFlag::InheritFirstHeader},
    {SectionSlot::FirstFooter, SectionStory::FirstFooter, SectionContent::FirstFooter,
     SectionFlag::InheritFirstFooter},
};

const SlotInfo* InfoOf(SectionSlot slot)
{
    for (const SlotInfo& info : kSlotInfo) {
        if (info.slot == slot)
            return &info;
    }
    return nullptr; // the even-page slots
}

bool IsHeaderSlot(SectionSlot slot)
{
    return slot == SectionSlot::Header || slot == SectionSlot::FirstHeader;
}

} // namespace

// ---- The story's owner ----

std::uint16_t ImportStoryOwner::HostVersion() const
{
    return owner_.HostVersion();
}

std::uint16_t ImportStoryOwner::BlockFlags() const
{
    return owner_.BlockFlagWord();
}

std::u16string_view ImportStoryOwner::DocumentString(std::uint32_t number) const
{
    return owner_.DocumentString(number);
}

StorySectionList* ImportStoryOwner::Sections()
{
    return owner_.StorySections();
}

void CFImport::SetBlockFlag(BlockFlag flag, bool on)
{
    const auto bit = static_cast<std::uint16_t>(flag);
    stories_.blockFlags =
        static_cast<std::uint16_t>(on ? stories_.blockFlags | bit : stories_.blockFlags & ~bit);
}

StorySectionList* CFImport::StorySections()
{
    return stories_.kind == StoryKind::Main ? &stories_.sectionRefs : nullptr;
}

// ---- The main document ----

void CFImport::ReadMainDocument(ImportPhase pass)
{
    RequireIdle();
    stories_.kind = StoryKind::Main;
    if (pass == ImportPhase::Prepass) {
        ReadPartRelationships(MainPartName());
        prescan_.Clear();
    } else {
        sections_.MoveTo(0);
        if (SectionRecord* first = sections_.Current()) {
            first->started = true;
            first->startPosition = 1;
        }
        TextWidth();
        stories_.sectionRefs.assign(1, StorySectionRef{1, 1, 0});
    }
    SetPhase(pass);
    Part part;
    if (!archive_.GetPart(MainPartName(), part))
        ThrowGeneralError();
    if (pass == ImportPhase::Prepass) {
        RecordWithRoot(part, stories_.mainPart, &CFImport::OnDocumentRoot, true);
    } else {
        if (stories_.mainPart.Empty())
            RecordPart(part, stories_.mainPart);
        // The body's text is about its character data and a mark for each element: room for it
        // at once, so that it is not moved again and again as it grows.
        const platform::SaxRecording& main = stories_.mainPart;
        Story().Text().reserve(main.CharacterBytes() + main.ElementCount());
        // The main pass is the last to read the part: what it has read goes as it goes on.
        ReplayWithRoot(std::move(stories_.mainPart), &CFImport::OnDocumentRoot, true);
    }
    if (!parse_.rootAccepted || !parse_.bodySeen)
        ThrowFilterError(FilterResult::BadInput);
    if (pass == ImportPhase::MainPass) {
        if (Story().Length() != 0)
            FinishStory(false);
        stories_.sectionRefs.clear();
        ReadTextBoxes(StoryKind::TextBox, 0, blocks_.size());
    }
}

namespace {

// A part that ends early leaves its open paragraph behind: nothing of it may reach the next.
struct ResetTextOnExit
{
    CFImport& self;
    ~ResetTextOnExit() { self.ResetTextState(); }
};

} // namespace

void CFImport::ParseWithRoot(const Part& part, ElementHandler root)
{
    PushHandler(root, nullptr);
    const ResetTextOnExit reset{*this};
    ParsePart(part);
}

void CFImport::ParseWithRoot(std::span<const std::uint8_t> xml, ElementHandler root)
{
    PushHandler(root, nullptr);
    const ResetTextOnExit reset{*this};
    Parse(xml);
}

void CFImport::RecordWithRoot(const Part& part, platform::SaxRecording& recording, ElementHandler root,
                              bool mainPart)
{
    PushHandler(root, nullptr);
    const ResetTextOnExit reset{*this};
    const PartParse parsed = RecordAndParse(part, recording);
    if (recording.Result().status == platform::SaxStatus::Stopped)
        recording.Clear();
    // The main document must be whole: a damaged one would lose the rest of its text.
    if (parsed == PartParse::XmlError && mainPart)
        ThrowFilterError(FilterResult::BadInput);
}

void CFImport::ReplayWithRoot(const platform::SaxRecording& recording, ElementHandler root, bool mainPart)
{
    PushHandler(root, nullptr);
    const ResetTextOnExit reset{*this};
    // The main document must be whole: a damaged one would lose the rest of its text.
    if (Replay(recording) == PartParse::XmlError && mainPart)
        ThrowFilterError(FilterResult::BadInput);
}

void CFImport::ReplayWithRoot(platform::SaxRecording&& recording, ElementHandler root, bool mainPart)
{
    PushHandler(root, nullptr);
    const ResetTextOnExit reset{*this};
    if (Replay(std::move(recording)) == PartParse::XmlError && mainPart)
        ThrowFilterError(FilterResult::BadInput);
}

void CFImport::OnDocumentRoot()
{
    if (!IsW(ElementId::document))
        ThrowFilterError(FilterResult::BadInput);
    if (parse_.rootAccepted)
        return;
    parse_.rootAccepted = true;
    PushChildHandler(&CFImport::OnDocumentChild);
}

void CFImport::OnDocumentChild()
{
    if (IsW(ElementId::background)) {
        if (Phase() != ImportPhase::MainPass)
            return;
        if (FindAttribute(AttributeId::color)) {
            stories_.background.color = kAutoColor;
            ParseColor(AttributeValue(), stories_.background.color);
        }
        PushHandler(&CFImport::OnBackgroundChild, &CFImport::EndBackground);
    } else if (IsW(ElementId::body) && !parse_.bodySeen) {
        parse_.bodySeen = true;
        if (Phase() == ImportPhase::Prepass)
            PushHandler(&CFImport::OnPrescanBlock, &CFImport::OnPrescanBodyEnd);
        else
            PushHandler(&CFImport::OnBodyChild, &CFImport::EndStoryRoot);
    }
}

void CFImport::OnBackgroundChild()
{
    // A background with content (a drawing fill) gives no page colour.
    stories_.background.pattern = keyword::kShadingNone;
}

void CFImport::EndBackground()
{
    // An automatic page colour is the host's own page, not the window-text colour.
    std::uint32_t colour = ShadingColor(stories_.background, kColorNone, kColorNone);
    if (colour > 0xFFFFFF)
        colour = kColorNone;
    settings_.Head().pageColour = colour;
}

void CFImport::OnBodyChild()
{
    if (IsW(ElementId::sectPr))
        return; // read by the pre-pass
    if (IsW(ElementId::altChunk)) {
        parse_.handled = true;
        return;
    }
    OnBlockContent();
}

void CFImport::OnStoryBlock()
{
    if (IsW(ElementId::altChunk)) {
        parse_.handled = true;
        return;
    }
    OnBlockContent();
}

void CFImport::OnCellChild()
{
    if (IsW(ElementId::tcPr)) {
        PushChildHandler(&CFImport::OnCellProps);
        return;
    }
    if (IsW(ElementId::altChunk)) {
        parse_.handled = true;
        return;
    }
    OnBlockContent();
}

void CFImport::OnBlockContent()
{
    if (CurrentNamespace() != NamespaceId::WordMain) {
        OnUnknownElement();
        return;
    }
    switch (CurrentElement()) {
    case ElementId::p:
        parse_.handled = true;
        OnParagraphStart();
        break;
    case ElementId::tbl:
        parse_.handled = true;
        OnTableStart();
        break;
    case ElementId::sdt:
        parse_.handled = true;
        PushChildHandler(&CFImport::OnBlockSdt);
        break;
    case ElementId::customXml:
        parse_.handled = true;
        PushChildHandler(&CFImport::OnBlockCustomXml);
        break;
    default:
        OnUnknownElement();
        break;
    }
}

// ---- Headers and footers ----

void CFImport::ReadHeadersFooters()
{
    RequireIdle();
    stories_.kind = StoryKind::HeaderFooter;
    for (auto& holders : stories_.partHolders)
        holders.clear();
    for (auto& names : stories_.partsWithoutStory)
        names.clear();
    for (std::size_t index = 0; index < sections_.records.size(); ++index) {
        SectionRecord& section = sections_.records[index];
        // Without a title page the first-page header and footer are not shown.
        if (!section.Has(SectionPropFlag::TitlePage)) {
            section.SetPartName(SectionSlot::FirstHeader, 0);
            section.SetPartName(SectionSlot::FirstFooter, 0);
        }
        for (const SlotInfo& info : kSlotInfo) {
            // A text box of the previous slot may have made the section of its anchor current.
            sections_.MoveTo(index);
            const std::uint32_t name = section.PartName(info.slot);
            if (name == 0)
                continue;
            auto& holders = stories_.partHolders[static_cast<int>(info.slot)];
            const auto holder = holders.find(name);
            SectionHeader& header = sections_.records[index].header;
            if (holder != holders.end()) {
                // The latest earlier section that holds this part, or refers to the section
                // that does, supplies it.
                const SectionRecord& earlier = sections_.records[holder->second];
                const std::uint16_t reference = earlier.header.inheritFrom[static_cast<int>(info.story)];
                header.inheritFrom[static_cast<int>(info.story)] =
                    reference != 0 ? reference : static_cast<std::uint16_t>(holder->second + 1);
                if (holder->second + 1 == index)
                    header.sectionFlags = header.sectionFlags | static_cast<std::uint32_t>(info.inheritFlag);
                section.presentKinds |= static_cast<std::uint16_t>(info.content);
                holder->second = index;
                continue;
            }
            auto& withoutStory = stories_.partsWithoutStory[static_cast<int>(info.slot)];
            if (withoutStory.contains(name)) {
                ResetSection(); // as the read would have
                continue;
            }
            if (!ReadHeaderFooterPart(info.slot, sections_.partNames.Name(name))) {
                withoutStory.insert(name);
                continue;
            }
            SectionRecord& current = sections_.records[index];
            std::vector<TextBlockRecord>& blocks = current.SubStream(info.slot);
            if (blocks.empty())
                continue;
            current.presentKinds |= static_cast<std::uint16_t>(info.content);
            current.header.contentKinds =
                current.header.contentKinds | static_cast<std::uint16_t>(info.content);
            holders.insert_or_assign(name, index);
            ReadTextBoxes(StoryKind::HeaderFooterTextBox, 0, blocks.size());
        }
    }
}

bool CFImport::ReadHeaderFooterPart(SectionSlot slot, const std::u16string& name)
{
    ResetSection();
    // The header's own relationships become current; nothing after the headers needs the main
    // part's again.
    ReadPartRelationships(name);
    Part part;
    if (!archive_.GetPart(name, part))
        return false;
    stories_.slot = slot;
    prescan_.Clear();
    SetPhase(ImportPhase::Prepass);
    platform::SaxRecording recording;
    const bool mainPart = IsMainPart(part);
    RecordWithRoot(part, recording, &CFImport::OnHeaderFooterRoot, mainPart);
    // Without its root no handler ran: reading the part again would give nothing again.
    if (!parse_.rootAccepted)
        return false;
    SetPhase(ImportPhase::MainPass);
    if (recording.Empty())
        RecordPart(part, recording);
    ReplayWithRoot(std::move(recording), &CFImport::OnHeaderFooterRoot, mainPart);
    if (Story().Length() != 0)
        FinishStory(false);
    return true;
}

void CFImport::OnHeaderFooterRoot()
{
    if (stories_.kind != StoryKind::HeaderFooter || CurrentNamespace() != NamespaceId::WordMain)
        return;
    const bool header = IsHeaderSlot(stories_.slot);
    if (CurrentElement() != (header ? ElementId::hdr : ElementId::ftr) || InfoOf(stories_.slot) == nullptr)
        return;
    if (parse_.rootAccepted)
        return;
    parse_.rootAccepted = true;
    if (Phase() == ImportPhase::Prepass)
        PushHandler(&CFImport::OnPrescanBlock, &CFImport::OnPrescanBodyEnd);
    else
        PushHandler(&CFImport::OnStoryBlock, &CFImport::EndStoryRoot);
}

// ---- Text boxes ----

void CFImport::ReadTextBoxes(StoryKind kind, std::size_t first, std::size_t last)
{
    // The blocks whose anchors are visited: the main story's, or those of the header or footer
    // just read. The text boxes' own blocks go to another list, so the range stays as it was.
    std::vector<TextBlockRecord>* list = &blocks_;
    if (kind == StoryKind::HeaderFooterTextBox) {
        SectionRecord* section = sections_.Current();
        if (section == nullptr)
            return;
        list = &section->SubStream(stories_.slot);
    }
    last = std::min(last, list->size());

    const StoryKind savedKind = stories_.kind;
    stories_.kind = kind;
    drawings_.current = 0;
    for (std::size_t block = first; block < last; ++block) {
        for (const AnchorRecord& anchor : (*list)[block].anchors) {
            const std::uint32_t index = anchor.objectIndex;
            if ((anchor.flags & kAnchorDone) != 0 || index == 0 || index > drawings_.objects.size())
                continue;
            drawings_.current = index;
            const DrawingObject& object = drawings_.objects[index - 1];
            if (object.Has(DrawingFlag::Ignored))
                continue;
            if (!object.Has(DrawingFlag::Group)) {
                ReadTextBox(index);
                continue;
            }
            // A group's text boxes are those of its members: the objects after it that lie
            // deeper, in order.
            const std::uint32_t groupLevel = object.level;
            for (std::uint32_t member = index + 1;
                 member <= drawings_.objects.size() && drawings_.objects[member - 1].level > groupLevel;
                 ++member) {
                if (!drawings_.objects[member - 1].Has(DrawingFlag::Group))
                    ReadTextBox(member);
            }
        }
    }
    stories_.kind = savedKind;
    drawings_.current = 0;
}

void CFImport::ReadTextBox(std::uint32_t index)
{
    DrawingObject& object = drawings_.objects[index - 1];
    const bool read = object.Has(DrawingFlag::TextBoxContent) && !object.Has(DrawingFlag::Ignored);
    // The content is read once: taken out of the record, which the text box's own drawings may
    // move as they join the list.
    std::string xml = std::move(object.textBox.xml);
    object.textBox = CapturedText{};
    object.Clear(DrawingFlag::TextBoxContent);
    if (!read)
        return;

    object.textWidth = ClampToInt32(std::int64_t{object.right} - object.left - object.insetLeft -
                                    object.insetRight - object.strokeWeight);
    if (object.sectionIndex < sections_.records.size())
        sections_.MoveTo(object.sectionIndex);
    drawings_.current = index;
    drawings_.textBoxOwner = index;
    TextWidth();
    platform::SaxRecording recording;
    Record({reinterpret_cast<const std::uint8_t*>(xml.data()), xml.size()}, recording);
    xml = std::string();
    prescan_.Clear();
    SetPhase(ImportPhase::Prepass);
    ReplayWithRoot(recording, &CFImport::OnTextBoxRoot, false);
    SetPhase(ImportPhase::MainPass);
    ReplayWithRoot(std::move(recording), &CFImport::OnTextBoxRoot, false);
    drawings_.current = index;
    if (Story().Length() != 0)
        FinishStory(false);
    drawings_.textBoxOwner = 0;
}

void CFImport::OnTextBoxRoot()
{
    if (!IsW(ElementId::txbxContent))
        ThrowFilterError(FilterResult::BadStructure);
    if (Phase() == ImportPhase::Prepass)
        PushHandler(&CFImport::OnPrescanBlock, &CFImport::OnPrescanBodyEnd);
    else
        PushHandler(&CFImport::OnStoryBlock, &CFImport::EndStoryRoot);
}

// ---- Writing a story ----

void CFImport::FinishStory(bool final)
{
    std::vector<TextBlockRecord> written;
    CFStory& story = Story();
    const StoryParaFormat lastFormat = text_.paraFormat;
    if (!text_.storyClosed) {
        // The part ended before its root did: the open paragraph is ended and the story closed
        // as its root's end would have.
        text_.storyFinishing = true;
        if (story.Length() != story.LastParagraphEnd())
            CloseParagraph(false);
        ApplyCharFormat(true);
        story.Close();
        text_.storyFinishing = false;
    }
    // Only the final paragraph mark: the story holds no character of its own.
    const bool noText = story.Length() <= 1;
    story.CompactRuns();
    if (story.Runs().empty() || story.CharFormats().empty() || story.Paragraphs().empty() ||
        story.ParaFormats().empty())
        ThrowGeneralError();
    if (stories_.kind == StoryKind::HeaderFooter) {
        // A header or footer is one block, never split.
        story.Truncate(kMaxBlockPosition);
        story.WriteTextBlock(written, true);
    } else {
        story.WriteTextBlocks(written);
    }
    ResetCurrentStory(false);

    switch (stories_.kind) {
    case StoryKind::Main:
        blocks_.insert(blocks_.end(), written.begin(), written.end());
        break;
    case StoryKind::HeaderFooter:
        if (SectionRecord* section = sections_.Current()) {
            std::vector<TextBlockRecord>& slot = section->SubStream(stories_.slot);
            slot.insert(slot.end(), written.begin(), written.end());
        }
        break;
    case StoryKind::TextBox:
    case StoryKind::HeaderFooterTextBox: {
        // Filed with the drawing that is current; without one the blocks are dropped, and so
        // is an empty text box that has no blocks yet, unless its shape is a text box itself.
        DrawingObject* object = drawings_.Current();
        if (object == nullptr ||
            (noText && object->textBoxBlockCount == 0 && object->shapeType != kStandaloneTextBoxShape &&
             object->shapeType != kTextBoxShape))
            break;
        for (TextBlockRecord& block : written) {
            drawings_.textBoxBlocks.push_back(std::move(block));
            if (object->textBoxBlockCount++ == 0)
                object->firstTextBoxBlock = static_cast<std::uint32_t>(drawings_.textBoxBlocks.size());
        }
        break;
    }
    }
    const ListAttributes& list = lastFormat.list;
    if (final && list.listKind != static_cast<std::uint16_t>(ListKind::None) &&
        lastFormat.format.firstLine < 0)
        text_.paraFormat.format.firstLine = 0;
}

// ---- Per-story state ----

void CFImport::ResetSection()
{
    ResetFontSelection();
    text_.paragraphBits = 0;
    TextWidth();
    ClearListCounters();
    // While the styles become host formats, their lists keep counting.
    if (!text_.styleTransfer)
        ResetListCounters();
}
