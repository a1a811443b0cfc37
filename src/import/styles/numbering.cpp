// The numbering part: each w:abstractNum becomes a list definition of nine levels, each w:num an
// instance with its level overrides. A level's text is cut, once read, into what stands before
// and after its own number; nothing reaches the host stream here.
#include "import/cf_import.h"

#include "frame/text_utils.h"

#include <algorithm>
#include <bitset>
#include <memory>

namespace {

constexpr std::int32_t kNumberFormatBullet = keyword::Pos(NumberFormat::bullet);

// A level with the defaults: its own number as restart level, no w:lvl read yet.
ImportListLevel NewLevel(std::uint32_t ilvl)
{
    ImportListLevel level;
    level.ilvl = ilvl;
    level.restartLevel = static_cast<std::int32_t>(ilvl);
    return level;
}

} // namespace

// A document without a numbering part returns before the phase changes, with the lists as they
// were. Otherwise the handlers fill definitions and instances in one pass, and the links between
// them are made last, when both sets are complete.
void CFImport::ReadNumbering()
{
    RequireIdle();
    const std::u16string name = FindMainPartOfType(ContentTypeIndex::Numbering, RelationshipType::numbering);
    Part part;
    if (name.empty() || !archive_.GetPart(name, part))
        return;
    SetPhase(ImportPhase::Numbering);
    ParseWithRoot(part, &CFImport::OnNumberingRoot);
    // A part that ended early keeps what it held: the open level and definition are finished,
    // and the instances linked, as at the end of a whole part.
    if (lists_.currentLevel != nullptr) {
        // Tokens of a w:pPr or w:rPr that never closed are dropped: EndLevelTokens has not moved
        // them to the level, and they would stay behind in a stream that other recorders share.
        stream_.clear();
        EndLevel();
    }
    // The level has to be finished first, because the end of the definition compares the levels
    // through the placeholder position and the flags that EndLevel sets.
    if (lists_.currentDefinition >= 0)
        EndAbstractNum();
    lists_.currentInstance = -1;
    lists_.currentOverride = -1;
    ResolveListInstances();
}

void CFImport::OnNumberingRoot()
{
    if (IsW(ElementId::numbering))
        PushChildHandler(&CFImport::OnNumberingChild);
}

void CFImport::OnNumberingChild()
{
    if (IsW(ElementId::abstractNum)) {
        const std::int32_t id =
            FindAttribute(AttributeId::abstractNumId) ? WStrToInt(AttributeValue(), false) : 0;
        // The first definition of an id stays.
        if (!lists_.definitionById.try_emplace(id, lists_.definitions.size()).second)
            return;
        // The index stored for the id is the size before this append, so nothing may be appended
        // between the two steps. For a duplicate id the return above pushes no handler, and
        // currentDefinition stays as it was.
        ImportListDefinition& definition = lists_.definitions.emplace_back();
        definition.abstractNumId = id;
        for (std::uint32_t k = 0; k < kListLevelCount; ++k) {
            definition.levels[k] = NewLevel(k);
            definition.levels[k].Set(ListLevelFlag::Undefined, true);
        }
        lists_.currentDefinition = static_cast<std::int32_t>(lists_.definitions.size() - 1);
        PushHandler(&CFImport::OnAbstractNumChild, &CFImport::EndAbstractNum);
    } else if (IsW(ElementId::num)) {
        // A missing w:numId reads as 1. Id 0 is refused because WordprocessingML uses numId 0 in a
        // paragraph to say that it belongs to no list.
        const std::int32_t id = FindAttribute(AttributeId::numId) ? WStrToInt(AttributeValue(), false) : 1;
        if (id == 0 || !lists_.instanceById.try_emplace(id, lists_.instances.size()).second)
            return;
        lists_.instances.emplace_back().numId = id;
        lists_.currentInstance = static_cast<std::int32_t>(lists_.instances.size() - 1);
        PushChildHandler(&CFImport::OnNumChild);
    }
}

