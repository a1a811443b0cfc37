// CFImport: converts one DOCX package into one host document stream.
//
// The converter is one object per call. Its operations are grouped by topic below; the state of
// each topic is a small struct declared in that topic's header, and each topic's operations are
// defined in that topic's own source file. Element handlers are member functions without
// arguments that read the current element from the parse state.
#pragma once

#include "hoststream/document_settings.h"
#include "hoststream/story.h"
#include "import/attributes.h"
#include "import/capture.h"
#include "import/drawings/floating.h"
#include "import/drawings/items.h"
#include "import/fields/field_state.h"
#include "import/output.h"
#include "import/package_state.h"
#include "import/parse_state.h"
#include "import/prepass.h"
#include "import/properties.h"
#include "import/run_state.h"
#include "import/section_records.h"
#include "import/stories.h"
#include "import/styles/list_records.h"
#include "import/styles/style_records.h"
#include "import/tables/table_model.h"
#include "import/text/font_records.h"
#include "import/text/text_state.h"
#include "package/zip/zip_package.h"
#include "platform/xml/sax_reader.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Statuses of taking a part's bytes that end the conversion whoever asks: running out of memory
// (OutOfMemory) and a decompression bomb (ReadFailed). Any other status is the caller's to judge.
void RaiseForPartStatus(ZipStatus status);

class CFImport final : public platform::SaxHandler
{
public:
    // ---- Construction and the run sequence (cf_import.cpp) ----

    // The six arguments of QZ_Import. Raises only std::bad_alloc.
    CFImport(platform::MemoryHandle inputHandle, platform::FileHandle inputFile, const void* inputPointer,
             std::uint32_t* versionWord, void* options, std::uint32_t reserved);
    ~CFImport() override;
    CFImport(const CFImport&) = delete;
    CFImport& operator=(const CFImport&) = delete;

    // The whole conversion; every failure raises CFError (or std::bad_alloc). After success the
    // version word holds the handle of the host document stream, which the host then owns.
    void Run();
    // Options, version, input, stacks, content types and package relationships.
    void PrepareImport();
    void OpenInputGlobal();
    void OpenInputFile();
    void OpenInputMemory();
    // Refuses a compound file and anything that is no usable archive with BadInput.
    void LoadZip(std::span<const std::uint8_t> bytes);
    // Which fields the host keeps as field records (fields/instructions.cpp).
    void InitFieldFilter();
    void AddDefaultFormatRecord(); // the built-in empty block, first of the text-box block list
    // Settles the link base and the document base once, before any story is read; the document
    // base also becomes the document path of the settings (fields/links.cpp).
    void InitBasePath();

    std::uint16_t HostVersion() const { return run_.hostVersion; }
    int ScreenDpiX() const { return run_.screenDpiX; }
    int ScreenDpiY() const { return run_.screenDpiY; }
    std::uint32_t OptionFlags() const { return run_.arguments.flags; }
    std::uint32_t HostWindow() const { return run_.arguments.hostWindow; }
    const std::u16string& LinkBasePathOption() const { return run_.linkBasePath; }
    const std::u16string& DocumentPathOption() const { return run_.documentPath; }
    const std::u16string& FallbackPathOption() const { return run_.fallbackPath; }
    const ZipPackage& Archive() const { return archive_; }

    // ---- SAX dispatch and the handler stack (sax_dispatch.cpp) ----
    //
    // A part reader: phase must be Idle (else General); set its phase; PushHandler(root, nullptr)
    // at depth 0; ParsePart. The phase is Idle again when the parse returns, and every handler,
    // the text handler and any capture are gone, however the parse ended.

    // Parses one XML document with the installed root handler; returns how it ended.
    PartParse Parse(std::span<const std::uint8_t> xml);
    // Parses a story part once into `into`, without calling any handler: both passes over it
    // then replay the same events (raises ReadFailed when its bytes cannot be had).
    void RecordPart(const Part& part, platform::SaxRecording& into);
    // Records the part and hands each event to the handlers as it is read, so that a limit that
    // a handler enforces ends the parse where it is reached. The part is inflated as it is
    // parsed, never whole; a damaged one raises ReadFailed, whatever its parse did or raised.
    PartParse RecordAndParse(const Part& part, platform::SaxRecording& into);
    void Record(std::span<const std::uint8_t> xml, platform::SaxRecording& into);
    // Delivers a recording's events to the installed root handler, as Parse does the document's;
    // given the recording to keep, frees it as it goes and leaves it empty.
    PartParse Replay(const platform::SaxRecording& recording);
    PartParse Replay(platform::SaxRecording&& recording);
    // Parses an archive entry; raises ReadFailed when its bytes cannot be had. The last entry's
    // bytes are kept for another parse of it.
    PartParse ParsePart(const Part& part);
    // Returns the parse state to idle after a parse, however it ended (Parse does it itself).
    void ResetAfterParse();
    // Where the last parse stopped (line, column, message) when it did not complete.
    const platform::SaxResult& LastParseResult() const { return parse_.lastResult; }

    // Installs `start` for the children of the current element and `end` for its end.
    void PushHandler(ElementHandler start, ElementHandler end);
    // PushHandler with PopHandler as the end handler.
    void PushChildHandler(ElementHandler start);
    // The default end handler: restores the start handler saved at the current depth.
    void PopHandler();
    // Only an end handler for the current element; its children stay skipped.
    void SkipChildren(ElementHandler end);
    // Character data goes to `handler` until it is cleared (nullptr).
    void SetTextHandler(TextHandler handler) { parse_.text = handler; }
    TextHandler CurrentTextHandler() const { return parse_.text; }

