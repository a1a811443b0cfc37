// Short forms for the WordprocessingML elements and attributes that the export writes, so that
// the writers read like the XML they make.
#pragma once

#include "package/xml/vocabulary.h"
#include "package/xml/xml_document.h"

#include <cstdint>
#include <string_view>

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
    node.SetAttributeInt(id, NamespacePrefix(NamespaceId::WordMain), value);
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
