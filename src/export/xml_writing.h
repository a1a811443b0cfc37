// Short forms for the WordprocessingML elements and attributes that the export writes, so that
// the writers read like the XML they make.
#pragma once

#include "package/xml/vocabulary.h"
#include "package/xml/xml_document.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

// A number in decimal digits, as wide as lengths in EMU and sums of host values get.
inline std::u16string DecimalText(std::int64_t value)
{
    char buffer[24];
    const auto result = std::to_chars(std::begin(buffer), std::end(buffer), value);
    return std::u16string(buffer, result.ptr);
}

// Appends a byte as two upper-case hexadecimal digits, as colours and character sets are written.
inline void AppendHexByte(std::u16string& text, std::uint8_t value)
{
    constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    text.push_back(kDigits[value >> 4]);
    text.push_back(kDigits[value & 0xF]);
}

// A w: child.
inline CFXmlNode& AddW(CFXmlNode& parent, ElementId id)
{
    return parent.CreateChildNs(id, NamespaceId::WordMain);
}

// A w: attribute.
inline void SetW(CFXmlNode& node, AttributeId id, std::u16string_view value)
{
    node.SetAttributeStringNs(id, NamespaceId::WordMain, value);
}
inline void SetWInt(CFXmlNode& node, AttributeId id, std::int32_t value)
{
    node.SetAttributeIntNs(id, NamespaceId::WordMain, value);
}
// A w: attribute of an unsigned measure (twips, or eighths or halves of a point): unsigned host
// values and their sums as they are, a signed host value that the document cannot show as 0.
inline void SetWUnsigned(CFXmlNode& node, AttributeId id, std::int64_t value)
{
    SetW(node, id, DecimalText(std::max<std::int64_t>(value, 0)));
}
// w:val of a keyword.
template <typename Keyword> void SetWVal(CFXmlNode& node, Keyword keyword)
{
    SetW(node, AttributeId::val, NameOf(keyword));
}

// A w: child with a w:val.
inline CFXmlNode& AddWVal(CFXmlNode& parent, ElementId id, std::u16string_view value)
{
    CFXmlNode& child = AddW(parent, id);
    SetW(child, AttributeId::val, value);
    return child;
}
