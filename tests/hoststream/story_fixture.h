// A story owner for the story tests, and a builder that appends text the way the import does.
#pragma once

#include "hoststream/byte_io.h"
#include "hoststream/story.h"

#include "support/host_stream_reader.h"

#include <string>
#include <string_view>
#include <vector>

// Stands in for the document that owns a story. It hands out the version, flags, sections and
// strings that a test puts in its public fields, and records the resets and deleted ranges
// reported back to it. The getters read the fields at each call, so a test must set them before
// the story asks.
class TestOwner : public StoryOwner
{
public:
    std::uint16_t version = kHighestHostVersion;
    std::uint16_t flags =
        BlockFlag::CharFormatExtensions | BlockFlag::RunExtensions | BlockFlag::ParagraphExtensions;
    bool withSections = false;
    StorySectionList sections;
    std::vector<std::u16string> strings; // the document string list, number k at k - 1
    std::vector<StoryRange> deleted;
    int resets = 0;

    std::uint16_t HostVersion() const override { return version; }
    std::uint16_t BlockFlags() const override { return flags; }
    // Null means that the owner keeps no sections, which is a different answer from an empty list.
    StorySectionList* Sections() override { return withSections ? &sections : nullptr; }
    std::u16string_view DocumentString(std::uint32_t number) const override
    {
        // Numbers start at 1: with three strings, 3 gives strings[2], while 0 and 4 both give an
        // empty view.
        return number != 0 && number <= strings.size() ? std::u16string_view(strings[number - 1]) : u"";
    }
    // Every item is written as a bare head whose width is its position.
    ObjectItemsSize SizeObjectItems(std::span<std::unique_ptr<StoryInlineItem>> items) override
    {
        // The count and byte size must match what WriteObjectItems emits, which is one head for
        // each item.
        return {static_cast<std::uint32_t>(items.size()), sizeof(ObjectItemHead) * items.size()};
    }
    void WriteObjectItems(std::span<std::uint8_t> destination,
                          std::span<std::unique_ptr<StoryInlineItem>> items) override
    {
        ByteWriter out(destination);
        for (const auto& item : items) {
            auto& head = out.Emplace<ObjectItemHead>();
            head.kind = static_cast<std::uint16_t>(ObjectKind::Picture);
            // The position is narrowed to 16 bits, so one of 65536 or more would not read back as
            // it was set.
            head.width = static_cast<std::uint16_t>(item->position);
        }
    }
    void OnStoryReset() override { ++resets; }
    void OnRangeDeleted(std::uint32_t first, std::uint32_t last) override
    {
        deleted.push_back({first, last});
    }
};

inline StoryCharFormat Font(std::u16string_view face, std::int16_t height = -200)
{
    // The braces zero the fields not set below, so two calls with the same face and height
    // describe the same format and a search by content can match them.
    StoryCharFormat format{};
    format.font.height = height;
    format.font.weight = kWeightNormal;
    format.SetFaceName(face);
    return format;
}

inline StoryParaFormat Para(std::int16_t leftIndent = 0)
{
    StoryParaFormat format{};
    format.format.leftIndent = leftIndent;
    format.format.lineSpacing = 100;
    // Each slot gets the end marker, so the format has no tab stops whichever slot is looked at
    // first.
    for (auto& tab : format.format.tabs) {
        tab.kind = static_cast<std::uint8_t>(TabKind::Left);
        tab.position = kTabListEnd;
    }
    format.list.listKind = static_cast<std::uint16_t>(ListKind::None);
    return format;
}

inline StoryRunKey Key(std::uint32_t format, std::uint32_t markId = 0, MarkKind kind = MarkKind::Plain)
{
    StoryRunKey key;
    key.charFormatIndex = format;
    key.markId = markId;
    key.markKind = static_cast<std::uint8_t>(kind);
    return key;
}

class StoryBuilder
{
public:
    explicit StoryBuilder(CFStory& story) : story_(story) {}

    // The 1-based index of the format, added when new.
    std::uint32_t Format(std::u16string_view face)
    {
        auto format = Font(face);
        // Zero means not found, since indexes start at 1. Searching first makes a second request
        // for a face return the earlier index.
        auto index = story_.FindCharFormat(format);
        return index != 0 ? index : story_.AddCharFormat(format);
    }
    StoryBuilder& Run(std::u16string_view text, const StoryRunKey& key)
    {
        // The text must go in before AppendRun, which gives the run the characters added since the
        // last one. With empty text and a new key the result is a run of length 0 at the next
        // position.
        story_.Text() += text;
        story_.AppendRun(key);
        key_ = key;
        return *this;
    }
    // Appends the paragraph mark (in the last run's key) and ends the paragraph.
    StoryBuilder& End(const StoryParaFormat& format = Para(), std::uint16_t style = 0)
    {
        story_.Text() += kParagraphMark;
        // Reusing the last key makes the mark part of the run before it: "ab" followed by End is
        // one run of three characters.
        story_.AppendRun(key_);
        StoryParagraph paragraph;
        paragraph.styleIndex = style;
        // This comes after the mark is in the text, so that the paragraph's end includes it: a
        // first paragraph "a" covers positions 1 and 2.
        story_.EndParagraph(paragraph, format);
        return *this;
    }
    StoryBuilder& Paragraph(std::u16string_view text, const StoryRunKey& key,
                            const StoryParaFormat& format = Para())
    {
        return Run(text, key).End(format);
    }
    StoryBuilder& Mark(std::uint32_t id, MarkKind kind, std::u16string_view data = {})
    {
        MarkDescriptor mark;
        mark.id = id;
        mark.kind = static_cast<std::uint32_t>(kind);
        std::u16string text(data);
        std::vector<std::uint8_t> bytes;
        // Data is stored as little-endian UTF-16 with a closing NUL, so "a" becomes 61 00 00 00
        // and a length of 4. Empty data gets no NUL and has length 0.
        if (!data.empty()) {
            for (auto unit : text) {
                bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
                bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
            }
            bytes.push_back(0);
            bytes.push_back(0);
        }
        mark.dataLength = static_cast<std::uint32_t>(bytes.size());
        // The pointer refers to a local vector and is valid only until this function returns.
        mark.data = bytes.data();
        story_.AddMark(mark);
        return *this;
    }

private:
    CFStory& story_;
    StoryRunKey key_;
};

inline hosttest::Block ReadRecord(const TextBlockRecord& record)
{
    return hosttest::ReadBlock(record.bytes.Bytes());
}

// The story's runs as {start, length} pairs.
inline std::vector<std::pair<std::uint32_t, std::uint32_t>> Spans(const CFStory& story)
{
    std::vector<std::pair<std::uint32_t, std::uint32_t>> spans;
    for (const auto& run : story.Runs())
        spans.emplace_back(run.start, run.length);
    return spans;
}

using SpanList = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
