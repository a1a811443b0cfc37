// The body of /word/document.xml and the walk that every story goes through: its text blocks,
// paragraphs, runs and characters, and where sections end.
#include "export/cf_export.h"
#include "export/run_properties.h"
#include "export/xml_writing.h"

#include "frame/error.h"

#include <algorithm>
#include <array>

namespace {

// What a character below U+0020 becomes in the document.
enum class ControlRole : std::uint8_t
{
    Drop,
    Object,     // anchors an inline object
    Tab,        // stays inside w:t
    Break,      // w:br of the given type
    SoftHyphen, // w:softHyphen
};

struct ControlChar
{
    ControlRole role = ControlRole::Drop;
    BreakType breakType = BreakType::textWrapping;
};

constexpr std::array<ControlChar, 32> MakeControlTable()
{
    std::array<ControlChar, 32> table{};
    table[0x01] = {ControlRole::Object};
    table[0x09] = {ControlRole::Tab};
    table[0x0B] = {ControlRole::Break, BreakType::textWrapping};
    table[0x0C] = {ControlRole::Break, BreakType::page};
    table[0x0E] = {ControlRole::Break, BreakType::column};
    table[0x1E] = {ControlRole::SoftHyphen};
    table[0x1F] = {ControlRole::SoftHyphen};
    return table;
}
constexpr std::array<ControlChar, 32> kControlChars = MakeControlTable();

// A character that only joins the pending text.
constexpr bool IsPlainText(char16_t c)
{
    return c >= kControlChars.size() || kControlChars[c].role == ControlRole::Tab;
}

// The namespaces that the root of every story part declares besides its own.
constexpr NamespaceId kStoryNamespaces[] = {NamespaceId::Relationships, NamespaceId::WordDrawing,
                                            NamespaceId::Vml, NamespaceId::Office, NamespaceId::OfficeWord};

// The open mark's id while it is a bookmark of an earlier block that no run of this block carries:
// run mark ids are 16-bit, so the first run ends it.
constexpr std::uint32_t kMarkOfEarlierBlock = 0x10000;

// The room the pending text of a paragraph needs at most: a block's positions are 16-bit.
constexpr std::size_t kPendingTextRoom = 65536;

// The style index that an entry's extension names, when it names a named record.
std::uint32_t StyleIndexOf(std::uint16_t extensionIndex, std::size_t namedCount)
{
    return extensionIndex >= 1 && extensionIndex <= namedCount ? extensionIndex : 1;
}

} // namespace

// The state of one block of the walk.
struct CFExport::BlockWalk
{
    CFXmlNode& parent;    // the walk's parent: w:body, w:hdr, w:ftr or a frame's element
    CFXmlNode* container; // the parent, or a table cell while a table is written
    std::uint32_t storyKind = 0;
    TextRange range;
    const CFTextBlock& block;
    std::u16string_view text;       // the block's characters and its final paragraph mark
    bool last = false;              // no block follows
    std::size_t paragraphCount = 0; // the paragraphs written

    std::uint32_t position = 1;     // the next character
    std::uint32_t runIndex = 0;     // the next run to select
    std::uint32_t nextRunStart = 0; // where the next run takes over
    std::uint32_t nextTableStart = kNoTextPosition;

    // Section references of the block, in the main text only.
    std::span<const SectionRefRecord> refs;
    std::size_t refIndex = 0;
    std::uint32_t nextRefAt = kNoTextPosition;  // where the next reference applies
    std::uint32_t sectionEnd = kNoTextPosition; // the paragraph end at which the current section ends
};

// The state of one paragraph of the walk.
struct CFExport::ParagraphWalk
{
    std::uint32_t index = 0;
    std::uint32_t end = 0; // the paragraph mark, or the table start at which it was cut
    bool cut = false;
    bool continuation = false; // the rest of a paragraph cut at a table start
    bool runStartsApply = true;
    CFXmlNode* p = nullptr;
    CFXmlNode* pPr = nullptr;
};

