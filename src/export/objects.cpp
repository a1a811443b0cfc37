// Pictures, embedded objects, text frames and the page background: the records made before any
// part is written, and the walk's way of taking them where their characters or paragraphs stand.
#include "export/cf_export.h"
#include "export/drawings/payloads.h"

#include "frame/error.h"
#include "hoststream/byte_io.h"
#include "hoststream/object_insert.h"

#include <string>

namespace {

// Extra records of the host stream: the page background is one of them.
constexpr std::uint32_t kBackgroundFrameKind = 0x8008;
// The head of the background's extra record; only these fields are read.
struct BackgroundFrameHead
{
    Le32 kind;
    std::uint8_t reserved4[4];
    LeI16 x;
    Le32 y; // from the page's top, less a default margin, unless FixedTop
    LeI16 width;
    LeI16 height;
    std::uint8_t reserved18[2];
    Le16 flags;
    Le32 payloadSize;
    std::uint8_t reserved26[10];
};
static_assert(sizeof(BackgroundFrameHead) == sizeof(ExtraRecordHead));
// BackgroundFrameHead::flags: y is the 16-bit distance from the page's top as it stands.
constexpr std::uint16_t kBackgroundFixedTop = 0x1000;
// The default top margin the host measures a background from.
constexpr std::uint32_t kBackgroundTopMargin = 567;

// What a frame's nested stream must hold in its settings record for its text to be written.
constexpr std::uint32_t kFrameSettingsSize = sizeof(DocumentSettingsHead);

// Where an inline item's geometry stands: a uniform scale, when given, applies to both sides.
void TakeItemGeometry(ObjectHeader& head, const ObjectItemHead& item)
{
    head.flags = item.flags;
    head.scaleX = item.scaleX;
    head.scaleY = item.scaleY;
    if (item.reserved14 != 0) {
        head.scaleX = item.reserved14;
        head.scaleY = item.reserved14;
    }
    head.width = item.width;
    head.height = item.height;
}

void TakeRecordGeometry(ObjectHeader& head, const ObjectRecord& record)
{
    head.flags = record.flags;
    head.scaleX = record.scaleX;
    head.scaleY = record.scaleY;
    head.width = static_cast<std::int32_t>(record.width.Get());
    head.height = static_cast<std::int32_t>(record.height.Get());
    head.x = record.x;
    head.y = record.y;
    head.wrap = record.wrapFlags;
    head.anchorPosition = record.anchorPosition;
    head.distances[static_cast<int>(DistanceSide::Left)] = record.leftDistance;
    head.distances[static_cast<int>(DistanceSide::Top)] = record.topDistance;
    head.distances[static_cast<int>(DistanceSide::Right)] = record.rightDistance;
    head.distances[static_cast<int>(DistanceSide::Bottom)] = record.bottomDistance;
}

// The compact settings record of a frame's nested stream, when it is whole enough to read.
const DocumentSettingsHead* FindFrameSettings(const HostStreamLayout& layout,
                                              std::span<const std::uint8_t>& bytes)
{
    bytes = {};
    const auto record = layout.SettingsRecord();
    // The record as the stream holds it: a size word that runs past the stream counts for less.
    if (record.size() < kFrameSettingsSize || record.size() < layout.settingsSize)
        return nullptr;
    const auto& head = *reinterpret_cast<const DocumentSettingsHead*>(record.data());
    const std::uint64_t used =
        std::uint64_t{head.headLength} + head.titleBytes + head.pathBytes + head.styleCount;
    if (head.headLength < kFrameSettingsSize || used > layout.settingsSize)
        return nullptr;
    bytes = record;
    return &head;
}

ExportObjectList& EmptyList()
{
    // Read only: a list without records never moves on.
    static ExportObjectList empty;
    return empty;
}

// The next record of the block; the records of blocks that the walk has left are passed over.
ExportObject* TakeNext(ExportObjectList& list, const ObjectBlockKey& key, bool peek)
{
    if (list.records.empty())
        return nullptr;
    std::size_t at = list.next;
    if (at >= list.records.size() ||
        !(ObjectBlockKey{list.records[at].head.block, list.records[at].head.range} == key)) {
        const auto found = list.blockStarts.find(key);
        if (found == list.blockStarts.end() || found->second < at)
            return nullptr;
        at = found->second;
    }
    ExportObject& record = list.records[at];
    if (!peek)
        list.next = at + 1;
    else
        list.next = at;
    return &record;
}

} // namespace

