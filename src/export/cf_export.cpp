// The converter as a whole: construction, the run sequence, the opening of the host stream, the
// parts and their relationships, and the delivery of the archive.
#include "export/cf_export.h"

#include "frame/error.h"
#include "frame/host_memory.h"
#include "hoststream/byte_io.h"

#include <algorithm>
#include <cstring>

namespace {

// The UTF-16 title in the host's title block, up to its NUL or the block's end.
std::u16string ReadTitleHandle(platform::MemoryHandle handle)
{
    const platform::MemoryLock lock(handle);
    // A title block that cannot be locked gives an empty title; the export goes on without it.
    if (!lock)
        return {};
    ByteReader reader({lock.Bytes(), platform::MemSize(handle)});
    return reader.TakeUtf16UpToNul();
}

// What the host passed in its options record: page values, background, title and document path.
HostSettingsInput ReadHostOptions(const std::uint8_t* record)
{
    HostSettingsInput host;
    // Without a record the defaults of HostSettingsInput stand. OpenHostStream also sets the
    // pointer to null when the record is not readable in full, so both cases end here.
    if (record == nullptr)
        return host;
    vk15_filter_options options;
    static_assert(sizeof options == 450);
    // The copy takes all 450 bytes at once, so OpenHostStream must have checked the range before.
    // Copying also spares the host any alignment of its record.
    std::memcpy(&options, record, sizeof options);
    host.page.width = options.pageWidth;
    host.page.height = options.pageHeight;
    // The record lists left, top, right, bottom. The array is indexed through MarginSide, so its
    // order need not match the record's.
    host.page.margins[static_cast<int>(MarginSide::Left)] = options.leftMargin;
    host.page.margins[static_cast<int>(MarginSide::Top)] = options.topMargin;
    host.page.margins[static_cast<int>(MarginSide::Right)] = options.rightMargin;
    host.page.margins[static_cast<int>(MarginSide::Bottom)] = options.bottomMargin;
    host.page.pageColour = options.backgroundColor;
    // A title handle of 2 bytes or fewer holds at most the NUL.
    if ((options.flags & VK15_OPTION_TITLE_HANDLE) != 0 &&
        platform::HandleFromField(options.titleHandle) != platform::kNoMemory &&
        platform::MemSize(platform::HandleFromField(options.titleHandle)) > 2)
        host.title = ReadTitleHandle(platform::HandleFromField(options.titleHandle));
    host.documentPath = ReadOptionString(options.documentPath);
    return host;
}

// Where each part that AddPart makes takes its relationship from.
enum class RelationshipSource : std::uint8_t
{
    Package,
    Document,
};

// One row of the table that AddPart searches by content type. The first match wins, so a second
// row for the same type would have no effect.
struct PartRelationship
{
    ContentTypeIndex contentType;
    RelationshipType relationship;
    RelationshipSource source;
};

// A type that has no row here cannot be made by AddPart, which then returns null before it touches
// the package. DocumentMain has none because OpenHostStream adds that part and its relationship
// itself.
constexpr PartRelationship kPartRelationships[] = {
    {ContentTypeIndex::ExtendedProperties, RelationshipType::extendedProperties, RelationshipSource::Package},
    {ContentTypeIndex::FontTable, RelationshipType::fontTable, RelationshipSource::Document},
    {ContentTypeIndex::Footer, RelationshipType::footer, RelationshipSource::Document},
    {ContentTypeIndex::Header, RelationshipType::header, RelationshipSource::Document},
    {ContentTypeIndex::Numbering, RelationshipType::numbering, RelationshipSource::Document},
    {ContentTypeIndex::Settings, RelationshipType::settings, RelationshipSource::Document},
    {ContentTypeIndex::Styles, RelationshipType::styles, RelationshipSource::Document},
    {ContentTypeIndex::CoreProperties, RelationshipType::packageCoreProperties, RelationshipSource::Package},
};

// The fonts that every exported font table begins with.
struct DefaultFont
{
    const char16_t* face;
    std::uint8_t pitchAndFamily;
    FontCharset charset;
};
// OpenHostStream adds these in this order, before any style or text is read. Symbol carries its
// own charset, while the other two use Ansi.
constexpr DefaultFont kDefaultFonts[] = {
    {u"Arial", kFamilySwiss | kVariablePitch, FontCharset::Ansi},
    {u"Times New Roman", kFamilyRoman | kVariablePitch, FontCharset::Ansi},
    {u"Symbol", kFamilyRoman | kVariablePitch, FontCharset::Symbol},
};

constexpr std::uint32_t kOptionsSize = sizeof(vk15_filter_options);
constexpr std::uint16_t kDefaultTabWidth = 1134;

} // namespace

