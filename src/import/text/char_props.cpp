/*
 * Turns attribute text into CharProps fields; OnRunProps calls these setters while reading a run,
 * and BuildCharFormat later builds the host format from the stored values.
 */
#include "import/text/char_props.h"

#include "frame/text_utils.h"

void CharProps::SetSize(std::u16string_view value)
{
    // For text that is not complex script, "24" ends as a font height of -240 twips in
    // BuildCharFormat.
    size = static_cast<std::uint32_t>(WStrToInt(value, false));
}

void CharProps::SetSizeCs(std::u16string_view value)
{
    sizeCs = static_cast<std::uint32_t>(WStrToInt(value, false));
}

void CharProps::SetColor(std::u16string_view value)
{
    // Without this reset an unreadable value would leave the earlier colour in force.
    color = kAutoColor;
    ParseColor(value, color);
}

void CharProps::SetThemeColor(std::int32_t index)
{
    themeColor = SetThemeColorIndex(index);
}

void CharProps::SetThemeColorKeyword(std::u16string_view value)
{
    const ThemeColor read = ReadKeyword<ThemeColor>(value);
    themeColor = IsValidId(read) ? keyword::Pos(read) : keyword::kThemeColorNone;
}

void CharProps::SetThemeShade(std::u16string_view value)
{
    std::uint32_t v = 0;
    // Two digits give 0 to 255, so -1 stays distinct; "BF" gives 191.
    themeShade = ParseHex(value, v, 2) ? static_cast<std::int32_t>(v) : -1;
}

void CharProps::SetThemeTint(std::u16string_view value)
{
    std::uint32_t v = 0;
    themeTint = ParseHex(value, v, 2) ? static_cast<std::int32_t>(v) : -1;
}

void CharProps::SetHint(std::int32_t index)
{
    hint = index >= 0 && static_cast<std::size_t>(index) < kIdCount<FontHint>
               ? index
               : keyword::Pos(FontHint::default_);
}

void CharProps::SetHintKeyword(std::u16string_view value)
{
    SetHint(KeywordOf<FontHint>(value));
}

void CharProps::SetThemeFont(FontSlot slot, std::u16string_view value)
{
    // The slot's face index stays; a face attribute read later resets this to -1.
    themeFonts[static_cast<int>(slot)] = KeywordOf<ThemeFontRef>(value);
}

void CharProps::SetUnderline(std::u16string_view value)
{
    const UnderlineType read = ReadKeyword<UnderlineType>(value);
    underline = IsValidId(read) ? keyword::Pos(read) : keyword::kUnderlineSingle;
}

void CharProps::SetVertAlign(std::u16string_view value)
{
    const VertAlignRun read = ReadKeyword<VertAlignRun>(value);
    // Superscript at size 20 raises the baseline by 200 / 4 = 50 twips.
    vertAlign = keyword::Pos(IsValidId(read) ? read : VertAlignRun::baseline);
}
