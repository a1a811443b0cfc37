#include "hoststream/document_settings.h"

#include "support/host_stream_builder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> Written(const CFDocumentSettings& settings)
{
    std::vector<std::uint8_t> bytes(settings.WrittenSize());
    ByteWriter out(bytes);
    settings.Write(out);
    EXPECT_EQ(out.Remaining(), 0u);
    return bytes;
}

TEST(DocumentSettings, WritesHeadTitlePathStylesAndStrings)
{
    CFDocumentSettings settings;
    settings.Head().pageWidth = 11906;
    settings.SetTitle(u"Title");
    settings.SetPath(u"C:\\d.docx");
    CFSharedBuffer styles;
    std::uint8_t* style = styles.Resize(300, 0);
    std::fill(style, style + 300, 0x5A);
    settings.SetStyles(2, styles);
    const std::u16string strings[] = {u"a", u"bc"};
    settings.SetStringList(strings);
    EXPECT_EQ(settings.Size(), 48u + 12 + 20 + 300 + 10);

    auto bytes = Written(settings);
    ByteReader in(bytes);
    EXPECT_EQ(in.ReadU32(), settings.Size());
    const auto& head = in.Read<DocumentSettingsHead>();
    EXPECT_EQ(head.headLength, 48);
    EXPECT_EQ(head.pageWidth, 11906u);
    EXPECT_EQ(head.margins[0], -1);
    EXPECT_EQ(head.pageColour, kNoPageColour);
    EXPECT_EQ(head.titleBytes, 12);
    EXPECT_EQ(head.pathBytes, 20);
    EXPECT_EQ(head.styleCount, 2);
    EXPECT_EQ(head.stringCount, 2);
    EXPECT_EQ(head.stringBytes, 10u);
    EXPECT_EQ(in.TakeUtf16z(), u"Title");
    EXPECT_EQ(in.TakeUtf16z(), u"C:\\d.docx");
    EXPECT_EQ(in.TakeBytes(300)[299], 0x5A);
    EXPECT_EQ(in.TakeUtf16z(), u"a");
    EXPECT_EQ(in.TakeUtf16z(), u"bc");

    // Setting again replaces; empty values take nothing.
    settings.SetTitle(u"");
    settings.SetStyles(0, styles);
    settings.SetStringList({});
    EXPECT_EQ(settings.Size(), 48u + 20);

    // The compact form has no title or path, and leaves the page values to its caller.
    settings.SetStyles(2, styles);
    std::vector<std::uint8_t> compact(settings.CompactSize());
    ByteWriter out(compact);
    auto& compactHead = settings.WriteCompact(out);
    compactHead.borderWidth = 15;
    EXPECT_EQ(out.Remaining(), 0u);
    ByteReader back(compact);
    EXPECT_EQ(back.ReadU32(), 48u + 300);
    const auto& written = back.Read<DocumentSettingsHead>();
    EXPECT_EQ(written.styleCount, 2);
    EXPECT_EQ(written.pathBytes, 0);
    EXPECT_EQ(written.margins[0], 0);
    EXPECT_EQ(written.borderWidth, 15);
}

TEST(DocumentSettings, SixteenBitLengthsDoNotWrap)
{
    CFDocumentSettings settings;
    // A title is cut to the longest that its byte count holds, never inside a surrogate pair.
    std::u16string title(32765, u'x');
    title += u"\U0001F600";
    settings.SetTitle(title);
    EXPECT_EQ(settings.Title().size(), 32765u);
    EXPECT_EQ(settings.Head().titleBytes, 2 * 32765 + 2);
    settings.SetTitle(std::u16string(40000, u'y'));
    EXPECT_EQ(settings.Title().size(), 32766u);
    EXPECT_EQ(settings.Head().titleBytes, 65534);

    // A path that does not fit is left out rather than cut into another path.
    settings.SetPath(std::u16string(40000, u'p'));
    EXPECT_TRUE(settings.Path().empty());
    EXPECT_EQ(settings.Head().pathBytes, 0);
    EXPECT_EQ(settings.Size(), 48u + 65534);

    std::vector<std::u16string> many(70000, u"s");
    EXPECT_THROW(settings.SetStringList(many), CFError);
}

TEST(DocumentSettings, TitleToMemoryHandle)
{
    CFDocumentSettings settings;
    EXPECT_EQ(settings.TitleToHGlobal(), platform::kNoMemory);
    settings.SetTitle(u"Ab");
    auto handle = settings.TitleToHGlobal();
    ASSERT_NE(handle, platform::kNoMemory);
    EXPECT_EQ(platform::MemSize(handle), 6u);
    {
        platform::MemoryLock lock(handle);
        const std::uint8_t expected[] = {'A', 0, 'b', 0, 0, 0};
        EXPECT_EQ(std::memcmp(lock.Data(), expected, 6), 0);
    }
    platform::MemFree(handle);
}

// The settings point into the stream, which they keep.
struct ReadBack
{
    BuiltHostStream built;
    ExportSettings settings;
};

ReadBack Read(const HostStreamBuilder& host, const HostSettingsInput& input = {})
{
    ReadBack back{host.Build(), {}};
    back.settings = ReadExportSettings(ReadHostStreamLayout(back.built.bytes), input);
    return back;
}

