// The ids that the import gives to names it reads, with the values that mean "none".
#pragma once

#include "package/xml/vocabulary.h"

#include <cstdint>
#include <string_view>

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

// The ids of the namespaces a part uses, remembered by the reader's number for each namespace
// binding, so that a URI is searched for once per binding rather than once per name.
class NamespaceCache
{
public:
    NamespaceId Find(std::u16string_view uri, std::uint64_t uriId)
    {
        if (uriId == 0)
            return NamespaceIdOf(uri);
        Entry& entry = entries_[uriId % kEntries];
        if (entry.uriId != uriId)
            entry = {uriId, NamespaceIdOf(uri)};
        return entry.ns;
    }

private:
    static constexpr std::size_t kEntries = 8;
    struct Entry
    {
        std::uint64_t uriId = 0;
        NamespaceId ns = kUnknownNamespace;
    };
    Entry entries_[kEntries];
};
