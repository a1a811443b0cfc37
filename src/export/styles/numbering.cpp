// Lists: the numbering of list paragraphs and list paragraph styles, and /word/numbering.xml.
//
// The host stream tells, for each list paragraph, how its number looks and which number it
// shows; the document needs lists that produce those numbers. A paragraph joins the list in
// force at its level when its number looks the same there, takes an override of that list when
// only its look differs, and starts a list of its own when it restarts the numbering.
#include "export/cf_export.h"
#include "export/run_properties.h"
#include "export/xml_writing.h"

#include "frame/error.h"
#include "frame/text_utils.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

constexpr std::uint16_t kBullet = static_cast<std::uint16_t>(ListKind::Bullet);
constexpr std::uint16_t kLastListKind = static_cast<std::uint16_t>(ListKind::LowerRoman);
// A level's underline kind stands in the low three bits of its underline byte.
constexpr std::uint8_t kLevelUnderlineBits = 0x7;
// Bullet characters are Symbol-font codes, which the document writes in the private area.
constexpr std::uint32_t kSymbolArea = 0xF000;
constexpr std::uint32_t kDefaultBullet = kSymbolArea + kDefaultBulletChar;
constexpr std::int32_t kDefaultLevelSize = 24; // half-points
constexpr std::int32_t kLevelIndentStep = 360; // twips
// The full stop that the export puts first into its string pool.
constexpr std::uint32_t kFullStopString = 1;

constexpr std::uint32_t Bit(ExportListLevelFlag flag)
{
    return static_cast<std::uint32_t>(flag);
}
constexpr std::uint32_t Bit(ListDefinitionFlag flag)
{
    return static_cast<std::uint32_t>(flag);
}

// What follows the number; codes other than these are a tab.
LevelSuffix SuffixOf(std::uint8_t code)
{
    switch (code) {
    case 0:
    case static_cast<std::uint8_t>(ListSuffix::Nothing):
        return LevelSuffix::nothing;
    case static_cast<std::uint8_t>(ListSuffix::Space):
        return LevelSuffix::space;
    default:
        return LevelSuffix::tab;
    }
}

bool IsTabSuffix(std::uint8_t code)
{
    return SuffixOf(code) == LevelSuffix::tab;
}

ListLevelKey KeyOf(const ExportListLevel& level, std::uint32_t owner)
{
    ListLevelKey key;
    key.owner = owner;
    key.ilvl = level.ilvl;
    key.kind = level.listKind;
    key.size = level.size;
    key.suffixCode = level.suffixCode;
    // Behind a tab the number's indents decide where the text starts.
    if (IsTabSuffix(level.suffixCode)) {
        key.leftIndent = level.leftIndent;
        key.firstLine = level.firstLine;
    }
    key.textColor = level.textColor;
    key.backColor = level.backColor;
    std::uint32_t style = level.weight >= kWeightBold ? 1u : 0u;
    if (level.IsBullet()) {
        key.start = level.start;
    } else {
        key.prefixString = level.prefixString;
        key.suffixString = level.suffixString;
        style |= (level.italic != 0 ? 2u : 0u) | (level.strikeOut != 0 ? 4u : 0u) |
                 static_cast<std::uint32_t>(level.underline & kLevelUnderlineBits) << 3;
    }
    key.style = style;
    return key;
}

// The text of a level: the bullet, or the number's placeholder between its prefix and suffix;
// the first `skip` characters of the prefix left out.
std::u16string LevelText(const ExportListLevel& level, std::uint32_t ilvl, const CFStringPool& pool,
                         std::size_t skip = 0)
{
    std::u16string text(pool.Text(level.prefixString).substr(skip));
    text += u'%';
    text += static_cast<char16_t>(u'1' + ilvl);
    text += pool.Text(level.suffixString);
    return text;
}

