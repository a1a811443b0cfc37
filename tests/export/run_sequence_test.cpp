// The export as the host calls it: arguments, the checks of the host stream, the output to a
// memory handle or to a file, and what a failure leaves behind.
#include "export_fixture.h"

#include "hoststream/text_block.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace {

// The numbers the host receives from RunExportGuarded. They are written out here, so a changed
// code fails these tests. Broadly, missing or empty input gives 1, a section reference that
// matches nothing gives 2, and an index or length that leads out of its table or the stream gives
// 9.
constexpr std::uint16_t kOk = 0;
constexpr std::uint16_t kBadInput = 1;
constexpr std::uint16_t kBadStructure = 2;
constexpr std::uint16_t kWriteFailed = 5;
constexpr std::uint16_t kGeneral = 9;
constexpr std::uint16_t kBadVersion = 10;

// Two pages: the first readable and writable, the second neither, so that a range reaching into
// the second page is refused.
class GuardedPages
{
public:
    GuardedPages()
    {
        // Access rights apply to whole pages, so the size is asked from the system and both pages
        // are mapped in one piece to make them neighbours.
        page_ = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        base_ = static_cast<std::uint8_t*>(
            mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        mprotect(base_ + page_, page_, PROT_NONE);
    }
    ~GuardedPages() { munmap(base_, 2 * page_); }
    // `bytes` readable and writable bytes, followed by the inaccessible page.
    void* BeforeGuard(std::size_t bytes) { return base_ + page_ - bytes; }
    // Takes the write access from the first page. Whatever a test wants to store there must be
    // written before this call; pointers from BeforeGuard stay valid.
    void ReadOnly() { mprotect(base_, page_, PROT_READ); }

private:
    std::size_t page_ = 0;
    std::uint8_t* base_ = nullptr;
};

// Gives the record in place, so an assignment changes the stream itself. The reference ends with
// the next change of the vector's size, so a case that resizes must do so first.
template <typename T> T& RecordAt(std::vector<std::uint8_t>& bytes, std::size_t offset)
{
    return *reinterpret_cast<T*>(bytes.data() + offset);
}

// Where a part of a built main-story block stands in the stream.
std::size_t PartOffset(const BuiltHostStream& stream, std::size_t block, BlockPart part)
{
    CFTextBlock reader;
    // The reader gets everything from the block's start to the end of the stream and counts its
    // offsets from there, so the block's own offset is added back. Call it before the block is
    // damaged, as it relies on the counts it parses.
    reader.Parse(std::span(stream.bytes).subspan(stream.blockOffsets[block]));
    return stream.blockOffsets[block] + reader.Offset(part);
}

std::uint16_t ExportResult(const std::vector<std::uint8_t>& bytes)
{
    return ExportToMemory(bytes).result;
}

} // namespace

TEST(ExportRun, MemoryOutputIsAnUnlockedHandleHoldingTheArchive)
{
    const BuiltHostStream stream = OneBlock({u"Hello"}).Build();
    const platform::MemoryHandle input = platform::MemFromBytes(stream.bytes);
    platform::MemoryHandle output = platform::kNoMemory;
    std::uint32_t size = 0;
    // The null between the output address and the size address is the options record, which may be
    // left out. The call with no file is what sends the package to memory.
    ASSERT_EQ(RunExportGuarded(input, platform::kNoFile, &output, nullptr, &size), kOk);
    ASSERT_NE(output, platform::kNoMemory);
    EXPECT_EQ(platform::MemUnlock(output), 0u) << "handed back locked";
    EXPECT_EQ(platform::MemUnlock(input), 0u) << "the host stream stays locked";
    std::vector<std::uint8_t> archive;
    {
        // The lock ends with this scope, before the handle is freed below. The bytes are copied
        // out so that the archive can be opened after that.
        const platform::MemoryLock lock(output);
        // The memory block may be larger than the package. The reported size, not the block's,
        // says where the archive ends.
        ASSERT_GE(platform::MemSize(output), size);
        archive.assign(lock.Bytes(), lock.Bytes() + size);
    }
    std::map<std::string, std::string> parts;
    EXPECT_TRUE(OpenArchive(archive, parts));
    EXPECT_EQ(parts.count("word/document.xml"), 1u);
    // After a successful export the caller owns the output handle and frees it, just as it still
    // owns the input.
    platform::MemFree(output);
    platform::MemFree(input);
}

