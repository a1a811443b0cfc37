/*
 * Gathers the document settings on import, writes them as a size word followed by head, title,
 * path, styles and strings, and parses that record back on export. The setters store their data,
 * update the counts in the head and then call Resize, so that the size word agrees with what Write
 * puts out. Reading takes the sections in the same order with one reader, because only the lengths
 * before a section tell where it begins. The base path is derived last, from the document path on
 * which the merge has settled.
 */
#include "hoststream/document_settings.h"

#include "frame/links.h"
#include "hoststream/string_pool.h"
#include "platform/utf16.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

// The byte counts of title and path are 16-bit and include the NUL unit.
constexpr std::size_t kMaxCountedUnits = (0xFFFF - 2) / 2;

// An empty text counts 0 and takes no NUL either, which is why Write skips empty texts. Three
// units give 2 * 3 + 2 = 8 bytes; the longest allowed text, 32766 units, gives 65534, so the cast
// loses nothing while callers keep to kMaxCountedUnits.
std::uint16_t CountedBytes(const std::u16string& text)
{
    return text.empty() ? 0 : static_cast<std::uint16_t>(2 * text.size() + 2);
}

// In twips, 1440 to the inch: 8.5 x 11 inches, with margins of 1.25 and 1 inch in turn.
constexpr std::uint32_t kDefaultPageWidth = 12240;
constexpr std::uint32_t kDefaultPageHeight = 15840;
constexpr std::int16_t kDefaultMargins[4] = {1800, 1440, 1800, 1440};

} // namespace

CFDocumentSettings::CFDocumentSettings()
{
    head_.headLength = sizeof(DocumentSettingsHead);
    // Negative means not given, since 0 is a possible margin.
    for (auto& margin : head_.margins)
        margin = -1;
    head_.pageColour = kNoPageColour;
}

void CFDocumentSettings::Resize()
{
    // A stored total, so each change to the texts, styles or strings has to be followed by this
    // call. The size word's own 4 bytes are not in it.
    size_ =
        sizeof(DocumentSettingsHead) + head_.titleBytes + head_.pathBytes + styles_.Size() + strings_.Size();
}

void CFDocumentSettings::SetTitle(std::u16string_view title)
{
    auto length = std::min(title.size(), kMaxCountedUnits);
    // A high surrogate as the last kept unit has lost its partner to the cut and goes too; the
    // title then has 32765 units and counts 65532 bytes.
    if (length < title.size() && length > 0 && platform::IsHighSurrogate(title[length - 1]))
        --length;
    title_.assign(title.substr(0, length));
    head_.titleBytes = CountedBytes(title_);
    Resize();
}

void CFDocumentSettings::SetPath(std::u16string_view path)
{
    if (path.size() > kMaxCountedUnits)
        path = {};
    path_.assign(path);
    head_.pathBytes = CountedBytes(path_);
    Resize();
}

void CFDocumentSettings::SetStyles(std::uint32_t count, const CFSharedBuffer& records)
{
    styles_.Release();
    head_.styleCount = 0;
    // Count and records go in together or not at all, so the head does not announce styles without
    // bytes behind it.
    if (count != 0 && records.Size() != 0) {
        if (count > 0xFFFF)
            ThrowFilterError(FilterResult::General);
        styles_ = records;
        head_.styleCount = static_cast<std::uint16_t>(count);
    }
    Resize();
}

void CFDocumentSettings::SetStringList(std::span<const std::u16string> strings, std::uint32_t /*byteTotal*/)
{
    // The total is always taken from the strings themselves, so the buffer matches them.
    strings_.Release();
    head_.stringCount = 0;
    head_.stringBytes = 0;
    if (!strings.empty()) {
        if (strings.size() > 0xFFFF)
            ThrowFilterError(FilterResult::General);
        auto bytes = StringListBytes(strings);
        if (bytes > 0xFFFFFFFFu - 0x10000u)
            ThrowFilterError(FilterResult::General);
        // The buffer gets its exact size first and is then filled, so StringListBytes has to count
        // just what PutUtf16z writes, NULs included.
        ByteWriter out(
            {strings_.Resize(static_cast<std::uint32_t>(bytes), 0), static_cast<std::size_t>(bytes)});
        for (const auto& text : strings)
            out.PutUtf16z(text);
        head_.stringCount = static_cast<std::uint16_t>(strings.size());
        head_.stringBytes = static_cast<std::uint32_t>(bytes);
    }
    Resize();
}

std::uint32_t CFDocumentSettings::CompactSize() const
{
    return 4 + sizeof(DocumentSettingsHead) + styles_.Size() + strings_.Size();
}

void CFDocumentSettings::Write(ByteWriter& out) const
{
    out.PutU32(size_);
    if (size_ == 0)
        return;
    out.Put(head_);
    if (!title_.empty())
        out.PutUtf16z(title_);
    if (!path_.empty())
        out.PutUtf16z(path_);
    out.PutBytes(styles_.Bytes());
    out.PutBytes(strings_.Bytes());
}

DocumentSettingsHead& CFDocumentSettings::WriteCompact(ByteWriter& out) const
{
    out.PutU32(CompactSize() - 4);
    // The head lies in the output itself, so the caller can still complete it after the styles and
    // strings have been put behind it.
    auto& head = out.Emplace<DocumentSettingsHead>();
    head.headLength = sizeof(DocumentSettingsHead);
    head.styleCount = head_.styleCount;
    head.stringCount = head_.stringCount;
    head.stringBytes = head_.stringBytes;
    out.PutBytes(styles_.Bytes());
    out.PutBytes(strings_.Bytes());
    return head;
}

