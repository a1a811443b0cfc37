// Marks in the text walk: which record a run's mark is, and where it begins and ends. Fields and
// links never span paragraphs in the document: the walk ends them at every paragraph end and
// begins them again where their runs go on. A bookmark is one start and one end around all of its
// runs, across paragraphs, cells and blocks.
#include "export/cf_export.h"
#include "export/xml_writing.h"

#include "frame/error.h"

#include <algorithm>

void CFExport::CollectMarks()
{
    marks_.records.clear();
    marks_.byKey.clear();
    const MarkList list = walk_.blocks.Current().Marks();
    const std::span<const std::uint8_t> bytes = list.Bytes();
    marks_.records.reserve(list.Count());
    marks_.byKey.reserve(list.Count());
    std::size_t at = 0;
    for (std::uint32_t i = 0; i < list.Count(); ++i) {
        // The block reader has walked the records; a record that leaves the table is damage.
        if (bytes.size() - at < sizeof(MarkRecord))
            ThrowGeneralError();
        const auto* head = reinterpret_cast<const MarkRecord*>(bytes.data() + at);
        at += sizeof(MarkRecord);
        const std::uint32_t length = head->dataLength;
        if (length > bytes.size() - at)
            ThrowGeneralError();
        marks_.records.push_back({head, bytes.subspan(at, length)});
        marks_.byKey.emplace_back(MarkKey(head->id, head->kind), i);
        at += length;
    }
    // Within a key the pairs sort by record index, so the first record of a mark comes first.
    std::sort(marks_.byKey.begin(), marks_.byKey.end());
}

void CFExport::BeginMark(CFXmlNode& paragraph)
{
    const std::uint32_t key =
        MarkKey(static_cast<std::uint16_t>(walk_.openMarkId), static_cast<std::uint8_t>(walk_.openMarkKind));
    const auto found = std::lower_bound(marks_.byKey.begin(), marks_.byKey.end(), std::make_pair(key, 0u));
    if (found == marks_.byKey.end() || found->first != key)
        return;
    const BlockMark& mark = marks_.records[found->second];
    switch (mark.Kind()) {
    case MarkKind::Hyperlink:
    case MarkKind::LocalLink:
        WriteHyperlinkField(paragraph, mark);
        break;
    case MarkKind::PageNumber:
        WriteFieldMark(paragraph, mark);
        break;
    case MarkKind::Bookmark:
        WriteBookmarkStart(paragraph, mark);
        break;
    case MarkKind::FieldRecord:
        WriteFormField(paragraph, mark);
        break;
    case MarkKind::Instruction:
        WriteOtherField(paragraph, mark);
        break;
    default:
        break;
    }
}

void CFExport::EndMark(CFXmlNode& paragraph)
{
    if (walk_.openMarkKind == static_cast<std::uint8_t>(MarkKind::Bookmark)) {
        // Only a bookmark that was started is ended, with the id its start took.
        if (marks_.openBookmark) {
            SetWInt(AddW(paragraph, ElementId::bookmarkEnd), AttributeId::id,
                    static_cast<std::int32_t>(*marks_.openBookmark));
            marks_.openBookmark.reset();
        }
    } else if (HasFlag(run_.flags, ExportFlag::FieldOpen)) {
        WriteFieldBegin(paragraph, FieldCharType::end);
    }
    SetFlag(ExportFlag::FieldOpen, false);
    SetFlag(ExportFlag::FieldResultHidden, false);
}
