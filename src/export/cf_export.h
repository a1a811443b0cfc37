// CFExport: converts one host document stream into one DOCX package.
//
// Operations are grouped by topic; the state of each topic is a small struct declared in that
// topic's header, and each topic's operations are defined in that topic's own source file.
#pragma once

#include "export/document.h"
#include "export/drawings/objects.h"
#include "export/fields/mark_state.h"
#include "export/properties.h"
#include "export/run_state.h"
#include "export/sections.h"
#include "export/styles/numbering.h"
#include "export/tables/table_writer.h"
#include "frame/guard.h"
#include "package/opc/package.h"
#include "package/xml/xml_document.h"
#include "platform/memory.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

class CFExport
{
public:
    // ---- Construction and the run sequence (cf_export.cpp) ----

    // The five arguments of QZ_Export. Raises only std::bad_alloc; every check of the arguments
    // is made by the run.
    CFExport(platform::MemoryHandle hostStream, platform::FileHandle outputFile,
             platform::MemoryHandle* outputGlobal, void* options, std::uint32_t* outputSize);
    // A sub-exporter that writes the story of a text frame into an element of its parent's
    // document; it shares the parent's package, font table and named records.
    CFExport(CFExport& parent, const ExportFrameStream* subStream);
    ~CFExport();
    CFExport(const CFExport&) = delete;
    CFExport& operator=(const CFExport&) = delete;

    // The whole export of the main exporter; every failure raises CFError (or std::bad_alloc).
    // After success the package is in the output file or in a new memory handle stored through
    // the output handle address, and its size is stored through the size address.
    void Run();
    // A sub-exporter's run: the frame's story into `node`.
    void RunSub(CFXmlNode* node, std::uint32_t frameKind);

    // A new part and its relationship (from the package or from the document part, by content
    // type); null when the content type has no place in the table or there is no package.
    CFXmlDocument* AddPart(std::u16string_view name, ContentTypeIndex type, CFRelationship** relationship);
    // A part of AddPart that is written while it is built (CFXmlDocument::StartStream); false when
    // the document is no part's.
    static bool StreamPart(CFXmlDocument& document);
    // CFXmlDocument::WriteFinishedChildren of a streaming part; a failure to compress ends the
    // conversion (OutOfMemory when for want of memory).
    static void WriteFinishedChildren(CFXmlDocument& document, CFXmlNode& container);
    // The string-pool number of a one-character string.
    std::uint32_t InternChar(char16_t c);

    std::uint32_t Flags() const { return run_.flags; }
    void SetFlag(ExportFlag flag, bool on);
    ExportMode Mode() const { return run_.mode; }
    std::uint32_t Version() const { return run_.version; }
    // The exporter that owns the package, the font table and the named records.
    CFExport& Top();
    const CFExport& Top() const;
    CFPackage* Package() { return Top().run_.package.get(); }
    CFPackagePart* DocumentPart() { return Top().run_.documentPart; }

    // ---- Document and text range writer (document.cpp) ----

    // The root of /word/document.xml with its body (no node), or a sub-exporter's story into the
    // node given; then the whole story.
    void WriteDocument(CFXmlNode* node, std::uint32_t storyKind);
    // /word/settings.xml, only to have the page colour shown where the document has one.
    void WriteSettings();
    // Every block left in the walk, into `parent`. The range selects the story's objects.
    void WriteTextRange(CFXmlNode& parent, std::uint32_t storyKind, TextRange range);
    // Loads the paragraph entry and picks its style record; false when there are no named records.
    bool SelectParagraph(std::uint32_t index);
    // Loads the run entry, its style record and its character format.
    void SelectRunFormat(std::uint32_t index);
    // A w:r with the current run properties (an empty w:rPr is left out).
    CFXmlNode& OpenRun(CFXmlNode& paragraph);
    // The pending text as a w:r holding a w:t that keeps its spaces; the text is cleared. `run`
    // receives the run made, or null when nothing was pending.
    bool FlushText(CFXmlNode* paragraph, std::u16string& pending, CFXmlNode** run);
    static void CopySectionEntry(HostSectionEntry& target, const HostSectionEntry& source)
    {
        target = source;
    }

