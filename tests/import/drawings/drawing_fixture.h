// Reads paragraphs of drawing markup into a converter that has read a package's main document,
// and leaves the story unwritten, so that a test sees the drawings, anchors and items it made.
#pragma once

#include "../run_import.h"

#include <span>
#include <string>

namespace drawingtest {

// A PNG signature and a few bytes: enough for a picture part whose bytes are only copied.
inline std::string SmallPng()
{
    return std::string("\x89PNG\r\n\x1a\n", 8) + "IHDR-and-some-more-bytes";
}

// The package around the fragments: pictures image1.png (rIdImg1) and image2.png (rIdImg2), an
// external picture (rIdExt) and an external hyperlink (rIdLink).
inline DocxBuilder PictureDocx(std::string body = "<w:p/>")
{
    DocxBuilder docx;
    docx.Body(std::move(body));
    docx.Part("word/media/image1.png", SmallPng(), "image/png");
    docx.Part("word/media/image2.png", SmallPng() + "2", "image/png");
    docx.MainRelationship("rIdImg1", "image", "media/image1.png");
    docx.MainRelationship("rIdImg2", "image", "media/image2.png");
    docx.MainRelationship("rIdExt", "image", "http://example.com/far.png", true);
    docx.MainRelationship("rIdLink", "hyperlink", "http://example.com/", true);
    return docx;
}

class DrawingRun
{
public:
    explicit DrawingRun(const DocxBuilder& docx, std::uint32_t flags = 0)
        : package_(docx.Build(), kPlatformHandles), options_(Options(flags)),
          import_(package_.MemoryHandle(), platform::kNoFile, nullptr, &word_,
                  flags == 0 ? nullptr : &options_, 0)
    {
        ReadThroughMainPass(import_);
    }

    CFImport* operator->() { return &import_; }
    CFImport& Import() { return import_; }

    // Reads `xml` (the content of one w:p) as a paragraph of the main story.
    void Paragraph(const std::string& xml)
    {
        const std::string p = std::string("<w:p") + kDocxNamespaces + ">" + xml + "</w:p>";
        const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(p.data()), p.size());
        import_.SetPhase(ImportPhase::MainPass);
        import_.ParseWithRoot(bytes, &CFImport::OnBodyChild);
    }
    void Run(const std::string& runContent) { Paragraph("<w:r>" + runContent + "</w:r>"); }

    DrawingList& Drawings() { return import_.Drawings(); }
    std::vector<DrawingObject>& Objects() { return import_.Drawings().objects; }
    // The story text without the mark of the last paragraph read.
    std::u16string Text()
    {
        std::u16string text = import_.Story().Text();
        if (!text.empty() && text.back() == kParagraphMark)
            text.pop_back();
        return text;
    }
    std::vector<AnchorRecord>& Anchors() { return import_.Story().Anchors(); }
    // The story's inline items.
    std::size_t InlineCount() { return import_.Story().ObjectItems().size(); }
    const ImportObjectItem& Inline(std::size_t i)
    {
        return static_cast<const ImportObjectItem&>(*import_.Story().ObjectItems().at(i));
    }

private:
    static vk15_filter_options Options(std::uint32_t flags)
    {
        vk15_filter_options options{};
        options.hostVersion = 1500;
        options.backgroundColor = 0x80000000;
        options.flags = flags;
        return options;
    }

    HostPackage package_;
    std::uint32_t word_ = 1500;
    vk15_filter_options options_;
    CFImport import_;
};

} // namespace drawingtest
