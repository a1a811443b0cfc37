// Fonts for text: the normalisation of font records, their signatures, and the choice of slot,
// font, code page and character set for each character that is added to a story.
#include "import/text/fonts.h"

#include "import/cf_import.h"
#include "import/text/code_pages.h"
#include "platform/codepage.h"

#include <string_view>

namespace {

constexpr char16_t kFirstCoveredChar = 0x00A0;
constexpr std::uint8_t kComplexScriptMark = 2;
constexpr std::uint32_t kMacCodePage = 10000;
constexpr std::uint32_t kMacCodePageFallback = 2; // the system's own Macintosh page
constexpr std::uint32_t kWesternCodePage = 1252;  // also what symbol fonts are written in
constexpr std::uint16_t kMaxWeight = 900;

// Pitch bits (low two) and family bits (high four) of pitchAndFamily.
constexpr std::uint8_t kPitchMask = 0x03;
constexpr std::uint8_t kPitchFixed = 0x01;
constexpr std::uint8_t kPitchVariable = 0x02;

constexpr std::uint8_t kCyrillicCharset = 204;
constexpr std::uint8_t kJapaneseCharset = 128;
constexpr std::uint8_t kUnknownCharset = 255;
constexpr std::uint8_t kOldJapaneseCharset = 78; // the Macintosh number of the Japanese set

// How a well-known face is recognised.
enum class FaceMatch : std::uint8_t
{
    Whole,          // the face is exactly this
    Prefix,         // the face begins with this
    NumberedPrefix, // begins with this, then nothing, a digit 1..9, or a blank and a digit 1..9
};

// What a well-known face implies.
enum class FaceEffect : std::uint8_t
{
    Symbol,        // variable pitch and the symbol set when neither is stated
    Cyrillic,      // the Cyrillic set when none is stated
    LineDraw,      // fixed pitch and the symbol set when neither is stated
    Japanese,      // always the Japanese set
    VariableRoman, // always variable pitch, roman family
};

struct KnownFace
{
    std::u16string_view face;
    FaceMatch match;
    FaceEffect effect;
    std::u16string_view rename = {}; // replaces the matched part of the face when not empty
};

// Sorted by UTF-16 code units; a face matches at most one entry.
constexpr KnownFace kKnownFaces[] = {
    {u"Bookshelf Symbol ", FaceMatch::Prefix, FaceEffect::Symbol},
    {u"ER Kurier 1251", FaceMatch::Whole, FaceEffect::Cyrillic},
    {u"MS LineDraw", FaceMatch::Whole, FaceEffect::LineDraw},
    {u"MS Mincho", FaceMatch::Whole, FaceEffect::Japanese},
    {u"MT Extra", FaceMatch::Whole, FaceEffect::Symbol},
    {u"Marlett", FaceMatch::Whole, FaceEffect::Symbol},
    {u"Monotype Sorts", FaceMatch::Whole, FaceEffect::Symbol},
    {u"QzFntB", FaceMatch::Prefix, FaceEffect::Symbol},
    {u"QzFntN", FaceMatch::Prefix, FaceEffect::Symbol},
    {u"Russian Baltica", FaceMatch::Whole, FaceEffect::Cyrillic},
    {u"StarBats", FaceMatch::Whole, FaceEffect::Symbol},
    {u"StarMath", FaceMatch::Whole, FaceEffect::Symbol},
    {u"Symbol", FaceMatch::Whole, FaceEffect::Symbol},
    {u"Times New Roman", FaceMatch::Whole, FaceEffect::VariableRoman},
    {u"Webdings", FaceMatch::Whole, FaceEffect::Symbol},
    {u"WingDings", FaceMatch::Prefix, FaceEffect::Symbol, u"Wingdings"},
    {u"Wingdings", FaceMatch::NumberedPrefix, FaceEffect::Symbol},
    {u"Wingdings-Regular", FaceMatch::Whole, FaceEffect::Symbol, u"Wingdings"},
    {u"Zapf Dingbats", FaceMatch::Whole, FaceEffect::Symbol, u"ZapfDingbats"},
    {u"ZapfDingbats", FaceMatch::Whole, FaceEffect::Symbol},
};

// Suffixes that name a character set, tried in this order.
struct CharsetSuffix
{
    std::u16string_view suffix;
    std::uint8_t charset;
};

constexpr CharsetSuffix kCharsetSuffixes[] = {
    {u" Baltic", 186}, {u" CE", 238},       {u" Cyr", 204},      {u" Greek", 161},  {u" Tur", 162},
    {u" Western", 0},  {u" (Arabic)", 178}, {u" (Hebrew)", 177}, {u" (Thai)", 222}, {u" (Vietnamese)", 163},
};

bool IsDigitOneToNine(char16_t c)
{
    return c >= u'1' && c <= u'9';
}

bool Matches(const KnownFace& known, std::u16string_view face)
{
    switch (known.match) {
    case FaceMatch::Whole:
        return face == known.face;
    case FaceMatch::Prefix:
        return face.starts_with(known.face);
    case FaceMatch::NumberedPrefix: {
        if (!face.starts_with(known.face))
            return false;
        const std::u16string_view rest = face.substr(known.face.size());
        return rest.empty() || IsDigitOneToNine(rest[0]) ||
               (rest.size() >= 2 && rest[0] == u' ' && IsDigitOneToNine(rest[1]));
    }
    }
    return false;
}

void SetFace(ImportFontRecord& record, std::u16string_view face)
{
    for (std::size_t i = 0; i < kFaceNameUnits; ++i)
        record.faceName[i] = i < face.size() && i + 1 < kFaceNameUnits ? face[i] : 0;
}

void ApplyKnownFace(ImportFontRecord& record, const KnownFace& known, std::u16string& face)
{
    LogFontHead& font = record.font;
    const auto defaultPitch = [&font](std::uint8_t pitch) {
        if ((font.pitchAndFamily & kPitchMask) == 0)
            font.pitchAndFamily = static_cast<std::uint8_t>(font.pitchAndFamily | pitch);
    };
    const auto defaultCharset = [&font](std::uint8_t charset) {
        if (font.charSet == 0)
            font.charSet = charset;
    };
    if (!known.rename.empty()) {
        face.replace(0, known.face.size(), known.rename);
        SetFace(record, face);
    }
    switch (known.effect) {
    case FaceEffect::Symbol:
        defaultPitch(kPitchVariable);
        defaultCharset(kSymbolCharset);
        break;
    case FaceEffect::Cyrillic:
        defaultCharset(kCyrillicCharset);
        break;
    case FaceEffect::LineDraw:
        defaultPitch(kPitchFixed);
        defaultCharset(kSymbolCharset);
        break;
    case FaceEffect::Japanese:
        font.charSet = kJapaneseCharset;
        break;
    case FaceEffect::VariableRoman:
        font.pitchAndFamily = kPitchVariableRoman;
        break;
    }
}

} // namespace

