// /word/styles.xml: one w:style for each host style record, with its base, its following style
// and its properties written as differences from the base.
#include "export/cf_export.h"
#include "export/run_properties.h"
#include "export/xml_writing.h"

#include "frame/error.h"
#include "frame/text_utils.h"

#include <unordered_map>
#include <unordered_set>

namespace {

StyleType TypeOf(std::uint16_t kind)
{
    switch (static_cast<StyleKind>(kind)) {
    case StyleKind::Paragraph:
        return StyleType::paragraph;
    case StyleKind::Character:
        return StyleType::character;
    }
    ThrowGeneralError();
}

// The base of each style, 1-based (0 none): the record its properties are measured against and
// that the document names as w:basedOn. Ids are unique, so a base of the same name is named too.
std::vector<std::uint32_t> FindBases(const std::vector<NamedRecord>& records)
{
    const std::size_t count = records.size();
    std::vector<std::uint32_t> bases(count, 0);
    for (std::size_t i = 0; i < count; ++i) {
        const HostStyleRecord& record = *records[i].record;
        // basedOn is read as a signed number: 0 or below, or beyond the records, is the first style.
        const std::int32_t basedOn = static_cast<std::int16_t>(record.basedOn.Get());
        const bool implicit = basedOn <= 0 || static_cast<std::size_t>(basedOn) > count;
        const std::size_t candidate = implicit ? 0 : static_cast<std::size_t>(basedOn) - 1;
        if (candidate == i || records[candidate].record->kind != record.kind)
            continue;
        bases[i] = static_cast<std::uint32_t>(candidate + 1);
    }

    // A chain of bases that comes back to a style on it is a loop, which no reader can resolve:
    // the style that closes it is left without a base. Chains are followed from the first style
    // on, so a style that the host left without a base (and that is based on the first style)
    // is the one cut when the first style's own chain leads to it.
    enum class Visit : std::uint8_t
    {
        No,
        OnChain,
        Done
    };
    std::vector<Visit> visits(count, Visit::No);
    std::vector<std::size_t> chain;
    for (std::size_t start = 0; start < count; ++start) {
        chain.clear();
        std::size_t at = start;
        while (visits[at] == Visit::No) {
            visits[at] = Visit::OnChain;
            chain.push_back(at);
            if (bases[at] == 0)
                break;
            at = bases[at] - 1;
        }
        if (visits[at] == Visit::OnChain && bases[chain.back()] != 0)
            bases[chain.back()] = 0;
        for (const std::size_t done : chain)
            visits[done] = Visit::Done;
    }
    return bases;
}

} // namespace

const std::u16string& StyleNameByIndex(const std::vector<NamedRecord>& records, std::uint32_t index)
{
    if (records.empty())
        ThrowGeneralError();
    if (index == 0 || index > records.size())
        index = 1;
    return records[index - 1].styleId;
}

void AssignStyleIds(std::vector<NamedRecord>& records)
{
    // Names keep their records first, so that an id made up later never takes one of them.
    std::unordered_set<std::u16string> taken;
    std::vector<std::size_t> pending;
    for (std::size_t i = 0; i < records.size(); ++i) {
        NamedRecord& record = records[i];
        if (!record.name.empty() && taken.insert(record.name).second)
            record.styleId = record.name;
        else
            pending.push_back(i);
    }
    std::unordered_map<std::u16string, std::uint32_t> lastNumber;
    for (const std::size_t i : pending) {
        NamedRecord& record = records[i];
        const std::u16string stem = record.name.empty() ? std::u16string(u"Style") : record.name + u"_";
        std::uint32_t& number = lastNumber[stem];
        std::u16string id;
        do
            id = stem + UIntToWStr(++number);
        while (taken.count(id) != 0);
        taken.insert(id);
        record.styleId = std::move(id);
    }
}