    // Markup compatibility: alternate content is replaced by the first of its branches whose
    // namespaces this filter reads, else by its fallback; everything else of the namespace is
    // skipped with its content.
    void OnMarkupCompatibility(const platform::SaxAttributes& attributes);
    void OnAlternateContentChild();
    bool IsChoiceReadable(const platform::SaxAttributes& attributes) const;
    // Whether the prefix, as declared where the current element stands, names a namespace of the
    // vocabulary.
    bool IsReadNamespacePrefix(std::u16string_view prefix) const;
    void NotePrefixes(const platform::SaxAttributes& attributes);

    // The fallback of the block, paragraph, table and row dispatchers: deletions, text moved
    // away and permission and proofing marks are taken and skipped; the rest goes to OnRangeMark.
    void OnUnknownElement();
    // Read-through containers of the block and paragraph levels; they hand their content to
    // OnBlockContent and OnParagraphContent, and OnUnknownElement ends in OnRangeMark (all three
    // are declared with the stories).
    void OnBlockSdt();
    void OnBlockCustomXml();
    void OnParagraphSdt();
    void OnParagraphCustomXml();
    // The same for the table level (rows) and the row level (cells), ending in OnTableContent
    // and OnRowContent.
    void OnTableSdt();
    void OnTableCustomXml();
    void OnRowCustomXml();

    ImportPhase Phase() const { return parse_.phase; }
    void SetPhase(ImportPhase phase) { parse_.phase = phase; }
    // Raises General unless no part is being parsed.
    void RequireIdle() const;

    // The element being started, and whether it is the WordprocessingML element `id`.
    ElementId CurrentElement() const { return parse_.element; }
    NamespaceId CurrentNamespace() const { return parse_.ns; }
    std::u16string_view CurrentUnknownUri() const { return parse_.unknownUri; }
    bool IsW(ElementId id) const { return parse_.element == id && parse_.ns == NamespaceId::WordMain; }
    std::int32_t Depth() const { return parse_.depth; }
    // The open element at `depth` (1 for the root), for handlers that look at ancestors.
    const ElementFrame& ElementAt(std::int32_t depth) const;
    std::uint32_t ElementCounter() const { return parse_.elementCounter; }
    std::uint32_t ParagraphCounter() const { return parse_.paragraphCounter; }
    void SetParagraphCounter(std::uint32_t value) { parse_.paragraphCounter = value; }
    ParseState& Parsing() { return parse_; }
    const ParseState& Parsing() const { return parse_; }

    // ---- Attribute cursor and subtree capture (attributes.cpp, capture.cpp) ----
    //
    // The cursor moves forward only: a handler that needs several attributes walks them once
    // with NextAttribute and switches on Attribute(); FindAttribute continues after its last match.

    // The next attribute that a handler can use: attributes of an unknown namespace or of the
    // markup-compatibility namespace, and namespace declarations, are passed over.
    bool NextAttribute();
    // As NextAttribute, also returning namespace declarations (as AttributeId::xmlns).
    bool NextAttributeWithXmlns(std::u16string_view& qualified);
    // Advances to the attribute `id` of any usable namespace.
    bool FindAttribute(AttributeId id);
    AttributeId Attribute() const { return cursor_.attribute; }
    NamespaceId AttributeNamespace() const { return cursor_.ns; }
    std::u16string_view AttributeValue() const { return cursor_.value; }
    void ResetAttributes() { cursor_.Reset(); }
    // An integer w:val (saturating) into LastIntValue; false when there is none.
    bool ReadIntVal();
    std::int32_t LastIntValue() const { return lastIntValue_; }
    // An on/off w:val: true when absent or not an on/off word.
    bool ReadOnOffVal();
    // A w:val of up to `digits` hexadecimal digits; 0 when absent or not hexadecimal.
    std::uint32_t ReadHexVal(unsigned digits);

    // Asks for the current element's subtree to be copied once its start handler returns; the
    // copy goes to `into`. It is made and dropped when `into` is null and while a text box is
    // being read (a text box inside a text box gets no content).
    void RequestCapture(CapturedText* into);
    bool CaptureRunning() const { return capture_.running; }

    // ---- Package reading: content types and relationships (package_reading.cpp) ----
    //
    // Names, extensions, ids and content types are compared exactly.

    // Raises BadInput when [Content_Types].xml is missing or names no main part.
    void ReadContentTypes();
    void ReadPackageRelationships();
    // Makes `partName` the current part and reads its relationships; none is no error.
    void ReadPartRelationships(std::u16string_view partName);
    void OnContentTypesRoot();
    void OnContentTypeEntry();
    void OnRelationshipsRoot();
    void OnRelationship();

    // The first Override of the type.
    const ContentTypeEntry* FindPartByContentType(ContentTypeIndex type) const;
    // The part of a document-wide type (styles, numbering, settings, font table, theme): the one
    // that the main part's relationships name when it is in the archive, else the first Override
    // of the content type. Empty when there is neither.
    std::u16string FindMainPartOfType(ContentTypeIndex type, RelationshipType relationship) const;
    // The Default for the part name's extension.
    const ContentTypeEntry* ContentTypeOfPart(std::u16string_view partName) const;
    // Makes the current part's relationship `id` current; false when it has none of that id.
    bool FindRelationship(std::u16string_view id);
    const RelationshipEntry* CurrentRelationship() const { return package_.currentRelationship; }
    // A relationship target of the current part made into a part name.
    std::u16string AbsolutePartName(std::u16string_view target) const;
    static void FixRelationshipTarget(RelationshipEntry& entry, std::u16string_view text);

    const std::u16string& MainPartName() const { return package_.mainPartName; }
    ContentTypeIndex MainContentType() const { return package_.mainContentType; }
    const std::u16string& CurrentPartName() const { return package_.currentPart; }
    const std::u16string& CurrentPartFolder() const { return package_.currentFolder; }
    const PackageState& Package() const { return package_; }