// ---- Records ----

void CFExport::WriteMedia()
{
    FindBackgroundFrame();

    CFTextBlock block;
    for (std::uint32_t position = 1; position <= sections_.records.size(); ++position) {
        const SectionStories& stories = sections_.records[position - 1].stories;
        for (std::uint32_t slot = 1; slot < stories.blocks.size(); ++slot) {
            if (stories.blocks[slot].empty())
                continue;
            block.Parse(stories.blocks[slot]);
            const TextRange range{position, slot};
            auto kind = static_cast<std::size_t>(ExportStoryKind::HeaderFooter);
            WriteMediaParts(block, objects_.inlineObjects[kind], range, false, false);
            WriteMediaParts(block, objects_.floatingObjects[kind], range, true, false);
        }
    }

    auto next = run_.layout.FirstBlock();
    const auto kind = static_cast<std::size_t>(ExportStoryKind::MainText);
    for (std::uint32_t i = 0; i < run_.layout.blockCount; ++i) {
        block.Parse(next);
        WriteMediaParts(block, objects_.inlineObjects[kind], kWholeStory, false, false);
        WriteMediaParts(block, objects_.floatingObjects[kind], kWholeStory, true, false);
        next = block.Next();
    }
}

void CFExport::WriteMediaParts(const CFTextBlock& block, ExportObjectList& list, TextRange range,
                               bool floating, bool nested)
{
    if (floating && nested)
        return;
    const std::size_t first = list.records.size();
    const auto add = [&](auto setGeometry, std::uint32_t kind, std::span<const std::uint8_t> payload) {
        ExportObject record;
        record.head.floating = floating;
        record.head.range = range;
        record.head.block = block.BlockStart();
        setGeometry(record.head);
        MakeObjectRecord(record, kind, payload, nested);
        list.records.push_back(std::move(record));
    };
    if (floating) {
        for (const auto entry : block.ObjectRecords())
            add([&](ObjectHeader& head) { TakeRecordGeometry(head, entry.head); }, entry.head.kind,
                entry.payload);
    } else {
        for (const auto entry : block.ObjectItems())
            add([&](ObjectHeader& head) { TakeItemGeometry(head, entry.head); }, entry.head.kind,
                entry.payload);
    }
    if (list.records.size() > first)
        list.blockStarts.emplace(ObjectBlockKey{block.BlockStart(), range}, first);
}

void CFExport::MakeObjectRecord(ExportObject& record, std::uint32_t kind,
                                std::span<const std::uint8_t> payload, bool nested)
{
    // A picture item of an older host carries the bare kind 0.
    if (kind == 0 || kind == static_cast<std::uint32_t>(ObjectKind::Picture)) {
        MakePictureRecord(record, payload);
    } else if (kind == static_cast<std::uint32_t>(ObjectKind::OleObject)) {
        const auto storage = ObjectArchiveStorage(payload);
        if (storage.empty()) {
            // Written as a box that says the object was lost.
            record.head.kind = ExportObjectKind::OleObject;
            record.body.emplace<ExportOleRecord>();
        } else if (!ConvertOleObject(storage, record)) {
            ThrowGeneralError();
        }
    } else if (kind == static_cast<std::uint32_t>(ObjectKind::TextBox) && !nested) {
        MakeFrameRecord(record, payload, true);
    }
}

void CFExport::MakePictureRecord(ExportObject& record, std::span<const std::uint8_t> payload)
{
    const PicturePayload picture = ReadPicturePayload(payload);
    ExportPictureRecord body;
    if (picture.linked) {
        body.linkName = picture.linkName;
        body.target = CFUri(picture.linkName, CFUri::Kind::External);
    } else {
        // A type the package does not take, or a picture of no bytes, keeps its place only.
        if (picture.type == nullptr || picture.bytes.empty())
            return;
        const std::uint32_t number = ++ObjectCounters().images;
        const CFUri name(NumberedPartName(u"/word/media/image", number, picture.type->extension),
                         CFUri::Kind::Part);
        CFPackagePart* part =
            Package() != nullptr ? Package()->AddPart(name, picture.type->contentType) : nullptr;
        // The host stream stays locked until the package is saved.
        if (part == nullptr || !part->SetData(picture.bytes))
            ThrowGeneralError();
        body.target = name;
    }
    body.ids.SetId(NextRelationshipId(), 0);
    record.head.kind = ExportObjectKind::Picture;
    record.body = std::move(body);
}

