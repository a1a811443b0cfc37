// Lists: /word/numbering.xml and the numbering of list paragraphs. Not written yet: list
// paragraphs are written without numbering and the package has no numbering part.
#include "export/cf_export.h"

void CFExport::WriteNumbering() {}

void CFExport::ResetListCounters() {}

void CFExport::GetListId(std::uint32_t)
{
    walk_.numId = 0;
    walk_.ilvl = 0;
}