CFXmlNode& CFExport::CreateStoryRoot(CFXmlDocument& document, ElementId element)
{
    return document.CreateRootPrefixed(element, NamespaceId::WordMain, kStoryNamespaces);
}

// ---- The document ----

void CFExport::WriteSettings()
{
    // Word and LibreOffice show w:background only when the settings ask for it.
    if (run_.parent != nullptr || document_.settings.page.pageColour == kNoPageColour)
        return;
    CFXmlDocument* document = AddPart(u"/word/settings.xml", ContentTypeIndex::Settings, nullptr);
    if (document == nullptr)
        return;
    CFXmlNode& root = document->CreateRootPrefixed(ElementId::settings, NamespaceId::WordMain);
    AddW(root, ElementId::displayBackgroundShape);
    root.Close();
}

void CFExport::WriteDocument(CFXmlNode* node, std::uint32_t storyKind)
{
    CFXmlNode* root = nullptr;
    CFXmlNode* parent = node;
    if (node == nullptr) {
        if (run_.parent != nullptr || run_.document == nullptr)
            return;
        root = &CreateStoryRoot(*run_.document, ElementId::document);
        const std::uint32_t colour = document_.settings.page.pageColour;
        if (colour != kNoPageColour)
            SetW(AddW(*root, ElementId::background), AttributeId::color, ColorToHex(colour));
        parent = &AddW(*root, ElementId::body);
        // The body of a large document is the largest thing the export makes: it is not held whole.
        if (StreamPart(*run_.document))
            run_.streamedBody = parent;
    }
    ResetListCounters();
    if (run_.header.blockCount == 0)
        ThrowGeneralError();
    // A frame's stream has not been walked before: its blocks must start inside it.
    if (run_.header.headerLength > run_.stream.size())
        ThrowGeneralError();
    walk_.sections = {};
    walk_.blocks.Start(run_.stream.subspan(run_.header.headerLength), run_.header.blockCount);
    WriteTextRange(*parent, storyKind, kWholeStory);
    if (root != nullptr) {
        run_.streamedBody = nullptr;
        root->Close();
    }
}

void CFExport::WriteFinishedBody(const BlockWalk& walk)
{
    if (walk.container != &walk.parent || &walk.parent != run_.streamedBody)
        return;
    WriteFinishedChildren(*run_.document, walk.parent);
}

void CFExport::WriteTextRange(CFXmlNode& parent, std::uint32_t storyKind, TextRange range)
{
    // A story's text takes two bytes of its stream a character, so a small story, such as a text
    // box's, needs less room.
    walk_.pending.reserve(std::min(kPendingTextRoom, run_.stream.size() / 2 + 1));
    while (walk_.blocks.HasNext()) {
        walk_.blocks.NextTextBlock(true);
        WriteBlock(parent, storyKind, range);
    }
}

void CFExport::WriteBlock(CFXmlNode& parent, std::uint32_t storyKind, TextRange range)
{
    const CFTextBlock& block = walk_.blocks.Current();
    MapHostFonts();
    SetFlag(ExportFlag::InTableCell, false);
    BeginBlockTables();
    CollectMarks();
    // A bookmark still open goes on in this block's first run, under this block's id for it; when
    // that run is no part of it (after a block that held only its closing paragraph), the run's
    // own mark begins and the bookmark ends before it.
    if (walk_.openMarkId != 0) {
        const bool goesOn = BookmarkGoesOnIn(&block);
        walk_.openMarkId = goesOn ? std::uint32_t{block.Runs()[0].markId} : kMarkOfEarlierBlock;
        if (goesOn)
            walk_.openMarkKind = block.Runs()[0].markKind;
    }

    BlockWalk walk{parent, &parent, storyKind, range, block};
    walk.text = block.Text();
    walk.last = !walk_.blocks.HasNext();
    // A block that another follows ends with a closing paragraph, which is not written.
    const std::size_t paragraphs = block.Paragraphs().size();
    walk.paragraphCount = walk.last ? paragraphs : paragraphs - 1;
    walk.nextRunStart = block.Runs()[0].start;
    walk.nextTableStart = NextTableStart();

    const bool mainText = run_.mode == ExportMode::MainText;
    if (mainText) {
        SectionCursor& sections = walk_.sections;
        if (sections.blocksSeen++ == 0) {
            // A stream without section references (or older than the references) has one section.
            sections.followReferences = run_.version >= kListsVersion && !block.SectionRefs().empty();
            if (!sections.followReferences)
                BeginSection(1);
        }
        if (sections.followReferences) {
            walk.refs = block.SectionRefs();
            walk.nextRefAt = walk.refs.empty() ? kNoTextPosition : 1;
        }
    }

    for (std::size_t i = 0; i < walk.paragraphCount; ++i) {
        ParagraphWalk paragraph;
        paragraph.index = static_cast<std::uint32_t>(i);
        WriteParagraph(walk, paragraph);
    }
    // References that apply at the closing paragraph begin their sections all the same.
    while (walk.refIndex < walk.refs.size())
        TakeSectionRef(walk);

    // The last section's properties close the body.
    if (mainText && walk.last)
        WriteSectionProperties(&parent, static_cast<std::uint32_t>(sections_.records.size()));
    fonts_.blockMap.clear();
}