void CFImport::OnAbstractNumChild()
{
    if (!IsW(ElementId::lvl))
        return;
    const std::int32_t ilvl = FindAttribute(AttributeId::ilvl) ? WStrToInt(AttributeValue(), false) : 0;
    // The cast folds both range checks into one: an ilvl of -1 becomes 4294967295 and fails just
    // as 9 does.
    if (static_cast<std::uint32_t>(ilvl) >= kListLevelCount)
        return;
    ImportListLevel& level = lists_.definitions[static_cast<std::size_t>(lists_.currentDefinition)]
                                 .levels[static_cast<std::size_t>(ilvl)];
    // The first w:lvl of a level stays.
    if (!level.Has(ListLevelFlag::Undefined))
        return;
    level.Set(ListLevelFlag::Undefined, false);
    lists_.currentLevel = &level;
    PushHandler(&CFImport::OnLevelChild, &CFImport::EndLevel);
}

// The levels are compared here and not as they close, because the w:lvl elements may come in any
// order and the comparison goes from one level to the next deeper one.
void CFImport::EndAbstractNum()
{
    ParseLevelText(lists_.definitions[static_cast<std::size_t>(lists_.currentDefinition)]);
    lists_.currentDefinition = -1;
}

void CFImport::OnLevelChild()
{
    if (CurrentNamespace() != NamespaceId::WordMain)
        return;
    ImportListLevel& level = *lists_.currentLevel;
    // Each child starts with an empty stream, so that what EndLevelTokens moves later belongs to
    // this w:pPr or w:rPr alone.
    stream_.clear();
    switch (CurrentElement()) {
    case ElementId::start:
        if (ReadIntVal())
            level.start = LastIntValue();
        break;
    case ElementId::numFmt:
        if (FindAttribute(AttributeId::val))
            level.numFmt = KeywordOf<NumberFormat>(AttributeValue());
        break;
    case ElementId::suff:
        if (FindAttribute(AttributeId::val)) {
            switch (ReadKeyword<LevelSuffix>(AttributeValue())) {
            case LevelSuffix::tab:
                level.suffixCode = static_cast<std::uint32_t>(ListSuffix::Tab);
                break;
            case LevelSuffix::space:
                level.suffixCode = static_cast<std::uint32_t>(ListSuffix::Space);
                break;
            default:
                level.suffixCode = static_cast<std::uint32_t>(ListSuffix::Nothing);
                break;
            }
        }
        break;
    case ElementId::lvlText:
        while (NextAttribute()) {
            if (Attribute() == AttributeId::val)
                level.lvlText.assign(AttributeValue());
        }
        break;
    case ElementId::lvlRestart:
        if (ReadIntVal() && LastIntValue() >= 0)
            level.restartLevel = LastIntValue();
        break;
    case ElementId::isLgl:
        // The element alone, its usual form, means on.
        level.Set(ListLevelFlag::Legal, ReadOnOffVal());
        break;
    case ElementId::pPr:
        PushHandler(&CFImport::RecordParaProps, &CFImport::EndLevelTokens);
        break;
    case ElementId::rPr:
        PushHandler(&CFImport::RecordRunProps, &CFImport::EndLevelTokens);
        break;
    default:
        break;
    }
}

// OnLevelChild pushes this end handler for w:pPr and w:rPr, so what is not the first is the
// second. The tokens are appended: a second w:pPr in one level adds to the first, and the
// compaction in EndLevel settles repeated properties.
void CFImport::EndLevelTokens()
{
    ImportListLevel& level = *lists_.currentLevel;
    MoveStreamTo(ElementAt(Depth()).element == ElementId::pPr ? level.pPrTokens : level.rPrTokens);
}

