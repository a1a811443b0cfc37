// Lists applied to paragraphs: a paragraph's w:numId and w:ilvl become the list attributes of its
// paragraph format. The host draws the numbers itself; the importer keeps the counters of each
// list level as the body is read, so that it can tell the host, per paragraph, the number to show
// and whether the paragraph restarts or continues the run of list paragraphs at its depth.
#include "import/cf_import.h"

#include "frame/code_tables.h"
#include "frame/text_utils.h"

#include <algorithm>
#include <climits>

namespace {

constexpr std::int32_t kFormatBullet = keyword::Pos(NumberFormat::bullet);
constexpr std::int32_t kFormatDecimal = keyword::Pos(NumberFormat::decimal);
constexpr std::int32_t kFormatNone = keyword::Pos(NumberFormat::none);
constexpr char16_t kNumberFontChar = u'\x01';
constexpr std::int32_t kMaxStartNumber = 0xFFFF;
// Roman numbers from this value on are shown from 1.
constexpr std::int32_t kRomanLimit = 1000;
constexpr std::u16string_view kSymbolFace = u"Symbol";

// The host's list kind for each number format (in NumberFormat order); None where the format
// shows no number.
constexpr ListKind kListKinds[] = {
    ListKind::None,        // bullet
    ListKind::Decimal,     // decimal
    ListKind::LowerLetter, // lowerLetter
    ListKind::LowerRoman,  // lowerRoman
    ListKind::None,        // none
    ListKind::Decimal,     // numberInDash
    ListKind::UpperLetter, // upperLetter
    ListKind::UpperRoman,  // upperRoman
};

std::int32_t FormatOf(const ImportListLevel& level)
{
    return level.Has(ListLevelFlag::Legal) ? kFormatDecimal : level.numFmt;
}

// Lists are told apart by their definition's id + 1; a definition id of -1 stays -1.
std::int32_t ListIdOf(std::int32_t abstractNumId)
{
    if (abstractNumId == -1 || abstractNumId == INT32_MAX)
        return abstractNumId;
    return abstractNumId + 1;
}

// Counters are computed wide and stop at the largest value they hold.
std::int32_t Incremented(std::int32_t counter)
{
    return counter == INT32_MAX ? counter : counter + 1;
}

// A string number as the 16-bit list attributes hold it; one beyond them is left out, and the
// character before or after the number stands in.
std::uint16_t StringNumber(std::uint32_t number)
{
    return number > 0xFFFF ? 0 : static_cast<std::uint16_t>(number);
}

void ResetLevel(ImportListLevel& level)
{
    level.counter = level.start;
    level.flags &= ~static_cast<std::uint32_t>(ListLevelFlag::RunTimeMask);
    level.restartMark = 0;
    level.overrideInForce = 0;
}

constexpr std::uint16_t Flag(ListFlag flag)
{
    return static_cast<std::uint16_t>(flag);
}

} // namespace

std::u16string_view CFImport::SuffixOf(const ImportListLevel& level) const
{
    if (level.suffixChar == 0)
        return {};
    return level.suffixString != 0 ? DocumentString(level.suffixString)
                                   : std::u16string_view(&level.suffixChar, 1);
}

void CFImport::OnNumPrChild()
{
    if (IsW(ElementId::ilvl)) {
        if (ReadIntVal())
            text_.para.ilvl = static_cast<std::uint32_t>(LastIntValue());
    } else if (IsW(ElementId::numId)) {
        if (ReadIntVal())
            text_.para.numId = static_cast<std::uint32_t>(LastIntValue());
    }
}

std::u16string_view CFImport::DocumentString(std::uint32_t number) const
{
    return lists_.documentStrings.Text(number);
}

// ---- Numbering a paragraph ----