TEST(ExportRun, FileOutputIsCutAtItsPositionAndHoldsThePackageFromThere)
{
    // Whatever the file held from its position on goes; what stood before the position stays.
    const BuiltHostStream stream = OneBlock({u"Hello"}).Build();
    const platform::MemoryHandle input = platform::MemFromBytes(stream.bytes);
    for (const std::size_t position : {std::size_t{0}, std::size_t{7}}) {
        FILE* file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        const int fd = fileno(file);
        const std::vector<std::uint8_t> old(100000, 0xEE); // far longer than the package
        ASSERT_EQ(write(fd, old.data(), old.size()), static_cast<ssize_t>(old.size()));
        // Writing the old bytes moved the position to the end, so it has to be set back. The
        // export starts writing wherever the descriptor stands.
        ASSERT_EQ(lseek(fd, static_cast<off_t>(position), SEEK_SET), static_cast<off_t>(position));
        const platform::FileHandle handle = platform::FileFromDescriptor(fd);
        std::uint32_t size = 0;
        // With a file the output handle address is not used.
        ASSERT_EQ(RunExportGuarded(input, handle, nullptr, nullptr, &size), kOk) << position;
        ASSERT_GT(size, 0u);

        struct stat status = {};
        ASSERT_EQ(fstat(fd, &status), 0);
        // Had the file not been cut, it would still be 100000 bytes long, and the old tail would
        // follow the package.
        EXPECT_EQ(static_cast<std::size_t>(status.st_size), position + size) << position;
        std::vector<std::uint8_t> written(position + size);
        // Reads from the start of the file without regard to the position the export left behind.
        ASSERT_EQ(pread(fd, written.data(), written.size(), 0), static_cast<ssize_t>(written.size()));
        // At position 0 this range is empty and the check holds by itself; at 7 it proves that the
        // bytes in front of the package were not touched.
        EXPECT_TRUE(std::all_of(written.begin(), written.begin() + static_cast<std::ptrdiff_t>(position),
                                [](std::uint8_t b) { return b == 0xEE; }));
        std::map<std::string, std::string> parts;
        // The archive is opened without the bytes before it, so its inner offsets must count from
        // the start of the package and not from the start of the file.
        EXPECT_TRUE(
            OpenArchive({written.begin() + static_cast<std::ptrdiff_t>(position), written.end()}, parts))
            << position;
        EXPECT_EQ(parts.count("word/document.xml"), 1u);
        // The handle was made from the descriptor, so it is released while the descriptor is still
        // open; fclose then closes the file.
        platform::FileRelease(handle);
        std::fclose(file);
    }
    platform::MemFree(input);
}

TEST(ExportRun, FileThatCannotBeCutStillReceivesThePackage)
{
    const BuiltHostStream stream = OneBlock({u"Hello"}).Build();
    const platform::MemoryHandle input = platform::MemFromBytes(stream.bytes);
    int fds[2] = {-1, -1};
    // A pipe has no position and cannot be cut to a length. The export must take both as no error
    // and write the package from its first byte to its last.
    ASSERT_EQ(pipe(fds), 0);
    const platform::FileHandle handle = platform::FileFromDescriptor(fds[1]);
    std::uint32_t size = 0;
    // A small package fits in the pipe's buffer, so the write does not wait for a reader.
    ASSERT_EQ(RunExportGuarded(input, handle, nullptr, nullptr, &size), kOk);
    platform::FileRelease(handle);
    // The reading loop ends when no writer is left. With this end still open, the last read would
    // wait for ever.
    close(fds[1]);
    std::vector<std::uint8_t> received;
    std::uint8_t chunk[4096];
    for (ssize_t got; (got = read(fds[0], chunk, sizeof chunk)) > 0;)
        received.insert(received.end(), chunk, chunk + got);
    close(fds[0]);
    EXPECT_EQ(received.size(), size);
    std::map<std::string, std::string> parts;
    EXPECT_TRUE(OpenArchive(received, parts));
    platform::MemFree(input);
}