    // ---- Document properties, settings and theme (properties.cpp) ----
    //
    // Each reader finds its part by content type; a missing part leaves the defaults.

    // Core properties (the title), then extended properties (application, hyperlink base).
    void ReadDocProps();
    // The default tab width and the hanging-indent tab switch.
    void ReadSettings();
    // The major and minor fonts; every slot starts as the default font.
    void ReadTheme();
    // End of Application: clears the cell-margin switch for the one producer version that
    // measures cell margins from the cell edge.
    void CheckProducer();
    void OnCorePropertiesRoot();
    void OnCorePropertiesChild();
    void EndTitle();
    void OnAppPropertiesRoot();
    void OnAppPropertiesChild();
    void OnSettingsRoot();
    void OnSettingsChild();
    void OnCompatChild();
    void OnThemeRoot();
    void OnThemeChild();
    void OnThemeElementsChild();
    void OnFontSchemeChild();
    void OnThemeFontChild();
    // An element whose text is all that is wanted: `target` is emptied and receives the text;
    // `end` runs at the element's end (and must call EndText first).
    void BeginTextElement(std::u16string& target, ElementHandler end);
    bool IsDrawingElement(ElementId id) const;

    const std::u16string& Title() const { return props_.title; }
    const std::u16string& HyperlinkBase() const { return props_.hyperlinkBase; }
    bool HasCompat(CompatBit bit) const { return props_.Has(bit); }
    // The font index of a theme font (majorAscii .. minorHAnsi).
    std::uint32_t ThemeFont(ThemeFontRef ref) const { return props_.themeFonts[keyword::Pos(ref)]; }

    // ---- Structure pre-pass and section records (prepass.cpp) ----
    //
    // The first parse of every story part: the sections of the main document and the shape of
    // every table, so that the main pass knows both before the content. Elements are known to
    // both passes by their number within the parse.

    void OnPrescanBlock();   // body and story-root children
    void OnPrescanBodyEnd(); // end of w:body and of every story root
    void NewSectionRecord(); // appends a section and makes it current
    void OnPrescanSectPrChild();
    void EndPrescanSectPr(); // normalises the current section
    void OnPrescanColumn();
    void OnPrescanParagraphChild();
    void OnPrescanParaPropsChild();
    void OnPrescanTableChild();
    void OnPrescanRowChild();
    void OnPrescanCellChild();
    void OnPrescanSdtChild();
    void OnPrescanCustomXmlChild();
    void EndPrescanContainer();
    void EndPrescanTable();
    void EndPrescanRow();
    void EndPrescanCell();
    // The text width for the current story and section, also kept for the paragraph code.
    std::int32_t TextWidth();
    // The width that TextWidth worked out last.
    std::int32_t CurrentTextWidth() const { return text_.textWidth; }

    void BeginPrescanSection();
    void ReadHeaderFooterReference(SectionRecord& section, bool header);
    void PrescanBlockContent(ElementHandler context);
    void PrescanContainer(ElementHandler context);
    void BeginPrescanTable();

    SectionList& Sections() { return sections_; }
    const PrescanState& Prescan() const { return prescan_; }

    // ---- Stories: body, headers, footers, text boxes (stories.cpp) ----
    //
    // Each story is read twice: the pre-pass (ImportPhase::Prepass), then the main pass
    // (ImportPhase::MainPass) that builds it. One CFStory serves every story in turn.

    // The main part; raises General when it is missing and BadInput when it has no w:document
    // with a w:body.
    void ReadMainDocument(ImportPhase pass);
    // Every header and footer part that a section refers to, each read once.
    void ReadHeadersFooters();
    // The captured text-box contents anchored in blocks [first, last) of the kind's block list.
    void ReadTextBoxes(StoryKind kind, std::size_t first, std::size_t last);
    // The text box of drawing `index` (1-based), when it holds captured content, as a story.
    void ReadTextBox(std::uint32_t index);
    void OnDocumentRoot();
    void OnDocumentChild();
    void OnBodyChild();
    void OnStoryBlock(); // children of w:hdr, w:ftr and w:txbxContent
    void OnCellChild();
    // The block-level dispatcher that the four above end in.
    void OnBlockContent();
    void OnHeaderFooterRoot();
    void OnTextBoxRoot();
    void OnBackgroundChild();
    void EndBackground();
    // Returns the per-story formatting state to its start.
    void ResetSection();
    // Ends the current story, writes it into text blocks and files them by story kind: the
    // stream's blocks, the current section's header or footer slot, or the current text box.
    void FinishStory(bool final);
    // Reads one header or footer part into the current section's slot.
    // False when the part is missing or its root is not the slot's: no handler ran.
    bool ReadHeaderFooterPart(SectionSlot slot, const std::u16string& name);
    // PushHandler(root) and ParsePart, then ResetTextState however the parse ended.
    void ParseWithRoot(const Part& part, ElementHandler root);
    void ParseWithRoot(std::span<const std::uint8_t> xml, ElementHandler root);
    // The same over a recording; `mainPart`: it holds the main part, which must be well-formed.
    void ReplayWithRoot(const platform::SaxRecording& recording, ElementHandler root, bool mainPart);
    void ReplayWithRoot(platform::SaxRecording&& recording, ElementHandler root, bool mainPart);
    // The pre-pass over a story part, recording it for the main pass as it goes; a parse that a
    // handler stopped leaves no recording, so that the main pass reads the part whole.
    void RecordWithRoot(const Part& part, platform::SaxRecording& recording, ElementHandler root,
                        bool mainPart);

