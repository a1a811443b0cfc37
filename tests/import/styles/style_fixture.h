// Imports a package made of a few lines of styles, numbering and body XML, and reads back what the
// host gets: the style sheet, the paragraphs with their formats and list attributes, the runs.
#pragma once

#include "import/run_import.h"
#include "support/host_stream_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace styletest {

inline hosttest::HostStream Import(const DocxBuilder& docx, std::uint32_t version = 1500)
{
    return hosttest::ReadHostStream(ImportToStream(docx, version));
}

// The same for a package given as bytes, such as one damaged after it was built.
inline hosttest::HostStream ImportPackage(std::vector<std::uint8_t> zip)
{
    return hosttest::ReadHostStream(ImportPackageToStream(std::move(zip)));
}

// <w:style> with its type, id and content; `attributes` are added as written.
inline std::string Style(const std::string& type, const std::string& id, const std::string& content,
                         const std::string& attributes = "")
{
    return "<w:style w:type=\"" + type + "\" w:styleId=\"" + id + "\"" + attributes + "><w:name w:val=\"" +
           id + "\"/>" + content + "</w:style>";
}

inline std::string Paragraph(const std::string& text, const std::string& properties = "")
{
    return "<w:p>" + (properties.empty() ? "" : "<w:pPr>" + properties + "</w:pPr>") + "<w:r><w:t>" + text +
           "</w:t></w:r></w:p>";
}

inline std::string NumPr(int numId, int ilvl)
{
    return "<w:numPr><w:ilvl w:val=\"" + std::to_string(ilvl) + "\"/><w:numId w:val=\"" +
           std::to_string(numId) + "\"/></w:numPr>";
}

// A w:lvl: its number, format and text; `more` is added inside.
inline std::string Level(int ilvl, const std::string& format, const std::string& text,
                         const std::string& more = "")
{
    return "<w:lvl w:ilvl=\"" + std::to_string(ilvl) + "\"><w:start w:val=\"1\"/><w:numFmt w:val=\"" +
           format + "\"/><w:lvlText w:val=\"" + text + "\"/>" + more + "</w:lvl>";
}

inline std::string AbstractNum(int id, const std::string& levels)
{
    return "<w:abstractNum w:abstractNumId=\"" + std::to_string(id) + "\">" + levels + "</w:abstractNum>";
}

inline std::string Num(int numId, int abstractNumId, const std::string& overrides = "")
{
    return "<w:num w:numId=\"" + std::to_string(numId) + "\"><w:abstractNumId w:val=\"" +
           std::to_string(abstractNumId) + "\"/>" + overrides + "</w:num>";
}

inline const hosttest::StyleEntry* FindStyle(const hosttest::HostStream& stream, std::u16string_view name)
{
    for (const hosttest::StyleEntry& style : stream.styles)
        if (style.name == name)
            return &style;
    return nullptr;
}

// The 1-based host number of a style, 0 when the sheet lacks it.
inline std::uint16_t HostNumber(const hosttest::HostStream& stream, std::u16string_view name)
{
    for (std::size_t k = 0; k < stream.styles.size(); ++k)
        if (stream.styles[k].name == name)
            return static_cast<std::uint16_t>(k + 1);
    return 0;
}

inline const hosttest::Block& Main(const hosttest::HostStream& stream)
{
    return stream.blocks.at(0);
}

inline const ParaFormat& FormatOf(const hosttest::HostStream& stream, std::size_t paragraph)
{
    const hosttest::Block& block = Main(stream);
    return block.paraFormats.at(block.paragraphs.at(paragraph).format - 1u).format;
}

// The list attributes of a paragraph; empty when its format has none (or the block carries no
// paragraph-format extensions).
inline std::optional<ListAttributes> ListOf(const hosttest::HostStream& stream, std::size_t paragraph)
{
    const hosttest::Block& block = Main(stream);
    const std::optional<ListAttributes>& list =
        block.paraFormats.at(block.paragraphs.at(paragraph).format - 1u).list;
    if (!list || list->listKind == static_cast<std::uint16_t>(ListKind::None))
        return std::nullopt;
    return list;
}

inline const hosttest::CharFormatEntry& CharFormatOfRun(const hosttest::HostStream& stream, std::size_t run)
{
    const hosttest::Block& block = Main(stream);
    return block.charFormats.at(block.runs.at(run).format - 1u);
}

} // namespace styletest