void CFExport::MakeFrameRecord(ExportObject& record, std::span<const std::uint8_t> payload,
                               bool needsSettings)
{
    const HostStreamLayout layout = ReadHostStreamLayout(payload);
    ExportFrameNode frame;
    frame.stream.stream = payload;
    frame.blockCount = layout.blockCount;
    CFTextBlock block;
    auto next = layout.FirstBlock();
    for (std::uint32_t i = 0; i < layout.blockCount; ++i) {
        block.Parse(next);
        WriteMediaParts(block, frame.inlineObjects, kWholeStory, false, true);
        next = block.Next();
    }
    frame.settings = FindFrameSettings(layout, frame.stream.settings);
    if (frame.settings == nullptr && needsSettings)
        ThrowGeneralError();
    record.head.kind = ExportObjectKind::TextFrame;
    record.body = std::move(frame);
}

void CFExport::FindBackgroundFrame()
{
    objects_.hasBackground = false;
    const HostStreamLayout& layout = run_.layout;
    if (layout.extraCount == 0)
        return;
    ByteReader reader(layout.stream.subspan(std::min<std::size_t>(layout.extraOffset, layout.stream.size())));
    for (std::uint32_t i = 0; i < layout.extraCount; ++i) {
        const auto& head = reader.Read<BackgroundFrameHead>();
        const auto payload = reader.TakeBytes(head.payloadSize);
        if (head.kind != kBackgroundFrameKind || payload.size() <= kHostStreamHeaderSize)
            continue;
        if (reinterpret_cast<const HostStreamHeader*>(payload.data())->blockCount == 0)
            continue;

        ExportObject& frame = objects_.background;
        frame = ExportObject{};
        frame.head.floating = true;
        frame.head.pageRelative = true;
        MakeFrameRecord(frame, payload, false);

        // The first section's page, or the document's where the section gives none.
        const PageSettings& page = document_.settings.page;
        if (sections_.entries.empty())
            ThrowGeneralError();
        const SectionHeader& section = sections_.entries.front().header;
        const std::uint32_t pageWidth = section.pageWidth != 0 ? section.pageWidth.Get() : page.width;
        const std::uint32_t pageHeight = section.pageHeight != 0 ? section.pageHeight.Get() : page.height;
        std::uint32_t margins[4];
        for (int side = 0; side < 4; ++side)
            margins[side] = section.margins[side] != 0xFFFF ? section.margins[side].Get()
                                                            : static_cast<std::uint32_t>(page.margins[side]);
        const auto margin = [&](MarginSide side) { return margins[static_cast<int>(side)]; };

        // Comparisons are unsigned: a negative value counts as too large.
        ObjectHeader& h = frame.head;
        h.flags = head.flags;
        std::uint32_t y = (head.flags & kBackgroundFixedTop) != 0
                              ? std::uint32_t{static_cast<std::uint16_t>(head.y.Get())}
                              : head.y.Get() - kBackgroundTopMargin;
        if (y >= pageHeight)
            y = kBackgroundTopMargin;
        auto x = static_cast<std::uint32_t>(static_cast<std::int32_t>(head.x.Get()));
        if (x >= pageWidth)
            x = margin(MarginSide::Left);
        auto width = static_cast<std::uint32_t>(static_cast<std::int32_t>(head.width.Get()));
        width = std::min(width, pageWidth - margin(MarginSide::Left) - margin(MarginSide::Right));
        auto height = static_cast<std::uint32_t>(static_cast<std::int32_t>(head.height.Get()));
        height = std::min(height, pageHeight - margin(MarginSide::Top) - margin(MarginSide::Bottom));

        const DocumentSettingsHead* settings = frame.Frame()->settings;
        const std::uint32_t line = settings != nullptr ? settings->borderWidth.Get() : 0;
        h.x = static_cast<std::int32_t>(x + line / 2);
        h.y = static_cast<std::int32_t>(y + line / 2);
        h.width = static_cast<std::int32_t>(width - (line + 1) / 2);
        h.height = static_cast<std::int32_t>(height - (line + 1) / 2);
        objects_.hasBackground = true;
        return;
    }
}

