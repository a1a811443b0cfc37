// An embedded object's parts: its compound storage as it stands, and a Windows metafile of its
// cached presentation as the preview picture that the document shows without running it.
#include "export/cf_export.h"
#include "export/drawings/payloads.h"

#include "frame/error.h"
#include "platform/metafile/metafile.h"
#include "platform/metafile/wmf_writer.h"
#include "platform/ole/ole_pres.h"
#include "platform/system.h"

#include <cstring>
#include <optional>

namespace {

// How many cached presentations are looked at, as a container enumerates them.
constexpr std::size_t kPresentationLimit = 20;

const platform::PresentationView* FirstOfFormat(const std::vector<platform::PresentationView>& presentations,
                                                platform::ClipboardFormat format)
{
    for (const auto& presentation : presentations)
        if (presentation.format == format)
            return &presentation;
    return nullptr;
}

// The preview: the first cached bitmap drawn into a metafile; else, or when that bitmap's sizes do
// not hold, the first cached metafile as it is (the import caches only metafiles). Nothing when
// neither gives a picture.
std::optional<std::vector<std::uint8_t>> CachedPreview(const platform::CompoundFile& file)
{
    const auto presentations =
        platform::CachedPresentations(file, platform::kCompoundRoot, kPresentationLimit);
    if (const auto* bitmap = FirstOfFormat(presentations, platform::ClipboardFormat::Dib))
        if (auto drawn = platform::DibToMetafile(bitmap->data))
            return drawn;
    if (const auto* metafile = FirstOfFormat(presentations, platform::ClipboardFormat::MetafilePict))
        if (platform::IsWindowsMetafile(metafile->data))
            return std::vector<std::uint8_t>(metafile->data.begin(), metafile->data.end());
    return std::nullopt;
}

CFSharedBuffer ToBuffer(const std::vector<std::uint8_t>& bytes)
{
    CFSharedBuffer buffer;
    std::uint8_t* data = buffer.Resize(static_cast<std::uint32_t>(bytes.size()), CFSharedBuffer::ResizeExact);
    if (data == nullptr)
        ThrowFilterError(FilterResult::OutOfMemory);
    std::memcpy(data, bytes.data(), bytes.size());
    return buffer;
}

} // namespace

bool CFExport::ConvertOleObject(std::span<const std::uint8_t> storage, ExportObject& record)
{
    // The storage is only read: the object part is its bytes as they stand.
    const auto file = platform::CompoundFile::Read(storage);
    if (!file)
        ThrowFilterError(FilterResult::WriteFailed);

    ExportOleRecord ole;
    ole.progId = platform::StorageProgId(*file, platform::kCompoundRoot).value_or(std::u16string());
    std::optional<std::vector<std::uint8_t>> preview = CachedPreview(*file);
    if (!preview)
        preview = MakeBlankMetafile(platform::MulDiv(record.head.width, 254, 144),
                                    platform::MulDiv(record.head.height, 254, 144));

    CFPackage* package = Package();
    if (package == nullptr)
        return false;
    const std::uint32_t number = ++ObjectCounters().oleObjects;
    ole.preview = CFUri(NumberedPartName(u"/word/media/OLEImage", number, u"wmf"), CFUri::Kind::Part);
    ole.object = CFUri(NumberedPartName(u"/word/embeddings/OLEObject", number, u"bin"), CFUri::Kind::Part);
    CFPackagePart* previewPart = package->AddPart(ole.preview, ContentTypeIndex::Wmf);
    CFPackagePart* objectPart = package->AddPart(ole.object, ContentTypeIndex::OleObject);
    CFSharedBuffer previewBytes = ToBuffer(*preview);
    // The host stream stays locked until the package is saved.
    if (previewPart == nullptr || objectPart == nullptr || !previewPart->SetBuffer(previewBytes) ||
        !objectPart->SetData(storage))
        return false;
    ole.ids.SetId(NextRelationshipId(), kOlePreviewId);
    ole.ids.SetId(NextRelationshipId(), kOleObjectId);
    ole.converted = true;
    record.head.kind = ExportObjectKind::OleObject;
    record.body = std::move(ole);
    return true;
}