void CFImport::EndLevel()
{
    ImportListLevel& level = *lists_.currentLevel;
    lists_.currentLevel = nullptr;
    level.start = std::max(level.start, 1);
    // Applied to every paragraph of the list: kept small.
    PropertyTokens compacted;
    CompactParaTokens(level.pPrTokens, compacted);
    level.pPrTokens.swap(compacted);
    CompactCharTokens(level.rPrTokens, compacted);
    level.rPrTokens.swap(compacted);

    if (level.numFmt != kNumberFormatBullet) {
        // One pass that copies the text onto itself, leaving out the numbers of deeper levels,
        // which have no place in this level's text; positions are those of the copy.
        std::u16string& text = level.lvlText;
        const auto own = static_cast<int>(level.ilvl);
        std::size_t ownAt = std::u16string::npos;
        bool after = false;
        std::size_t out = 0;
        // The write position never passes the read position, so the copy overwrites nothing
        // unread. For ilvl 1 and "%1.%2)", %1 sets HigherBefore, the dot goes to index 2, %2 gives
        // ownAt 3 and ownPlaceholder 4, and after the loop ")" becomes suffixChar.
        for (std::size_t at = 0; at < text.size();) {
            const int named = ListPlaceholderAt(text, at);
            if (named < 0) {
                text[out++] = text[at++];
                continue;
            }
            at += 2;
            // At ilvl 1 the text "%2.%3" becomes "%2."; the literal characters around a dropped
            // number stay.
            if (named > own)
                continue;
            if (named == own && ownAt == std::u16string::npos) {
                ownAt = out;
                // Counted from one, so that 0 can mean that the text lacks the level's own number.
                level.ownPlaceholder = static_cast<std::uint32_t>(out + 1);
                // With a higher level's number in front, the prefix is left to ParseLevelText. For
                // "Art %1" prefixChar is the space and prefixString is "Art ", while "(%1" needs
                // prefixChar alone.
                if (out > 0 && !level.Has(ListLevelFlag::HigherBefore)) {
                    level.prefixChar = text[out - 1];
                    if (out > 1)
                        level.prefixString =
                            lists_.documentStrings.FindOrAdd(std::u16string_view(text).substr(0, out));
                }
            } else if (ownAt == std::u16string::npos) {
                level.Set(ListLevelFlag::HigherBefore, true);
            } else if (!after) {
                // A repeat of the own number lands here too, since the first one has set ownAt.
                // For "%2-%1" at ilvl 1 suffixChar is the hyphen, and no suffixString is stored
                // because the step after the loop is skipped.
                after = true;
                level.Set(ListLevelFlag::PlaceholderAfter, true);
                if (out > ownAt + 2)
                    level.suffixChar = text[ownAt + 2];
            }
            text[out++] = u'%';
            text[out++] = static_cast<char16_t>(u'1' + named);
        }
        text.resize(out);
        // Without an own number there is no prefix to derive. The cleared flag makes
        // ParseLevelText pass over this level as the lower of a pair, and the zero ownPlaceholder
        // does the same for it as the upper.
        if (ownAt == std::u16string::npos) {
            level.Set(ListLevelFlag::HigherBefore, false);
        } else if (!after && ownAt + 2 < text.size()) {
            const std::u16string_view rest = std::u16string_view(text).substr(ownAt + 2);
            level.suffixChar = rest.front();
            if (rest.size() > 1)
                level.suffixString = lists_.documentStrings.FindOrAdd(rest);
        }
    }
    level.counter = level.start;
}

void CFImport::ParseLevelText(ImportListDefinition& definition)
{
    for (std::size_t k = 0; k + 1 < kListLevelCount; ++k) {
        const ImportListLevel& upper = definition.levels[k];
        ImportListLevel& lower = definition.levels[k + 1];
        if (upper.ownPlaceholder == 0 || !lower.Has(ListLevelFlag::HigherBefore))
            continue;
        // The lower level repeats the upper one's number, and the host shows the upper level's
        // number with what stands before and after it: the lower level's prefix is only what its
        // text adds between the two numbers.
        definition.compound = true;
        const std::u16string_view upperText = upper.TextBeforeOwn();
        std::size_t lead = 0;
        while (lead < upperText.size() && ListPlaceholderAt(upperText, lead) < 0)
            ++lead;
        const std::u16string_view upperLead = upperText.substr(0, lead);
        std::u16string_view prefix = lower.TextBeforeOwn();
        if (!upperLead.empty()) {
            // Everything up to the last character that the text before the upper level's
            // numbers also holds.
            const auto known = std::make_unique<std::bitset<0x10000>>();
            for (const char16_t c : upperLead)
                known->set(c);
            // The index stays one ahead of the character tested, so the unsigned count ends at 0
            // without wrapping. With a lead of "(" and a prefix of "(%1.", the match on the first
            // character leaves "%1.".
            for (std::size_t at = prefix.size(); at > 0; --at) {
                if (known->test(prefix[at - 1])) {
                    prefix = prefix.substr(at);
                    break;
                }
            }
        }
        prefix = AfterLastPlaceholder(prefix);
        prefix.remove_prefix(Overlap(SuffixOf(upper), prefix, lists_.scratch));
        // When the text adds nothing between the two numbers the prefix fields stay as they are,
        // which is unset, as EndLevel writes none while HigherBefore is set.
        if (prefix.empty())
            continue;
        lower.prefixChar = prefix.back();
        if (prefix.size() > 1)
            lower.prefixString = lists_.documentStrings.FindOrAdd(prefix);
    }
}