// w:lvlText of level `ilvl` of a definition, shown as `level` (the definition's own level or an
// override of it): a compound number shows the numbers of the levels above it first, each with
// what stands before and after it. A level's prefix holds only what its number adds after the
// level above; a default level above, which no paragraph described, may end with what the
// prefix begins with, and that is shown once.
std::u16string LevelTextOf(const ExportListDefinition& definition, std::uint32_t ilvl,
                           const ExportListLevel& level, const CFStringPool& pool)
{
    if (HasFlag(definition.flags, ListDefinitionFlag::Bullets))
        return std::u16string(1, static_cast<char16_t>(level.start));
    if (!HasFlag(definition.flags, ListDefinitionFlag::Compound))
        return LevelText(level, ilvl, pool);
    std::u16string text;
    std::vector<std::int32_t> scratch;
    for (std::uint32_t k = 0; k <= ilvl; ++k) {
        const ExportListLevel& shown = k == ilvl ? level : definition.levels[k];
        std::size_t skip = 0;
        if (k > 0 && !definition.levels[k - 1].IsSet())
            skip = Overlap(pool.Text(definition.levels[k - 1].suffixString), pool.Text(shown.prefixString),
                           scratch);
        text += LevelText(shown, k, pool, skip);
    }
    return text;
}

UnderlineType LevelUnderline(std::uint8_t underline)
{
    switch (underline & kLevelUnderlineBits) {
    case 0:
        return UnderlineType::none;
    case 1:
        return UnderlineType::single;
    case 2:
    case 3:
        return UnderlineType::double_;
    default:
        return UnderlineType::words;
    }
}

OnOffValue OnOff(bool on)
{
    return on ? OnOffValue::on : OnOffValue::off;
}

constexpr std::array<NumberFormat, kLastListKind + 1> kNumberFormats = {
    NumberFormat::none,        NumberFormat::none,        NumberFormat::bullet,     NumberFormat::decimal,
    NumberFormat::lowerLetter, NumberFormat::upperLetter, NumberFormat::upperRoman, NumberFormat::lowerRoman,
};

} // namespace

std::size_t ListLevelKeyHash::operator()(const ListLevelKey& key) const
{
    const std::uint32_t words[] = {
        key.owner,
        key.ilvl,
        key.kind,
        key.start,
        static_cast<std::uint32_t>(key.size),
        key.prefixString,
        key.suffixString,
        key.suffixCode,
        static_cast<std::uint32_t>(key.leftIndent),
        static_cast<std::uint32_t>(key.firstLine),
        key.textColor,
        key.backColor,
        key.style,
    };
    std::uint64_t hash = 14695981039346656037ull;
    for (const std::uint32_t word : words) {
        hash ^= word;
        hash *= 1099511628211ull;
    }
    return static_cast<std::size_t>(hash ^ (hash >> 32));
}

std::u16string_view NumFmtFromHostType(std::uint32_t listKind)
{
    return NameOf(listKind < kNumberFormats.size() ? kNumberFormats[listKind] : NumberFormat::none);
}

// ---- Levels and definitions ----

bool ExportListLevel::FromHost(const ListContext& context)
{
    const ListAttributes& list = context.list;
    std::uint16_t kind = list.listKind;
    if (kind < kBullet)
        return false;
    if (kind > kLastListKind)
        kind = kBullet;
    const bool bullet = kind == kBullet;
    const std::uint16_t listLevel = list.listLevel;
    if (listLevel >= 10 && !bullet)
        return false;

    *this = {};
    listKind = kind;
    ilvl = listLevel >= 10 ? kListLevelCount - 1 : (listLevel == 0 ? 0 : listLevel - 1u);
    suffixCode = list.suffixCode;
    start = bullet ? (list.bulletChar != 0 ? kSymbolArea + list.bulletChar : kDefaultBullet)
                   : std::uint32_t{list.startNumber};
    const std::int32_t height = context.charFormat.font.height;
    if (bullet && list.bulletSize > 0)
        size = (list.bulletSize + 5) / 10;
    else if (height < 0)
        size = (-height + 5) / 10;
    else
        size = kDefaultLevelSize;
    if (!bullet) {
        const std::uint16_t listFlags = list.listFlags;
        if ((listFlags & static_cast<std::uint16_t>(ListFlag::Restart)) != 0)
            flags |= Bit(ExportListLevelFlag::Restart);
        if ((listFlags & static_cast<std::uint16_t>(ListFlag::CompoundNumber)) != 0)
            flags |= Bit(ExportListLevelFlag::Compound);
    }
    if (context.style != nullptr) {
        flags |= Bit(ExportListLevelFlag::ForStyle);
        styleIndex = context.styleIndex;
    }
    leftIndent = context.paraFormat.leftIndent;
    firstLine = context.paraFormat.firstLine;
    fontIndex = context.fontIndex;
    textColor = context.textColor;
    backColor = context.backColor;
    weight = context.charFormat.font.weight;
    italic = context.charFormat.font.italic;
    strikeOut = context.charFormat.font.strikeOut;
    underline = context.charFormat.font.underline;
    return true;
}