void CFExport::WriteStylesPart()
{
    std::vector<NamedRecord>& records = document_.namedRecords;
    if (records.empty())
        return;
    // The text refers to styles by their ids, and measures its paragraphs against the styles'
    // formats, whether or not the part can be written.
    AssignStyleIds(records);
    for (NamedRecord& named : records)
        if (named.record->kind == static_cast<std::uint16_t>(StyleKind::Paragraph))
            named.paraFormat = NormalisedParaFormat(named.record->paraFormat);
    const std::vector<std::uint32_t> bases = FindBases(records);

    CFXmlDocument* document = AddPart(u"/word/styles.xml", ContentTypeIndex::Styles, nullptr);
    if (document == nullptr)
        return;
    CFXmlNode& root = document->CreateRootPrefixed(ElementId::styles, NamespaceId::WordMain);
    CFXmlNode& defaults =
        AddW(AddW(AddW(root, ElementId::docDefaults), ElementId::rPrDefault), ElementId::rPr);
    SetW(AddW(defaults, ElementId::rFonts), AttributeId::ascii, u"Arial");
    SetWInt(AddW(defaults, ElementId::sz), AttributeId::val, 24);
    AddW(root, ElementId::latentStyles);

    // Styles are no paragraphs of the text: nothing of the text's current paragraph applies.
    walk_.paragraphStyle = nullptr;
    run_.mode = ExportMode::Styles;
    for (std::size_t i = 0; i < records.size(); ++i) {
        NamedRecord& named = records[i];
        const HostStyleRecord& record = *named.record;
        const CharFormat charFormat = record.charFormat;
        const CharFormatExtension extension = record.charFormatExtension;
        const bool hasFace = extension.faceName[0] != 0;
        named.fontIndex = hasFace || charFormat.faceName8[0] != '\0'
                              ? AddHostFont(charFormat, hasFace ? &extension : nullptr)
                              : 0;

        const std::uint16_t kind = record.kind;
        const bool paragraph = kind == static_cast<std::uint16_t>(StyleKind::Paragraph);
        CFXmlNode& style = AddW(root, ElementId::style);
        SetW(style, AttributeId::type, NameOf(TypeOf(kind)));
        style.SetAttributeStringNs(AttributeId::styleId, NamespaceId::WordMain, named.styleId);
        if (i == 0)
            SetW(style, AttributeId::default_, u"1");
        AddWVal(style, ElementId::name, named.name);
        const NamedRecord* base = bases[i] != 0 ? &records[bases[i] - 1] : nullptr;
        if (base != nullptr)
            AddWVal(style, ElementId::basedOn, base->styleId);
        if (paragraph)
            AddWVal(style, ElementId::next,
                    record.next == 0 ? named.styleId : StyleNameByIndex(records, record.next));
        AddW(style, ElementId::qFormat);

        if (paragraph) {
            walk_.paraFormat = named.paraFormat;
            walk_.paraExtension = record.paraFormatExtension;
            walk_.numId = 0;
            walk_.ilvl = 0;
            if (walk_.paraExtension.list.listKind > static_cast<std::uint16_t>(ListKind::None)) {
                ListContext& context = listWalk_.context;
                context = {};
                context.style = &named;
                context.styleIndex = static_cast<std::uint32_t>(i + 1);
                context.paraFormat = named.paraFormat;
                context.list = record.paraFormatExtension.list;
                context.charFormat = charFormat;
                context.fontIndex = named.fontIndex;
                context.textColor = record.textColor;
                context.backColor = record.backColor;
                context.baselineOffset = record.baselineOffset;
                NumberList(true);
            }
            CFXmlNode& pPr = AddW(style, ElementId::pPr);
            WriteParagraphProperties(&pPr, base);
            if (!pPr.HasChildren())
                pPr.DropIfEmpty();
        }
        CFXmlNode& rPr = AddW(style, ElementId::rPr);
        WriteRunProperties(&rPr, charFormat, &extension, &named, base);
        if (!rPr.HasChildren())
            rPr.DropIfEmpty();
    }
    run_.mode = ExportMode::MainText;
    root.Close();
}
