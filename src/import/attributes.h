// The attribute cursor: walks the attributes of the element being started, in document order,
// naming each by AttributeId and NamespaceId. It is bound at every element start and is valid only
// inside the start handler; its value is a view into the reader's buffer.
#pragma once

#include "import/name_ids.h"
#include "platform/xml/sax_reader.h"

#include <cstdint>
#include <string_view>

struct AttributeCursor
{
    const platform::SaxAttributes* attributes = nullptr;
    std::int32_t count = 0;
    std::int32_t index = -1;              // -1 before the first attribute
    AttributeId attribute = kNoAttribute; // kUnknownAttribute: a name not in the vocabulary
    NamespaceId ns = kUnboundNamespace;   // the element's own when the attribute has no URI
    NamespaceId elementNs = kUnboundNamespace;
    std::u16string_view value;      // only for names in the vocabulary and namespace declarations
    std::u16string_view unknownUri; // the attribute's URI when it is not in the table
    // The ids of the parse's names; the cursor looks names up itself without it.
    NameIdCache* names = nullptr;

    // Binds the cursor to an element's attributes (null for none).
    void Bind(NamespaceId element, const platform::SaxAttributes* list);
    // Back before the first attribute.
    void Reset();
    // Advances to the next attribute and names it; false past the last.
    bool Next();
    // As Next, and also names a namespace declaration (xmlns:prefix) as AttributeId::xmlns with
    // the URI as its value. `qualified` receives the attribute's qualified name.
    bool NextWithXmlns(std::u16string_view& qualified);

private:
    bool Advance(bool namingDeclarations, std::u16string_view& qualified);
};