// ---- Sections ----

void CFExport::BeginSection(std::uint32_t section)
{
    if (section == 0 || section > sections_.entries.size())
        ThrowGeneralError();
    SectionCursor& cursor = walk_.sections;
    if (++cursor.sectionsBegun > sections_.records.size())
        ThrowGeneralError();
    cursor.section = section;
    CopySectionEntry(walk_.currentSection, sections_.entries[section - 1]);
}

void CFExport::TakeSectionRef(BlockWalk& walk)
{
    // Every reference of a block but its first begins a section, even one that names the section
    // before it again; the first goes on with the section that the block before ended with.
    const bool first = walk.refIndex == 0;
    const SectionRefRecord& ref = walk.refs[walk.refIndex++];
    const bool more = walk.refIndex < walk.refs.size();
    walk.nextRefAt = more ? std::uint32_t{ref.last} + 1 : kNoTextPosition;
    if (ref.section != walk_.sections.section || !first)
        BeginSection(ref.section);

    // A section ends where its reference ends; the block's last reference may go on in the next
    // block, and otherwise ends at the last paragraph written when it runs past it.
    bool continues = false;
    walk.sectionEnd = ref.last;
    if (!more && !walk.last) {
        const CFTextBlock* next = walk_.blocks.PeekNext();
        continues =
            next != nullptr && !next->SectionRefs().empty() && next->SectionRefs()[0].section == ref.section;
        if (walk.paragraphCount != 0)
            walk.sectionEnd = std::min<std::uint32_t>(walk.sectionEnd,
                                                      walk.block.Paragraphs()[walk.paragraphCount - 1].end);
    }
    if (continues)
        walk.sectionEnd = kNoTextPosition;
}

// ---- Paragraphs ----

bool CFExport::SelectParagraph(std::uint32_t index)
{
    const CFTextBlock& block = walk_.blocks.Current();
    walk_.paragraph = block.Paragraphs()[index];
    walk_.paragraphIndex = index;
    const auto& named = NamedRecords();
    if (named.empty()) {
        walk_.paragraphStyleIndex = 0;
        return false;
    }
    const auto extensions = block.ParagraphExtensions();
    walk_.paragraphStyleIndex =
        StyleIndexOf(extensions.empty() ? 0 : extensions[index].styleIndex.Get(), named.size());
    walk_.paragraphStyle = &named[walk_.paragraphStyleIndex - 1];
    return true;
}

