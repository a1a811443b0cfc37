// A whole import of a package built in the test, with the host stream it produced decoded: the
// main story's blocks, the document settings record and the section table.
#pragma once

#include "hoststream/document_settings.h"
#include "hoststream/host_stream.h"
#include "hoststream/sections.h"
#include "hoststream/text_block.h"
#include "import/run_import.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class ImportedDocument
{
public:
    explicit ImportedDocument(const DocxBuilder& docx, std::uint32_t version = 1500)
        : stream(ImportToStream(docx, version))
    {
        layout = ReadHostStreamLayout(stream);
        std::span<const std::uint8_t> next = layout.FirstBlock();
        for (std::uint32_t i = 0; i < layout.blockCount; ++i) {
            blocks.emplace_back().Parse(next);
            next = blocks.back().Next();
        }
        // As written, without the defaults that a reader of the stream fills in.
        const std::span<const std::uint8_t> table = layout.SectionTable();
        ReadHostSections(sections, table.subspan(2), static_cast<std::uint32_t>(table[0] | (table[1] << 8)));
    }
    ImportedDocument(const ImportedDocument&) = delete;
    ImportedDocument& operator=(const ImportedDocument&) = delete;

    const CFTextBlock& Main() const { return blocks.front(); }
    std::u16string Text() const { return std::u16string(Main().Text()); }

    // The header or footer story of a section, parsed; null when the entry has none.
    const CFTextBlock* Story(std::size_t section, SectionStory story)
    {
        const std::span<const std::uint8_t> bytes = sections.at(section).blocks[static_cast<int>(story)];
        if (bytes.empty())
            return nullptr;
        return &stories.emplace_back(ParsedBlock(bytes));
    }

    const DocumentSettingsHead& Settings() const
    {
        return *reinterpret_cast<const DocumentSettingsHead*>(layout.SettingsRecord().data());
    }
    std::u16string Title() const
    {
        const DocumentSettingsHead& head = Settings();
        return Utf16UpToNul(layout.SettingsRecord().subspan(head.headLength, head.titleBytes));
    }

    std::vector<std::uint8_t> stream;
    HostStreamLayout layout;
    std::deque<CFTextBlock> blocks;
    std::vector<HostSectionEntry> sections;

private:
    static CFTextBlock ParsedBlock(std::span<const std::uint8_t> bytes)
    {
        CFTextBlock block;
        block.Parse(bytes);
        return block;
    }

    std::deque<CFTextBlock> stories;
};

// The text of each paragraph of a block, marks included.
inline std::vector<std::u16string> ParagraphTexts(const CFTextBlock& block)
{
    std::vector<std::u16string> texts;
    const std::u16string_view text = block.Text();
    for (const ParagraphRecord& paragraph : block.Paragraphs())
        texts.emplace_back(text.substr(paragraph.start - 1u, paragraph.end - paragraph.start + 1u));
    return texts;
}

// The character format of the run that holds a position (1-based).
inline const CharFormat& FormatAt(const CFTextBlock& block, std::uint32_t position)
{
    for (const RunRecord& run : block.Runs()) {
        if (position >= run.start && position < run.start + run.length)
            return block.CharFormats()[run.charFormatIndex - 1u];
    }
    return block.CharFormats().front();
}
