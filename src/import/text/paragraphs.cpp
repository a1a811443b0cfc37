// Paragraphs: how a w:p starts from the defaults and its style, when its properties become final,
// which mark closes it (U+000A, or U+0000 for the story's final paragraph), which empty paragraphs
// are dropped, and the hand-over to the next section at a paragraph that ends one.
#include "import/cf_import.h"

#include "frame/integers.h"
#include "frame/text_utils.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace {

constexpr char16_t kParagraphEndFont = u'\r';

} // namespace

// ---- Start and properties ----

void CFImport::OnParagraphStart()
{
    BeginParagraph();
    PushHandler(&CFImport::OnParagraphChild, &CFImport::OnParagraphEnd);
}

void CFImport::BeginParagraph()
{
    text_.paragraphStart = ElementCounter();
    if (TableOpen()) {
        text_.para = text_.defaultPara;
        text_.chars = text_.defaultChars;
        // In a table with a style the cell's conditional formats are the start.
        tables_.RestoreCellFormats(*this);
        text_.para.style = DefaultParagraphStyle();
        text_.chars.style = DefaultParagraphStyle();
        text_.para.Set(ParaPropFlag::InTable, true);
        // The paragraph's style is merged on top once its properties are known.
        text_.styleDefaultsApplied = false;
    } else {
        // The default paragraph style, when it applies, is the paragraph's until w:pStyle says
        // otherwise.
        const std::uint32_t style = DefaultParagraphStyle();
        if (style != 0 && ApplyParagraphStyle(style)) {
            text_.para.style = style;
            text_.chars.style = style;
        } else {
            text_.para = text_.defaultPara;
            text_.chars = text_.defaultChars;
        }
        text_.runBase = text_.chars;
        text_.styleDefaultsApplied = true;
    }
    SelectCharFont(kParagraphEndFont);
    text_.paraPropsApplied = false;
}

void CFImport::MergeParagraphStyle()
{
    if (text_.styleDefaultsApplied)
        return;
    text_.styleDefaultsApplied = true;
    // Inside a table the paragraph started from the cell's formats: its own style goes on top.
    if (text_.para.style != 0 && TableOpen())
        MergeStyleProperties(text_.para.style);
}

void CFImport::OnParagraphChild()
{
    if (IsW(ElementId::pPr)) {
        text_.paraPropsApplied = true;
        PushHandler(&CFImport::OnParaProps, &CFImport::EndParagraphProps);
        return;
    }
    if (!text_.paraPropsApplied) {
        text_.paraPropsApplied = true;
        MergeParagraphStyle();
        EndParagraphProps();
    }
    OnParagraphContent();
}

void CFImport::EndParagraphProps()
{
    SelectCharFont(kParagraphEndFont);
    // The host has no paragraph shading: the paragraph's runs carry it.
    ShadingSpec& runShading = text_.chars.shading;
    if (runShading.color == kAutoColor && runShading.fill == kAutoColor)
        runShading = text_.para.shading;
    text_.runBase = text_.chars;
    if (text_.para.numId != 0)
        ApplyNumbering();
    BuildParaFormat();
}