void CFExport::SelectRunFormat(std::uint32_t index)
{
    const CFTextBlock& block = walk_.blocks.Current();
    walk_.run = block.Runs()[index];
    const auto& named = NamedRecords();
    if (named.empty()) {
        walk_.runStyleIndex = 0;
        walk_.runStyle = nullptr;
    } else {
        const auto extensions = block.RunExtensions();
        walk_.runStyleIndex =
            StyleIndexOf(extensions.empty() ? 0 : extensions[index].styleIndex.Get(), named.size());
        walk_.runStyle = &named[walk_.runStyleIndex - 1];
    }
    // The format is taken whether or not the stream has styles; a block without extensions has
    // no face names beyond the 8-bit ones, whatever an earlier block had.
    const std::uint32_t format = walk_.run.charFormatIndex;
    const auto formats = block.CharFormats();
    if (format == 0 || format > formats.size())
        ThrowGeneralError();
    walk_.charFormat = formats[format - 1];
    const auto extensions = block.CharFormatExtensions();
    walk_.charExtension = extensions.empty() ? CharFormatExtension{} : extensions[format - 1];
}

void CFExport::WriteParagraph(BlockWalk& walk, ParagraphWalk& paragraph)
{
    const CFTextBlock& block = walk.block;
    for (;;) {
        WriteFinishedBody(walk);
        while (walk.refIndex < walk.refs.size() && walk.nextRefAt <= walk.position)
            TakeSectionRef(walk);
        walk_.pending.clear();
        SelectParagraph(paragraph.index);
        paragraph.end = walk_.paragraph.end;
        if (paragraph.end > walk.text.size())
            ThrowGeneralError();

        // A table that starts inside the paragraph cuts it there; one that starts here opens.
        paragraph.cut = false;
        if (walk.nextTableStart > walk_.paragraph.start && walk.nextTableStart <= paragraph.end &&
            walk.nextTableStart != walk.position) {
            paragraph.end = walk.nextTableStart;
            paragraph.cut = true;
        } else {
            WriteTable(walk.container, walk.position);
            walk.nextTableStart = NextTableStart();
        }

        const std::uint32_t formatIndex = walk_.paragraph.paraFormatIndex;
        const auto formats = block.ParaFormats();
        if (formatIndex == 0 || formatIndex > formats.size())
            ThrowGeneralError();
        walk_.paraFormat = NormalisedParaFormat(formats[formatIndex - 1]);
        walk_.numId = 0;
        walk_.ilvl = 0;

        walk_.paraExtension = {};
        walk_.paraExtension.list.listKind = static_cast<std::uint16_t>(ListKind::None);
        if (const auto extensions = block.ParaFormatExtensions(); !extensions.empty()) {
            walk_.paraExtension = extensions[formatIndex - 1];
            if (walk_.paraExtension.list.listKind >= static_cast<std::uint16_t>(ListKind::Bullet)) {
                if (paragraph.continuation) {
                    // The rest of a paragraph behind a table is no new list item.
                    walk_.paraExtension.list.listKind = static_cast<std::uint16_t>(ListKind::None);
                    if (walk_.paraFormat.firstLine < 0)
                        walk_.paraFormat.firstLine = 0;
                } else {
                    const auto runs = static_cast<std::uint32_t>(block.Runs().size());
                    const std::uint32_t current =
                        walk.position == walk.nextRunStart ? walk.runIndex : walk.runIndex - 1;
                    GetListId(std::min(current, runs - 1));
                }
            }
        }

        paragraph.p = &AddW(*walk.container, ElementId::p);
        paragraph.pPr = &AddW(*paragraph.p, ElementId::pPr);
        if (walk_.paragraphStyle != nullptr)
            AddWVal(*paragraph.pPr, ElementId::pStyle, walk_.paragraphStyle->styleId);
        WriteParagraphProperties(paragraph.pPr, nullptr);

        if (walk.storyKind == static_cast<std::uint32_t>(ExportStoryKind::MainText) &&
            run_.parent == nullptr && HasBackgroundFrame())
            WriteBackgroundFrame(*paragraph.p);
        WriteParagraphStartObjects(*paragraph.p, walk.storyKind, walk_.paragraph.start, walk.range);

        WriteCharacters(walk, paragraph);
        EndParagraph(walk, paragraph);
        if (!paragraph.cut)
            return;
        // The rest of the paragraph follows the table, from the table's start.
        walk.position = paragraph.end;
        paragraph.continuation = true;
    }
}