    const TextWalkState& Walk() const { return walk_; }
    const ExportDocumentState& DocumentValues() const { return Top().document_; }
    const std::vector<NamedRecord>& NamedRecords() { return Top().document_.namedRecords; }

    // ---- Sections, headers and footers (sections.cpp) ----

    // The page-number start and style of every record, from the first page-number marks of its
    // stories.
    void ResolveHeaderFooterRefs();
    // The page-number start and style that the block's first page-number mark carries.
    PageNumbering FindHostRecordById(std::span<const std::uint8_t> block);
    // Every header and footer part, with its relationship from the document.
    void WriteHeadersFooters();
    // A w:sectPr for the section of record `number` (1-based); false without a node or when the
    // number is beyond the records.
    bool WriteSectionProperties(CFXmlNode* node, std::uint32_t number);

    const SectionState& Sections() const { return sections_; }

    // ---- Document properties and font table (properties.cpp) ----

    void WriteCoreProperties();
    void WriteAppProperties();
    void WriteFontTable();
    // The font's 1-based index in the font table, entering it when new; 0 for an empty face name.
    std::uint32_t FindOrAddFont(const ExportFontRecord& candidate);
    std::uint32_t AddFontByName(std::u16string_view face, std::uint8_t pitchAndFamily, std::uint8_t charset);
    std::uint32_t AddHostFont(const CharFormat& format, const CharFormatExtension* extension);
    // The font index of every character format of the current block.
    void MapHostFonts();
    // The font index of a character format of the current block (1-based); raises 9 outside the map.
    std::uint32_t BlockFontIndex(std::uint32_t charFormatIndex) const;

    const FontTableState& Fonts() { return Top().fonts_; }

    // ---- Run and paragraph properties (run_properties.cpp) ----

    // The children of w:rPr that differ from the base: `style` is the style being written (null
    // for a run of the text), `base` its base; without either, the text's paragraph style is
    // the base. False only without a node.
    bool WriteRunProperties(CFXmlNode* rPr, const CharFormat& format, const CharFormatExtension* extension,
                            const NamedRecord* style, const NamedRecord* base);
    // The children of w:pPr for the current paragraph format and list, as differences from the
    // base (null: the text's paragraph style). False only without a node.
    bool WriteParagraphProperties(CFXmlNode* pPr, const NamedRecord* base);
    // The paragraph mark's w:rPr inside `pPr`; `forceSize` writes its w:sz even where the style
    // has the same size (the paragraph that carries a section break). Removed again when empty.
    void WriteParagraphMarkProperties(CFXmlNode& pPr, bool forceSize);
    void SetDefaultTabs(std::uint32_t width);

    // ---- Fields, bookmarks and hyperlinks (marks.cpp) ----

    // The current block's mark records, indexed by id and kind; raises 9 for a damaged record.
    void CollectMarks();
    // Begins the open mark (the walk's openMarkId and openMarkKind) in the paragraph.
    void BeginMark(CFXmlNode& paragraph);
    // Ends it: a bookmark's end, or a field's end run.
    void EndMark(CFXmlNode& paragraph);
    // Whether the open bookmark goes on in the block's first run.
    bool BookmarkGoesOnIn(const CFTextBlock* block) const;
    const ExportMarkState& Marks() const { return marks_; }

private:
    // A run holding a w:fldChar of the type; null for an end when no field is open.
    CFXmlNode* WriteFieldBegin(CFXmlNode& paragraph, FieldCharType which);
    void WriteFieldSeparate(CFXmlNode& paragraph);
    // A run holding the instruction between two spaces; false for an empty instruction.
    bool WriteInstrText(CFXmlNode& paragraph, std::u16string_view instruction);
    void WriteBookmarkStart(CFXmlNode& paragraph, const BlockMark& mark);
    void WriteHyperlinkField(CFXmlNode& paragraph, const BlockMark& mark);
    void WriteFieldMark(CFXmlNode& paragraph, const BlockMark& mark);
    void WriteFormField(CFXmlNode& paragraph, const BlockMark& mark);
    bool WriteFormFieldBegin(CFXmlNode& paragraph, std::u16string_view record);
    void WriteFfData(CFXmlNode& fldChar, std::u16string_view record);
    void WriteOtherField(CFXmlNode& paragraph, const BlockMark& mark);
    // The exporter that numbers bookmarks and keeps their names: the document's.
    ExportMarkState& DocumentMarks() { return Top().marks_; }

