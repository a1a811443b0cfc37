// A host stream of one paragraph that carries objects, for the tests of exported objects and
// pictures.
#pragma once

#include "export/export_fixture.h"
#include "support/object_builder.h"

#include <string_view>
#include <vector>

// One block holding a paragraph of `text`, with the inline items and floating records given.
inline BuiltHostStream OneParagraphWith(std::u16string_view text, const std::vector<Bytes>& items,
                                        const std::vector<Bytes>& records = {})
{
    BuiltHostStream stream = OneBlock({text}).Build();
    AddBlockObjects(stream, MainBlock(stream, 0), items, records);
    return stream;
}