void CFExport::WriteCharacters(BlockWalk& walk, ParagraphWalk& paragraph)
{
    // Characters from the current position up to the paragraph's end; its mark is no text.
    if (paragraph.end < walk.position)
        return;
    const auto runs = walk.block.Runs();
    std::u16string& pending = walk_.pending;
    CFXmlNode& p = *paragraph.p;
    // The open mark ends where the current run's mark differs, and the run's mark begins.
    const auto followRunMark = [&] {
        if (walk_.run.markId == walk_.openMarkId)
            return;
        if (walk_.openMarkId != 0)
            EndMark(p);
        walk_.openMarkId = walk_.run.markId;
        walk_.openMarkKind = walk_.run.markKind;
        if (walk_.openMarkId != 0)
            BeginMark(p);
    };
    // The plain characters that follow one up to the next run, cell or table boundary and the
    // paragraph's end join the pending text together: nothing else happens between them.
    const auto takePlainText = [&] {
        std::uint32_t stop = std::min(paragraph.end, TableCellsQuietUntil());
        if (paragraph.runStartsApply && walk.nextRunStart >= walk.position)
            stop = std::min(stop, walk.nextRunStart);
        const std::uint32_t from = walk.position;
        while (walk.position < stop && IsPlainText(walk.text[walk.position - 1]))
            ++walk.position;
        pending.append(walk.text.substr(from - 1, walk.position - from));
    };
    for (;;) {
        while (paragraph.runStartsApply && walk.position == walk.nextRunStart) {
            if (paragraph.cut && walk.position == paragraph.end)
                break;
            // Once the runs are used up the last one goes on; the position stays where it is.
            if (walk.runIndex >= runs.size()) {
                paragraph.runStartsApply = false;
                break;
            }
            FlushText(&p, pending, nullptr);
            SelectRunFormat(walk.runIndex++);
            walk.nextRunStart = std::uint32_t{walk_.run.start} + walk_.run.length;
            followRunMark();
        }
        AdvanceTableCell(walk.container, walk.position);
        walk.nextTableStart = NextTableStart();

        const char16_t c = walk.text[walk.position - 1];
        ++walk.position;
        if (walk.position > paragraph.end)
            return;
        // A run that goes on from the paragraph before brings its mark back with its first character.
        if (walk.runIndex != 0)
            followRunMark();

        if (HasFlag(run_.flags, ExportFlag::FieldResultHidden)) {
            if (c < kControlChars.size() && kControlChars[c].role == ControlRole::Object)
                NextObject(walk.storyKind);
            continue;
        }
        if (IsPlainText(c)) {
            pending.push_back(c);
            takePlainText();
            continue;
        }
        switch (kControlChars[c].role) {
        case ControlRole::Drop:
        case ControlRole::Tab:
            break;
        case ControlRole::Object:
            FlushText(&p, pending, nullptr);
            WriteAnchoredObject(p, walk.storyKind, false);
            break;
        case ControlRole::Break:
            WriteBreak(p, pending, ElementId::br, kControlChars[c].breakType);
            break;
        case ControlRole::SoftHyphen:
            WriteBreak(p, pending, ElementId::softHyphen, BreakType::textWrapping);
            break;
        }
    }
}

void CFExport::WriteBreak(CFXmlNode& paragraph, std::u16string& pending, ElementId element, BreakType type)
{
    // The break joins the run of the text before it; with no text before it, it has a run of its own.
    CFXmlNode* run = nullptr;
    FlushText(&paragraph, pending, &run);
    if (run == nullptr)
        run = &OpenRun(paragraph);
    CFXmlNode& mark = AddW(*run, element);
    if (element == ElementId::br)
        SetW(mark, AttributeId::type, NameOf(type));
}

