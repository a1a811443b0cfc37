// Runs and their content: text, tabs, breaks, hyphens and symbols become characters of the story,
// each committed as part of a run whose formatting comes from the run's properties.
#include "import/cf_import.h"

#include "frame/code_tables.h"
#include "frame/text_utils.h"

#include <algorithm>

namespace {

constexpr char16_t kTab = u'\t';
constexpr char16_t kPageBreak = u'\x0C';
constexpr char16_t kColumnBreak = u'\x0E';
constexpr char16_t kSoftHyphen = u'\x1F';
constexpr char16_t kHyphenMinus = u'-';
constexpr std::uint16_t kColumnBreakVersion = 1500;

// The document's own characters that have a fixed role in the host text.
bool IsReservedChar(char16_t c)
{
    return c == kFinalParagraphMark || c == kObjectAnchor || c == kParagraphMark;
}

} // namespace

// ---- Paragraph content ----

void CFImport::OnParagraphContent()
{
    if (CurrentNamespace() == NamespaceId::WordMain) {
        switch (CurrentElement()) {
        case ElementId::fldSimple:
            parse_.handled = true;
            OnFldSimple();
            return;
        case ElementId::hyperlink:
            parse_.handled = true;
            OnHyperlink();
            return;
        case ElementId::subDoc:
            parse_.handled = true;
            return;
        default:
            break;
        }
    }
    OnInlineContent();
}

void CFImport::OnInlineContent()
{
    if (CurrentNamespace() != NamespaceId::WordMain) {
        OnUnknownElement();
        return;
    }
    switch (CurrentElement()) {
    case ElementId::r:
        parse_.handled = true;
        OnRunStart();
        break;
    case ElementId::sdt:
        parse_.handled = true;
        PushChildHandler(&CFImport::OnParagraphSdt);
        break;
    case ElementId::customXml:
        parse_.handled = true;
        PushChildHandler(&CFImport::OnParagraphCustomXml);
        break;
    case ElementId::smartTag:
        parse_.handled = true;
        PushChildHandler(&CFImport::OnSmartTagChild);
        break;
    default:
        OnUnknownElement();
        break;
    }
}

void CFImport::OnSmartTagChild()
{
    if (IsW(ElementId::smartTagPr)) {
        parse_.handled = true;
        return;
    }
    OnParagraphContent();
}

void CFImport::OnRangeMark()
{
    if (CurrentNamespace() != NamespaceId::WordMain)
        return;
    switch (CurrentElement()) {
    case ElementId::bookmarkStart:
        parse_.handled = true;
        OnBookmarkStart();
        break;
    case ElementId::bookmarkEnd:
        parse_.handled = true;
        OnBookmarkEnd();
        break;
    case ElementId::commentRangeStart:
    case ElementId::commentRangeEnd:
    case ElementId::customXmlDelRangeStart:
    case ElementId::customXmlDelRangeEnd:
    case ElementId::customXmlInsRangeStart:
    case ElementId::customXmlInsRangeEnd:
    case ElementId::customXmlMoveFromRangeStart:
    case ElementId::customXmlMoveFromRangeEnd:
    case ElementId::customXmlMoveToRangeStart:
    case ElementId::customXmlMoveToRangeEnd:
    case ElementId::moveFromRangeStart:
    case ElementId::moveFromRangeEnd:
    case ElementId::moveToRangeStart:
    case ElementId::moveToRangeEnd:
        // Comments, custom XML and moves: their ranges carry nothing for the host.
        parse_.handled = true;
        break;
    default:
        break;
    }
}

// ---- Runs ----

void CFImport::OnRunStart()
{
    text_.chars = text_.runBase;
    PushChildHandler(&CFImport::OnRunContent);
}

void CFImport::OnRunContent()
{
    if (CurrentNamespace() != NamespaceId::WordMain)
        return;
    switch (CurrentElement()) {
    case ElementId::rPr:
        PushHandler(&CFImport::OnRunProps, &CFImport::EndRunProps);
        break;
    case ElementId::t:
        if (IsTextAccepted()) {
            SkipChildren(&CFImport::EndText);
            SetTextHandler(&CFImport::AddText);
        }
        break;
    case ElementId::tab:
    case ElementId::ptab:
        // A tab placed at an absolute position is a tab all the same to the host.
        AddText({&kTab, 1});
        break;
    case ElementId::ruby:
        text_.rubyChars = text_.chars;
        PushHandler(&CFImport::OnRubyChild, &CFImport::EndRuby);
        break;
    case ElementId::br: {
        BreakType type = BreakType::textWrapping;
        if (FindAttribute(AttributeId::type))
            type = ReadKeyword<BreakType>(AttributeValue());
        if (type == BreakType::textWrapping) {
            AddText({&kLineBreak, 1});
        } else if (type == BreakType::page) {
            AddText({&kPageBreak, 1});
            TextWidth();
        } else if (type == BreakType::column) {
            // Hosts before this version have no column break.
            if (HostVersion() >= kColumnBreakVersion)
                AddText({&kColumnBreak, 1});
            TextWidth();
        }
        break;
    }
    case ElementId::cr:
        AddText({&kLineBreak, 1});
        break;
    case ElementId::softHyphen:
        AddText({&kSoftHyphen, 1});
        break;
    case ElementId::noBreakHyphen:
        AddText({&kHyphenMinus, 1});
        break;
    case ElementId::sym:
        OnSym();
        break;
    case ElementId::fldChar:
        OnFldChar();
        break;
    case ElementId::instrText:
        OnInstrText();
        break;
    case ElementId::drawing:
        if (IsTextAccepted())
            OnDrawing();
        break;
    case ElementId::pict:
        if (IsTextAccepted())
            OnPict();
        break;
    case ElementId::object:
        // Neither in a hidden run nor where a field's instruction or unwanted result stands.
        if (IsTextAccepted())
            OnObject();
        break;
    default:
        break;
    }
}