TEST(ExportRun, UnusableOutputAddressesFailBeforeAnythingIsWritten)
{
    const BuiltHostStream stream = OneBlock({u"Hello"}).Build();
    const platform::MemoryHandle input = platform::MemFromBytes(stream.bytes);
    platform::MemoryHandle output = platform::kNoMemory;
    std::uint32_t size = 0;

    // One address is missing in each of these two calls, first that of the handle, then that of
    // the size. Each is needed for memory output.
    EXPECT_EQ(RunExportGuarded(input, platform::kNoFile, nullptr, nullptr, &size), kWriteFailed);
    EXPECT_EQ(RunExportGuarded(input, platform::kNoFile, &output, nullptr, nullptr), kWriteFailed);

    GuardedPages pages;
    auto* readOnlyHandle =
        static_cast<platform::MemoryHandle*>(pages.BeforeGuard(sizeof(platform::MemoryHandle)));
    auto* readOnlySize = static_cast<std::uint32_t*>(pages.BeforeGuard(2 * sizeof(std::uint32_t)));
    // The addresses can still be read but no longer written, so a check that merely reads them
    // would let them pass.
    pages.ReadOnly();
    EXPECT_EQ(RunExportGuarded(input, platform::kNoFile, readOnlyHandle, nullptr, &size), kWriteFailed);
    EXPECT_EQ(RunExportGuarded(input, platform::kNoFile, &output, nullptr, readOnlySize), kWriteFailed);
    // In each failing call the other address was usable. It must not have been written either, so
    // both addresses are checked before a result is stored.
    EXPECT_EQ(output, platform::kNoMemory);
    EXPECT_EQ(size, 0u);
    platform::MemFree(input);
}

TEST(ExportRun, FailureLeavesOutputAndSizeUntouched)
{
    BuiltHostStream stream = OneBlock({u"Hello"}).Build();
    // 1501 is one above the highest version accepted, which makes the export fail while the rest
    // of the stream is good.
    RecordAt<HostStreamHeader>(stream.bytes, 0).version = 1501;
    const platform::MemoryHandle input = platform::MemFromBytes(stream.bytes);
    // Both start with values that are neither empty nor zero, so that a failure that resets them
    // shows up as well as one that fills them.
    platform::MemoryHandle output = 0x5A5A;
    std::uint32_t size = 0xA5A5;
    EXPECT_EQ(RunExportGuarded(input, platform::kNoFile, &output, nullptr, &size), kBadVersion);
    EXPECT_EQ(output, 0x5A5Au);
    EXPECT_EQ(size, 0xA5A5u);
    platform::MemFree(input);
}

TEST(ExportRun, MissingOrTooShortHostStreamIsBadInput)
{
    platform::MemoryHandle output = platform::kNoMemory;
    std::uint32_t size = 0;
    EXPECT_EQ(RunExportGuarded(platform::kNoMemory, platform::kNoFile, &output, nullptr, &size), kBadInput);

    // A valid header alone is no stream.
    const BuiltHostStream stream = OneBlock({u"Hello"}).Build();
    // Keeps the header bytes unchanged, with their good version and block count, so the missing
    // rest is the sole reason for the refusal.
    const std::vector<std::uint8_t> header(stream.bytes.begin(),
                                           stream.bytes.begin() + sizeof(HostStreamHeader));
    EXPECT_EQ(ExportResult(header), kBadInput);
}