// ---- Construction ----

CFExport::CFExport(platform::MemoryHandle hostStream, platform::FileHandle outputFile,
                   platform::MemoryHandle* outputGlobal, void* options, std::uint32_t* outputSize)
{
    // The constructor only stores what the host passed. Nothing is locked or checked until
    // OpenHostStream, so a bad argument shows up as an error of Run.
    run_.hostStream = hostStream;
    run_.outputFile = outputFile;
    run_.outputGlobal = outputGlobal;
    run_.options.record = static_cast<const std::uint8_t*>(options);
    run_.outputSize = outputSize;
    ResetDocumentState();
}

// The sub-exporter keeps plain pointers to its parent and its stream, so both must outlive it. It
// is started with RunSub, not with Run, and writes into a node that the caller supplies.
CFExport::CFExport(CFExport& parent, const ExportFrameStream* subStream)
{
    run_.parent = &parent;
    run_.subStream = subStream;
    ResetDocumentState();
}

CFExport::~CFExport()
{
    // Gives back the lock taken in OpenHostStream. hostData is set only after a successful lock,
    // so an export that ended earlier has nothing to unlock here.
    if (run_.hostData != nullptr && run_.hostStream != platform::kNoMemory)
        platform::MemUnlock(run_.hostStream);
    // The block is still held after a write to a file, or when an error came between SavePackage
    // and the hand-over. DeliverOutput clears the handle when the host takes the block, which
    // keeps it from being freed under the host.
    if (run_.packageBytes != platform::kNoMemory)
        platform::MemFree(run_.packageBytes);
    FreeObjects();
    FreeTableTree();
}

CFExport& CFExport::Top()
{
    // Follows the parent links to the exporter without a parent. From a frame inside another frame
    // of the document that takes two steps; the top exporter returns itself.
    CFExport* top = this;
    while (top->run_.parent != nullptr)
        top = top->run_.parent;
    return *top;
}

const CFExport& CFExport::Top() const
{
    // The cast is harmless because the other overload only follows pointers and changes nothing.
    return const_cast<CFExport*>(this)->Top();
}

void CFExport::SetFlag(ExportFlag flag, bool on)
{
    if (on)
        run_.flags |= static_cast<std::uint32_t>(flag);
    else
        run_.flags &= ~static_cast<std::uint32_t>(flag);
}

// Both constructors call this, so a sub-exporter begins with its own defaults and not with its
// parent's position or formatting. The page settings are filled later, by ReadDocumentSettings or
// by TakeParentState.
void CFExport::ResetDocumentState()
{
    walk_.paragraph = {};
    walk_.run = {};
    walk_.paragraphIndex = 0;
    walk_.runStyleIndex = 0;
    walk_.paragraphStyleIndex = 0;
    // A section not yet met has the defaults of a section entry: no page values of its own.
    walk_.currentSection = HostSectionEntry{};
    // This must follow the assignment of the whole entry, which would otherwise overwrite the
    // header.
    walk_.currentSection.header = UnnormalizedSectionHeader();
    SetDefaultTabs(kDefaultTabWidth);
    document_.settings.page = PageSettings{};
    walk_.charFormat = {};
    walk_.charExtension = {};
}

