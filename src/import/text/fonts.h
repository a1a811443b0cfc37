// The normalisation that every font record gets before it joins the font list, and its
// signature: which Unicode ranges and code pages the font covers.
#pragma once

#include "import/text/font_records.h"
#include "platform/system.h"

#include <string>
#include <string_view>

// Whether the signature names both a Unicode range and a code page.
bool HasValidSignature(const ImportFontRecord& record);
void SetSignature(ImportFontRecord& record, const platform::FontSignature& signature);
// The record's face name, up to its terminator.
std::u16string_view FaceOf(const ImportFontRecord& record, std::u16string& scratch);

// Brings a record into the form the host expects: known character sets, a valid weight, the
// character set and pitch of symbol and other well-known faces, and faces without the
// character-set suffix that some producers add ("Arial Cyr" is Arial with the Cyrillic set).
void FixFontRecord(ImportFontRecord& record);