TEST(ExportRun, HeaderChecks)
{
    struct Case
    {
        const char* what;
        std::uint16_t version;
        std::uint16_t blockCount;
        std::uint32_t headerLength;
        std::uint16_t expected;
    };
    // 1400 to 1500 is the accepted range, both ends included. A version below it is bad input, one
    // above has its own code. 14 is the shortest header length taken; 0x10000 is long enough but
    // leads past the end of the stream, which gives the general code.
    const Case cases[] = {
        {"lowest version", 1400, 1, 14, kOk},
        {"highest version", 1500, 1, 14, kOk},
        {"version below", 1399, 1, 14, kBadInput},
        {"version above", 1501, 1, 14, kBadVersion},
        {"no blocks", 1500, 0, 14, kBadInput},
        {"header too short", 1500, 1, 13, kBadInput},
        {"blocks beyond the stream", 1500, 1, 0x10000, kGeneral},
    };
    for (const Case& c : cases) {
        HostStreamBuilder host = OneBlock({u"Hello"});
        // The stream is built for a version the export knows and the header is changed afterwards,
        // so 1399 and 1501 are refused for the number alone.
        host.Version(c.version < 1500 ? 1400 : 1500);
        BuiltHostStream stream = host.Build();
        auto& header = RecordAt<HostStreamHeader>(stream.bytes, 0);
        header.version = c.version;
        header.blockCount = c.blockCount;
        header.headerLength = c.headerLength;
        EXPECT_EQ(ExportResult(stream.bytes), c.expected) << c.what;
    }
}

TEST(ExportRun, DamagedStreamsGiveTheirCodes)
{
    // Each case damages one field of a good two-section stream.
    const auto build = [] {
        HostStreamBuilder host;
        // "One" with its paragraph end takes positions 1 to 4 and "Two" 5 to 8. The two references
        // cover them without a gap and match the two sections added below.
        host.Block().Paragraph(u"One").Paragraph(u"Two").SectionRef(1, 1, 4).SectionRef(2, 5, 8);
        host.Section();
        host.Section();
        return host.Build();
    };
    struct Case
    {
        const char* what;
        // A plain function pointer is enough, as the cases capture nothing and work on the stream
        // handed to them.
        void (*damage)(BuiltHostStream&);
        std::uint16_t expected;
    };
    const Case cases[] = {
        {"a block without runs",
         [](BuiltHostStream& s) {
             RecordAt<TextBlockCounts>(s.bytes, PartOffset(s, 0, BlockPart::Counts)).runCount = 0;
         },
         kBadInput},
        {"a run beyond the character formats",
         [](BuiltHostStream& s) {
             RecordAt<RunRecord>(s.bytes, PartOffset(s, 0, BlockPart::Runs)).charFormatIndex = 2;
         },
         kGeneral},
        {"a paragraph beyond the paragraph formats",
         [](BuiltHostStream& s) {
             RecordAt<ParagraphRecord>(s.bytes, PartOffset(s, 0, BlockPart::Paragraphs)).paraFormatIndex = 7;
         },
         kGeneral},
        {"a paragraph ending beyond the text",
         [](BuiltHostStream& s) {
             // The text has 8 characters, so an end of 900 lies far outside it.
             RecordAt<ParagraphRecord>(s.bytes, PartOffset(s, 0, BlockPart::Paragraphs)).end = 900;
         },
         kGeneral},
        {"a section reference to no section",
         [](BuiltHostStream& s) {
             // The references follow a 16-bit word, which is skipped to reach the first record.
             // The stream has two sections, so 3 names none.
             RecordAt<SectionRefRecord>(s.bytes, PartOffset(s, 0, BlockPart::SectionRefs) + sizeof(Le16))
                 .section = 3;
         },
         kBadStructure},
        {"an empty section table",
         [](BuiltHostStream& s) {
             // Leaves the table with nothing but its 2-byte count, which is then set to 0. The
             // resize comes first, because it could move the bytes that RecordAt refers to.
             s.bytes.resize(s.sectionTableOffset + 2);
             RecordAt<Le16>(s.bytes, s.sectionTableOffset) = 0;
         },
         kGeneral},
        {"a section entry larger than the stream",
         [](BuiltHostStream& s) {
             // The first entry stands behind the 2-byte count. Its size of 5000 reaches beyond the
             // end of the stream.
             RecordAt<SectionHeader>(s.bytes, s.sectionTableOffset + 2).entrySize = 5000;
         },
         kGeneral},
        {"a settings record larger than the stream",
         [](BuiltHostStream& s) { RecordAt<Le32>(s.bytes, s.settingsOffset + 4) = 100000; }, kGeneral},
    };
    for (const Case& c : cases) {
        BuiltHostStream stream = build();
        // The unharmed stream must export first. Otherwise a fault in the builder could pass for
        // the effect of the damage.
        ASSERT_EQ(ExportResult(stream.bytes), kOk);
        c.damage(stream);
        EXPECT_EQ(ExportResult(stream.bytes), c.expected) << c.what;
    }
}