void CFExport::EndParagraph(BlockWalk& walk, ParagraphWalk& paragraph)
{
    CFXmlNode* p = paragraph.p;
    CFXmlNode* pPr = paragraph.pPr;
    CFXmlNode* sectionTarget = nullptr;
    bool markSize = false;

    const bool sectionEnds = run_.mode == ExportMode::MainText && walk.sectionEnd != kNoTextPosition &&
                             paragraph.end >= walk.sectionEnd;
    if (sectionEnds) {
        walk.sectionEnd = kNoTextPosition;
        const bool inCell = walk.container != &walk.parent;
        // A section that ends with no text pending, after content such as a break, ends in a
        // paragraph of its own, which carries the size of the text before it and, but for the last
        // section, the section. An empty paragraph carries them itself: a further one would come
        // back from the import as one more paragraph, and the document would grow with every
        // round trip.
        if (walk_.pending.empty() && !inCell && p->HasChildBesides(*pPr)) {
            p = &AddW(walk.parent, ElementId::p);
            pPr = &AddW(*p, ElementId::pPr);
            // Its properties are measured against the paragraph style, so it names that style. It
            // is no list item: a number of its own would move every number after it.
            if (walk_.paragraphStyle != nullptr)
                AddWVal(*pPr, ElementId::pStyle, walk_.paragraphStyle->styleId);
            walk_.numId = 0;
            walk_.ilvl = 0;
            WriteParagraphProperties(pPr, nullptr);
            markSize = true;
        }
        // The last section's properties close the body instead.
        const bool lastSection = walk_.sections.sectionsBegun >= sections_.records.size();
        if (!lastSection)
            sectionTarget = inCell ? &AddW(AddW(walk.parent, ElementId::p), ElementId::pPr) : pPr;
    }

    FlushText(p, walk_.pending, nullptr);
    // A bookmark whose runs go on into the next paragraph written stays open there: bookmarks may
    // span paragraphs, and one start with one end keeps the whole range. Any other mark ends with
    // its paragraph and begins again where its runs go on.
    const auto bookmarkGoesOn = [&] {
        if (walk_.openMarkKind != static_cast<std::uint8_t>(MarkKind::Bookmark) || !marks_.openBookmark)
            return false;
        if (!paragraph.cut && paragraph.index + 1 >= walk.paragraphCount)
            return !walk.last && BookmarkGoesOnIn(walk_.blocks.PeekNext());
        // The next character written: the table's first after a cut, else the next paragraph's.
        const std::uint32_t next = paragraph.cut ? paragraph.end : walk.position;
        const auto runs = walk.block.Runs();
        if (next != walk.nextRunStart || walk.runIndex >= runs.size())
            return true; // the current run goes on
        const RunRecord& following = runs[walk.runIndex];
        return following.markId == walk_.openMarkId && following.markKind == walk_.openMarkKind;
    };
    if (walk_.openMarkId != 0 && !bookmarkGoesOn()) {
        EndMark(*p);
        walk_.openMarkId = 0;
        walk_.openMarkKind = 0;
    }
    // The paragraph mark's properties stand before the section properties.
    WriteParagraphMarkProperties(*pPr, markSize);
    if (sectionTarget != nullptr)
        WriteSectionProperties(sectionTarget, walk_.sections.sectionsBegun);
}

// ---- Runs ----

CFXmlNode& CFExport::OpenRun(CFXmlNode& paragraph)
{
    CFXmlNode& run = AddW(paragraph, ElementId::r);
    CFXmlNode& rPr = AddW(run, ElementId::rPr);
    WriteRunProperties(&rPr, walk_.charFormat, &walk_.charExtension, nullptr, nullptr);
    if (!rPr.HasChildren())
        rPr.DropIfEmpty();
    return run;
}

bool CFExport::FlushText(CFXmlNode* paragraph, std::u16string& pending, CFXmlNode** run)
{
    if (run != nullptr)
        *run = nullptr;
    if (paragraph == nullptr)
        return false;
    if (pending.empty())
        return true;
    CFXmlNode& made = OpenRun(*paragraph);
    CFXmlNode& text = AddW(made, ElementId::t);
    text.SetAttributeStringNs(AttributeId::space, NamespaceId::Xml, u"preserve");
    text.SetText(pending);
    pending.clear();
    if (run != nullptr)
        *run = &made;
    return true;
}
