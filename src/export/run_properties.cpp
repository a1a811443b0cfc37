// Run and paragraph properties. Runs and paragraphs are written plain until the property
// writers fill w:rPr and w:pPr; the default tab stops and the colour format are complete.
#include "export/run_properties.h"

#include "export/cf_export.h"
#include "export/xml_writing.h"

#include "frame/text_utils.h"

#include <cstdlib>

namespace {

// Above this a colour is "automatic" (or none).
constexpr std::uint32_t kLargestColour = 0xFFFFFF;

void AppendHexByte(std::u16string& text, std::uint32_t value)
{
    constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    text.push_back(kDigits[(value >> 4) & 0xF]);
    text.push_back(kDigits[value & 0xF]);
}

} // namespace

std::u16string ColorToHex(std::uint32_t colour)
{
    if (colour > kLargestColour)
        return u"auto";
    std::u16string text;
    AppendHexByte(text, colour & 0xFF);
    AppendHexByte(text, (colour >> 8) & 0xFF);
    AppendHexByte(text, (colour >> 16) & 0xFF);
    return text;
}

bool CFExport::WriteRunProperties(CFXmlNode* rPr, const CharFormat&, const CharFormatExtension*,
                                  const NamedRecord*, const NamedRecord*)
{
    return rPr != nullptr;
}

bool CFExport::WriteParagraphProperties(CFXmlNode* pPr, const NamedRecord*)
{
    return pPr != nullptr;
}

void CFExport::WriteParagraphMarkProperties(CFXmlNode& pPr, bool forceSize)
{
    CFXmlNode& rPr = AddW(pPr, ElementId::rPr);
    if (forceSize)
        SetWInt(AddW(rPr, ElementId::sz), AttributeId::val,
                std::abs(walk_.charFormat.font.height.Get()) / 10);
    WriteRunProperties(&rPr, walk_.charFormat, &walk_.charExtension, nullptr, nullptr);
    if (!rPr.HasChildren())
        rPr.DropIfEmpty();
}

void CFExport::SetDefaultTabs(std::uint32_t width)
{
    // Stops every `width` twips while they stay below the end of a tab list; the rest end it.
    ExportDocumentState& state = document_;
    state.defaultTabWidth = width;
    bool ended = false;
    for (int n = 0; n < kTabStopCount; ++n) {
        const std::uint64_t position = std::uint64_t{width} * static_cast<std::uint64_t>(n + 1);
        if (position == 0 || position >= kTabListEnd)
            ended = true;
        if (ended && n == 0)
            state.defaultTabWidth = 0;
        state.defaultTabs[n].kind = static_cast<std::uint8_t>(TabKind::Left);
        state.defaultTabs[n].position = ended ? kTabListEnd : static_cast<std::uint16_t>(position);
    }
}