// ---- The run sequence ----

void RunExport(ConverterSlot& slot, platform::MemoryHandle hostStream, platform::FileHandle outputFile,
               platform::MemoryHandle* outputGlobal, void* options, std::uint32_t* outputSize)
{
    slot.Make<CFExport>(hostStream, outputFile, outputGlobal, options, outputSize)->Run();
}

// The order matters. The first step creates the package that the others write to, the settings
// step reads the section table that the header and footer step needs, and SavePackage must come
// after the last part is written because DeliverOutput hands out exactly the bytes it produced.
void CFExport::Run()
{
    OpenHostStream();
    ReadDocumentSettings();
    ReadSectionHeaderFooters();
    ResolveHeaderFooterRefs();
    WriteCoreProperties();
    WriteAppProperties();
    WriteStylesPart();
    WriteMedia();
    WriteHeadersFooters();
    WriteDocument(nullptr, static_cast<std::uint32_t>(ExportStoryKind::MainText));
    WriteNumbering();
    WriteFontTable();
    WriteSettings();
    SavePackage();
    DeliverOutput();
}

void CFExport::OpenHostStream()
{
    // A stream of exactly the header's size is refused too, since it holds no content after the
    // header.
    if (run_.hostStream == platform::kNoMemory || platform::MemSize(run_.hostStream) <= kHostStreamHeaderSize)
        ThrowFilterError(FilterResult::BadInput);
    const std::uint32_t size = platform::MemSize(run_.hostStream);
    auto* data = static_cast<const std::uint8_t*>(platform::MemLock(run_.hostStream));
    if (data == nullptr)
        ThrowFilterError(FilterResult::BadInput);
    // Recorded before the header is checked, so that the destructor still releases the lock when a
    // later step throws.
    run_.hostData = data;
    run_.stream = {data, size};
    run_.header = CheckHostStreamHeader(run_.stream);
    run_.version = run_.header.version;

    // The output goes somewhere the host can take it from, and its size somewhere it can read;
    // both are known to be usable before anything is written.
    if (run_.outputFile == platform::kNoFile) {
        // A handle pointer that cannot be written is treated like a missing one, and both end in
        // WriteFailed. With an output file the pointer is neither checked nor used.
        if (run_.outputGlobal != nullptr &&
            IsBadWriteRange(run_.outputGlobal, sizeof(platform::MemoryHandle)))
            run_.outputGlobal = nullptr;
        if (run_.outputGlobal == nullptr)
            ThrowFilterError(FilterResult::WriteFailed);
    }
    // The size is reported for both ways of delivery, so this check does not depend on the output
    // file.
    if (IsBadWriteRange(run_.outputSize, sizeof(std::uint32_t)))
        ThrowFilterError(FilterResult::WriteFailed);
    // An options record that cannot be read whole is ignored, as if none had been passed.
    if (run_.options.record != nullptr && IsBadReadRange(run_.options.record, kOptionsSize))
        run_.options.record = nullptr;

    run_.package = CFPackage::Create();
    if (!run_.package)
        ThrowGeneralError();
    const CFUri documentName(u"/word/document.xml", CFUri::Kind::Part);
    run_.documentPart = run_.package->AddPart(documentName, ContentTypeIndex::DocumentMain);
    if (run_.documentPart == nullptr)
        ThrowGeneralError();
    run_.document = run_.documentPart->GetXmlDocument();
    // Readers of the package find the main document through this package-level relationship, so an
    // export without it is given up.
    if (run_.package->AddRelationship(documentName, TargetMode::Internal, RelationshipType::officeDocument) ==
        nullptr)
        ThrowGeneralError();

    // The period goes into the pool before the default fonts are added. TakeParentState interns it
    // too, so either kind of exporter has it before WriteDocument runs.
    InternChar(u'.');
    for (const DefaultFont& font : kDefaultFonts)
        AddFontByName(font.face, font.pitchAndFamily, static_cast<std::uint8_t>(font.charset));
}