bool HasValidSignature(const ImportFontRecord& record)
{
    const bool unicode =
        (record.signature[0] | record.signature[1] | record.signature[2] | record.signature[3]) != 0;
    const bool codePages = (record.signature[4] | record.signature[5]) != 0;
    return unicode && codePages;
}

void SetSignature(ImportFontRecord& record, const platform::FontSignature& signature)
{
    for (int i = 0; i < 4; ++i)
        record.signature[i] = signature.unicodeRanges[i];
    record.signature[4] = signature.codePageRanges[0];
    record.signature[5] = signature.codePageRanges[1];
}

std::u16string_view FaceOf(const ImportFontRecord& record, std::u16string& scratch)
{
    scratch.clear();
    for (std::size_t i = 0; i < kFaceNameUnits && record.faceName[i] != 0; ++i)
        scratch.push_back(record.faceName[i]);
    return scratch;
}

void FixFontRecord(ImportFontRecord& record)
{
    LogFontHead& font = record.font;
    if (font.charSet == kUnknownCharset)
        font.charSet = 0;
    else if (font.charSet == kOldJapaneseCharset)
        font.charSet = kJapaneseCharset;
    if (font.weight > kMaxWeight)
        font.weight = 0;

    std::u16string face;
    FaceOf(record, face);
    if (face.empty())
        return;
    for (const KnownFace& known : kKnownFaces) {
        if (Matches(known, face)) {
            ApplyKnownFace(record, known, face);
            break;
        }
    }
    for (const CharsetSuffix& suffix : kCharsetSuffixes) {
        if (face.size() <= suffix.suffix.size() || !std::u16string_view(face).ends_with(suffix.suffix))
            continue;
        face.resize(face.size() - suffix.suffix.size());
        SetFace(record, face);
        if (suffix.charset != 0)
            font.charSet = suffix.charset;
        else if (face == u"MS Mincho")
            font.charSet = kJapaneseCharset;
        break;
    }
}

// ---- Code pages ----

void CFImport::InitCodePages()
{
    CodePageState& pages = fonts_.codePages;
    pages.systemCodePage = platform::AnsiCodePage();
    pages.documentCodePage = pages.systemCodePage;
    pages.installedMask = 0;
    pages.systemBit = 0;
    for (const CodePageEntry& entry : CodePageTable()) {
        if (!platform::IsValidCodePage(entry.codePage))
            continue;
        pages.installedMask |= entry.bit;
        if (entry.codePage == pages.systemCodePage)
            pages.systemBit = entry.bit;
    }
}

void CFImport::QueryFontSignature(ImportFontRecord& record)
{
    std::u16string face;
    if (FaceOf(record, face).empty())
        return;
    auto& signatures = fonts_.codePages.signatures;
    auto found = signatures.find(face);
    if (found == signatures.end())
        found = signatures.emplace(face, platform::GetInstalledFontSignature(face)).first;
    if (found->second) {
        SetSignature(record, *found->second);
        record.signatureValid = HasValidSignature(record) ? 1 : 0;
    }
}