void CFImport::OnParaProps()
{
    if (CurrentNamespace() != NamespaceId::WordMain)
        return;
    if (CurrentElement() != ElementId::pStyle && !text_.styleTransfer && !text_.styleDefaultsApplied)
        MergeParagraphStyle();
    ParaProps& para = text_.para;
    switch (CurrentElement()) {
    case ElementId::pStyle:
        OnParagraphStyle();
        break;
    case ElementId::numPr:
        PushChildHandler(&CFImport::OnNumPrChild);
        break;
    case ElementId::jc:
        if (FindAttribute(AttributeId::val))
            para.SetJustification(AttributeValue());
        break;
    case ElementId::ind:
        while (NextAttribute()) {
            switch (Attribute()) {
            case AttributeId::firstLine:
                para.firstLine = WStrToInt(AttributeValue(), false);
                break;
            case AttributeId::hanging:
                para.firstLine = Negated(WStrToInt(AttributeValue(), false));
                break;
            case AttributeId::left:
                para.leftIndent = WStrToInt(AttributeValue(), true);
                break;
            case AttributeId::right:
                para.rightIndent = WStrToInt(AttributeValue(), true);
                break;
            default:
                break;
            }
        }
        break;
    case ElementId::spacing:
        while (NextAttribute()) {
            switch (Attribute()) {
            case AttributeId::before:
                para.spaceBefore = WStrToInt(AttributeValue(), false);
                break;
            case AttributeId::after:
                para.spaceAfter = WStrToInt(AttributeValue(), false);
                break;
            case AttributeId::beforeLines:
                para.SetBeforeLines(AttributeValue());
                break;
            case AttributeId::afterLines:
                para.SetAfterLines(AttributeValue());
                break;
            case AttributeId::line:
                para.line = WStrToInt(AttributeValue(), true);
                break;
            case AttributeId::lineRule:
                para.SetLineRuleKeyword(AttributeValue());
                break;
            case AttributeId::beforeAutospacing:
                para.Set(ParaPropFlag::BeforeAutospacing, ParseOnOffDefaultTrue(AttributeValue()));
                break;
            case AttributeId::afterAutospacing:
                para.Set(ParaPropFlag::AfterAutospacing, ParseOnOffDefaultTrue(AttributeValue()));
                break;
            default:
                break;
            }
        }
        break;
    case ElementId::keepLines:
        para.Set(ParaPropFlag::KeepLines, ReadOnOffVal());
        break;
    case ElementId::keepNext:
        para.Set(ParaPropFlag::KeepNext, ReadOnOffVal());
        break;
    case ElementId::pageBreakBefore:
        para.Set(ParaPropFlag::PageBreakBefore, ReadOnOffVal());
        break;
    case ElementId::widowControl:
        para.Set(ParaPropFlag::WidowControl, ReadOnOffVal());
        break;
    case ElementId::contextualSpacing:
        para.Set(ParaPropFlag::ContextualSpacing, ReadOnOffVal());
        break;
    case ElementId::shd: {
        // The paragraph's own shading takes the place of its style's on the runs too, a "no
        // shading" included.
        const bool styleShadingOnRuns =
            !text_.styleTransfer && !TableOpen() && RunShadingIsStyleParagraphShading();
        ReadShading(para.shading);
        if (styleShadingOnRuns)
            text_.chars.shading = ShadingSpec{};
        break;
    }
    case ElementId::framePr:
        ReadFramePr();
        break;
    case ElementId::pBdr:
        BeginParagraphBorders();
        break;
    case ElementId::tabs:
        PushHandler(&CFImport::OnTabChild, &CFImport::EndTabs);
        break;
    case ElementId::rPr:
        // The paragraph mark's own properties: the runs do not take them.
        text_.savedChars = text_.chars;
        PushHandler(&CFImport::OnRunProps, &CFImport::EndMarkRunProps);
        break;
    case ElementId::sectPr:
        // The section's properties were read by the pre-pass; here the paragraph only ends it.
        // Only the main document has section records.
        if (stories_.kind == StoryKind::Main && sections_.Current() != nullptr)
            text_.sectionBreakPending = true;
        break;
    default:
        break;
    }
}

void CFImport::EndMarkRunProps()
{
    text_.markChars = text_.chars;
    text_.chars = text_.savedChars;
    text_.markHasOwnProps = true;
}

void CFImport::ClearListCounters()
{
    text_.lists = ListCounterState{};
}

std::uint32_t CFImport::CurrentParagraphStyle() const
{
    return text_.para.style != 0 ? text_.para.style : DefaultParagraphStyle();
}

// ---- End of a paragraph ----

void CFImport::OnParagraphEnd()
{
    // A paragraph without w:pPr and without content still gets its style's format.
    if (!text_.paraPropsApplied) {
        text_.paraPropsApplied = true;
        MergeParagraphStyle();
        EndParagraphProps();
    }
    CFStory& story = Story();
    const bool grown = story.Length() != story.LastParagraphEnd();
    // A paragraph whose last run is hidden and that added nothing disappears, unless it is the
    // last of a table cell, which must keep a paragraph.
    if (!text_.sectionBreakPending && !IsTextAccepted() && !grown &&
        (!TableOpen() || text_.paragraphStart != CurrentCellEnd())) {
        text_.markHasOwnProps = false;
        text_.ClearParagraphState();
        return;
    }
    text_.chars = text_.markHasOwnProps ? text_.markChars : text_.runBase;
    SelectCharFont(kParagraphEndFont);

    if (text_.sectionBreakPending) {
        if (story.Length() == 0) {
            CloseParagraph(text_.paragraphStart == prescan_.lastParagraph);
        } else if (!grown) {
            // An empty paragraph that ends a section is kept only when the section would
            // otherwise hold no paragraph at all.
            const std::size_t cursor = sections_.cursor;
            if (cursor > 0 && sections_.records[cursor - 1].endPosition == story.Length())
                CloseParagraph(false);
        } else {
            CloseParagraph(false);
        }
        text_.ClearParagraphState();
        SwitchSection(false);
    } else {
        const bool kindClosesLast = stories_.kind != StoryKind::Main || !grown;
        CloseParagraph(text_.paragraphStart == prescan_.lastParagraph && !TableOpen() && kindClosesLast);
    }
    text_.markHasOwnProps = false;
}