// ---- The walk ----

ExportObjectList& CFExport::ObjectListOf(std::uint32_t storyKind, bool floating)
{
    if (run_.parent != nullptr) {
        if (floating || objects_.frame == nullptr)
            return EmptyList();
        return objects_.frame->inlineObjects;
    }
    if (storyKind > static_cast<std::uint32_t>(ExportStoryKind::HeaderFooter))
        return EmptyList();
    return floating ? objects_.floatingObjects[storyKind] : objects_.inlineObjects[storyKind];
}

bool CFExport::WriteAnchoredObject(CFXmlNode& paragraph, std::uint32_t storyKind, bool floating)
{
    const ObjectBlockKey key{walk_.blocks.Current().BlockStart(), objects_.currentRange};
    ExportObject* record = TakeNext(ObjectListOf(storyKind, floating), key, false);
    if (record == nullptr)
        return false;
    bool written = true;
    switch (record->head.kind) {
    case ExportObjectKind::Picture:
        written = WritePicture(paragraph, *record);
        break;
    case ExportObjectKind::OleObject:
        written = WriteOleObject(paragraph, *record);
        break;
    case ExportObjectKind::TextFrame: {
        const DocumentSettingsHead& settings = *record->Frame()->settings;
        CFXmlNode* textBox = WriteTextBox(paragraph, *record, settings.borderWidth, settings.pageColour);
        written = textBox != nullptr;
        if (written)
            WriteFrameText(*textBox, *record, storyKind);
        break;
    }
    case ExportObjectKind::None:
        break;
    }
    if (!written)
        ThrowGeneralError();
    return true;
}

void CFExport::NextObject(std::uint32_t storyKind)
{
    const ObjectBlockKey key{walk_.blocks.Current().BlockStart(), objects_.currentRange};
    TakeNext(ObjectListOf(storyKind, false), key, false);
}

void CFExport::WriteParagraphStartObjects(CFXmlNode& paragraph, std::uint32_t storyKind, std::uint32_t start,
                                          TextRange range)
{
    objects_.currentRange = range;
    const ObjectBlockKey key{walk_.blocks.Current().BlockStart(), range};
    ExportObjectList& list = ObjectListOf(storyKind, true);
    for (;;) {
        const ExportObject* next = TakeNext(list, key, true);
        if (next == nullptr || next->head.anchorPosition != start)
            return;
        WriteAnchoredObject(paragraph, storyKind, true);
    }
}

bool CFExport::HasBackgroundFrame() const
{
    return objects_.hasBackground;
}

void CFExport::WriteBackgroundFrame(CFXmlNode& paragraph)
{
    if (!objects_.hasBackground)
        return;
    // Written once, at the first paragraph of the main text.
    objects_.hasBackground = false;
    ExportObject& frame = objects_.background;
    const DocumentSettingsHead* settings = frame.Frame()->settings;
    CFXmlNode* textBox = WriteTextBox(paragraph, frame, settings != nullptr ? settings->borderWidth.Get() : 0,
                                      document_.settings.page.pageColour);
    if (textBox == nullptr)
        ThrowGeneralError();
    WriteFrameText(*textBox, frame, 0);
}

void CFExport::FreeObjects()
{
    for (ExportObjectList& list : objects_.inlineObjects)
        list = ExportObjectList{};
    for (ExportObjectList& list : objects_.floatingObjects)
        list = ExportObjectList{};
    objects_.background = ExportObject{};
    objects_.hasBackground = false;
    objects_.frame = nullptr;
    objects_.related.clear();
}

bool CFExport::EnsureRelationship(CFXmlNode& node, const CFUri& target, RelationshipType type,
                                  std::uint32_t id)
{
    auto* part = static_cast<CFPackagePart*>(node.Document().Owner());
    if (part == nullptr || id == 0)
        return false;
    // Relationship numbers are unique, so only this writer makes relationships with a record's id.
    std::unordered_set<std::uint32_t>& related = Top().objects_.related[part];
    if (related.count(id) != 0)
        return true;
    const TargetMode mode =
        target.GetKind() == CFUri::Kind::External ? TargetMode::External : TargetMode::Internal;
    if (part->AddRelationship(target, mode, type, id) == nullptr)
        return false;
    related.insert(id);
    return true;
}