void CFImport::CodePageForCharset(FontSelection& selection, std::uint8_t charset)
{
    CodePageState& pages = fonts_.codePages;
    selection.charset = charset;
    CharsetAnswer& answer = pages.byCharset[charset];
    if (!answer.known || answer.codePage == 0) {
        std::uint32_t codePage = pages.systemCodePage;
        if (charset == kSymbolCharset) {
            codePage = kWesternCodePage;
        } else if (const auto info = platform::TranslateCharset(charset)) {
            if (platform::IsValidCodePage(info->codePage))
                codePage = info->codePage;
        } else if (charset == kMacCharset) {
            if (pages.macCodePage == 0)
                pages.macCodePage =
                    platform::IsValidCodePage(kMacCodePage) ? kMacCodePage : kMacCodePageFallback;
            codePage = pages.macCodePage;
        }
        std::uint32_t mask = 0;
        if (charset == kMacCharset)
            mask = kAllCodePageBits;
        else if (const CodePageEntry* entry = FindCodePageEntry(codePage))
            mask = entry->bit;
        answer = CharsetAnswer{true, codePage, mask};
    }
    selection.codePage = answer.codePage;
    selection.codePageMask = answer.mask;
}

bool CFImport::CodePageForChar(FontSelection& selection, char16_t c, std::uint32_t allowed)
{
    if (c < kFirstCoveredChar)
        return false;
    const std::uint32_t coverage = CoverageMask(c) & allowed;
    if (coverage == 0)
        return false;
    const FontSelection& current = fonts_.selection;
    if ((current.codePageMask & coverage) != 0 && current.font == selection.font) {
        selection.codePage = current.codePage;
        selection.codePageMask = current.codePageMask;
        selection.charset = current.charset;
        return true;
    }
    if ((selection.codePageMask & coverage) != 0)
        return true;
    // The system's page is preferred when it serves; otherwise the first page in table order.
    const std::uint32_t systemBit = fonts_.codePages.systemBit;
    const std::uint32_t candidates = (coverage & systemBit) != 0 ? systemBit : coverage;
    for (const CodePageEntry& entry : CodePageTable()) {
        if ((entry.bit & candidates) != 0) {
            selection.codePage = entry.codePage;
            selection.codePageMask = entry.bit;
            selection.charset = entry.charset;
            return true;
        }
    }
    return false;
}

// ---- The font of each character ----

FontSelection CFImport::CurrentFontSelection() const
{
    return fonts_.selection;
}

char16_t CFImport::SelectCharFont(char16_t c)
{
    // Text read without the font table, as a single part can be, still has the default font.
    if (fonts_.fonts.empty())
        AddDefaultFont();
    const CharProps& chars = text_.chars;
    const FontSelection& current = fonts_.selection;
    const bool complex = chars.Has(CharPropFlag::ComplexScript);
    const FontSlot slot = complex ? FontSlot::ComplexScript : SlotOfChar(c);
    const std::uint8_t scriptMark = complex ? kComplexScriptMark : 0;
    const auto slotIndex = static_cast<std::size_t>(slot);
    // A theme font, when the slot names one, wins over the slot's own font.
    const std::int32_t theme = chars.themeFonts[slotIndex];
    const std::uint32_t font =
        theme >= 0 && theme < kThemeFontSlotCount ? props_.themeFonts[theme] : chars.fonts[slotIndex];
    const ImportFontRecord& record = fonts_.fonts.at(font);
    const std::uint8_t charset = record.font.charSet;

    const bool sameFont = font == current.font && charset == current.fontCharset;
    // Most characters change nothing: same slot and font, and a code page that still serves.
    if (sameFont && slot == current.slot && scriptMark == current.scriptMark) {
        if (charset != 0 || c < kFirstCoveredChar)
            return c;
        if (record.signatureValid != 0 && (current.codePageMask & CoverageMask(c) &
                                           fonts_.codePages.installedMask & record.signature[4]) != 0)
            return c;
    }

    FontSelection next = current;
    next.slot = slot;
    next.scriptMark = scriptMark;
    next.font = font;
    if (sameFont && (charset != 0 || c < kFirstCoveredChar)) {
        // The code page chosen for the font's previous text still serves.
    } else if (charset != 0) {
        CodePageForCharset(next, charset);
    } else {
        // A font for any script: Western unless its signature names a page that the
        // character needs.
        next.codePage = kWesternCodePage;
        next.codePageMask = CodePageTable().front().bit;
        next.charset = 0;
        if (record.signatureValid != 0)
            CodePageForChar(next, c, fonts_.codePages.installedMask & record.signature[4]);
    }
    next.fontCharset = charset;

    // Text added so far was meant for the font it was added in.
    if (!text_.storyFinishing && (next.font != current.font || next.charset != current.charset))
        ApplyCharFormat(false);
    fonts_.selection = next;
    return c;
}
