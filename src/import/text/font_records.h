// The importer's font list: one record per face and character set met in the font table, the
// theme, run fonts and symbols. Runs and styles refer to fonts by their 0-based index, which
// stays valid for the whole conversion. The first 82 bytes of a record are the story's
// character format (the LOGFONT head and the UTF-16 face name).
#pragma once

#include "hoststream/text_records.h"
#include "import/package_state.h"
#include "import/text/font_selection.h"

#include <cstdint>
#include <string_view>
#include <vector>

inline constexpr std::size_t kFaceNameUnits = 32;
inline constexpr std::uint8_t kSymbolCharset = 2;
inline constexpr std::uint8_t kPitchVariableRoman = 0x12;
inline constexpr std::size_t kNoNextFont = static_cast<std::size_t>(-1);

struct ImportFontRecord
{
    LogFontHead font;
    Le16 faceName[kFaceNameUnits];
    Le32 signature[6]; // usb0..usb3, csb0, csb1
    std::uint8_t signatureValid = 0;
    LeI32 source[2];
};
static_assert(sizeof(ImportFontRecord) == 115);

// A record as the importer creates it: character height 10 pt, normal weight, the face cut to
// `maxUnits`.
ImportFontRecord NewFontRecord(std::u16string_view face, std::size_t maxUnits = kFaceNameUnits - 1);
// Whether the record's face name is exactly `face` (same units, same length).
bool FaceEquals(const ImportFontRecord& record, std::u16string_view face);

struct FontState
{
    std::vector<ImportFontRecord> fonts;
    std::uint32_t defaultFont = 0; // also every slot's font in the default character properties
    // The font and character set chosen for the text added last; none at a story's start.
    FontSelection selection;
    CodePageState codePages;
    ImportFontRecord current; // the w:font being read
    // First index of each face, and of each face with its character set (the face's units and
    // one unit for the character set), so that lookups keep the first match without a scan.
    FirstIndexMap byFace;
    FirstIndexMap byFaceAndCharset;
    // The records of one face are chained in list order: the last of each face, and for every
    // record the next of its face (kNoNextFont at the end).
    FirstIndexMap lastByFace;
    std::vector<std::size_t> nextSameFace;
    std::u16string key; // reused to build lookup keys
};
