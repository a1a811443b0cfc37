// The attribute cursor and the readers of w:val built on it.
#include "frame/text_utils.h"
#include "import/cf_import.h"
#include "import/text/value_readers.h"

namespace {

// Steps through the attributes of one element and reads w:val from them. AttributeCursor turns
// names into ids, the CFImport loops skip those of no interest, and the value readers search
// through these loops. They share one cursor that only moves forward until Bind or Reset rewinds
// it.
constexpr std::u16string_view kXmlnsPrefix = u"xmlns:";

} // namespace

void AttributeCursor::Bind(NamespaceId element, const platform::SaxAttributes* list)
{
    elementNs = element;
    Reset();
    attributes = list;
    count = list == nullptr ? 0 : list->Count();
}

void AttributeCursor::Reset()
{
    index = -1;
    attribute = kNoAttribute;
    ns = elementNs;
    value = {};
    unknownUri = {};
}

bool AttributeCursor::Next()
{
    std::u16string_view qualified;
    return Advance(false, qualified);
}

bool AttributeCursor::NextWithXmlns(std::u16string_view& qualified)
{
    return Advance(true, qualified);
}

bool AttributeCursor::Advance(bool namingDeclarations, std::u16string_view& qualified)
{
    attribute = kNoAttribute;
    // An attribute without a namespace of its own is reported with the element's.
    ns = elementNs;
    value = {};
    unknownUri = {};
    qualified = {};
    // index stops at count, so further calls after the end keep returning false.
    if (attributes == nullptr || index >= count || ++index >= count)
        return false;
    const platform::SaxAttribute& current = attributes->At(index);
    qualified = current.name.qualified;
    if (current.name.local.empty() && current.name.uri.empty()) {
        // A namespace declaration, named only for the walk that asks for them.
        if (namingDeclarations && qualified.size() > kXmlnsPrefix.size() &&
            qualified.starts_with(kXmlnsPrefix)) {
            attribute = AttributeId::xmlns;
            value = current.value;
        }
        return true;
    }
    const NameIdCache::Ids ids = names != nullptr ? names->Of(current.name) : NameIdCache::Look(current.name);
    if (!current.name.uri.empty()) {
        ns = ids.ns;
        if (ns == kUnknownNamespace)
            unknownUri = current.name.uri;
    }
    if (!current.name.local.empty()) {
        attribute = ids.attribute;
        // An unknown name still stops the cursor, but with an empty value.
        if (attribute != kUnknownAttribute)
            value = current.value;
    }
    return true;
}

bool CFImport::NextAttribute()
{
    while (cursor_.Next()) {
        if (cursor_.ns != kUnknownNamespace && cursor_.ns != NamespaceId::MarkupCompatibility &&
            cursor_.attribute != kNoAttribute)
            return true;
    }
    return false;
}

bool CFImport::NextAttributeWithXmlns(std::u16string_view& qualified)
{
    while (cursor_.NextWithXmlns(qualified)) {
        // Unlike NextAttribute, this lets kNoAttribute through: a plain xmlns declaration arrives
        // with only `qualified` to tell it by.
        if (cursor_.ns != kUnknownNamespace && cursor_.ns != NamespaceId::MarkupCompatibility)
            return true;
    }
    return false;
}

bool CFImport::FindAttribute(AttributeId id)
{
    // The search goes on from the current attribute. Those already passed are not found, and a
    // miss leaves the cursor at the end.
    while (NextAttribute()) {
        if (cursor_.attribute == id)
            return true;
    }
    return false;
}

bool CFImport::ReadIntVal()
{
    // On a miss lastIntValue_ keeps its earlier value, so the result must be tested first.
    if (!FindAttribute(AttributeId::val))
        return false;
    lastIntValue_ = WStrToInt(cursor_.value, true);
    return true;
}

std::uint32_t CFImport::ReadHexVal(unsigned digits)
{
    std::uint32_t value = 0;
    // A missing or unreadable value gives 0, which callers cannot tell from a written 0.
    if (!FindAttribute(AttributeId::val) || !ParseHex(cursor_.value, value, digits))
        return 0;
    return value;
}

bool CFImport::ReadOnOffVal()
{
    // An element without w:val means on, and so does a value that ParseOnOff rejects.
    bool on = true;
    if (FindAttribute(AttributeId::val)) {
        bool parsed = true;
        if (ParseOnOff(cursor_.value, parsed))
            on = parsed;
    }
    return on;
}