    StoryKind CurrentStoryKind() const { return stories_.kind; }
    CFStory& Story() { return *story_; }
    const CFStory& Story() const { return *story_; }
    // The main story's section references while it is written; null for other stories.
    StorySectionList* StorySections();
    // The flag word that every written block starts from: the character-format, run and
    // paragraph extensions, and the paragraph-format extensions while a story has lists.
    std::uint16_t BlockFlagWord() const { return stories_.blockFlags; }
    void SetBlockFlag(BlockFlag flag, bool on);
    // The drawings of every story, with the blocks of their text boxes.
    DrawingList& Drawings() { return drawings_; }

    // ---- Output assembly (output.cpp) ----

    // Builds the host document stream into a new memory handle that the converter owns until
    // the run hands it out. Raises OutOfMemory when the block cannot be had, General when the
    // stream would not fit its 16-bit counts or 32-bit sizes.
    void WriteOutput();
    // The bytes of all section entries; finishes each section's header on the way.
    std::uint32_t ComputeSectionsSize();
    // Writes the section entries as ComputeSectionsSize has sized them.
    void WriteSections(ByteWriter& out);
    // Frees what the current story still holds; every story has been written into blocks.
    void ClearStoryTables();
    platform::MemoryHandle OutputHandle() const { return output_.handle; }
    // The document settings record; the stories and the readers of the document-wide parts
    // fill it.
    CFDocumentSettings& Settings() { return settings_; }
    // The main story's text blocks, in stream order.
    std::vector<TextBlockRecord>& MainBlocks() { return blocks_; }

    // ---- Paragraphs and runs (text/paragraphs.cpp, text/runs.cpp) ----
    //
    // w:p, its properties and its runs become the text, paragraphs and runs of the current story.

    void OnParagraphStart();
    void BeginParagraph();
    void MergeParagraphStyle();
    void OnParagraphChild();
    void EndParagraphProps();
    void OnParagraphContent(); // also the content of sdt, customXml, smartTag, fields, links
    void OnInlineContent();
    void OnSmartTagChild();
    void OnRunStart();
    void OnRunContent();
    // w:ruby inside a run: the base's runs are read, the annotation is not; at its end the
    // holding run's properties are back.
    void OnRubyChild();
    void EndRuby();
    void EndRunProps();
    // The text handler of w:t; also every single host character (tab, breaks, hyphens).
    void AddText(std::u16string_view text);
    // End of w:t and of every element read for its text: no text target, no text handler.
    void EndText();
    // The general text handler: appends to the text target.
    void OnCharacters(std::u16string_view text);
    bool IsTextAccepted() const;
    void OnSym();
    // One symbol character as a run of its own; `font` 1-based (0 keeps the run's fonts),
    // `size` in half-points (0 keeps the run's).
    void InsertSymbolChar(std::uint32_t code, std::uint32_t font, std::uint32_t size);
    void OnParagraphEnd();
    void CloseParagraph(bool last);
    void EmitParagraph();
    void SwitchSection(bool final);
    // End of the story root: closes the story and writes it.
    void EndStoryRoot();
    void OnTableStart();
    void OnTableChild();
    void OnRowStart();
    void OnRangeMark();
    // After a story's blocks are written.
    void ResetCurrentStory(bool keep);
    // What a parse that ended early may have left open: the text target and the paragraph's
    // switches. Called after every parse of a part.
    void ResetTextState();
    std::uint32_t CurrentParagraphStyle() const;
    // What an automatic foreground colour stands for.
    std::uint32_t WindowTextColor();
    // w:defaultTabStop: the default tab width and its 14 stops.
    void SetDefaultTabs(std::int32_t width);

    // What the text needs of the paragraph and run properties, fonts, styles, lists, fields and
    // tables; each reads the least that keeps text, paragraphs and runs right.
    void OnParaProps();
    void EndMarkRunProps();
    void OnRunProps();
    void ApplyCharFormat(bool force);
    // Characters first to last left the story: those that runs covered are no longer committed.
    void OnStoryTextDeleted(std::uint32_t first, std::uint32_t last);
    void BuildParaFormat();
    char16_t SelectCharFont(char16_t c);
    bool TableOpen() const { return tables_.Open(); }
    bool FieldSuppressesText() const;
    void OnTableContent();
    void OnRowContent();
    bool IsTableContainer() const;

    // The calls that the text makes into the fields, tables and drawings. Until those are
    // imported each does the least that keeps the text whole: field results and link texts
    // read as plain text, a table's paragraphs are read as the story's own, and a drawing adds
    // nothing.
    // Empties the list import's level context and its runs of list paragraphs.
    void ClearListCounters();
    ListCounterState& ListCounters() { return text_.lists; }
    void ClearOpenFields();
    void OnFldSimple();
    void OnHyperlink();
    void OnFldChar();
    void OnBookmarkStart();
    void OnBookmarkEnd();
    // The paragraph counter at the end of the cell being read, 0 when there is none.
    std::uint32_t CurrentCellEnd() const;

    // ---- Drawings (drawings/*.cpp) ----
    //
    // w:drawing, w:pict and w:object of any story. Every picture, shape, group and text box becomes
    // a DrawingObject of Drawings(); inline pictures become an object character with an item in
    // the story's item list, floating ones an anchor in the story, laid out when the output is
    // assembled. The lists are addressed by index only: they grow while text boxes are read.

    // The record operations and the object list (drawing_model.cpp).
    // Appends a default object below the current one and makes it current.
    void BeginDrawingObject(bool group);
    // The end of the current object's element: ignored ids, inline placement, wrap and fill.
    void FinishDrawingObject();
    // The part's content type: its Override, else the Default of its extension; kNoId for none.
    ContentTypeIndex PartContentTypeIndex(std::u16string_view partName);
    // Empties the objects, the current story's items and anchors, the text-box blocks and the
    // anchored items. The output assembly calls it once every story is written.
    void ClearDrawingLists();