    ExportMarkState marks_;

public:
    // ---- Pictures and embedded objects (objects.cpp) ----

    void WriteMedia();
    // The story's next inline (or floating) object into the paragraph; false when none was written.
    bool WriteAnchoredObject(CFXmlNode& paragraph, std::uint32_t storyKind, bool floating);
    // Skips the story's next inline object.
    void NextObject(std::uint32_t storyKind);
    // The floating objects anchored at the paragraph's start.
    void WriteParagraphStartObjects(CFXmlNode& paragraph, std::uint32_t storyKind, std::uint32_t start,
                                    TextRange range);
    bool HasBackgroundFrame() const;
    void WriteBackgroundFrame(CFXmlNode& paragraph);
    void FreeObjects();
    const ExportObjectState& Objects() const { return objects_; }

private:
    // The block's inline items (or floating records) as records of `list`, with their parts. A
    // frame's own floating objects are not kept.
    void WriteMediaParts(const CFTextBlock& block, ExportObjectList& list, TextRange range, bool floating,
                         bool nested);
    // The record of one inline item or floating record, with its parts.
    void MakeObjectRecord(ExportObject& record, std::uint32_t kind, std::span<const std::uint8_t> payload,
                          bool nested);
    void MakePictureRecord(ExportObject& record, std::span<const std::uint8_t> payload);
    // A frame's settings record gives its insets, line and fill; only the page background may
    // lack one.
    void MakeFrameRecord(ExportObject& record, std::span<const std::uint8_t> payload, bool needsSettings);
    // The object part and its preview part of an archived embedded object.
    bool ConvertOleObject(std::span<const std::uint8_t> storage, ExportObject& record);
    void FindBackgroundFrame();
    // The list the walk takes its next record from.
    ExportObjectList& ObjectListOf(std::uint32_t storyKind, bool floating);
    ExportObjectCounters& ObjectCounters() { return Top().objects_.counters; }
    // The relationship from the part that holds `node` to a target, unless that part has one with
    // the id already; false when it cannot be made.
    bool EnsureRelationship(CFXmlNode& node, const CFUri& target, RelationshipType type, std::uint32_t id);

    bool WritePicture(CFXmlNode& paragraph, ExportObject& record);
    bool WriteOleObject(CFXmlNode& paragraph, ExportObject& record);
    // The v:textbox of a new text-box shape; null when nothing could be written.
    CFXmlNode* WriteTextBox(CFXmlNode& paragraph, ExportObject& record, std::uint32_t lineWidth,
                            std::uint32_t fillColour);
    void WriteFrameText(CFXmlNode& textBox, ExportObject& frame, std::uint32_t frameKind);
    void WriteOleShapetype(CFXmlNode& node);
    std::u16string MakeVmlStyle(const ExportObject& record, std::int32_t width, std::int32_t height,
                                std::int32_t x, std::int32_t y, bool textBox);
    void WriteOleFallbackBox(CFXmlNode& paragraph, ExportObject& record);

    ExportObjectState objects_;

public:
    // ---- Styles and numbering (styles/) ----

