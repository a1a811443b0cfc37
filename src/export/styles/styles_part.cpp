// /word/styles.xml. Not written yet: paragraphs name their styles, which the package lacks.
#include "export/cf_export.h"

void CFExport::WriteStylesPart() {}
