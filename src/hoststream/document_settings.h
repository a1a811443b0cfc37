// The document settings record: page size, margins and colour, title, document path, the host
// style sheet and the string list that the style sheet refers to.
//
// The import collects the values in CFDocumentSettings and writes the record; the export reads
// it back with ReadExportSettings, which merges it with what the host passed and with defaults.
#pragma once

#include "frame/shared_buffer.h"
#include "hoststream/byte_io.h"
#include "hoststream/host_stream.h"
#include "hoststream/records.h"
#include "platform/memory.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class CFDocumentSettings
{
public:
    // headLength 48, margins -1, no page colour, everything else 0.
    CFDocumentSettings();

    // Page values (page size, margins, page colour) are written into the head directly.
    DocumentSettingsHead& Head() { return head_; }
    const DocumentSettingsHead& Head() const { return head_; }
    // S: the bytes that follow the size word.
    std::uint32_t Size() const { return size_; }

    // A title longer than its 16-bit byte count allows is cut (never inside a surrogate pair).
    void SetTitle(std::u16string_view title);
    // A path longer than its 16-bit byte count allows is left out: a cut path would name
    // another file.
    void SetPath(std::u16string_view path);
    // Shares the style records; more than 65535 records raise 9.
    void SetStyles(std::uint32_t count, const CFSharedBuffer& records);
    // Each string with its NUL as UTF-16; byteTotal 0 has the total computed. More than 65535
    // strings raise 9.
    void SetStringList(std::span<const std::u16string> strings, std::uint32_t byteTotal = 0);

    const std::u16string& Title() const { return title_; }
    const std::u16string& Path() const { return path_; }
    std::uint32_t StyleCount() const { return head_.styleCount; }

    // Bytes that Write and WriteCompact produce.
    std::uint32_t WrittenSize() const { return size_ == 0 ? 4 : 4 + size_; }
    std::uint32_t CompactSize() const;
    // The size word and the record.
    void Write(ByteWriter& out) const;
    // The record of a text box's nested stream: no title and no path. Returns its head, in which
    // only headLength and the style and string counts are filled, for the caller to complete.
    DocumentSettingsHead& WriteCompact(ByteWriter& out) const;

    // A new memory block holding the title and its NUL, or kNoMemory when the title is empty or
    // memory cannot be had. Never raises.
    platform::MemoryHandle TitleToHGlobal() const;

private:
    void Resize();

    DocumentSettingsHead head_;
    std::uint32_t size_ = sizeof(DocumentSettingsHead);
    std::u16string path_;
    std::u16string title_;
    CFSharedBuffer styles_;
    CFSharedBuffer strings_;
};

// ---- Reading on export ----

// Page values; a field not given is 0 (sizes), negative (margins) or kNoPageColour.
struct PageSettings
{
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::int16_t margins[4] = {-1, -1, -1, -1}; // by MarginSide
    std::uint32_t pageColour = kNoPageColour;
};

// What the host passed in its options record, as the export read it.
struct HostSettingsInput
{
    PageSettings page;
    std::u16string title;
    std::u16string documentPath;
};

// One style record of the stream, with its name.
struct StyleRecordView
{
    std::span<const std::uint8_t> bytes; // the whole record
    std::u16string name;

    const HostStyleRecord& Head() const { return *reinterpret_cast<const HostStyleRecord*>(bytes.data()); }
};

struct ExportSettings
{
    PageSettings page;
    std::u16string title;
    std::u16string documentPath;
    std::u16string basePath;
    // Null when the record failed its size checks and was passed over.
    const DocumentSettingsHead* head = nullptr;
    std::vector<StyleRecordView> styles;
    std::vector<std::u16string> strings;
};

// Reads the settings record of a checked stream: the host's values first, then what the record
// gives, then the defaults (12240 x 15840 twips, margins 1800, 1440, 1800, 1440); derives the
// base path for links. A style record shorter than its name, or a string list longer than its
// byte count, raises 9.
ExportSettings ReadExportSettings(const HostStreamLayout& layout, const HostSettingsInput& host);

// The folder of relative links: the document path when it is an address; a file URL of a drive
// or UNC path becomes that path, percent-decoded, with backslashes.
std::u16string BasePathOfDocument(std::u16string_view documentPath);