void CFExport::ReadDocumentSettings()
{
    run_.layout = ReadHostStreamLayout(run_.stream);
    document_.settings = ReadExportSettings(run_.layout, ReadHostOptions(run_.options.record));
    document_.namedRecords.clear();
    // namedRecords gets one entry per style in the same order, so an index into one list is valid
    // for the other.
    document_.namedRecords.reserve(document_.settings.styles.size());
    for (const StyleRecordView& style : document_.settings.styles) {
        NamedRecord& named = document_.namedRecords.emplace_back();
        // Only the address is kept, so what Head() refers to must stay in place as long as
        // namedRecords is in use.
        named.record = &style.Head();
        named.name = style.name;
    }
    run_.title = document_.settings.title;
    // Read here because ReadSectionHeaderFooters, the next step, passes these entries to
    // ReadSectionStories.
    sections_.entries = ReadSectionTable(run_.layout);
}

void CFExport::ReadSectionHeaderFooters()
{
    // Each section's stories get a record with an empty second member and -1 as the third.
    // ResolveHeaderFooterRefs runs directly after this step.
    sections_.records.clear();
    for (SectionStories& stories : ReadSectionStories(run_.layout, sections_.entries))
        sections_.records.push_back(HeaderFooterRecord{stories, {}, -1});
}

void CFExport::SavePackage()
{
    // Memory that cannot be had to compress a part is no failure to write.
    if (!run_.package->Save())
        ThrowFilterError(run_.package->SaveRanOutOfMemory() ? FilterResult::OutOfMemory
                                                            : FilterResult::WriteFailed);
    // WriteZip stores the new block's handle in packageBytes and returns its size. A size of 0
    // means that no archive was made and is reported as lack of memory.
    run_.packageSize = run_.package->WriteZip(run_.packageBytes);
    if (run_.packageSize == 0)
        ThrowFilterError(FilterResult::OutOfMemory);
}

void CFExport::DeliverOutput()
{
    if (run_.outputFile == platform::kNoFile) {
        *run_.outputGlobal = run_.packageBytes;
        run_.packageBytes = platform::kNoMemory; // the host owns it now
    } else {
        // The lock lasts to the end of this branch. The block stays with the exporter, and the
        // destructor frees it. The size is stored only after the write has succeeded, so a failed
        // write leaves the host's value alone.
        const platform::MemoryLock lock(run_.packageBytes);
        if (!lock)
            ThrowFilterError(FilterResult::OutOfMemory);
        // What the file held behind its position is not part of the package. A host may also
        // hand over a pipe or a device, which cannot be cut: the package is written all the same.
        static_cast<void>(platform::FileSetEnd(run_.outputFile));
        if (!WriteAll(run_.outputFile, lock.Data(), run_.packageSize, 0))
            ThrowFilterError(FilterResult::WriteFailed);
    }
    *run_.outputSize = run_.packageSize;
}

// ---- Sub-exporter ----

void CFExport::RunSub(CFXmlNode* node, std::uint32_t frameKind)
{
    // The state must be taken first: it sets the stream, the version and the mode for the frame
    // that WriteDocument then writes below the node.
    TakeParentState(frameKind);
    WriteDocument(node, frameKind);
}