    // DrawingML (drawingml.cpp).
    void OnDrawing();
    void OnDrawingChild();
    void OnAnchorChild();
    void OnInlineChild();
    // The children that wp:anchor and wp:inline read alike; false for any other, which is the
    // caller's.
    bool OnPlacementChild();
    void OnDocPr();
    void OnHlinkClick();
    void OnFrameLocks();
    void OnPicLocks();
    void OnGraphic();
    void OnGraphicData();
    void OnPicChild();
    void OnNvPicPr();
    void OnBlipFill();
    void OnPositionHChild();
    void OnPositionVChild();
    void EndPositionText();
    void OnAnchorEnd();
    void OnInlineEnd();
    // Which targets a picture relationship may have.
    enum class PictureRel
    {
        Embedded,
        Linked,
        Either,
    };
    // The current attribute as a picture relationship of the current part into the current item:
    // an internal image part becomes its part name, an external target its link name.
    bool ResolvePictureRel(PictureRel mode);
    // An external picture target: "Unknown Format" is kept as it is, any other is resolved.
    void SetPictureLink(std::u16string_view target);
    // The object character with a copy of `item` in the story's item list; a non-empty
    // `hyperlink` makes a link of the character unless a link is open already.
    void AppendInlineObject(const ImportObjectItem& item, std::u16string_view hyperlink);

    // VML (vml.cpp).
    void OnPict();
    void OnObject();
    void BeginVmlContainer();
    void OnVmlChild();
    void OnVmlGroupChild();
    void OnVmlShapeChild();
    void OnVmlShapeEnd();
    void OnVmlGroupEnd();
    void EndVmlContainer();
    void OnTextBoxContent();
    void OnShapetype();
    void EndShapetype();
    void OnVmlImage();
    void OnImageData();
    void OnOleObject();
    void OnVmlGroup();
    enum class VmlShapeVariant
    {
        Direct,  // a v:shape in its w:pict or w:object
        InGroup, // a v:shape in a v:group
        Rectangle,
        // Any other predefined shape, and a rectangle in a group: read for its text box alone,
        // whose outline stays a rectangle.
        Outline,
    };
    void OnVmlShape(VmlShapeVariant variant);
    void OnVmlTextBox(bool freeStanding);
    void OnVmlFill();
    // The current item joins the anchored items as the current object's (or shape type's) item.
    void AddAnchoredItem();
    // The content flag follows what the capture stored.
    void SyncTextBoxFlag(DrawingObject& object);
    // 1-based index of the embedded-object entry of this shape id made in the open container.
    std::uint32_t ContainerOleEntryIndex(std::u16string_view id) const;
    // Cuts every drawing list back to its size when the container began.
    void TruncateToContainer(const VmlContainerMark& mark);
    // The attribute readers of shapes, rectangles, shape types and groups; each returns whether
    // it knew the current attribute.
    bool ReadVmlCommonAttribute();
    bool ReadVmlShapeAttribute();
    bool ReadVmlFillAttribute();
    void ApplyShapetype(std::u16string_view reference);
    void TestIgnoreId();
    void ReadInsets(std::u16string_view value);
    void ReadCoordPair(std::u16string_view value, bool size);
    void ParseVmlStyle(std::u16string_view style);

    // Picture and object items (defined with the items): completes the current item from its
    // package part at the end of a picture element. An item without bytes, link or embedded
    // object is named "Unknown Format".
    void LoadPicturePart();

    // ---- OLE storage and metafiles (drawings/ole_storage.cpp) ----

    // Makes the item's embedded object into one storage that caches the item's preview as a
    // metafile presentation. Returns 0, leaving the item a picture, when the object cannot be had;
    // else the item is kind OleStorage, holds the storage bytes, and the result is their length
    // plus the 58 bytes of the archive around them.
    std::uint32_t BuildOleStorage(ImportObjectItem& item);

    // ---- Picture items and floating objects (drawings/items.cpp, drawings/floating.cpp,
    // drawings/text_box_stream.cpp) ----
    //
    // Inline items become object items of the block that holds their U+0001. Floating objects are
    // laid out against the written block of their anchor and become its object records; a text
    // box carries its story as a nested host stream, which the host window may measure.

    // The bytes that WriteObjectItem writes for the item, its head included; the embedded
    // object's storage is built here, so this runs once before WriteObjectItem. Every item gets
    // bytes: one without picture, link or storage is written as the link "Unknown Format".
    std::uint32_t SizeObjectItem(ImportObjectItem& item, ItemHead head);
    // Writes exactly the sized bytes. With the floating head the destination is the object
    // record that the layout has filled; the item completes its kind, scales, flags and payload.
    void WriteObjectItem(ImportObjectItem& item, std::span<std::uint8_t> destination, ItemHead head);
    // The story writer's calls, over the inline items of one block.
    ObjectItemsSize SizeObjectItems(std::span<std::unique_ptr<StoryInlineItem>> items);
    void WriteObjectItems(std::span<std::uint8_t> destination,
                          std::span<std::unique_ptr<StoryInlineItem>> items);

