// The font-table part: each named w:font becomes a record of the font list, in document order,
// with its character set, family, pitch and signature. The default font follows them.
#include "frame/text_utils.h"
#include "import/cf_import.h"
#include "import/text/fonts.h"

#include <iterator>

namespace {

// The family bits of each w:family word; auto leaves them.
struct FamilyBits
{
    FontFamily family;
    std::uint8_t bits;
};
constexpr FamilyBits kFamilies[] = {
    {FontFamily::decorative, 0x50}, {FontFamily::modern, 0x30}, {FontFamily::roman, 0x10},
    {FontFamily::script, 0x40},     {FontFamily::swiss, 0x20},
};

// The signature words in the order of the record: usb0..usb3, csb0, csb1.
constexpr AttributeId kSignatureAttributes[] = {
    AttributeId::usb0, AttributeId::usb1, AttributeId::usb2,
    AttributeId::usb3, AttributeId::csb0, AttributeId::csb1,
};

} // namespace

// InitCodePages runs before the part is looked up, because SelectCharFont later tests characters
// against its installed-page mask even when there is no font table.
void CFImport::ReadFontTable()
{
    RequireIdle();
    InitCodePages();
    const std::u16string name = FindMainPartOfType(ContentTypeIndex::FontTable, RelationshipType::fontTable);
    Part part;
    if (!name.empty() && archive_.GetPart(name, part)) {
        SetPhase(ImportPhase::FontTable);
        ParseWithRoot(part, &CFImport::OnFontsRoot);
    }
    // Outside the condition, so a package without a font table still gets a default font for
    // SelectCharFont to look up.
    AddDefaultFont();
}

void CFImport::OnFontsRoot()
{
    // Only the first w:fonts root is taken; a later one gets no child handler.
    if (!IsW(ElementId::fonts) || parse_.rootAccepted)
        return;
    parse_.rootAccepted = true;
    PushChildHandler(&CFImport::OnFont);
}

void CFImport::OnFont()
{
    if (!IsW(ElementId::font) || !FindAttribute(AttributeId::name))
        return;
    // Each font starts from a fresh record, so a child element it lacks can't inherit the previous
    // font's value.
    fonts_.current = NewFontRecord(AttributeValue());
    PushHandler(&CFImport::OnFontChild, &CFImport::EndFont);
}

void CFImport::OnFontChild()
{
    if (CurrentNamespace() != NamespaceId::WordMain)
        return;
    LogFontHead& font = fonts_.current.font;
    switch (CurrentElement()) {
    case ElementId::charset: {
        // Two hexadecimal digits, as the character set is written in the part.
        std::uint32_t value = 0;
        // "CC" gives 204, the Cyrillic set; a value that doesn't parse leaves the record's
        // character set alone.
        if (FindAttribute(AttributeId::val) && ParseHex(AttributeValue(), value, 2))
            font.charSet = static_cast<std::uint8_t>(value);
        break;
    }
    case ElementId::family:
        if (FindAttribute(AttributeId::val)) {
            const FontFamily family = ReadKeyword<FontFamily>(AttributeValue());
            // Only the family bits change: 0x12 with swiss becomes 0x22, and the pitch in the low
            // two bits stays.
            for (const FamilyBits& entry : kFamilies) {
                if (entry.family == family)
                    font.pitchAndFamily =
                        static_cast<std::uint8_t>((font.pitchAndFamily & ~kFamilyMask) | entry.bits);
            }
        }
        break;
    case ElementId::pitch:
        if (FindAttribute(AttributeId::val)) {
            const FontPitch pitch = ReadKeyword<FontPitch>(AttributeValue());
            // The keyword's position is stored as the pitch bits themselves, so the order of
            // FontPitch matters here.
            if (IsValidId(pitch))
                font.pitchAndFamily =
                    static_cast<std::uint8_t>((font.pitchAndFamily & ~kPitchMask) | keyword::Pos(pitch));
        }
        break;
    case ElementId::sig:
        while (NextAttribute()) {
            for (std::size_t i = 0; i < std::size(kSignatureAttributes); ++i) {
                std::uint32_t value = 0;
                if (Attribute() == kSignatureAttributes[i] && ParseHex(AttributeValue(), value, 8))
                    fonts_.current.signature[i] = value;
            }
        }
        break;
    default:
        break;
    }
}

void CFImport::EndFont()
{
    ImportFontRecord& record = fonts_.current;
    // This comes before the signature query, which looks up the corrected face: "Arial Cyr" is
    // asked about as "Arial".
    FixFontRecord(record);
    record.signatureValid = HasValidSignature(record) ? 1 : 0;
    // A usb0 without csb0 or csb1 isn't enough. The platform's answer replaces all six words and
    // sets the flag again; without an answer it stays 0, and SelectCharFont keeps character set 0
    // text on the Western page.
    if (record.signatureValid == 0)
        QueryFontSignature(record);
    AppendFontRecord(record);
}
