#include "import/text/font_records.h"

#include "import/cf_import.h"
#include "import/text/fonts.h"

#include <algorithm>

ImportFontRecord NewFontRecord(std::u16string_view face, std::size_t maxUnits)
{
    ImportFontRecord record{};
    record.font.height = -200;
    record.font.weight = kWeightNormal;
    record.font.quality = 2;
    record.source[0] = -1;
    record.source[1] = -1;
    const std::size_t units = std::min({face.size(), maxUnits, kFaceNameUnits});
    for (std::size_t i = 0; i < units; ++i)
        record.faceName[i] = face[i];
    return record;
}

bool FaceEquals(const ImportFontRecord& record, std::u16string_view face)
{
    if (face.size() > kFaceNameUnits)
        return false;
    for (std::size_t i = 0; i < face.size(); ++i) {
        if (record.faceName[i] != face[i])
            return false;
    }
    return face.size() == kFaceNameUnits || record.faceName[face.size()] == 0;
}

// ---- The importer's font list ----
//
// Every record is normalised and, when its own signature says nothing, given the installed
// font's before it joins the list.

namespace {

// The lookup key of a face with a character set: the face's units and one for the set.
void FaceAndCharsetKey(std::u16string& key, const ImportFontRecord& record)
{
    key.clear();
    for (std::size_t i = 0; i < kFaceNameUnits && record.faceName[i] != 0; ++i)
        key.push_back(record.faceName[i]);
    key.push_back(static_cast<char16_t>(0xF000 | record.font.charSet));
}

} // namespace

std::uint32_t CFImport::AppendFontRecord(const ImportFontRecord& record)
{
    FontState& state = fonts_;
    const std::size_t index = state.fonts.size();
    state.fonts.push_back(record);
    state.nextSameFace.push_back(kNoNextFont);
    FaceAndCharsetKey(state.key, record);
    state.byFaceAndCharset.try_emplace(state.key, index);
    state.key.pop_back();
    state.byFace.try_emplace(state.key, index);
    if (const auto last = state.lastByFace.find(state.key); last != state.lastByFace.end()) {
        state.nextSameFace[last->second] = index;
        last->second = index;
    } else {
        state.lastByFace.emplace(state.key, index);
    }
    return static_cast<std::uint32_t>(index);
}

std::uint32_t CFImport::AddFontRecord(const ImportFontRecord& record)
{
    // The record is looked for as it is named, before it is normalised.
    FontState& state = fonts_;
    FaceAndCharsetKey(state.key, record);
    if (const auto found = state.byFaceAndCharset.find(state.key); found != state.byFaceAndCharset.end()) {
        ImportFontRecord& existing = state.fonts[found->second];
        if (existing.font.pitchAndFamily == 0)
            existing.font.pitchAndFamily = record.font.pitchAndFamily;
        return static_cast<std::uint32_t>(found->second);
    }
    ImportFontRecord added = record;
    FixFontRecord(added);
    added.signatureValid = HasValidSignature(added) ? 1 : 0;
    if (added.signatureValid == 0)
        QueryFontSignature(added);
    return AppendFontRecord(added);
}

std::uint32_t CFImport::FindOrAddRunFont(std::u16string_view face)
{
    // A face longer than a record holds cannot equal any record's face.
    if (face.size() <= kFaceNameUnits) {
        if (const auto found = fonts_.byFace.find(face); found != fonts_.byFace.end())
            return static_cast<std::uint32_t>(found->second);
    }
    ImportFontRecord record = NewFontRecord(face);
    FixFontRecord(record);
    if (!HasValidSignature(record))
        QueryFontSignature(record);
    return AppendFontRecord(record);
}

std::uint32_t CFImport::FindOrAddFontByName(std::u16string_view face)
{
    // Cut so that the face keeps its terminator in the host's records.
    ImportFontRecord record = NewFontRecord(face);
    FixFontRecord(record);
    std::u16string normalised;
    FaceOf(record, normalised);
    if (const auto found = fonts_.byFace.find(normalised); found != fonts_.byFace.end()) {
        // Among the records of that face: the symbol one or the one of the same character set,
        // else the last with character set 0, else the first.
        std::size_t lastAnsi = kNoNextFont;
        for (std::size_t i = found->second; i != kNoNextFont; i = fonts_.nextSameFace[i]) {
            const std::uint8_t charset = fonts_.fonts[i].font.charSet;
            if (charset == kSymbolCharset || charset == record.font.charSet)
                return static_cast<std::uint32_t>(i + 1);
            if (charset == 0)
                lastAnsi = i;
        }
        return static_cast<std::uint32_t>((lastAnsi != kNoNextFont ? lastAnsi : found->second) + 1);
    }
    if (!HasValidSignature(record))
        QueryFontSignature(record);
    return AppendFontRecord(record) + 1;
}

void CFImport::AddDefaultFont()
{
    ImportFontRecord record = NewFontRecord(u"Times New Roman");
    record.font.pitchAndFamily = kPitchVariableRoman;
    fonts_.defaultFont = AddFontRecord(record);
    for (std::uint32_t& slot : text_.defaultChars.fonts)
        slot = fonts_.defaultFont;
}

void CFImport::ResetFontSelection()
{
    fonts_.selection = FontSelection{};
}
