// Which story is being read: the main document's body, a header or footer, or a text box, and
// the main story's section references.
#pragma once

#include "hoststream/story.h"
#include "import/capture.h"
#include "import/package_state.h"
#include "import/section_records.h"
#include "import/text/value_readers.h"

#include <cstddef>
#include <cstdint>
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

private:
    CFImport& owner_;
};

// A drawing of a story as far as the stories are concerned: whether it holds a text box whose
// content was captured, where that text may run, and where the text box's blocks went. The
// drawing import makes one for every shape, picture and text box it meets.
enum class DrawingFlag : std::uint32_t
{
    Group = 0x1,
    Ignored = 0x8,           // dropped, never written
    TextBoxContent = 0x8000, // `textBox` holds the captured content of its text box
};

struct DrawingObject
{
    std::uint32_t flags = 0x880; // stroked and filled
    std::uint32_t shapeType = 0;
    std::uint32_t level = 1; // 1 for an object without a parent
    // 1-based into the text-box block list, and how many blocks the text box has there.
    std::uint32_t firstTextBoxBlock = 0;
    std::uint32_t textBoxBlockCount = 0;
    std::int32_t left = 0; // the frame, twips
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    std::int32_t insetLeft = 144;
    std::int32_t insetTop = 72;
    std::int32_t insetRight = 144;
    std::int32_t insetBottom = 72;
    std::int32_t textWidth = 0; // what the text box's text may take
    std::int32_t strokeWeight = 15;
    CapturedText textBox;
    std::size_t sectionIndex = 0; // the section in force where the object was begun

    bool Has(DrawingFlag flag) const { return (flags & static_cast<std::uint32_t>(flag)) != 0; }
    void Clear(DrawingFlag flag) { flags &= ~static_cast<std::uint32_t>(flag); }
};

// Shape types whose text box is kept even when it holds no text: a text box written on its
// own, and the text-box shape.
inline constexpr std::uint32_t kStandaloneTextBoxShape = 202;
inline constexpr std::uint32_t kTextBoxShape = 24;

// The drawings of all stories, kept until the output is written, and the blocks of their text
// boxes.
struct DrawingList
{
    std::vector<DrawingObject> objects;
    std::uint32_t current = 0;      // 1-based; 0 when no object is current
    std::uint32_t textBoxOwner = 0; // 1-based: the object whose text box is being read, else 0
    std::vector<TextBlockRecord> textBoxBlocks;

    DrawingObject* Current()
    {
        return current == 0 || current > objects.size() ? nullptr : &objects[current - 1];
    }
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
    FirstIndexMap partHolders[kSectionSlotCount];
    std::uint16_t blockFlags =
        BlockFlag::CharFormatExtensions | BlockFlag::RunExtensions | BlockFlag::ParagraphExtensions;
};