    // Lays out and writes the floating objects anchored in the record's block, then forgets its
    // anchors. The block's additions are made at once.
    void LayoutDrawingObjects(TextBlockRecord& record);
    // Absolute positions, placement and anchor positions of the record's anchored objects.
    void ComputeAnchorPositions(TextBlockRecord& record, const CFTextBlock& block);
    // Writes the members of a group; returns how many were written.
    std::uint32_t LayoutGroup(std::uint32_t group);
    bool WritePictureObject(std::uint32_t object);
    bool WriteTextBoxObject(std::uint32_t object);
    // Grows the text box's frame to fit its text, as the host window measures it.
    void MeasureTextBox(DrawingObject& object);
    // The text box's nested stream: its blocks, then a compact settings record with the box's
    // insets, fill and border. Sized first, then written into the stream block.
    std::uint32_t TextBoxStreamSize(const DrawingObject& object) const;
    void WriteTextBoxStream(const DrawingObject& object, std::span<std::uint8_t> out) const;

    // ---- Fields, bookmarks, hyperlinks and link targets (fields/*.cpp) ----
    //
    // The host has no field codes and no ranges in its text: it attaches marks to runs. While a
    // mark is open every run committed carries it. Fields nest on a stack; while any open field
    // gathers its instruction, no text reaches the story.

    // Rewrites a hyperlink or picture target against the bases; `options` are ParseLink flags
    // plus kResolveDecodeDrivePath. Returns 0 when the target is empty afterwards, else its length.
    std::uint32_t ResolveLinkTarget(std::u16string& target, std::uint32_t options);

    void OnFldCharChild(); // w:ffData
    void OnInstrText();    // w:instrText of a run
    void OnInstrTextChars(std::u16string_view text);
    // Instruction text of the innermost field; nothing when no field is open.
    void AppendFieldText(std::u16string_view text);
    void OnFldSimpleChild(); // w:fldData is skipped, the rest is paragraph content
    void EndFldSimple();
    void EndHyperlink();
    // Opens a field in `phase`; false when it lies inside a suppressed field.
    bool PushField(FieldPhase phase);
    // Closes the innermost field, attaching its mark to a run first.
    void PopField();
    PendingField* InnermostField() { return fields_.fields.Innermost(); }
    const PendingField* InnermostField() const { return fields_.fields.Innermost(); }
    // A new mark id becomes the open mark.
    std::uint32_t OpenNewMark(MarkKind kind);
    // Adds a mark record with UTF-16 text data and its NUL.
    void AddTextMark(std::uint32_t id, MarkKind kind, std::u16string_view text);
    // The open mark reaches a run even when the text under it is empty.
    void AttachOpenMarkToRun();
    // Drops a mark from the story, its records with it; the id is handed out again when it was
    // the last one of this story.
    void DeleteMark(std::uint32_t id);
    std::uint32_t TakeNamedMark(std::u16string_view name);
    // The page-number mark of a header or footer.
    void InsertPageNumberMark(std::uint32_t numberFormat, bool isPageField);
    const MarkState& Marks() const { return fields_.marks; }

    // Field instructions (fields/instructions.cpp; InitFieldFilter is defined there too).
    bool IsFieldEnabled(FieldId id) const;
    void ParseFieldInstruction();
    std::uint32_t FieldNumberFormat(std::u16string_view arguments, std::uint32_t sectionFormat) const;
    void ParseSymbolField(std::u16string_view arguments);
    // The field record of the innermost field, as a kind-7 mark under the open mark.
    void BuildFieldRecord(FieldId id, std::u16string_view arguments);
    // A HYPERLINK instruction as a link mark; false when it makes none.
    bool ParseHyperlinkField(std::u16string_view arguments);

    // Form fields (fields/form_fields.cpp): w:ffData into the one CFFieldData.
    void OnFfDataChild();
    void OnCheckBoxChild();
    void OnTextInputChild();
    void OnDdListChild();
    const CFFieldData& FormFieldData() const { return fields_.formData; }

    // ---- Tables (tables/*.cpp) ----
    //
    // Rows and cells open and close at the story's current length; their paragraphs are read as
    // the story's own. The top-level table is written into the story when it ends.

    void BeginTable();
    void OnTableEnd();
    void BeginRow();
    void OnRowEnd();
    void BeginCell();
    void OnCellEnd();
    void OnTableGrid();
    void OnTableProps();   // children of w:tblPr
    void OnTablePropsEx(); // children of w:tblPrEx
    void OnRowProps();     // children of w:trPr
    void OnCellProps();    // children of w:tcPr
    // The width of a table, its exceptions or a cell: one that cannot stand is automatic.
    WidthPair ReadTableWidth();
    // The sides of the current border group go to `target`; those that it leaves out stay.
    void BeginTableBorders(BorderSet& target);
    void OnTableBorderSide();
    void EndTableBorders();
    // The sides of the current margin group go to `target`; those that it leaves out take `start`.
    void BeginTableMargins(const Margins& start, Margins& target);
    void OnTableMarginSide();
    void EndTableMargins();
    CFTableList& Tables() { return tables_; }

    // ---- Attribute value records (text/value_readers.cpp) ----
    //
    // Each walks all attributes of the current element; the ones a record does not name are
    // ignored.

    void ReadShading(ShadingSpec& shading); // fields of absent attributes keep their values
    void ReadBorder(Border& border);        // starts as "none", 0, 0
    void ReadWidth(WidthPair& width);       // starts as dxa 0
    // ReadWidth; the value for dxa, else 0.
    void ReadWidthTwips(std::int32_t& out);
    // w:framePr into the current paragraph's frame fields.
    void ReadFramePr();

    // ---- The font list (text/font_records.cpp) ----

    // The record's index; an equal face with the same character set is found first.
    std::uint32_t AddFontRecord(const ImportFontRecord& record);
    // 0-based index of the first font with exactly this face; added when new.
    std::uint32_t FindOrAddRunFont(std::u16string_view face);
    // 1-based index of a font for a symbol character.
    std::uint32_t FindOrAddFontByName(std::u16string_view face);
    // The default font (Times New Roman) and every slot of the default character properties.
    void AddDefaultFont();
    // No font chosen yet, and no character set (255).
    void ResetFontSelection();
    const ImportFontRecord& Font(std::uint32_t index) const { return fonts_.fonts.at(index); }
    std::size_t FontCount() const { return fonts_.fonts.size(); }