bool ExportListLevel::IsSame(const ExportListLevel& stored) const
{
    return stored.IsSet() && KeyOf(*this, 0) == KeyOf(stored, 0);
}

void ExportListDefinition::SetDefaultBullets()
{
    flags = Bit(ListDefinitionFlag::Bullets);
    for (std::uint32_t k = 0; k < kListLevelCount; ++k) {
        ExportListLevel& level = levels[k];
        level = {};
        level.ilvl = k;
        level.listKind = kBullet;
        level.start = kDefaultBullet;
        level.leftIndent = kLevelIndentStep * static_cast<std::int32_t>(k + 1);
        level.firstLine = -kLevelIndentStep;
    }
}

void ExportListDefinition::SetDefaultNumbers()
{
    flags = 0;
    for (std::uint32_t k = 0; k < kListLevelCount; ++k) {
        ExportListLevel& level = levels[k];
        level = {};
        level.ilvl = k;
        level.listKind = static_cast<std::uint16_t>(ListKind::Decimal);
        level.start = 1;
        level.suffixString = kFullStopString;
        level.leftIndent = kLevelIndentStep * static_cast<std::int32_t>(k + 1);
        level.firstLine = -kLevelIndentStep;
    }
}

// ---- Numbering the paragraphs ----

namespace {

// Where the prefix and suffix of a number stand in the export's pool: a string of the list that
// travels with the record, or a single character.
std::uint32_t InternAffix(std::uint16_t stringIndex, std::uint16_t character,
                          const std::vector<std::u16string>& strings, CFStringPool& pool)
{
    if (stringIndex != 0 && stringIndex <= strings.size())
        return pool.FindOrAdd(strings[stringIndex - 1]);
    if (character > 1) {
        const char16_t unit = static_cast<char16_t>(character);
        return pool.FindOrAdd(std::u16string_view(&unit, 1));
    }
    return 0;
}

void InternLevelAffixes(ExportListLevel& level, const ListAttributes& list,
                        const std::vector<std::u16string>& strings, CFStringPool& pool)
{
    level.prefixString = InternAffix(list.prefixString, list.prefixChar, strings, pool);
    level.suffixString = InternAffix(list.suffixString, list.suffixChar, strings, pool);
}

// The number the body paragraph shows: its own when it restarts or begins its level, else one
// more than the last at its level. Deeper levels begin again after it.
void NextListNumber(ExportListLevel& level, const ListAttributes& list, ListCounterSet& set)
{
    std::uint32_t& counter = set.counters[level.ilvl][level.listKind];
    if (HasFlag(level.flags, ExportListLevelFlag::Restart) || counter == 0)
        counter = list.startNumber;
    else
        ++counter;
    level.start = counter;
    for (std::uint32_t k = level.ilvl + 1; k < kListLevelCount; ++k)
        std::fill(std::begin(set.counters[k]), std::end(set.counters[k]), 0u);
}

void MakeMultilevelFor(ExportListDefinition& definition, std::uint32_t ilvl)
{
    if (ilvl > 0)
        definition.flags |= Bit(ListDefinitionFlag::Multilevel);
}

// A body bullet paragraph's list: the first bullet list with the same level, else the first
// whose level is still free; 0 when there is neither.
std::uint32_t FindBulletList(ExportListState& lists, const ExportListLevel& level)
{
    const ListLevelKey key = KeyOf(level, 0);
    if (const auto found = lists.bulletLevels.find(key); found != lists.bulletLevels.end())
        return lists.definitions[found->second].firstInstance;
    std::uint32_t& free = lists.bulletUnset[level.ilvl];
    while (free < lists.bulletDefinitions.size() &&
           lists.definitions[lists.bulletDefinitions[free]].levels[level.ilvl].IsSet())
        ++free;
    if (free == lists.bulletDefinitions.size())
        return 0;
    const std::uint32_t position = lists.bulletDefinitions[free];
    ExportListDefinition& definition = lists.definitions[position];
    definition.levels[level.ilvl] = level;
    MakeMultilevelFor(definition, level.ilvl);
    lists.bulletLevels.emplace(key, position);
    return definition.firstInstance;
}

// The instance of definition `position` (0-based) that shows `level` as an override: one that
// has it already, else the first whose override at the level is free, else a new one.
std::uint32_t OverrideInstance(ExportListState& lists, std::uint32_t position, const ExportListLevel& level)
{
    const ListLevelKey key = KeyOf(level, position);
    if (const auto found = lists.overrideLevels.find(key); found != lists.overrideLevels.end())
        return found->second;
    ExportListState::DefinitionInstances& own = lists.definitionInstances[position];
    std::uint32_t& free = own.unset[level.ilvl];
    const auto overridden = [&](std::uint32_t numId) {
        const ExportListInstance& instance = lists.instances[numId - 1];
        return !instance.overrides.empty() && instance.overrides[level.ilvl].IsSet();
    };
    while (free < own.instances.size() && overridden(own.instances[free]))
        ++free;
    std::uint32_t numId = 0;
    if (free < own.instances.size()) {
        numId = own.instances[free];
    } else {
        lists.instances.push_back({position + 1, 0, {}});
        numId = static_cast<std::uint32_t>(lists.instances.size());
        own.instances.push_back(numId);
        lists.definitions[position].lastInstance = numId;
    }
    ExportListInstance& instance = lists.instances[numId - 1];
    if (instance.overrides.empty())
        instance.overrides.resize(kListLevelCount);
    instance.overrides[level.ilvl] = level;
    ++instance.overrideCount;
    lists.overrideLevels.emplace(key, numId);
    return numId;
}

// A body paragraph numbered in the list in force at its level, or 0 when it needs a list of its
// own.
std::uint32_t ContinueList(ExportListState& lists, std::uint32_t inForce, ExportListLevel& level)
{
    const std::uint32_t position = lists.instances[inForce - 1].definition - 1;
    ExportListDefinition& definition = lists.definitions[position];
    const std::uint32_t ilvl = level.ilvl;
    if (!definition.levels[ilvl].IsSet()) {
        definition.levels[ilvl] = level;
        MakeMultilevelFor(definition, ilvl);
        return definition.firstInstance;
    }
    const ExportListInstance& instance = lists.instances[inForce - 1];
    const bool overridden = !instance.overrides.empty() && instance.overrides[ilvl].IsSet();
    const ExportListLevel& compared = overridden ? instance.overrides[ilvl] : definition.levels[ilvl];
    if (level.IsSame(compared))
        return inForce;
    if (overridden && level.IsSame(definition.levels[ilvl]))
        return definition.firstInstance;
    if (level.listKind != compared.listKind)
        return 0;
    // Only its look differs: the same list with an override of the level, counting on.
    level.start = compared.start;
    return OverrideInstance(lists, position, level);
}

} // namespace