    // /word/styles.xml from the named records; also gives each record its id, normalised
    // paragraph format, font and list.
    void WriteStylesPart();
    // /word/numbering.xml, when lists were met.
    void WriteNumbering();
    void ResetListCounters();
    // Fills the list context from the current paragraph format and the run at which the
    // paragraph begins, then sets the current numId and ilvl.
    void GetListId(std::uint32_t firstRunIndex);

    // ---- Tables (tables/) ----

    // The table tree of the current block's top-level tables.
    void BeginBlockTables();
    // The start of the next table of the block, or kNoTextPosition.
    std::uint32_t NextTableStart() const;
    // Opens a table that starts at `position`; the container moves into its cells.
    void WriteTable(CFXmlNode*& container, std::uint32_t position);
    // Closes cells, rows and tables that end at `position`; the container moves out of them.
    // Only what was opened is closed.
    void AdvanceTableCell(CFXmlNode*& container, std::uint32_t position);
    // The first position at which AdvanceTableCell may change something, or kNoTextPosition.
    std::uint32_t TableCellsQuietUntil() const;
    void FreeTableTree();

private:
    // The w:tbl of the current node, and the w:tr and w:tc of its current cell.
    void OpenTableElement(CFXmlNode*& container, ExportTableNode& node);
    void OpenTableCell(CFXmlNode*& container, ExportTableNode& node, ExportTableCell& cell);
    // The in-cell flag and the cell's text width, from the innermost open cell.
    void UpdateCellState();

    ExportTableState tables_;

private:
    // ---- Properties and lists, inside ----

    // The run properties, with w:sz also where it equals the base's when `forceSize` is set.
    void WriteRunChildren(CFXmlNode& rPr, const CharFormat& format, const CharFormatExtension* extension,
                          const NamedRecord* style, const NamedRecord* base, bool forceSize);
    // Where a right tab at the right margin stands: the width of the text of the current cell
    // or section; never negative.
    std::int32_t TabTextWidth() const;
    // The list of the list context: sets the current numId and ilvl (and a style's).
    void NumberList(bool forStyle);
    ExportListState& Lists() { return Top().lists_; }

    void OpenHostStream();
    void TakeParentState(std::uint32_t frameKind);
    void ResetDocumentState();
    void ReadDocumentSettings();
    void ReadSectionHeaderFooters();
    void SavePackage();
    void DeliverOutput();

    // One block of the walk, and its parts.
    struct BlockWalk;
    struct ParagraphWalk;
    void WriteBlock(CFXmlNode& parent, std::uint32_t storyKind, TextRange range);
    // Begins the section of a section-table index: the next record, and its page values.
    void BeginSection(std::uint32_t section);
    // Takes the block's next section reference.
    void TakeSectionRef(BlockWalk& block);
    void WriteParagraph(BlockWalk& block, ParagraphWalk& paragraph);
    // Writes out the body's children so far when the walk stands at the body's level: nothing
    // written before a body-level paragraph or table changes again.
    void WriteFinishedBody(const BlockWalk& block);
    void WriteCharacters(BlockWalk& block, ParagraphWalk& paragraph);
    void WriteBreak(CFXmlNode& paragraph, std::u16string& pending, ElementId element, BreakType type);
    void EndParagraph(BlockWalk& block, ParagraphWalk& paragraph);
    // The root of a story part: w:document, w:hdr or w:ftr with the namespaces stories use.
    static CFXmlNode& CreateStoryRoot(CFXmlDocument& document, ElementId element);

    ExportRunState run_;
    ExportDocumentState document_;
    TextWalkState walk_;
    SectionState sections_;
    FontTableState fonts_;
    ExportListState lists_;  // a text frame's exporter uses its parent's
    ListWalkState listWalk_; // its own counters and list context
};

// The export inside the conversion guard: a new converter with the five arguments, then its run.
void RunExport(ConverterSlot& slot, platform::MemoryHandle hostStream, platform::FileHandle outputFile,
               platform::MemoryHandle* outputGlobal, void* options, std::uint32_t* outputSize);
