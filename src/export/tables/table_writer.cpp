// Tables. Not written yet: the text of table cells is written as paragraphs of the story.
#include "export/cf_export.h"

void CFExport::BeginBlockTables() {}

std::uint32_t CFExport::NextTableStart() const
{
    return kNoPosition;
}

void CFExport::WriteTable(CFXmlNode*&, std::uint32_t) {}

void CFExport::AdvanceTableCell(CFXmlNode*&, std::uint32_t) {}

void CFExport::FreeTableTree() {}
