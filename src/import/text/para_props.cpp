/*
 * Fills paragraph formatting from XML attribute text or stream indexes, replacing unknown
 * justifications and line rules with left and auto. For a frame, BeginFrame must run first,
 * because it overwrites the fields that the three frame setters then fill.
 */
#include "import/text/para_props.h"

#include "frame/text_utils.h"

#include <utility>

void ParaProps::Reset()
{
    TabStops keep = std::move(tabs);
    // Cleared before the move back, or the old stops would return; the emptied vector keeps its
    // capacity through both moves.
    keep.Clear();
    *this = ParaProps();
    tabs = std::move(keep);
}

void ParaProps::SetJustification(std::u16string_view value)
{
    const Justification read = ReadKeyword<Justification>(value);
    jc = IsValidId(read) ? read : Justification::left;
}

void ParaProps::SetLineRuleKeyword(std::u16string_view value)
{
    const LineRule read = ReadKeyword<LineRule>(value);
    lineRule = IsValidId(read) ? read : LineRule::auto_;
}

void ParaProps::SetLineRule(std::int32_t index)
{
    lineRule = index >= 0 && static_cast<std::size_t>(index) < kIdCount<LineRule>
                   ? static_cast<LineRule>(index)
                   : LineRule::auto_;
}

void ParaProps::SetBeforeLines(std::u16string_view value)
{
    beforeLines = WStrToInt(value, true);
}

void ParaProps::SetAfterLines(std::u16string_view value)
{
    afterLines = WStrToInt(value, true);
}

void ParaProps::BeginFrame()
{
    Set(ParaPropFlag::Frame, true);
    // Position 0 from the page, with no alignment, stands for attributes w:framePr omits.
    frameX = 0;
    frameAnchor = FrameAnchor::page;
    frameXAlign = kNoId<FrameXAlign>;
}

void ParaProps::SetFrameAnchor(std::u16string_view value)
{
    frameAnchor = ReadKeyword<FrameAnchor>(value);
}

void ParaProps::SetFrameX(std::u16string_view value)
{
    frameX = WStrToInt(value, true);
}

void ParaProps::SetFrameXAlign(std::u16string_view value)
{
    frameXAlign = ReadKeyword<FrameXAlign>(value);
}
