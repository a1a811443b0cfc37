#include "package/xml/vocabulary.h"

#include <span>

namespace {

// Code units compared as unsigned numbers; a string sorts before its own extensions.
constexpr bool Precedes(const char16_t* a, const char16_t* b)
{
    for (;; ++a, ++b) {
        if (*a != *b)
            return *a < *b;
        if (*a == 0)
            return false; // equal
    }
}

template <std::size_t N>
constexpr bool IsSorted(const char16_t* const (&names)[N], std::size_t first = 0, std::size_t last = N)
{
    for (std::size_t i = first + 1; i < last; ++i)
        if (!Precedes(names[i - 1], names[i]))
            return false;
    return true;
}

template <std::size_t N> constexpr bool IsSorted(const ColorName (&records)[N])
{
    for (std::size_t i = 1; i < N; ++i)
        if (!Precedes(records[i - 1].name, records[i].name))
            return false;
    return true;
}

template <typename Id> constexpr bool IsSortedList()
{
    return IsSorted(NameList<Id>::names);
}

// The ids are positions: a list out of order would renumber every name after the fault.
static_assert(IsSortedList<ElementId>() && kIdCount<ElementId> == 343);
static_assert(IsSortedList<AttributeId>() && kIdCount<AttributeId> == 236);
static_assert(IsSortedList<RelationshipType>() && kIdCount<RelationshipType> == 83);
static_assert(IsSortedList<NamespaceId>() && kIdCount<NamespaceId> == 25);
static_assert(std::size(kNamespacePrefixes) == 25);
// The content types are searched; the fixed part names after them are only indexed.
static_assert(kIdCount<ContentTypeIndex> == 50);
static_assert(IsSorted(NameList<ContentTypeIndex>::names, 0, kContentTypeCount));
static_assert(IsSorted(NameList<ContentTypeIndex>::names, kContentTypeCount, 50));

#define VK15_CHECK_KEYWORD_LIST(Type, LIST) static_assert(IsSortedList<Type>(), #Type " is not sorted");
VK15_KEYWORD_LISTS(VK15_CHECK_KEYWORD_LIST)
#undef VK15_CHECK_KEYWORD_LIST
static_assert(kIdCount<BorderStyle> == 191);

static_assert(IsSorted(kHighlightColors) && std::size(kHighlightColors) == 17);
static_assert(IsSorted(kPresetColors) && std::size(kPresetColors) == 140);
static_assert(IsSorted(kSystemColors) && std::size(kSystemColors) == 30);

static_assert(kSchemaBase.size() == 34);

template <std::size_t N> const ColorName* FindColor(const ColorName (&records)[N], std::u16string_view name)
{
    const int i = BSearchWStrNRecords(name, std::span<const ColorName>(records));
    return i < 0 ? nullptr : &records[i];
}

} // namespace

RelationshipType RelTypeFromUri(std::u16string_view uri)
{
    // Anything of the base's length or shorter has no suffix to look up.
    if (uri.size() <= kSchemaBase.size() || uri.substr(0, kSchemaBase.size()) != kSchemaBase)
        return kNoId<RelationshipType>;
    return FindName<RelationshipType>(uri.substr(kSchemaBase.size()));
}

std::u16string RelationshipTypeUri(RelationshipType type)
{
    std::u16string uri(kSchemaBase);
    uri += NameOf(type);
    return uri;
}

const ColorName* FindHighlightColor(std::u16string_view name)
{
    return FindColor(kHighlightColors, name);
}
const ColorName* FindPresetColor(std::u16string_view name)
{
    return FindColor(kPresetColors, name);
}
const ColorName* FindSystemColor(std::u16string_view name)
{
    return FindColor(kSystemColors, name);
}