void CFImport::CloseParagraph(bool last)
{
    CFStory& story = Story();
    if (last) {
        ApplyCharFormat(true);
        story.Text().push_back(kFinalParagraphMark);
        EmitParagraph();
        text_.storyClosed = true;
    } else {
        story.Text().push_back(kParagraphMark);
        ApplyCharFormat(false);
        EmitParagraph();
    }
    text_.ClearParagraphState();
}

void CFImport::EmitParagraph()
{
    StoryParagraph paragraph;
    paragraph.styleIndex = HostStyleNumber(CurrentParagraphStyle());
    Story().EndParagraph(paragraph, text_.paraFormat);
}

void CFImport::SwitchSection(bool final)
{
    text_.sectionBreakPending = false;
    const std::uint32_t n = Story().Length();
    SectionRecord* section = sections_.Current();
    if (section == nullptr)
        return;
    section->endPosition = n;
    if (!stories_.sectionRefs.empty())
        stories_.sectionRefs.back().last = n;
    if (final || sections_.cursor + 1 >= sections_.records.size())
        return;
    sections_.MoveTo(sections_.cursor + 1);
    SectionRecord& next = *sections_.Current();
    next.started = true;
    next.startPosition = n + 1;
    TextWidth();
    stories_.sectionRefs.push_back({sections_.counter + 1, n + 1, 0});
}

void CFImport::EndStoryRoot()
{
    // A field still open at the story's end ends with it.
    ClearOpenFields();
    if (!text_.storyClosed) {
        // The final paragraph carries neither borders nor a list.
        text_.ClearParagraphList();
        ParaFormat& format = text_.paraFormat.format;
        format.borderFlags = 0;
        format.borderWidth = 0;
        format.borderSpace = 0;
        ApplyCharFormat(true);
        Story().Text().push_back(kFinalParagraphMark);
        EmitParagraph();
        text_.storyClosed = true;
        text_.ClearParagraphState();
    }
    if (stories_.kind == StoryKind::Main && !sections_.Empty())
        SwitchSection(true);
    FinishStory(true);
}

void CFImport::ResetCurrentStory(bool keep)
{
    if (keep)
        return;
    // The next story starts without list attributes in its blocks.
    SetBlockFlag(BlockFlag::ParaFormatExtensions, false);
    text_.storyClosed = false;
    text_.committedLength = 0;
    // Fields and marks begin anew with the next story.
    ClearOpenFields();
    Story().Reset();
}

void CFImport::ResetTextState()
{
    text_.textTarget = nullptr;
    text_.paraPropsApplied = false;
    text_.sectionBreakPending = false;
    text_.markHasOwnProps = false;
    text_.storyFinishing = false;
    text_.paragraphBits = 0;
    text_.tabBatch.Clear(); // stops of a w:tabs that a parse left unfinished
    prescan_.containerContexts.clear();
    prescan_.openTables.clear();
}

// ---- Tables ----
//
// A table's paragraphs are read as paragraphs of the story, row by row and cell by cell; the
// table model records where rows and cells begin and end.

void CFImport::OnTableStart()
{
    Story().SetLastNestedTableEnd(0);
    BeginTable();
    PushHandler(&CFImport::OnTableChild, &CFImport::OnTableEnd);
}

void CFImport::OnTableChild()
{
    if (IsW(ElementId::tblGrid)) {
        PushChildHandler(&CFImport::OnTableGrid);
        return;
    }
    if (IsW(ElementId::tblPr)) {
        PushChildHandler(&CFImport::OnTableProps);
        return;
    }
    OnTableContent();
    if (!parse_.handled)
        OnRangeMark();
}

// Structured document tags and custom XML are read through; their own properties hold
// nothing that these handlers take.
bool CFImport::IsTableContainer() const
{
    return IsW(ElementId::sdt) || IsW(ElementId::sdtContent) || IsW(ElementId::customXml);
}

void CFImport::OnTableContent()
{
    if (IsW(ElementId::tr)) {
        parse_.handled = true;
        OnRowStart();
    } else if (IsTableContainer()) {
        parse_.handled = true;
        PushChildHandler(&CFImport::OnTableChild);
    }
}

void CFImport::OnRowStart()
{
    BeginRow();
    PushHandler(&CFImport::OnRowContent, &CFImport::OnRowEnd);
}

void CFImport::OnRowContent()
{
    if (IsW(ElementId::tc)) {
        BeginCell();
        PushHandler(&CFImport::OnCellChild, &CFImport::OnCellEnd);
    } else if (IsW(ElementId::tblPrEx))
        PushChildHandler(&CFImport::OnTablePropsEx);
    else if (IsW(ElementId::trPr))
        PushChildHandler(&CFImport::OnRowProps);
    else if (IsTableContainer())
        PushChildHandler(&CFImport::OnRowContent);
    else
        OnRangeMark();
}