void CFExport::ResetListCounters()
{
    listWalk_.plain = {};
    listWalk_.compound = {};
}

void CFExport::GetListId(std::uint32_t firstRunIndex)
{
    const CFTextBlock& block = walk_.blocks.Current();
    const auto runs = block.Runs();
    if (firstRunIndex >= runs.size())
        ThrowGeneralError();
    const RunRecord& run = runs[firstRunIndex];
    const std::uint32_t format = run.charFormatIndex;
    const auto formats = block.CharFormats();
    if (format == 0 || format > formats.size())
        ThrowGeneralError();

    ListContext& context = listWalk_.context;
    context = {};
    context.paraFormat = walk_.paraFormat;
    context.list = walk_.paraExtension.list;
    context.charFormat = formats[format - 1];
    context.fontIndex = BlockFontIndex(format);
    context.textColor = run.textColor;
    context.backColor = run.backColor;
    context.baselineOffset = run.baselineOffset;
    NumberList(false);
}

void CFExport::NumberList(bool forStyle)
{
    const ListContext& context = listWalk_.context;
    ExportListLevel level;
    if (!level.FromHost(context)) {
        walk_.numId = 0;
        walk_.ilvl = 0;
        return;
    }
    ExportListState& lists = Lists();
    const std::uint32_t ilvl = level.ilvl;
    const bool bullet = level.IsBullet();
    ListCounterSet& counters =
        HasFlag(level.flags, ExportListLevelFlag::Compound) ? listWalk_.compound : listWalk_.plain;
    if (!bullet) {
        const std::vector<std::u16string>& strings =
            forStyle ? Top().document_.settings.strings : walk_.blocks.Current().Strings();
        InternLevelAffixes(level, context.list, strings, Top().run_.stringPool);
        if (!forStyle)
            NextListNumber(level, context.list, counters);
    }
    level.flags |= Bit(ExportListLevelFlag::FromHost);

    std::uint32_t numId = 0;
    // The list a body paragraph continues, whose higher levels a new list of its own takes over.
    std::uint32_t continued = 0;
    if (bullet) {
        level.fontIndex = AddFontByName(u"Symbol", kFamilyRoman | kVariablePitch,
                                        static_cast<std::uint8_t>(FontCharset::Symbol));
        if (!forStyle)
            numId = FindBulletList(lists, level);
    } else if (!forStyle) {
        const std::uint32_t inForce = counters.numIdInForce[ilvl];
        if (inForce != 0 && inForce <= lists.instances.size())
            continued = lists.instances[inForce - 1].definition;
        const bool ownList = continued == 0 || lists.definitions.size() <= lists.firstBodyDefinition ||
                             HasFlag(level.flags, ExportListLevelFlag::Restart) ||
                             counters.restartPending[ilvl];
        if (!ownList)
            numId = ContinueList(lists, inForce, level);
    }

    if (numId == 0) {
        // A list of its own: a new definition with its first instance.
        const auto position = static_cast<std::uint32_t>(lists.definitions.size());
        lists.instances.push_back({position + 1, 0, {}});
        numId = static_cast<std::uint32_t>(lists.instances.size());
        ExportListDefinition& definition = lists.definitions.emplace_back();
        lists.definitionInstances.emplace_back();
        definition.firstInstance = numId;
        definition.lastInstance = numId;
        if (bullet)
            definition.SetDefaultBullets();
        else
            definition.SetDefaultNumbers();
        if (HasFlag(level.flags, ExportListLevelFlag::Compound))
            definition.flags |= Bit(ListDefinitionFlag::Compound) | Bit(ListDefinitionFlag::Multilevel);
        else
            MakeMultilevelFor(definition, ilvl);
        if (forStyle) {
            definition.flags |= Bit(ListDefinitionFlag::ForStyle);
            // Body paragraphs never use a style's list: the body's bullet lists start after it.
            lists.firstBodyDefinition = position + 1;
            lists.bulletDefinitions.clear();
            std::fill(std::begin(lists.bulletUnset), std::end(lists.bulletUnset), 0u);
            lists.bulletLevels.clear();
        } else if (continued != 0 && !bullet) {
            // The levels above come from the list it leaves, counting from where that list stands.
            for (std::uint32_t k = 0; k < ilvl; ++k) {
                ExportListLevel copy = lists.definitions[continued - 1].levels[k];
                const std::uint32_t counter = counters.counters[k][std::min<std::uint32_t>(copy.listKind, 7)];
                copy.start = counter < 2 ? 1 : counter;
                lists.definitions[position].levels[k] = copy;
            }
        }
        lists.definitions[position].levels[ilvl] = level;
        if (bullet && !forStyle) {
            lists.bulletDefinitions.push_back(position);
            lists.bulletLevels.emplace(KeyOf(level, 0), position);
        }
    }

    walk_.numId = numId;
    walk_.ilvl = ilvl;
    if (forStyle) {
        NamedRecord& named = Top().document_.namedRecords[context.styleIndex - 1];
        named.numId = numId;
        named.ilvl = ilvl;
        ResetListCounters();
    } else if (!bullet) {
        for (std::uint32_t k = ilvl; k < kListLevelCount; ++k) {
            counters.restartPending[k] = false;
            counters.numIdInForce[k] = numId;
        }
        for (std::uint32_t k = counters.deepest + 1; k < ilvl; ++k)
            counters.restartPending[k] = true;
        counters.deepest = ilvl;
    }
}

