// Which story is being read: the main document's body, a header or footer, or a text box, and
// the main story's section references.
#pragma once

#include "hoststream/story.h"
#include "import/capture.h"
#include "import/drawings/drawing_model.h"
#include "import/package_state.h"
#include "import/section_records.h"
#include "import/text/value_readers.h"
#include "platform/xml/sax_reader.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// Each kind files its written blocks in its own place: the stream's text blocks, a section's
// header and footer slots, or the text-box list of a drawing object.
enum class StoryKind : std::uint32_t
{
    Main = 0,
    HeaderFooter = 2,
    TextBox = 6,             // a text box of the main document
    HeaderFooterTextBox = 7, // a text box of a header or footer
};

class CFImport;

// What the story model asks of the importer, answered by the importer.
class ImportStoryOwner final : public StoryOwner
{
public:
    explicit ImportStoryOwner(CFImport& owner) : owner_(owner) {}
    std::uint16_t HostVersion() const override;
    std::uint16_t BlockFlags() const override;
    StorySectionList* Sections() override;
    std::u16string_view DocumentString(std::uint32_t number) const override;
    // The table model follows the story (tables/table_model.cpp).
    void OnStoryReset() override;
    void OnRangeDeleted(std::uint32_t first, std::uint32_t last) override;
    // The inline items of a block (drawings/items.cpp).
    ObjectItemsSize SizeObjectItems(std::span<std::unique_ptr<StoryInlineItem>> items) override;
    void WriteObjectItems(std::span<std::uint8_t> destination,
                          std::span<std::unique_ptr<StoryInlineItem>> items) override;

private:
    CFImport& owner_;
};

struct StoryState
{
    StoryKind kind = StoryKind::Main;
    SectionSlot slot = SectionSlot::Header; // the reference being read, for headers and footers
    // The page background: w:color of w:background drawn as a solid shading, no colour when the
    // document has none.
    ShadingSpec background{keyword::kShadingSolid, kColorNone, kAutoColor};
    // The main story's sections in its text positions, consumed as its blocks are written.
    StorySectionList sectionRefs;
    // By slot: the latest section that holds or refers to the content of each part name, so
    // that a part several sections refer to is read once.
    // Parts by their numbers in the sections' pool of names.
    std::unordered_map<std::uint32_t, std::size_t> partHolders[kSectionSlotCount];
    // By slot: the parts that were taken from the archive and gave no story there (no part, or a
    // root the slot does not take), so that sections that inherit one do not read it again.
    std::unordered_set<std::uint32_t> partsWithoutStory[kSectionSlotCount];
    std::uint16_t blockFlags =
        BlockFlag::CharFormatExtensions | BlockFlag::RunExtensions | BlockFlag::ParagraphExtensions;
    // The main part's events, from its pre-pass to the end of its main pass.
    platform::SaxRecording mainPart;
};
