// Pictures, embedded objects, text frames and the page background. None is written yet: an
// object's anchor character is passed over.
#include "export/cf_export.h"

void CFExport::WriteMedia() {}

bool CFExport::WriteAnchoredObject(CFXmlNode&, std::uint32_t, bool)
{
    return false;
}

void CFExport::NextObject(std::uint32_t) {}

void CFExport::WriteParagraphStartObjects(CFXmlNode&, std::uint32_t, std::uint32_t, TextRange) {}

bool CFExport::HasBackgroundFrame() const
{
    return false;
}

void CFExport::WriteBackgroundFrame(CFXmlNode&) {}

void CFExport::FreeObjects() {}