    // ---- Character and paragraph formats, fonts, property stream (text/char_format.cpp,
    // text/para_format.cpp, text/fonts.cpp, text/font_table.cpp, text/props_merge.cpp) ----
    //
    // The properties in force become the host's character and paragraph formats; each character
    // added to a story gets its slot, font, code page and character set as it is added. A change
    // of font or character set commits the text before it as a run of its own.

    // The font-table part, then the default font, which every slot of the default character
    // properties takes. A package without a font table is no error.
    void ReadFontTable();
    void OnFontsRoot();
    void OnFont();
    void OnFontChild();
    void EndFont();
    // The code pages that can be converted, and the system's own.
    void InitCodePages();
    // The signature of the installed font of the record's face, when there is one.
    void QueryFontSignature(ImportFontRecord& record);
    // Appends a record as it is, keeping the look-ups' first match; returns its index.
    std::uint32_t AppendFontRecord(const ImportFontRecord& record);
    // The code page and character set for a font of character set `charset`, and for one
    // character of a font without one (false when the character's coverage gives no answer).
    void CodePageForCharset(FontSelection& selection, std::uint8_t charset);
    bool CodePageForChar(FontSelection& selection, char16_t c, std::uint32_t allowed);
    // What SelectCharFont chose last.
    FontSelection CurrentFontSelection() const;

    // The character format and run key of the current character properties and font choice;
    // the format index is left 0. ApplyCharFormat commits them; the style sheet takes them as
    // they are.
    void BuildCharFormat(StoryCharFormat& format, StoryRunKey& key);

    // The tab stops of the paragraph format being built, from its final indents.
    void BuildTabStops(std::int64_t left, std::int64_t right, std::int64_t firstLine);
    // w:tab children of w:tabs; w:pBdr and its sides, every side replaced at its end.
    void OnTabChild();
    void EndTabs(); // end of w:tabs: the stops read are placed
    void BeginParagraphBorders();
    void OnParagraphBorderChild();
    void EndParagraphBorders();
    // At a table's start the table style's properties and its whole-table streams become the
    // current ones; at a cell's start the streams of the conditions in `cellMask` are merged, in
    // a fixed order in which later conditions win.
    void ApplyTableStyleFormats(std::uint32_t tableStyle);
    void ApplyCellConditionalFormats(std::uint32_t tableStyle, std::uint32_t cellMask);

    // The properties in force, for the readers of styles, lists and tables.
    CharProps& CurrentChars() { return text_.chars; }
    ParaProps& CurrentPara() { return text_.para; }
    // The paragraph format that BuildParaFormat made last, with the list attributes.
    const StoryParaFormat& CurrentParaFormat() const { return text_.paraFormat; }

    // ---- Styles, numbering and lists (styles/*.cpp) ----
    //
    // Numbering is read before the styles, since a paragraph style may name a list; the styles
    // before the main pass, whose paragraphs start from the default paragraph style. Styles are
    // 1-based positions in document order (0 none); their host style numbers are positions in
    // the host style sheet.

    // The styles part (styles.cpp). Reads what the part holds even when it ends early, resolves
    // the bases, and writes the host style sheet into the document settings.
    void ReadStyles();
    void OnStylesRoot();
    void OnStylesChild();
    void OnDocDefaultsChild();
    void OnDefaultPropsChild(); // the w:pPr of w:pPrDefault, the w:rPr of w:rPrDefault
    void EndParaDefaults();
    void EndRunDefaults();
    void BeginStyle();
    void OnStyleChild();
    void EndStyle();
    void EndStyleTokens(); // end of a style's w:pPr, w:rPr, w:tblPr, w:trPr or w:tcPr
    void OnTblStylePrChild();
    void EndConditionTokens();
    void SetBasedOn(std::u16string_view value);
    void ResolveStyles();
    // Makes the style's token lists hold its whole chain of bases, walking the chain without
    // recursion; a base that closes a cycle is cut. False when the style is on the walk already.
    bool InheritStyle(std::uint32_t style);
    void EnsureNormalStyle();
    void TransferStyles();
    // The first style with exactly this id, or name; 0 when none.
    std::uint32_t FindStyleById(std::u16string_view id) const;
    std::uint32_t FindStyleByName(std::u16string_view name) const;
    // w:pStyle of a paragraph's w:pPr and w:rStyle of a run's w:rPr.
    void OnParagraphStyle();
    void OnRunStyle();
    // A paragraph or table style's resolved properties become the current ones (the style
    // index of both is not set here); false, changing nothing, for any other index.
    bool ApplyParagraphStyle(std::uint32_t style);
    // Merges a style's inherited token lists into the current properties, its run tokens with
    // toggling: w:pStyle inside a table cell (both), w:rStyle (the run tokens alone).
    void MergeStyleProperties(std::uint32_t style);
    void MergeStyleRunTokens(std::uint32_t style);
    // Outside tables a paragraph starts from its style's run properties, which carry the
    // style's paragraph shading when the style gives its runs none of their own: whether the
    // current run shading is still that one.
    bool RunShadingIsStyleParagraphShading() const;
    // Null for 0 and beyond the last style.
    const StyleRecord* StyleAt(std::uint32_t style) const;
    std::uint32_t StyleCount() const { return static_cast<std::uint32_t>(styles_.records.size()); }
    std::uint32_t DefaultParagraphStyle() const { return styles_.defaultParagraphStyle; }
    // Runs in this character style count as having none.
    std::uint32_t DefaultParagraphFontStyle() const { return styles_.defaultParagraphFontStyle; }
    // A style's number in the host style sheet; 0 for none.
    std::uint16_t HostStyleNumber(std::uint32_t style) const;
    // The font of the last font choice, whose face and character set decide a bullet; null
    // before any choice.
    const ImportFontRecord* SelectedFont() const;

