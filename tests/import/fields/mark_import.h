// Imports a package with an options record of the test's choosing and shows what the host
// receives of its marks: each stretch of runs that carries one mark, with the mark's record.
#pragma once

#include "frame/text_utils.h"
#include "import/run_import.h"
#include "import/run_state.h"
#include "support/host_stream_reader.h"

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <unordered_map>
#include <vector>

struct HostOptions
{
    std::uint32_t flags = 0;
    std::u16string linkBase;
    std::u16string documentPath;
    std::u16string fallbackPath;
    // Names for the field filter, each written with its NUL and the list ended by an empty one;
    // none at all leaves the field empty.
    std::vector<std::u16string> fieldNames;
};

// A run of text whose spaces are kept, and a paragraph of runs: what the field tests' bodies are
// made of.
inline std::string R(const std::string& text)
{
    return "<w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r>";
}
inline std::string P(const std::string& content)
{
    return "<w:p>" + content + "</w:p>";
}

inline constexpr std::uint32_t kFieldRecords = filter_options::kFieldNamesValid;
inline constexpr std::uint32_t kFieldLinks = 0x400;

inline platform::MemoryHandle UnitsHandle(std::u16string_view units)
{
    std::vector<std::uint8_t> bytes;
    for (char16_t c : units) {
        bytes.push_back(static_cast<std::uint8_t>(c));
        bytes.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    return platform::MemFromBytes(bytes);
}

inline hosttest::HostStream ImportWithOptions(const DocxBuilder& docx, const HostOptions& host)
{
    HostPackage package(docx.Build(), kPlatformHandles);
    std::uint8_t record[filter_options::kSize] = {};
    std::vector<platform::MemoryHandle> handles;
    auto put32 = [&](std::uint32_t offset, std::uint32_t value) { std::memcpy(record + offset, &value, 4); };
    auto putText = [&](std::uint32_t offset, const std::u16string& text) {
        if (text.empty())
            return;
        std::u16string terminated = text;
        terminated.push_back(u'\0');
        handles.push_back(UnitsHandle(terminated));
        put32(offset, handles.back());
    };
    record[filter_options::kHostVersion] = 1500 & 0xFF;
    record[filter_options::kHostVersion + 1] = 1500 >> 8;
    put32(filter_options::kFlags, host.flags);
    putText(filter_options::kLinkBasePath, host.linkBase);
    putText(filter_options::kDocumentPath, host.documentPath);
    putText(filter_options::kFallbackPath, host.fallbackPath);
    if (!host.fieldNames.empty()) {
        std::u16string list;
        for (const std::u16string& name : host.fieldNames) {
            list += name;
            list.push_back(u'\0');
        }
        list.push_back(u'\0');
        handles.push_back(UnitsHandle(list));
        put32(filter_options::kFieldNames, handles.back());
    }

    std::uint32_t word = 1500;
    CFImport(package.MemoryHandle(), platform::kNoFile, nullptr, &word, record, 0).Run();
    for (platform::MemoryHandle handle : handles)
        platform::MemFree(handle);
    return hosttest::ReadHostStream(TakeHostStream(word));
}

// A stretch of consecutive runs that carry one mark, and that mark's record.
struct MarkSpan
{
    std::uint8_t kind = 0;
    std::u16string data; // the data as text, up to its first NUL
    std::u16string text; // the characters the runs cover (empty for a position)
    std::uint32_t value = 0;
    std::vector<std::uint8_t> bytes;

    bool operator==(const MarkSpan& other) const
    {
        return kind == other.kind && data == other.data && text == other.text;
    }
};

inline void PrintTo(const MarkSpan& span, std::ostream* out)
{
    *out << "{kind " << int{span.kind} << ", data \"" << ToUtf8(span.data) << "\", text \""
         << ToUtf8(span.text) << "\"}";
}

inline std::vector<MarkSpan> MarkSpans(const hosttest::Block& block)
{
    std::vector<MarkSpan> spans;
    std::unordered_map<std::uint16_t, const hosttest::Mark*> marks;
    for (const hosttest::Mark& mark : block.marks)
        marks.try_emplace(mark.id, &mark);
    std::uint16_t current = 0;
    for (const hosttest::Run& run : block.runs) {
        if (run.markId == 0) {
            current = 0;
            continue;
        }
        if (run.markId != current) {
            current = run.markId;
            MarkSpan& span = spans.emplace_back();
            if (auto found = marks.find(run.markId); found != marks.end()) {
                const hosttest::Mark* mark = found->second;
                span.kind = mark->kind;
                span.data = mark->Text();
                span.value = mark->value;
                span.bytes = mark->data;
            }
        }
        spans.back().text += run.text;
    }
    return spans;
}

// The UTF-16 units of a field record, NULs shown as "|".
inline std::u16string RecordUnits(const std::vector<std::uint8_t>& bytes)
{
    std::u16string units;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto c = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
        units.push_back(c == 0 ? u'|' : c);
    }
    return units;
}