TEST(ExportRun, UnreadableOptionsAreIgnored)
{
    HostStreamBuilder host = OneBlock({u"Hello"});
    host.Page(10000, 12000);
    const BuiltHostStream stream = host.Build();
    GuardedPages pages;
    // A record that would put the page at 5000 twips wide, but ends 50 bytes short.
    auto* options = static_cast<vk15_filter_options*>(pages.BeforeGuard(sizeof(vk15_filter_options) - 50));
    // This field lies in the part that can be written; the last 50 bytes of the record fall on the
    // page without access.
    options->pageWidth = 5000;
    const ExportedPackage package = ExportToMemory(stream, options);
    ASSERT_EQ(package.result, kOk);
    // The stream's own size appears, not 5000: a record that cannot be read to its end is dropped
    // as a whole, and the export still succeeds.
    EXPECT_NE(package.Document().find("<w:pgSz w:w=\"10000\" w:h=\"12000\"/>"), std::string::npos);
}

TEST(ExportRun, HostOptionsComeBeforeTheStreamsPageValues)
{
    // The host's margins win where it gives them; the stream's fill the rest.
    HostStreamBuilder host = OneBlock({u"Hello"});
    host.Margins(500, 500, 500, 500);
    vk15_filter_options options{};
    options.leftMargin = 1000;
    options.topMargin = 1000;
    // Here -1 stands for a margin the host does not give. Right and bottom therefore come from the
    // stream's 500, while left and top keep the host's 1000.
    options.rightMargin = -1;
    options.bottomMargin = -1;
    options.backgroundColor = 0x80000000;
    const ExportedPackage package = ExportToMemory(host.Build(), &options);
    ASSERT_EQ(package.result, kOk);
    EXPECT_NE(package.Document().find("w:top=\"1000\" w:right=\"500\" w:bottom=\"500\" w:left=\"1000\""),
              std::string::npos)
        << package.Document();
}

TEST(ExportRun, PackageHoldsThePartsInTheirOrder)
{
    const ExportedPackage package = ExportToMemory(OneBlock({u"Hello"}).Build());
    ASSERT_EQ(package.result, kOk);
    // No lists and no styles: no numbering or styles part.
    EXPECT_FALSE(package.Has("word/numbering.xml"));
    const std::string& types = package.Part("[Content_Types].xml");
    const std::size_t document = types.find("/word/document.xml");
    const std::size_t core = types.find("/docProps/core.xml");
    const std::size_t app = types.find("/docProps/app.xml");
    const std::size_t fonts = types.find("/word/fontTable.xml");
    // This one check covers all four parts. A part that is not found has the largest possible
    // offset, so the comparisons below could not hold up to a font table that was found.
    ASSERT_NE(fonts, std::string::npos);
    EXPECT_LT(document, core);
    EXPECT_LT(core, app);
    EXPECT_LT(app, fonts);
    // Targets are relative to the folder of the part that owns them: the package's relations name
    // the document with its folder, the document's name the font table without it.
    EXPECT_NE(package.Part("_rels/.rels").find("Target=\"word/document.xml\""), std::string::npos);
    EXPECT_NE(package.Part("word/_rels/document.xml.rels").find("Target=\"fontTable.xml\""),
              std::string::npos);
}
