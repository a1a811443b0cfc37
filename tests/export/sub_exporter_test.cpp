// The sub-exporter: a text frame's nested stream written into an element of its parent's document.
#include "export_fixture.h"

#include "export/cf_export.h"
#include "frame/guard.h"
#include "hoststream/byte_io.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The exporter is given the addresses of `output` and `size`, so both are declared before it, and
// a Parent has to stay in place: a copy's exporter would still point at the original's members.
struct Parent
{
    platform::MemoryHandle output = platform::kNoMemory;
    std::uint32_t size = 0;
    CFExport exporter{platform::kNoMemory, platform::kNoFile, &output, nullptr, &size};
};

// The settings are handed over as a view into `stream.bytes`, so the stream has to live as long as
// the frame is used.
ExportFrameStream FrameOf(const BuiltHostStream& stream)
{
    // The size is the second 32-bit word at the settings offset and the settings follow it, hence
    // + 4 for the size and + 8 for the data.
    ByteReader sizeWord(std::span(stream.bytes).subspan(stream.settingsOffset + 4));
    const std::uint32_t settingsSize = sizeWord.ReadU32();
    return {stream.bytes, std::span(stream.bytes).subspan(stream.settingsOffset + 8, settingsSize)};
}

} // namespace

TEST(ExportSubExporter, WritesTheFramesStoryIntoTheNodeWithoutSections)
{
    HostStreamBuilder nested;
    nested.Block().Paragraph(u"In the frame").Paragraph(u"").SectionRef(1, 1, 14);
    nested.Block().Paragraph(u"Second block").SectionRef(1, 1, 13);
    const BuiltHostStream stream = nested.Build();
    const ExportFrameStream frame = FrameOf(stream);

    Parent parent;
    CFExport sub(parent.exporter, &frame);
    auto document = CFXmlDocument::Create();
    CFXmlNode& box = document->CreateRootPrefixed(ElementId::txbxContent, NamespaceId::WordMain);
    ASSERT_EQ(RunConversion([&] { sub.RunSub(&box, 0); }), 0);
    EXPECT_EQ(sub.Mode(), ExportMode::Frame);
    box.Close();
    const std::vector<std::uint8_t> bytes = document->Save();
    const std::string xml(bytes.begin(), bytes.end());
    EXPECT_NE(xml.find(">In the frame</w:t>"), std::string::npos);
    EXPECT_NE(xml.find(">Second block</w:t>"), std::string::npos);
    // Three paragraphs were built but two are expected: the empty one that ends the first block is
    // not written.
    EXPECT_EQ(CountElements(xml, "w:p"), 2);
    EXPECT_EQ(xml.find("w:sectPr"), std::string::npos);
    // The frame's fonts go into its parent's table.
    EXPECT_EQ(parent.exporter.Fonts().fonts.size(), 1u);
}

TEST(ExportSubExporter, NeedsItsParentAndStream)
{
    Parent parent;
    auto document = CFXmlDocument::Create();
    CFXmlNode& box = document->CreateRootPrefixed(ElementId::txbxContent, NamespaceId::WordMain);

    CFExport orphan(parent.exporter, nullptr);
    EXPECT_EQ(RunConversion([&] { orphan.RunSub(&box, 1); }), 9);

    BuiltHostStream stream = OneBlock({u"x"}).Build();
    // The version is changed in the built bytes before FrameOf reads them; result 10 tells this
    // refusal from the 9 of a missing stream.
    reinterpret_cast<HostStreamHeader*>(stream.bytes.data())->version = 1501;
    const ExportFrameStream frame = FrameOf(stream);
    CFExport sub(parent.exporter, &frame);
    EXPECT_EQ(RunConversion([&] { sub.RunSub(&box, 1); }), 10);
}
