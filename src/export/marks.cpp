// Fields, bookmarks and hyperlinks. The text walk tracks which mark its runs belong to; the
// marks themselves are not written yet.
#include "export/cf_export.h"

void CFExport::CollectMarks() {}

void CFExport::BeginMark(CFXmlNode&) {}

void CFExport::EndMark(CFXmlNode&) {}