void CFImport::ApplyNumbering()
{
    SaveListContext();
    NumberingPass pass;
    pass.styleSheet = text_.styleTransfer;
    pass.first = (text_.paragraphBits & kParagraphListApplied) == 0;
    pass.ilvl = text_.para.ilvl;
    const auto numId = static_cast<std::int32_t>(text_.para.numId);

    // A paragraph that names a level forgets the levels last numbered from there down, even
    // when its list turns out not to exist.
    const bool levelNamed = numId != 0 && pass.ilvl < kListLevelCount;
    if (levelNamed)
        std::fill(text_.lists.levelContext + pass.ilvl, text_.lists.levelContext + kListLevelCount,
                  ListContextEntry{});
    const auto instanceAt = levelNamed ? lists_.instanceById.find(numId) : lists_.instanceById.end();
    if (instanceAt != lists_.instanceById.end()) {
        ImportListInstance& instance = lists_.instances[instanceAt->second];
        pass.listId = ListIdOf(instance.abstractNumId);
        if (!instance.touched) {
            instance.touched = true;
            lists_.touchedInstances.push_back(instanceAt->second);
        }
        UseListDefinition(instance, pass);
        UseLevelOverride(instance, pass);
        if (pass.level != nullptr)
            NumberListLevel(pass);
    }
    FitListFlagsToHost(pass);
    if (pass.styleSheet) {
        if (pass.numbered && (pass.flags & Flag(ListFlag::Restart)) == 0)
            pass.flags |= Flag(ListFlag::Continue);
        ResetListCounters();
    } else if (pass.numbered) {
        FollowListRun(pass);
    }
    lists_.attributes.listFlags = pass.flags;
    CommitListAttributes();
    text_.paragraphBits |= kParagraphListApplied;
}

// The definition: which of its levels this use passes over.
void CFImport::UseListDefinition(ImportListInstance& instance, NumberingPass& pass)
{
    if (instance.definition < 0)
        return;
    const std::uint32_t ilvl = pass.ilvl;
    const auto index = static_cast<std::size_t>(instance.definition);
    ImportListDefinition* definition = &lists_.definitions[index];
    pass.definition = definition;
    if (!definition->touched) {
        definition->touched = true;
        lists_.touchedDefinitions.push_back(index);
    }
    pass.definitionLevel = &definition->levels[ilvl];
    pass.definitionLevelId = static_cast<std::uint32_t>(index * kListLevelCount + ilvl + 1);
    const std::uint32_t previous = definition->lastUsed;
    definition->lastUsed = ilvl + 1;
    std::fill(definition->overrideInForce.begin() + ilvl, definition->overrideInForce.end(), 0u);
    if (ilvl == 0) {
        definition->started = true;
    } else if (!definition->started) {
        // A list that starts deeper implies the levels above.
        definition->started = true;
        for (std::uint32_t j = 0; j < ilvl; ++j)
            definition->levels[j].Set(ListLevelFlag::Implied, true);
    } else if (previous < ilvl) {
        for (std::uint32_t j = previous; j < ilvl; ++j) {
            ImportListLevel& passed = definition->levels[j];
            if (passed.restartLevel != 0 && passed.restartMark <= passed.restartLevel) {
                passed.Set(ListLevelFlag::Implied, true);
                passed.restartMark = kPassedOverMark;
                passed.counter = passed.start;
            }
        }
    }
}