// ---- The numbering part ----

namespace {

struct LevelWriter
{
    const CFStringPool& pool;
    const std::vector<ExportFontRecord>& fonts;
    const std::vector<NamedRecord>& styles;

    void Write(CFXmlNode& parent, const ExportListDefinition& definition, std::uint32_t ilvl,
               const ExportListLevel& level) const;
};

void LevelWriter::Write(CFXmlNode& parent, const ExportListDefinition& definition, std::uint32_t ilvl,
                        const ExportListLevel& level) const
{
    const bool fromHost = level.IsSet();
    const bool bullets = HasFlag(definition.flags, ListDefinitionFlag::Bullets);
    CFXmlNode& lvl = AddW(parent, ElementId::lvl);
    SetWInt(lvl, AttributeId::ilvl, static_cast<std::int32_t>(ilvl));

    std::uint32_t start = 1;
    if (fromHost && !bullets && level.start != 0)
        start = level.start;
    SetWInt(AddW(lvl, ElementId::start), AttributeId::val,
            static_cast<std::int32_t>(std::min<std::uint32_t>(start, INT32_MAX)));
    AddWVal(lvl, ElementId::numFmt, NumFmtFromHostType(level.listKind));
    if (level.styleIndex != 0 && level.styleIndex <= styles.size()) {
        const std::u16string& id = styles[level.styleIndex - 1].styleId;
        if (!id.empty())
            AddWVal(lvl, ElementId::pStyle, id);
    }
    const std::uint8_t suffix = fromHost ? level.suffixCode : static_cast<std::uint8_t>(ListSuffix::Tab);
    SetWVal(AddW(lvl, ElementId::suff), SuffixOf(suffix));
    AddWVal(lvl, ElementId::lvlText, LevelTextOf(definition, ilvl, level, pool));

    if (level.leftIndent != 0 || level.firstLine != 0) {
        CFXmlNode& pPr = AddW(lvl, ElementId::pPr);
        // The tab after a hanging number stands at the text's indent; w:tabs comes before w:ind.
        if (level.firstLine < 0 && level.leftIndent != 0 && IsTabSuffix(suffix)) {
            CFXmlNode& tab = AddW(AddW(pPr, ElementId::tabs), ElementId::tab);
            SetWVal(tab, TabStopType::num);
            SetWInt(tab, AttributeId::pos, level.leftIndent);
        }
        CFXmlNode& ind = AddW(pPr, ElementId::ind);
        SetWInt(ind, AttributeId::left, level.leftIndent);
        if (level.firstLine < 0)
            SetWInt(ind, AttributeId::hanging, -level.firstLine);
        else
            SetWInt(ind, AttributeId::firstLine, level.firstLine);
    }

    if (!fromHost)
        return;
    CFXmlNode& rPr = AddW(lvl, ElementId::rPr);
    if (level.fontIndex != 0 && level.fontIndex <= fonts.size()) {
        const std::u16string_view face = fonts[level.fontIndex - 1].FaceName();
        CFXmlNode& rFonts = AddW(rPr, ElementId::rFonts);
        rFonts.SetAttributeStringNs(AttributeId::hint, NamespaceId::WordMain, NameOf(FontHint::default_));
        SetW(rFonts, AttributeId::ascii, face);
        SetW(rFonts, AttributeId::hAnsi, face);
        SetW(rFonts, AttributeId::eastAsia, face);
    }
    SetWVal(AddW(rPr, ElementId::b), OnOff(level.weight >= kWeightBold));
    SetWVal(AddW(rPr, ElementId::i), OnOff(!bullets && level.italic != 0));
    SetWVal(AddW(rPr, ElementId::strike), OnOff(!bullets && level.strikeOut != 0));
    AddWVal(rPr, ElementId::color, ColorToHex(level.textColor));
    SetWInt(AddW(rPr, ElementId::position), AttributeId::val, 0);
    if (level.size > 0)
        SetWInt(AddW(rPr, ElementId::sz), AttributeId::val, level.size);
    SetWVal(AddW(rPr, ElementId::u), bullets ? UnderlineType::none : LevelUnderline(level.underline));
    WriteShading(rPr, level.backColor);
}

} // namespace

