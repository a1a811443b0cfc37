// The state behind the choice of font, code page and character set for each character: what was
// chosen for the text added last, and what is known of the code pages and installed fonts.
#pragma once

#include "import/package_state.h"
#include "import/text/char_props.h"
#include "platform/system.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

inline constexpr std::uint32_t kNoCurrentFont = static_cast<std::uint32_t>(-1);
inline constexpr std::uint8_t kNoCharset = 255;
inline constexpr std::uint8_t kMacCharset = 77;
inline constexpr std::uint32_t kAllCodePageBits = 0xFFFFFFFF;

struct FontSelection
{
    FontSlot slot = FontSlot::Ascii;
    std::uint8_t scriptMark = 0;         // 2 for complex-script text
    std::uint32_t font = kNoCurrentFont; // 0-based into the font list
    std::uint32_t codePage = 0;
    std::uint32_t codePageMask = 0;    // code-page bits of the chosen page
    std::uint8_t charset = kNoCharset; // chosen for the text; kNoCharset before any choice
    std::uint8_t fontCharset = 0;      // the chosen font's own
};

// A character set's code page and bit, once worked out.
struct CharsetAnswer
{
    bool known = false;
    std::uint32_t codePage = 0;
    std::uint32_t mask = 0;
};

struct CodePageState
{
    std::uint32_t systemCodePage = 1252;
    std::uint32_t documentCodePage = 1252;
    std::uint32_t macCodePage = 0;   // 0 until a Macintosh font needs it
    std::uint32_t installedMask = 0; // bits of the table's pages that can be converted
    std::uint32_t systemBit = 0;     // the system page's bit, 0 when the table lacks it
    std::array<CharsetAnswer, 256> byCharset{};
    // The platform is asked about each face once.
    std::unordered_map<std::u16string, std::optional<platform::FontSignature>, U16Hash, std::equal_to<>>
        signatures;
};