// The instance's override of the level, and its start number on first use; then the level in
// force, the override's before the definition's.
void CFImport::UseLevelOverride(ImportListInstance& instance, NumberingPass& pass)
{
    const std::uint32_t ilvl = pass.ilvl;
    LevelOverride* entry = instance.FindOverride(static_cast<std::int32_t>(ilvl));
    if (entry != nullptr && entry->overrideLevel != 0) {
        pass.overrideLevel = &instance.overrideLevels[entry->overrideLevel - 1];
        pass.overrideLevelId = instance.firstLevelId + entry->overrideLevel - 1;
        if (pass.definitionLevel != nullptr) {
            pass.definitionLevel->overrideInForce = pass.overrideLevelId;
            pass.definitionLevel->Set(ListLevelFlag::Numbered, false);
        }
        if (pass.definition != nullptr)
            pass.definition->overrideInForce[ilvl] = pass.overrideLevelId;
    }
    if (entry != nullptr && entry->hasStartOverride && !entry->applied) {
        entry->applied = true;
        pass.flags |= Flag(ListFlag::Restart);
        std::int32_t number = entry->startOverride;
        if (pass.overrideLevel != nullptr) {
            pass.overrideLevel->counter = pass.overrideLevel->start;
            pass.overrideLevel->Set(ListLevelFlag::Counted, false);
            number = pass.overrideLevel->start;
        }
        if (pass.definitionLevel != nullptr) {
            pass.definitionLevel->counter = number;
            pass.definitionLevel->flags &= ~static_cast<std::uint32_t>(ListLevelFlag::Numbered) &
                                           ~static_cast<std::uint32_t>(ListLevelFlag::Counted) &
                                           ~static_cast<std::uint32_t>(ListLevelFlag::Implied);
        }
    }
    pass.level = pass.overrideLevel != nullptr ? pass.overrideLevel : pass.definitionLevel;
    pass.levelId = pass.overrideLevel != nullptr ? pass.overrideLevelId : pass.definitionLevelId;
}

// The paragraph takes the level in force: its place, its affixes, its counter, its properties
// and, the first time, its number.
void CFImport::NumberListLevel(NumberingPass& pass)
{
    ListAttributes& list = lists_.attributes;
    const ImportListLevel& level = *pass.level;
    list.listLevel = static_cast<std::uint16_t>(pass.ilvl + 1);
    list.suffixCode = static_cast<std::uint8_t>(level.suffixCode);
    pass.format = FormatOf(level);
    pass.numbered = pass.format != kFormatBullet && pass.format != kFormatNone;
    if (pass.first && pass.numbered)
        SetListAffixes(pass);
    CountDefinitionLevel(pass);

    // The level's indents and tabs reach the host as the paragraph's own; its character
    // properties only choose the number's font and bullet and are undone afterwards.
    text_.para.Merge(level.pPrTokens);
    text_.chars.Merge(level.rPrTokens, pass.styleSheet);
    SelectListFont(kNumberFontChar);

    if (pass.first)
        WriteListNumber(pass);
    if (pass.overrideLevel != nullptr && pass.definitionLevel != nullptr)
        pass.definitionLevel->overrideInForce = 0;
}

// What stands before and after the number.
void CFImport::SetListAffixes(NumberingPass& pass)
{
    ListAttributes& list = lists_.attributes;
    const ImportListLevel& level = *pass.level;
    const std::uint32_t ilvl = pass.ilvl;
    ListContextEntry* context = text_.lists.levelContext;
    context[ilvl] = ListContextEntry{pass.listId, pass.levelId};
    std::uint32_t prefixString = level.prefixString;
    list.suffixString = StringNumber(level.suffixString);
    list.prefixChar = level.prefixChar;
    list.suffixChar = level.suffixChar;
    if (!level.Has(ListLevelFlag::HigherBefore)) {
        if (ilvl == 0 && pass.definition != nullptr && pass.definition->compound)
            pass.flags |= Flag(ListFlag::CompoundNumber);
        list.prefixString = StringNumber(prefixString);
        return;
    }
    pass.flags |= Flag(ListFlag::CompoundNumber);
    // The host shows the parent's number before this one: the prefix is only what this level's
    // text adds after it.
    const ImportListLevel* parent = nullptr;
    if (!pass.styleSheet && ilvl > 0) {
        const ListContextEntry& above = context[ilvl - 1];
        if (above.level != 0 && above.listId != pass.listId)
            parent = lists_.Level(above.level);
        else if (pass.definition != nullptr)
            parent = lists_.Level(pass.definition->overrideInForce[ilvl - 1]);
        if (parent == nullptr && pass.overrideLevel != nullptr && pass.definition != nullptr)
            parent = &pass.definition->levels[ilvl - 1];
    }
    if (parent != nullptr) {
        std::u16string_view prefix;
        if (parent->ownPlaceholder != 0)
            prefix = AfterLastPlaceholder(level.TextBeforeOwn());
        prefix.remove_prefix(Overlap(SuffixOf(*parent), prefix, lists_.scratch));
        if (prefix.empty()) {
            list.prefixChar = 0;
            prefixString = 0;
        } else {
            list.prefixChar = prefix.back();
            if (prefix.size() > 1)
                prefixString = lists_.documentStrings.FindOrAdd(prefix);
        }
    }
    list.prefixString = StringNumber(prefixString);
}