    // The property stream (styles/property_stream.cpp): recorders of the property elements of
    // styles, list levels and table-style conditions into the current stream.
    void PushStreamValue(std::int32_t value) { stream_.push_back(value); }
    void PushStreamPair(std::int32_t a, std::int32_t b);
    void EndStreamGroup() { stream_.push_back(kStreamGroupEnd); }
    void RecordRunProps();
    void RecordParaProps();
    void RecordTableProps();
    void RecordRowProps();
    void RecordCellProps();
    void RecordNumPrChild();
    void RecordTab();
    void RecordBorderSide();
    void RecordMarginSide();
    void RecordWidthPairs();
    bool RecordShading();
    void RecordWidth(ElementId element);
    void RecordBorderGroup(ElementId element);
    void RecordMarginGroup(ElementId element);
    // Appends the recorded stream to `target` and starts the next one empty.
    void MoveStreamTo(PropertyTokens& target);
    const PropertyTokens& Stream() const { return stream_; }

    // The numbering part (numbering.cpp). Reads what the part holds even when it ends early and
    // links each instance to its definition.
    void ReadNumbering();
    void OnNumberingRoot();
    void OnNumberingChild();
    void OnAbstractNumChild();
    void EndAbstractNum();
    void OnLevelChild();
    void EndLevel();
    void EndLevelTokens();
    void OnNumChild();
    void OnLevelOverrideChild();
    void ParseLevelText(ImportListDefinition& definition);
    void ResolveListInstances();
    const ListState& Lists() const { return lists_; }

    // Lists applied to paragraphs (lists.cpp).
    void OnNumPrChild(); // w:ilvl and w:numId of a paragraph's w:numPr
    // The list that the current paragraph properties name, as the paragraph format's list
    // attributes; also for a paragraph style in the style sheet.
    void ApplyNumbering();
    void UseListDefinition(ImportListInstance& instance, NumberingPass& pass);
    void UseLevelOverride(ImportListInstance& instance, NumberingPass& pass);
    void NumberListLevel(NumberingPass& pass);
    void SetListAffixes(NumberingPass& pass);
    void CountDefinitionLevel(NumberingPass& pass);
    void WriteListNumber(NumberingPass& pass);
    void FitListFlagsToHost(NumberingPass& pass);
    void FollowListRun(NumberingPass& pass);
    // Every counter back to its start; every run-time mark cleared. ResetSection also empties
    // the level context and the run table (ClearListCounters).
    void ResetListCounters();
    bool SetListFormat(std::int32_t number, std::int32_t format);
    void BulletFromLevel(char16_t c);
    char16_t SelectListFont(char16_t c);
    void SaveListContext();
    void CommitListAttributes();
    // The strings before and after numbers; the paragraph formats of the stories hold their
    // numbers until a block is written.
    CFStringPool& DocumentStrings() { return lists_.documentStrings; }
    std::u16string_view DocumentString(std::uint32_t number) const;
    // What a level shows after its number: its suffix string, else its suffix character.
    std::u16string_view SuffixOf(const ImportListLevel& level) const;

private:
    // The reader's events (sax_dispatch.cpp).
    void StartDocument() override;
    void EndDocument() override;
    bool StartElement(const platform::SaxName& name, const platform::SaxAttributes& attributes) override;
    bool EndElement(const platform::SaxName& name) override;
    bool Characters(std::u16string_view text) override;
    bool WantsCharacters() const override;
    bool IsMainPart(const Part& part) const;
    const std::vector<std::uint8_t>& PartBytes(const Part& part);
    PartParse Finished(const platform::SaxResult& result);
    void BeginParse();

    void BeginCapture(const platform::SaxName& name, const platform::SaxAttributes& attributes);
    // A prefix that the capture's copy may need declared; `qualified`: the prefix of that name.
    void NotePrefix(std::u16string_view name, bool qualified);
    void NoteListedPrefixes(std::u16string_view value);
    void EndCapture(bool complete);
    void CaptureStartElement(const platform::SaxName& name, const platform::SaxAttributes& attributes);
    void CaptureEndElement(const platform::SaxName& name);
    void CaptureCharacters(std::u16string_view text);

    void WriteBackOptions();

    // Topic state, one struct of each, in the order of the sections above.
    RunState run_;
    ZipPackage archive_;
    ParseState parse_;
    AttributeCursor cursor_;
    std::int32_t lastIntValue_ = 0;
    CaptureState capture_;
    PackageState package_;
    OutputState output_;
    CFDocumentSettings settings_;
    std::vector<TextBlockRecord> blocks_;
    DocumentPropsState props_;
    PrescanState prescan_;
    SectionList sections_;
    StoryState stories_;
    ImportStoryOwner storyOwner_{*this};
    CFStory mainStory_{storyOwner_};
    CFStory* story_ = &mainStory_;
    TextState text_;
    FieldsState fields_;
    StyleState styles_;
    ListState lists_;
    PropertyTokens stream_;
    FontState fonts_;
    DrawingList drawings_;
    FloatingState floating_;
    CFTableList tables_;
    TablePropsReader tableReader_;

    // The inflated bytes of the last part parsed that is not a story.
    std::string otherPartCacheName_;
    std::vector<std::uint8_t> otherPartCache_;
};
