// The ids that the import gives to names it reads, with the values that mean "none".
#pragma once

#include "package/xml/vocabulary.h"
#include "platform/xml/sax_reader.h"

#include <cstdint>
#include <string_view>
#include <vector>

inline constexpr ElementId kUnknownElement = static_cast<ElementId>(-1);
inline constexpr NamespaceId kUnknownNamespace = static_cast<NamespaceId>(-1); // a URI not in the table
inline constexpr NamespaceId kNoNamespace = static_cast<NamespaceId>(-2);      // no URI at all
inline constexpr NamespaceId kUnboundNamespace = static_cast<NamespaceId>(-3); // cursor not bound
inline constexpr AttributeId kUnknownAttribute = static_cast<AttributeId>(-1); // a name not in the table
inline constexpr AttributeId kNoAttribute = static_cast<AttributeId>(-2);      // no current attribute
inline constexpr ContentTypeIndex kUnknownContentType = static_cast<ContentTypeIndex>(-1);
inline constexpr RelationshipType kUnknownRelationship = static_cast<RelationshipType>(-1);
inline constexpr TargetMode kOtherTargetMode = static_cast<TargetMode>(-1); // neither External nor Internal

// Names to ids; the "unknown" value when the name is not in its list.
inline ElementId ElementIdOf(std::u16string_view localName)
{
    return FindName<ElementId>(localName);
}
inline AttributeId AttributeIdOf(std::u16string_view localName)
{
    return FindName<AttributeId>(localName);
}
inline NamespaceId NamespaceIdOf(std::u16string_view uri)
{
    return FindName<NamespaceId>(uri);
}
// Among the content types only, never the fixed part names.
inline ContentTypeIndex ContentTypeOf(std::u16string_view mediaType)
{
    return FindName<ContentTypeIndex>(mediaType);
}

// The ids of the names of one parse, by the reader's number for each name, so that a name is
// searched for once per parse rather than once per occurrence. Cleared when a parse begins.
class NameIdCache
{
public:
    struct Ids
    {
        ElementId element = kUnknownElement;
        AttributeId attribute = kUnknownAttribute;
        NamespaceId ns = kNoNamespace; // kNoNamespace when the name has no URI
        bool known = false;
    };

    void Clear() { entries_.clear(); }

    const Ids& Of(const platform::SaxName& name)
    {
        if (name.nameId == platform::SaxName::kNoSaxName) {
            scratch_ = Look(name);
            return scratch_;
        }
        if (name.nameId >= entries_.size())
            entries_.resize(std::size_t{name.nameId} + 1);
        Ids& ids = entries_[name.nameId];
        if (!ids.known)
            ids = Look(name);
        return ids;
    }

    // The ids of a name, searched for.
    static Ids Look(const platform::SaxName& name)
    {
        Ids ids;
        ids.element = ElementIdOf(name.local);
        ids.attribute = AttributeIdOf(name.local);
        ids.ns = name.uri.empty() ? kNoNamespace : NamespaceIdOf(name.uri);
        ids.known = true;
        return ids;
    }

private:
    std::vector<Ids> entries_;
    Ids scratch_;
};