// The definition level's counter: an implied level counts on, a deeper level restarts when a
// higher one was used since.
void CFImport::CountDefinitionLevel(NumberingPass& pass)
{
    ImportListLevel* definitionLevel = pass.definitionLevel;
    if (definitionLevel == nullptr)
        return;
    if (definitionLevel->Has(ListLevelFlag::Implied)) {
        if (pass.numbered) {
            definitionLevel->Set(ListLevelFlag::Counted, true);
            definitionLevel->restartMark = 0;
        }
        for (std::uint32_t j = pass.ilvl; j < kListLevelCount; ++j)
            pass.definition->levels[j].Set(ListLevelFlag::Implied, false);
    }
    if (pass.ilvl > 0 && definitionLevel->restartMark != 0) {
        const std::int32_t mark = definitionLevel->restartMark;
        definitionLevel->restartMark = 0;
        if (definitionLevel->restartLevel != 0 && mark <= definitionLevel->restartLevel) {
            definitionLevel->Set(ListLevelFlag::Counted, false);
            definitionLevel->counter = pass.level->start;
            pass.flags |= Flag(ListFlag::Restart);
        }
    }
}

// The level's text, the first time the paragraph is numbered: the number's kind and value, or
// the text itself for a level without a number; then the deeper levels restart when next used.
void CFImport::WriteListNumber(NumberingPass& pass)
{
    const ImportListLevel& level = *pass.level;
    const std::uint32_t ilvl = pass.ilvl;
    const std::u16string_view text = level.lvlText;
    if (pass.format == kFormatNone && !pass.styleSheet) {
        // No number: the text before the first placeholder is the paragraph's own.
        std::u16string& story = Story().Text();
        story.resize(lists_.savedLength);
        std::size_t end = 0;
        while (end < text.size() && ListPlaceholderAt(text, end) < 0)
            ++end;
        for (std::size_t k = 0; k < end; ++k) {
            const char16_t c = SelectListFont(text[k]);
            Story().Text().push_back(c);
        }
        if (end != 0)
            ApplyCharFormat(false);
        lists_.savedLength = Story().Length();
    } else {
        for (std::size_t at = 0; at < text.size(); ++at) {
            const int named = ListPlaceholderAt(text, at);
            if (named < 0) {
                SelectListFont(text[at]);
                if (pass.format == kFormatBullet) {
                    BulletFromLevel(text[at]);
                    break;
                }
                continue;
            }
            ++at;
            if (named > static_cast<int>(ilvl))
                continue;
            if (named < static_cast<int>(ilvl)) {
                SelectListFont(kNumberFontChar);
                continue;
            }
            ImportListLevel* counting =
                pass.definitionLevel != nullptr ? pass.definitionLevel : pass.overrideLevel;
            if (counting->Has(ListLevelFlag::Counted))
                counting->counter = Incremented(counting->counter);
            const ImportListLevel* shown = lists_.Level(counting->overrideInForce);
            if (SetListFormat(counting->counter, FormatOf(shown != nullptr ? *shown : *counting))) {
                counting->Set(ListLevelFlag::Numbered, true);
                counting->Set(ListLevelFlag::Counted, true);
                if (pass.definition != nullptr)
                    pass.definition->deepestNumbered =
                        std::max(pass.definition->deepestNumbered, static_cast<std::int32_t>(ilvl));
            }
            break;
        }
    }
    ImportListDefinition* definition = pass.definition;
    if (definition == nullptr)
        return;
    std::int32_t mark = static_cast<std::int32_t>(ilvl) + 1;
    if (level.restartMark != 0 && level.restartMark < mark)
        mark = level.restartMark;
    for (auto j = static_cast<std::int32_t>(ilvl) + 1; j <= definition->deepestNumbered; ++j) {
        ImportListLevel& deeper = definition->levels[static_cast<std::size_t>(j)];
        deeper.restartMark = deeper.restartMark == 0 ? mark : std::min(deeper.restartMark, mark);
    }
}