void CFExport::TakeParentState(std::uint32_t frameKind)
{
    // Only an exporter built with the parent constructor and a stream can pass. A stream object
    // without data is the input's fault and gets BadInput instead.
    if (run_.parent == nullptr || run_.subStream == nullptr)
        ThrowGeneralError();
    if (run_.subStream->stream.data() == nullptr)
        ThrowFilterError(FilterResult::BadInput);
    // The frame's stream has a header of its own, which is checked like the main one. hostData
    // stays unset, so the destructor does not unlock memory that this exporter never locked.
    run_.stream = run_.subStream->stream;
    run_.header = CheckHostStreamHeader(run_.stream);
    run_.version = run_.header.version;
    run_.mode = frameKind == static_cast<std::uint32_t>(ExportStoryKind::HeaderFooter)
                    ? ExportMode::FrameKind1
                    : ExportMode::Frame;

    // A frame's page values come from the head of its own compact settings record.
    PageSettings& page = document_.settings.page;
    const auto settings = run_.subStream->settings;
    // A record shorter than the head is ignored: the page keeps the defaults from
    // ResetDocumentState, and settings.head is not set.
    if (settings.size() >= sizeof(DocumentSettingsHead)) {
        // The head is read in place and its address is kept in the settings, so the frame's
        // settings bytes must outlive this exporter's use of them.
        const auto& head = *reinterpret_cast<const DocumentSettingsHead*>(settings.data());
        page.width = head.pageWidth;
        page.height = head.pageHeight;
        for (int side = 0; side < 4; ++side)
            page.margins[side] = head.margins[side];
        page.pageColour = head.pageColour;
        document_.settings.head = &head;
    }
    const std::uint32_t inherited = static_cast<std::uint32_t>(ExportFlag::FrameShapeTypeWritten);
    // Clears the exporter's own copy of the flag, then takes the parent's. If the parent has it
    // unset, it ends unset here even if it was set before; the other flags keep their values.
    // Nothing is copied back to the parent in this method.
    run_.flags = (run_.flags & ~inherited) | (run_.parent->run_.flags & inherited);
    InternChar(u'.');
}

// ---- Parts ----

CFXmlDocument* CFExport::AddPart(std::u16string_view name, ContentTypeIndex type,
                                 CFRelationship** relationship)
{
    // Cleared first, so that every early return leaves the caller with null and not with an old
    // pointer.
    if (relationship != nullptr)
        *relationship = nullptr;
    CFPackage* package = Package();
    CFPackagePart* documentPart = DocumentPart();
    const auto* entry = std::find_if(std::begin(kPartRelationships), std::end(kPartRelationships),
                                     [&](const PartRelationship& e) { return e.contentType == type; });
    if (package == nullptr || documentPart == nullptr || entry == std::end(kPartRelationships))
        return nullptr;
    const CFUri partName(name, CFUri::Kind::Part);
    CFPackagePart* part = package->AddPart(partName, type);
    if (part == nullptr)
        return nullptr;
    // The table decides which end owns the link: a header hangs on the document part, the core
    // properties on the package itself. The returned document does not tell whether the link was
    // made; the caller sees that through the relationship argument.
    CFRelationship* made =
        entry->source == RelationshipSource::Package
            ? package->AddRelationship(partName, TargetMode::Internal, entry->relationship)
            : documentPart->AddRelationship(partName, TargetMode::Internal, entry->relationship);
    if (relationship != nullptr)
        *relationship = made;
    return part->GetXmlDocument();
}

bool CFExport::StreamPart(CFXmlDocument& document)
{
    // The cast relies on a package part being the owner of the document. The comparison below then
    // makes sure that the document is that part's own XML document before it is streamed.
    auto* part = static_cast<CFPackagePart*>(document.Owner());
    return part != nullptr && part->GetXmlDocument() == &document && part->StreamDocument();
}

void CFExport::WriteFinishedChildren(CFXmlDocument& document, CFXmlNode& container)
{
    if (document.WriteFinishedChildren(container))
        return;
    // A failed write is sorted by the part's compression status: NoMemory becomes OutOfMemory. Any
    // other status, or a document without an owner, becomes WriteFailed.
    const auto* part = static_cast<const CFPackagePart*>(document.Owner());
    ThrowFilterError(part != nullptr && part->DeflateStatus() == ZipStatus::NoMemory
                         ? FilterResult::OutOfMemory
                         : FilterResult::WriteFailed);
}

std::uint32_t CFExport::InternChar(char16_t c)
{
    // The view covers the parameter itself, one character without a NUL, and is valid only during
    // this call.
    return run_.stringPool.FindOrAdd(std::u16string_view(&c, 1));
}