void CFImport::OnRubyChild()
{
    // The base text is read as runs of its own; the annotation set above it (w:rt) and its
    // layout (w:rubyPr) have no place in the host's text.
    if (IsW(ElementId::rubyBase))
        PushChildHandler(&CFImport::OnInlineContent);
}

void CFImport::EndRuby()
{
    text_.chars = text_.rubyChars;
}

void CFImport::EndRunProps()
{
    SelectCharFont(u'\r');
}

bool CFImport::IsTextAccepted() const
{
    return !text_.chars.Has(CharPropFlag::Hidden) && !FieldSuppressesText();
}

void CFImport::AddText(std::u16string_view text)
{
    if (!IsTextAccepted())
        return;
    std::u16string& story = Story().Text();
    const bool caps = text_.chars.Has(CharPropFlag::Caps);
    // Once an ASCII character has been given its font, the next ASCII characters keep that font
    // and change nothing until a character of another kind comes: they are copied as they are.
    bool asciiSettled = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (asciiSettled && !caps) {
            std::size_t end = i;
            while (end < text.size() && text[end] < 0x80 && !IsReservedChar(text[end]))
                ++end;
            story.append(text.data() + i, end - i);
            i = end;
            if (i == text.size())
                break;
            c = text[i];
        }
        if (IsReservedChar(c))
            continue;
        if (caps)
            c = WCharToUpper(c);
        if (c < 0x80 && asciiSettled) {
            story.push_back(c);
            continue;
        }
        story.push_back(SelectCharFont(c));
        asciiSettled = c < 0x80;
    }
    ApplyCharFormat(false);
}

void CFImport::EndText()
{
    text_.textTarget = nullptr;
    SetTextHandler(nullptr);
}

void CFImport::OnCharacters(std::u16string_view text)
{
    if (text_.textTarget != nullptr && !text.empty())
        text_.textTarget->append(text);
}

// ---- Symbols ----

void CFImport::OnSym()
{
    std::uint32_t code = 0;
    bool hasCode = false;
    std::u16string_view face;
    while (NextAttribute()) {
        if (Attribute() == AttributeId::char_)
            hasCode = ParseHex(AttributeValue(), code, 4);
        else if (Attribute() == AttributeId::font)
            face = AttributeValue();
    }
    if (!hasCode || code == 0 || face.empty())
        return;
    InsertSymbolChar(code, FindOrAddFontByName(face), 0);
}

void CFImport::InsertSymbolChar(std::uint32_t code, std::uint32_t font, std::uint32_t size)
{
    const CharProps saved = text_.chars;
    if (font != 0) {
        // A theme font of the run would win over the slot's font and show the wrong glyph.
        for (std::uint32_t& slot : text_.chars.fonts)
            slot = font - 1;
        std::fill(std::begin(text_.chars.themeFonts), std::end(text_.chars.themeFonts), -1);
    }
    // Symbol fonts put their characters in the private-use page F0xx, or below 256 when the font
    // has the symbol character set; the host shows them as the 8-bit codes of the font.
    const bool privateUse = code >= 0xF020 && code <= 0xF0FF;
    const bool symbolByte = code < 0x100 && font != 0 && Font(font - 1).font.charSet == kSymbolCharset;
    const char16_t c = privateUse || symbolByte ? WidenCp1252Byte(static_cast<std::uint8_t>(code & 0xFF))
                                                : static_cast<char16_t>(code);
    if (size != 0) {
        text_.chars.size = size;
        text_.chars.sizeCs = size;
    }
    // Caps map letters; a symbol's code names a glyph of its font, which another code would change.
    text_.chars.Set(CharPropFlag::Caps, false);
    ApplyCharFormat(false);
    AddText({&c, 1});
    ApplyCharFormat(false);
    text_.chars = saved;
}