// The abstractNumId is stored as read and looked up after the whole part, so a w:num may stand
// before its definition.
void CFImport::OnNumChild()
{
    if (CurrentNamespace() != NamespaceId::WordMain)
        return;
    ImportListInstance& instance = lists_.instances[static_cast<std::size_t>(lists_.currentInstance)];
    if (IsW(ElementId::abstractNumId)) {
        if (ReadIntVal())
            instance.abstractNumId = LastIntValue();
        return;
    }
    if (!IsW(ElementId::lvlOverride) || !FindAttribute(AttributeId::ilvl))
        return;
    const std::int32_t ilvl = WStrToInt(AttributeValue(), false);
    if (static_cast<std::uint32_t>(ilvl) >= kListLevelCount || instance.FindOverride(ilvl) != nullptr)
        return;
    // The overrides stay sorted by ilvl: with entries for levels 0 and 3, one for level 1 goes in
    // at index 1. The current index is taken from the insertion, as the new entry need not be the
    // last.
    const auto at =
        std::lower_bound(instance.overrides.begin(), instance.overrides.end(), ilvl,
                         [](const LevelOverride& entry, std::int32_t level) { return entry.ilvl < level; });
    const auto inserted = instance.overrides.insert(at, LevelOverride{ilvl});
    lists_.currentOverride = static_cast<std::int32_t>(inserted - instance.overrides.begin());
    PushChildHandler(&CFImport::OnLevelOverrideChild);
}

void CFImport::OnLevelOverrideChild()
{
    if (CurrentNamespace() != NamespaceId::WordMain)
        return;
    ImportListInstance& instance = lists_.instances[static_cast<std::size_t>(lists_.currentInstance)];
    LevelOverride& entry = instance.overrides[static_cast<std::size_t>(lists_.currentOverride)];
    if (IsW(ElementId::startOverride)) {
        if (ReadIntVal()) {
            entry.startOverride = LastIntValue();
            entry.hasStartOverride = true;
        }
    } else if (IsW(ElementId::lvl)) {
        // The override's level, whatever the element's own w:ilvl says.
        instance.overrideLevels.push_back(NewLevel(static_cast<std::uint32_t>(entry.ilvl)));
        // Counted from one, so the first override level of an instance gets 1. A second w:lvl in
        // the same override appends another level, and this number moves on to it.
        entry.overrideLevel = static_cast<std::uint32_t>(instance.overrideLevels.size());
        lists_.currentLevel = &instance.overrideLevels.back();
        PushHandler(&CFImport::OnLevelChild, &CFImport::EndLevel);
    }
}

// The links by index and the table of pointers both need lists that no longer grow, which is why
// this runs last. An instance whose abstractNumId matches no definition gets -1.
void CFImport::ResolveListInstances()
{
    for (ImportListInstance& instance : lists_.instances) {
        const auto found = lists_.definitionById.find(instance.abstractNumId);
        instance.definition =
            found == lists_.definitionById.end() ? -1 : static_cast<std::int32_t>(found->second);
    }
    // Level ids, for the records that name a level of any list.
    lists_.levelTable.clear();
    for (ImportListDefinition& definition : lists_.definitions)
        for (ImportListLevel& level : definition.levels)
            lists_.levelTable.push_back(&level);
    for (ImportListInstance& instance : lists_.instances) {
        // Level ids count from one over the table. With two definitions of nine levels the first
        // instance starts at 19, and if it has two override levels the next starts at 21. An
        // instance without override levels gets the same number as the one after it.
        instance.firstLevelId = static_cast<std::uint32_t>(lists_.levelTable.size() + 1);
        for (ImportListLevel& level : instance.overrideLevels)
            lists_.levelTable.push_back(&level);
    }
}