// What the host version can show.
void CFImport::FitListFlagsToHost(NumberingPass& pass)
{
    ListAttributes& list = lists_.attributes;
    if (HostVersion() < kListsVersion) {
        pass.flags &= static_cast<std::uint16_t>(~Flag(ListFlag::CompoundNumber));
        list.prefixString = 0;
        list.suffixString = 0;
    } else if (pass.numbered) {
        if ((pass.flags & Flag(ListFlag::CompoundNumber)) == 0)
            pass.flags |= Flag(ListFlag::SimpleNumber);
        if (list.prefixString != 0)
            list.prefixChar = 0;
        if (list.suffixString != 0)
            list.suffixChar = 0;
    }
}

// The run of list paragraphs at this depth and kind: continued when this number follows the
// last one, restarted otherwise.
void CFImport::FollowListRun(NumberingPass& pass)
{
    ListAttributes& list = lists_.attributes;
    const std::uint32_t ilvl = pass.ilvl;
    const std::size_t kind = list.listKind % kListKindCount;
    ListCounterState& runs = text_.lists;
    std::int32_t& runList = runs.runListIds[ilvl][kind];
    std::uint16_t& runFirst = runs.runFirstNumbers[ilvl][kind];
    std::uint16_t& runLast = runs.runLastNumbers[ilvl][kind];
    const auto clearDeeper = [&](bool everything) {
        for (std::size_t depth = ilvl + 1; depth < kListLevelCount; ++depth) {
            for (std::size_t k = 0; k < kListKindCount; ++k) {
                runs.runLastNumbers[depth][k] = 0;
                if (everything) {
                    runs.runListIds[depth][k] = 0;
                    runs.runFirstNumbers[depth][k] = 0;
                }
            }
        }
    };
    bool restart = true;
    if (runList == pass.listId && (pass.flags & Flag(ListFlag::Restart)) == 0) {
        const std::uint16_t start = list.startNumber;
        if (runLast == 0) {
            runFirst = start;
            runLast = start;
            clearDeeper(false);
            restart = false;
        } else if (std::int32_t{runLast} + 1 == start) {
            runLast = start;
            list.startNumber = runFirst;
            clearDeeper(false);
            restart = false;
        } else {
            pass.flags |= Flag(ListFlag::Restart);
        }
    }
    if (restart) {
        if (runList != 0)
            pass.flags |= Flag(ListFlag::Restart);
        runList = pass.listId;
        runFirst = list.startNumber;
        runLast = list.startNumber;
        clearDeeper(true);
    }
    if ((pass.flags & Flag(ListFlag::Restart)) == 0)
        pass.flags |= Flag(ListFlag::Continue);
}