platform::MemoryHandle CFDocumentSettings::TitleToHGlobal() const
{
    if (title_.empty())
        return platform::kNoMemory;
    auto size = static_cast<std::uint32_t>(2 * title_.size() + 2);
    auto handle = platform::MemAlloc(size);
    if (handle == platform::kNoMemory)
        return handle;
    {
        // The inner scope ends the lock before MemFree is reached on the failing path.
        platform::MemoryLock lock(handle);
        if (lock) {
            ByteWriter out({lock.Bytes(), size});
            out.PutUtf16z(title_);
            return handle;
        }
    }
    platform::MemFree(handle);
    return platform::kNoMemory;
}

// ---- Reading on export ----

std::u16string BasePathOfDocument(std::u16string_view documentPath)
{
    std::u16string path(documentPath);
    LinkRecord link;
    // The host's own path: a "#" in a folder name is part of the name.
    ParseLink(path, link, ParseFolder | ParseKeepLastSegment | ParseHashInFilePath);
    if (link.kind == LinkKind::None)
        return {};
    const LinkKind kind = FileUrlToPath(path, link);
    // Only drive and UNC paths get backslashes; an address keeps its slashes.
    if (kind == LinkKind::DrivePath || kind == LinkKind::UncPath)
        std::replace(path.begin(), path.end(), u'/', u'\\');
    return path;
}

ExportSettings ReadExportSettings(const HostStreamLayout& layout, const HostSettingsInput& host)
{
    ExportSettings settings;
    settings.page = host.page;
    settings.title = host.title;
    settings.documentPath = host.documentPath;

    auto record = layout.SettingsRecord();
    auto size = layout.settingsSize;
    const DocumentSettingsHead* head = nullptr;
    // The record counts only if it holds a whole head and the lengths in that head fit inside it.
    // The sum is taken in 64 bits, so a huge headLength cannot wrap round to a small total.
    if (size >= sizeof(DocumentSettingsHead) && record.size() == size) {
        const auto& candidate = *reinterpret_cast<const DocumentSettingsHead*>(record.data());
        if (candidate.headLength >= sizeof(DocumentSettingsHead) &&
            std::uint64_t{candidate.headLength} + candidate.titleBytes + candidate.pathBytes <= size)
            head = &candidate;
    }

    if (head != nullptr) {
        // The head and the style spans point into the stream, so its memory has to outlive the
        // returned settings.
        settings.head = head;
        ByteReader reader(record);
        // Skips by the stored length, not by sizeof, so a longer head still leads to the title.
        reader.Skip(head->headLength);
        auto title = reader.TakeBytes(head->titleBytes);
        auto path = reader.TakeBytes(head->pathBytes);

        for (std::uint32_t i = 0; i < head->styleCount; ++i) {
            // A second reader looks ahead at the size and name length; the main one stays at the
            // start and then takes the record whole.
            ByteReader style(reader.Rest());
            auto recordSize = style.ReadU32();
            // Less 4, because ReadU32 has already passed the size word.
            style.Skip(offsetof(HostStyleRecord, nameBytes) - 4);
            auto nameBytes = style.ReadU16();
            if (recordSize < sizeof(HostStyleRecord) + std::uint32_t{nameBytes})
                ThrowFilterError(FilterResult::General);
            auto bytes = reader.TakeBytes(recordSize);
            // The name ends at its NUL or with the record; its length word may undercount it.
            settings.styles.push_back({bytes, Utf16UpToNul(bytes.subspan(sizeof(HostStyleRecord)))});
        }

        if (layout.version >= kListsVersion && head->stringCount != 0) {
            ByteReader strings(reader.Rest());
            for (std::uint32_t i = 0; i < head->stringCount; ++i) {
                settings.strings.push_back(strings.TakeUtf16z());
                // The offset may reach stringBytes but not pass it, so a string without its NUL in
                // range cannot run on unnoticed.
                if (strings.Offset() > head->stringBytes)
                    ThrowFilterError(FilterResult::General);
            }
        }

        auto& page = settings.page;
        if (page.width == 0)
            page.width = head->pageWidth;
        if (page.height == 0)
            page.height = head->pageHeight;
        for (int side = 0; side < 4; ++side)
            if (page.margins[side] < 0)
                page.margins[side] = head->margins[side];
        if (page.pageColour == kNoPageColour)
            page.pageColour = head->pageColour;
        // Two bytes are just the NUL, so only more than 2 means there is text.
        if (settings.title.empty() && head->titleBytes > 2)
            settings.title = Utf16UpToNul(title);
        if (settings.documentPath.empty() && head->pathBytes > 2)
            settings.documentPath = Utf16UpToNul(path);
    }

    // Runs without a record too, and also catches fields that the record itself left at 0 or
    // negative.
    auto& page = settings.page;
    if (page.width == 0)
        page.width = kDefaultPageWidth;
    if (page.height == 0)
        page.height = kDefaultPageHeight;
    for (int side = 0; side < 4; ++side)
        if (page.margins[side] < 0)
            page.margins[side] = kDefaultMargins[side];
    if ((page.pageColour & kColourHighByte) != 0)
        page.pageColour = kNoPageColour;

    settings.basePath = BasePathOfDocument(settings.documentPath);
    return settings;
}
