// The WordprocessingML vocabulary: every element, attribute, namespace, content type, relationship
// type and attribute keyword that either converter names, as numbers.
//
// Each id is the position of its name in a list sorted by UTF-16 code units (vocabulary_names.h),
// so the import turns a name into its id by binary search and the export turns an id back into its
// name by indexing. -1 (kNoId) stands for a name that is not in the list.
#pragma once

#include "frame/search.h"
#include "package/xml/vocabulary_names.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string>
#include <string_view>

#define VK15_VOCAB_ENUMERATOR(id, text) id,
#define VK15_VOCAB_TEXT(id, text) u"" text,
#define VK15_VOCAB_NS_ENUMERATOR(id, uri, prefix) id,
#define VK15_VOCAB_NS_URI(id, uri, prefix) u"" uri,
#define VK15_VOCAB_NS_PREFIX(id, uri, prefix) u"" prefix,

// The name list behind each id type: `names` in id order, and how many of them a name search looks
// at (all but for ContentTypeIndex, whose fixed part names are never found as content types).
template <typename Id> struct NameList;

#define VK15_VOCAB_NAME_LIST(Type, LIST, searched)                                                           \
    template <> struct NameList<Type>                                                                        \
    {                                                                                                        \
        static constexpr const char16_t* const names[] = {LIST(VK15_VOCAB_TEXT)};                            \
        static constexpr std::size_t searchable = searched;                                                  \
    };

#define VK15_VOCAB_ID_TYPE(Type, LIST)                                                                       \
    enum class Type : std::int16_t                                                                           \
    {                                                                                                        \
        LIST(VK15_VOCAB_ENUMERATOR)                                                                          \
    };                                                                                                       \
    VK15_VOCAB_NAME_LIST(Type, LIST, std::size(names))

VK15_VOCAB_ID_TYPE(ElementId, VK15_ELEMENT_NAMES)
VK15_VOCAB_ID_TYPE(AttributeId, VK15_ATTRIBUTE_NAMES)
// The suffix after the schema base: relationship types are compared and written as base + suffix.
VK15_VOCAB_ID_TYPE(RelationshipType, VK15_RELATIONSHIP_TYPES)

enum class ContentTypeIndex : std::int16_t
{
    VK15_CONTENT_TYPES(VK15_VOCAB_ENUMERATOR)
};
inline constexpr std::size_t kContentTypeCount = 45; // the MIME types; the fixed part names follow
VK15_VOCAB_NAME_LIST(ContentTypeIndex, VK15_CONTENT_TYPES, kContentTypeCount)

enum class NamespaceId : std::int16_t
{
    VK15_NAMESPACES(VK15_VOCAB_NS_ENUMERATOR)
};
template <> struct NameList<NamespaceId>
{
    static constexpr const char16_t* const names[] = {VK15_NAMESPACES(VK15_VOCAB_NS_URI)};
    static constexpr std::size_t searchable = std::size(names);
};

// The attribute keyword lists (BorderStyle, Justification, OnOffValue, ...): one enum type each,
// numbered from 0 within itself.
VK15_KEYWORD_LISTS(VK15_VOCAB_ID_TYPE)

template <typename Id> inline constexpr Id kNoId = static_cast<Id>(-1);
template <typename Id> inline constexpr std::size_t kIdCount = std::size(NameList<Id>::names);

template <typename Id> constexpr bool IsValidId(Id id)
{
    return static_cast<std::size_t>(static_cast<std::int16_t>(id)) < kIdCount<Id>;
}

// The name of an id; empty for an id outside its list (kNoId included).
template <typename Id> constexpr std::u16string_view NameOf(Id id)
{
    return IsValidId(id) ? std::u16string_view(NameList<Id>::names[static_cast<std::size_t>(id)])
                         : std::u16string_view();
}

// The id of a counted name, compared exactly; kNoId when absent. A name with its namespace prefix
// still attached is not found: callers pass the local name alone.
template <typename Id> Id FindName(std::u16string_view name)
{
    return static_cast<Id>(
        BSearchWStrN(name.data(), name.size(), NameList<Id>::names, NameList<Id>::searchable));
}

inline ElementId FindElement(std::u16string_view name)
{
    return FindName<ElementId>(name);
}
inline AttributeId FindAttribute(std::u16string_view name)
{
    return FindName<AttributeId>(name);
}
inline std::u16string_view ElementName(ElementId id)
{
    return NameOf(id);
}
inline std::u16string_view AttributeName(AttributeId id)
{
    return NameOf(id);
}

// ---- Namespaces ----

inline constexpr const char16_t* const kNamespacePrefixes[] = {VK15_NAMESPACES(VK15_VOCAB_NS_PREFIX)};

inline NamespaceId FindNamespace(std::u16string_view uri)
{
    return FindName<NamespaceId>(uri);
}
inline constexpr std::u16string_view NamespaceUri(NamespaceId id)
{
    return NameOf(id);
}
// Empty for the namespaces written without a prefix (markup compatibility, content types, ...).
inline constexpr std::u16string_view NamespacePrefix(NamespaceId id)
{
    return IsValidId(id) ? std::u16string_view(kNamespacePrefixes[static_cast<std::size_t>(id)])
                         : std::u16string_view();
}

// ---- Content types and relationship types ----

// A content type among the MIME types only: a fixed part name is never found here.
inline ContentTypeIndex FindContentType(std::u16string_view type)
{
    return FindName<ContentTypeIndex>(type);
}
// The content type, or the fixed part name, of an index.
inline constexpr std::u16string_view ContentTypeName(ContentTypeIndex index)
{
    return NameOf(index);
}

// The common beginning of the Office Open XML namespaces and of every relationship type.
inline constexpr std::u16string_view kSchemaBase = u"http://schemas.openxmlformats.org/";

// The type of a full relationship-type URI: the schema base, exactly, followed by a known suffix.
RelationshipType RelTypeFromUri(std::u16string_view uri);
// The full URI of a type: the schema base and the suffix (the base alone for kNoId).
std::u16string RelationshipTypeUri(RelationshipType type);

// ---- Colour names ----

struct ColorName
{
    const char16_t* name;
    std::uint32_t value;
};

#define VK15_VOCAB_COLOR(name, value) {u"" name, value},
// Highlight colours as COLORREF (0x00BBGGRR); "none" is kNoHighlightColor.
inline constexpr ColorName kHighlightColors[] = {VK15_HIGHLIGHT_COLORS(VK15_VOCAB_COLOR)};
// The DrawingML preset colours as COLORREF.
inline constexpr ColorName kPresetColors[] = {VK15_PRESET_COLORS(VK15_VOCAB_COLOR)};
// System colour names with the index of the system colour.
inline constexpr ColorName kSystemColors[] = {VK15_SYSTEM_COLORS(VK15_VOCAB_COLOR)};
#undef VK15_VOCAB_COLOR

inline constexpr std::uint32_t kNoHighlightColor = 0xFF000000;

// The record of a colour name, or null.
const ColorName* FindHighlightColor(std::u16string_view name);
const ColorName* FindPresetColor(std::u16string_view name);
const ColorName* FindSystemColor(std::u16string_view name);