bool CFImport::SetListFormat(std::int32_t number, std::int32_t format)
{
    const ListKind kind = format >= 0 && static_cast<std::size_t>(format) < std::size(kListKinds)
                              ? kListKinds[static_cast<std::size_t>(format)]
                              : ListKind::Decimal;
    if (format == kFormatBullet || format == kFormatNone)
        return false;
    ListAttributes& list = lists_.attributes;
    list.listKind = static_cast<std::uint16_t>(kind);
    std::int32_t start = std::clamp(number, 1, kMaxStartNumber);
    if ((kind == ListKind::LowerRoman || kind == ListKind::UpperRoman) && number >= kRomanLimit)
        start = 1;
    list.startNumber = static_cast<std::uint16_t>(start);
    return true;
}

void CFImport::BulletFromLevel(char16_t c)
{
    ListAttributes& list = lists_.attributes;
    list.listKind = static_cast<std::uint16_t>(ListKind::Bullet);
    list.bulletChar = kDefaultBulletChar;
    list.bulletSize = -1;
    bool fromText = false;
    const ImportFontRecord* font = SelectedFont();
    if (font != nullptr && FaceEquals(*font, kSymbolFace)) {
        if (c != 0) {
            list.bulletChar = static_cast<std::uint8_t>(c);
            fromText = true;
        }
    } else if (font == nullptr || font->font.charSet != kSymbolCharset) {
        // Another symbol font keeps the default bullet; a text font's character is shown in
        // the Symbol font when it has one.
        if (const std::uint16_t symbol = UnicodeToSymbol(c); symbol != 0) {
            list.bulletChar = static_cast<std::uint8_t>(symbol);
            fromText = true;
        }
    }
    if (fromText && text_.chars.size != lists_.savedChars.size) {
        const std::int64_t twips = std::int64_t{text_.chars.size} * 10;
        list.bulletSize = static_cast<std::int16_t>(std::min<std::int64_t>(twips, INT16_MAX));
    }
}

char16_t CFImport::SelectListFont(char16_t c)
{
    // Nothing is pending for the list's characters: the font choice commits no run.
    text_.committedLength = Story().Length();
    return SelectCharFont(c);
}

void CFImport::SaveListContext()
{
    lists_.savedChars = text_.chars;
    lists_.savedSelection = fonts_.selection;
    lists_.savedLength = Story().Length();
    lists_.attributes = ListAttributes{};
    lists_.attributes.listKind = static_cast<std::uint16_t>(ListKind::None);
}

void CFImport::CommitListAttributes()
{
    text_.chars = lists_.savedChars;
    fonts_.selection = lists_.savedSelection;
    std::u16string& text = Story().Text();
    text.resize(lists_.savedLength, u'\0');
    const ListAttributes& list = lists_.attributes;
    if (list.listKind != static_cast<std::uint16_t>(ListKind::None)) {
        text_.paraFormat.list = list;
        text_.paragraphBits |= kParagraphInList;
        stories_.blockFlags |= static_cast<std::uint16_t>(BlockFlag::ParaFormatExtensions);
    } else if (!text_.styleTransfer && list.suffixCode != 0 &&
               list.suffixCode != static_cast<std::uint8_t>(ListSuffix::Nothing)) {
        // No number to follow: what would follow it is text.
        const char16_t c = SelectCharFont(static_cast<char16_t>(list.suffixCode));
        Story().Text().push_back(c);
    }
}

void CFImport::ResetListCounters()
{
    for (const std::size_t index : lists_.touchedDefinitions) {
        ImportListDefinition& definition = lists_.definitions[index];
        for (ImportListLevel& level : definition.levels)
            ResetLevel(level);
        definition.lastUsed = 0;
        definition.deepestNumbered = -1;
        definition.started = false;
        definition.overrideInForce.fill(0);
        definition.touched = false;
    }
    for (const std::size_t index : lists_.touchedInstances) {
        ImportListInstance& instance = lists_.instances[index];
        for (ImportListLevel& level : instance.overrideLevels)
            ResetLevel(level);
        for (LevelOverride& entry : instance.overrides)
            entry.applied = false;
        instance.touched = false;
    }
    lists_.touchedDefinitions.clear();
    lists_.touchedInstances.clear();
}