TEST(ExportSettings, HostValuesThenRecordThenDefaults)
{
    HostStreamBuilder host;
    host.Block().Paragraph(u"x");
    host.Section();
    host.Margins(500, 500, 500, 500).PageColour(0x01000000).Title(u"From record");
    HostSettingsInput input;
    input.page.margins[0] = 1000;
    input.page.margins[1] = 1000;
    auto back = Read(host, input);
    auto& settings = back.settings;
    EXPECT_EQ(settings.page.margins[0], 1000);
    EXPECT_EQ(settings.page.margins[1], 1000);
    EXPECT_EQ(settings.page.margins[2], 500);
    EXPECT_EQ(settings.page.margins[3], 500);
    EXPECT_EQ(settings.page.width, 12240u);
    EXPECT_EQ(settings.page.height, 15840u);
    EXPECT_EQ(settings.page.pageColour, kNoPageColour); // a colour with its top bits set
    EXPECT_EQ(settings.title, u"From record");

    // The host's title wins; without any values the defaults apply.
    HostStreamBuilder plain;
    plain.Block().Paragraph(u"x");
    plain.Section();
    plain.PageColour(0x00FFFFFF);
    input = {};
    input.title = u"From host";
    back = Read(plain, input);
    EXPECT_EQ(settings.title, u"From host");
    EXPECT_EQ(settings.page.margins[0], 1800);
    EXPECT_EQ(settings.page.margins[1], 1440);
    EXPECT_EQ(settings.page.margins[2], 1800);
    EXPECT_EQ(settings.page.margins[3], 1440);
    EXPECT_EQ(settings.page.pageColour, 0x00FFFFFFu);
}

TEST(ExportSettings, StylesAndStrings)
{
    HostStreamBuilder host;
    host.Block().Paragraph(u"x");
    host.Section();
    host.Style(u"Normal").Style(u"Heading 1");
    auto back = Read(host);
    const auto& settings = back.settings;
    ASSERT_EQ(settings.styles.size(), 2u);
    EXPECT_EQ(settings.styles[1].name, u"Heading 1");
    EXPECT_EQ(settings.styles[1].Head().kind, static_cast<std::uint16_t>(StyleKind::Paragraph));
}

// Changes the built stream's settings record in place.
std::vector<std::uint8_t> WithSettings(const HostStreamBuilder& host,
                                       const std::function<void(std::span<std::uint8_t>)>& change)
{
    auto built = host.Build();
    change(std::span<std::uint8_t>(built.bytes).subspan(built.settingsOffset + 4));
    return built.bytes;
}

TEST(ExportSettings, DamagedRecords)
{
    HostStreamBuilder host;
    host.Block().Paragraph(u"x");
    host.Section();
    host.Style(u"Normal").Title(u"T");

    // A record of 47 bytes is passed over; the section table is still found right behind it.
    {
        auto built = host.Build();
        std::vector<std::uint8_t> bytes(
            built.bytes.begin(), built.bytes.begin() + static_cast<std::ptrdiff_t>(built.settingsOffset + 8));
        bytes.insert(bytes.end(), 47, 0);
        bytes.insert(bytes.end(), built.bytes.begin() + static_cast<std::ptrdiff_t>(built.sectionTableOffset),
                     built.bytes.end());
        Le32 size(47);
        std::memcpy(bytes.data() + built.settingsOffset + 4, &size, 4);
        auto layout = ReadHostStreamLayout(bytes);
        auto settings = ReadExportSettings(layout, {});
        EXPECT_EQ(settings.head, nullptr);
        EXPECT_TRUE(settings.title.empty());
        EXPECT_EQ(layout.sectionTable, built.settingsOffset + 8 + 47);
    }

    auto code = [](const std::vector<std::uint8_t>& bytes) -> std::uint32_t {
        try {
            ReadExportSettings(ReadHostStreamLayout(bytes), {});
        } catch (const CFError& error) {
            return error.Code();
        }
        return 0;
    };
    // A style record shorter than its name.
    auto shortStyle = WithSettings(host, [](std::span<std::uint8_t> record) {
        const auto& head = *reinterpret_cast<const DocumentSettingsHead*>(record.data() + 4);
        auto* style = record.data() + 4 + head.headLength + head.titleBytes + head.pathBytes;
        Le32 size(sizeof(HostStyleRecord) + 2);
        std::memcpy(style, &size, 4);
    });
    EXPECT_EQ(code(shortStyle), 9u);
    // A string list that runs past its byte count.
    auto longStrings = WithSettings(host, [](std::span<std::uint8_t> record) {
        auto& head = *reinterpret_cast<DocumentSettingsHead*>(record.data() + 4);
        head.stringCount = 1;
        head.stringBytes = 0;
    });
    EXPECT_EQ(code(longStrings), 9u);
    // A title count of only its NUL is not taken.
    auto emptyTitle = WithSettings(host, [](std::span<std::uint8_t> record) {
        auto& head = *reinterpret_cast<DocumentSettingsHead*>(record.data() + 4);
        head.titleBytes = 2;
        head.pathBytes = 2; // the two title characters now read as an empty path
    });
    EXPECT_TRUE(ReadExportSettings(ReadHostStreamLayout(emptyTitle), {}).title.empty());
}

TEST(ExportSettings, BasePathOfTheDocument)
{
    struct Case
    {
        std::u16string path;
        std::u16string base;
    };
    const Case cases[] = {
        // The path names the folder of relative links, so its last segment becomes a folder.
        {u"C:\\Docs", u"C:\\Docs\\"},
        {u"file:///C:/My%20Docs", u"C:\\My Docs\\"},
        // A file URL is cut where its path begins, however its authority is written.
        {u"file:/C:/x", u"C:\\x\\"},
        {u"file://localhost/C:/x", u"C:\\x\\"},
        // In the host's own folder a "#" is part of a name.
        {u"C:\\C#\\docs", u"C:\\C#\\docs\\"},
        {u"http://host/a%20b/", u"http://host/a%20b/"},
        {u"Docs\\relative", u""},
        {u"", u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BasePathOfDocument(c.path), c.base) << std::string(c.path.begin(), c.path.end());
}

} // namespace