void CFExport::WriteNumbering()
{
    const ExportListState& lists = Lists();
    if (Package() == nullptr || lists.definitions.empty())
        return;
    CFXmlDocument* document = AddPart(u"/word/numbering.xml", ContentTypeIndex::Numbering, nullptr);
    if (document == nullptr)
        return;
    CFXmlNode& root = document->CreateRootPrefixed(ElementId::numbering, NamespaceId::WordMain);
    const LevelWriter writer{Top().run_.stringPool, Fonts().fonts, NamedRecords()};
    // A list of its own for every restart makes this part grow with the document: each definition
    // and instance is compressed once it is written.
    const bool streaming = StreamPart(*document);
    const auto writeFinished = [&] {
        if (streaming)
            WriteFinishedChildren(*document, root);
    };

    for (std::size_t p = 0; p < lists.definitions.size(); ++p) {
        const ExportListDefinition& definition = lists.definitions[p];
        writeFinished();
        CFXmlNode& abstractNum = AddW(root, ElementId::abstractNum);
        SetWInt(abstractNum, AttributeId::abstractNumId, static_cast<std::int32_t>(p));
        const bool multilevel = HasFlag(definition.flags, ListDefinitionFlag::Multilevel);
        SetWVal(AddW(abstractNum, ElementId::multiLevelType),
                multilevel ? MultiLevelType::multilevel : MultiLevelType::singleLevel);
        const std::uint32_t levels = multilevel ? kListLevelCount : 1;
        for (std::uint32_t k = 0; k < levels; ++k)
            writer.Write(abstractNum, definition, k, definition.levels[k]);
    }

    for (std::size_t q = 0; q < lists.instances.size(); ++q) {
        const ExportListInstance& instance = lists.instances[q];
        writeFinished();
        CFXmlNode& num = AddW(root, ElementId::num);
        SetWInt(num, AttributeId::numId, static_cast<std::int32_t>(q + 1));
        SetWInt(AddW(num, ElementId::abstractNumId), AttributeId::val,
                static_cast<std::int32_t>(instance.definition) - 1);
        const ExportListDefinition& definition = lists.definitions[instance.definition - 1];
        for (std::uint32_t k = 0; k < instance.overrides.size(); ++k) {
            if (!instance.overrides[k].IsSet())
                continue;
            CFXmlNode& lvlOverride = AddW(num, ElementId::lvlOverride);
            SetWInt(lvlOverride, AttributeId::ilvl, static_cast<std::int32_t>(k));
            writer.Write(lvlOverride, definition, k, instance.overrides[k]);
        }
    }
    root.Close();
}
