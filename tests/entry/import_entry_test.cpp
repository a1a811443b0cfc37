// QZ_Import as a host calls it: through the shipped library and its handle table.
#include "support/docx_builder.h"
#include "vk15_dox.h"
#include "vk15_dox_handles.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// The library's own handle functions in the form HostPackage takes, so that the blocks and files
// of a test live in the same table that QZ_Import looks its arguments up in. The entries go by
// position.
const HandleApi kLibraryHandles = {vk15_mem_alloc, vk15_mem_lock,     vk15_mem_unlock,  vk15_mem_size,
                                   vk15_mem_free,  vk15_file_from_fd, vk15_file_release};

// An options record with a recognisable filling, so that any byte the import changes shows.
struct Options
{
    vk15_filter_options record{};
    // Fills all bytes first and then clears the flags, paths and handles, since 0xA5A5A5A5 left in
    // a handle or window field would look like a real one. Tests set what they need afterwards.
    Options()
    {
        std::memset(&record, 0xA5, sizeof record);
        record.hostVersion = 1500;
        record.flags = 0;
        record.linkBasePath = 0;
        record.documentPath = 0;
        record.fallbackPath = 0;
        record.titleHandle = 0;
        record.hostWindow = 0;
    }
};
static_assert(sizeof(vk15_filter_options) == 450);

// One paragraph and nothing else: no section, background or title, which makes it the document
// that shows the defaults.
std::vector<std::uint8_t> SimpleDocx()
{
    DocxBuilder docx;
    docx.Body("<w:p><w:r><w:t>Hello</w:t></w:r></w:p>");
    return docx.Build();
}

// One row of the refusal table. The inputs are functions because handles and pointers belong to a
// HostPackage, which is made anew for each row.
struct Refusal
{
    const char* what;
    std::function<vk15_handle(HostPackage&)> input;   // the memory handle, or 0
    std::function<vk15_handle(HostPackage&)> file;    // the file handle, or VK15_NO_FILE
    std::function<const void*(HostPackage&)> pointer; // or null
    std::vector<std::uint8_t> package;
    std::uint16_t version;
    uint16_t expected;
};

vk15_handle NoHandle(HostPackage&)
{
    return 0;
}
vk15_handle NoFile(HostPackage&)
{
    return VK15_NO_FILE;
}
const void* NoPointer(HostPackage&)
{
    return nullptr;
}

// The memory handles made between two probes that are still alive, freed so that a failure
// does not spill into the next case. Handles are numbered in turn, so a handle that the filter
// made and kept lies between probes taken before and after the call.
int KeptHandlesBetween(vk15_handle before, vk15_handle after)
{
    // With probes 5 and 8 the loop tries 6 and 7. The probes themselves are left to the caller.
    int kept = 0;
    for (vk15_handle handle = before + 1; handle < after; ++handle) {
        // A lock succeeds only on a live memory handle, which makes it the test for life; it is
        // undone before the block is freed.
        if (vk15_mem_lock(handle) != nullptr) {
            vk15_mem_unlock(handle);
            vk15_mem_free(handle);
            ++kept;
        }
    }
    return kept;
}

std::vector<std::uint8_t> CompoundFile()
{
    std::vector<std::uint8_t> bytes(1024, 0);
    const std::uint8_t signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::memcpy(bytes.data(), signature, sizeof signature);
    return bytes;
}

} // namespace

TEST(ImportEntry, RefusesBadInputLeavingTheHostsRecordsAlone)
{
    const auto memory = [](HostPackage& p) { return p.MemoryHandle(); };
    const std::vector<std::uint8_t> docx = SimpleDocx();
    std::vector<std::uint8_t> notZip(2000, 'x');
    DocxBuilder noMain;
    noMain.Without("word/document.xml");
    DocxBuilder brokenMain;
    brokenMain.Document(std::string("<w:document") + kDocxNamespaces + "><w:body><w:p><w:r><w:t>cut");

    const Refusal cases[] = {
        {"no input at all", NoHandle, NoFile, NoPointer, docx, 1500, VK15_READ_FAILED},
        {"version below 1400", memory, NoFile, NoPointer, docx, 1399, VK15_BAD_VERSION},
        {"an empty memory block", [](HostPackage&) { return vk15_mem_alloc(0); }, NoFile, NoPointer, docx,
         1500, VK15_BAD_INPUT},
        {"a memory handle that is not one", [](HostPackage&) { return vk15_handle{0x7777}; }, NoFile,
         NoPointer, docx, 1500, VK15_BAD_INPUT},
        {"a file at its end", NoHandle, [&](HostPackage& p) { return p.FileHandle(docx.size()); }, NoPointer,
         docx, 1500, VK15_BAD_INPUT},
        {"a file positioned past its end", NoHandle,
         [&](HostPackage& p) { return p.FileHandle(docx.size() + 4096); }, NoPointer, docx, 1500,
         VK15_BAD_INPUT},
        {"a compound file", memory, NoFile, NoPointer, CompoundFile(), 1500, VK15_BAD_INPUT},
        {"no archive", NoHandle, NoFile, [](HostPackage& p) { return p.Pointer(); }, notZip, 1500,
         VK15_BAD_INPUT},
        {"no main part in the archive", memory, NoFile, NoPointer, noMain.Build(), 1500, VK15_GENERAL},
        {"a main part that is not well-formed", memory, NoFile, NoPointer, brokenMain.Build(), 1500,
         VK15_BAD_INPUT},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.what);
        HostPackage package(c.package, kLibraryHandles);
        Options options;
        // The version goes into the record as well as the word, because the record's version wins
        // when both are given.
        options.record.hostVersion = c.version;
        const Options before = options;
        // For 1500, 0x05DC, the word is 0xABCD05DC. The import takes the version from the low
        // half, and the marked high half shows up any write.
        std::uint32_t versionWord = 0xABCD0000u | c.version;
        const std::uint32_t versionBefore = versionWord;
        const vk15_handle input = c.input(package);
        const vk15_handle file = c.file(package);
        const void* pointer = c.pointer(package);
        // Taken after the inputs exist, so that the host's own handles lie below the first probe
        // and are not counted as kept.
        const vk15_handle probeBefore = vk15_mem_alloc(1);
        EXPECT_EQ(QZ_Import(input, file, pointer, &versionWord, &options.record, 7), c.expected);
        const vk15_handle probeAfter = vk15_mem_alloc(1);
        EXPECT_EQ(KeptHandlesBetween(probeBefore, probeAfter), 0) << "no output handle is left behind";
        vk15_mem_free(probeBefore);
        vk15_mem_free(probeAfter);
        // On success the word carries the output handle; after a refusal it must still hold the
        // version.
        EXPECT_EQ(versionWord, versionBefore);
        EXPECT_EQ(std::memcmp(&options.record, &before.record, sizeof before.record), 0);
        if (input != 0 && vk15_mem_size(input) != 0) {
            // The host's input is still valid, and unlocked.
            EXPECT_NE(vk15_mem_lock(input), nullptr);
            // Unlock returns the locks that remain, so 0 means that the filter let go of its own.
            EXPECT_EQ(vk15_mem_unlock(input), 0u);
        }
    }
}

// The word is where the output handle goes, so an import that cannot store it is refused although
// the package itself is good. A read-only page and a null pointer get the same result.
TEST(ImportEntry, RefusesAVersionWordThatCannotBeWritten)
{
    HostPackage package(SimpleDocx(), kLibraryHandles);
    const long page = ::sysconf(_SC_PAGESIZE);
    void* readOnly =
        ::mmap(nullptr, static_cast<std::size_t>(page), PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(readOnly, MAP_FAILED);
    EXPECT_EQ(QZ_Import(package.MemoryHandle(), VK15_NO_FILE, nullptr, static_cast<std::uint32_t*>(readOnly),
                        nullptr, 0),
              VK15_GENERAL);
    EXPECT_EQ(QZ_Import(package.MemoryHandle(), VK15_NO_FILE, nullptr, nullptr, nullptr, 0), VK15_GENERAL);
    ::munmap(readOnly, static_cast<std::size_t>(page));
}

namespace {

// The first 14 bytes of the output, unpacked. The fields lie there without gaps, at 0, 2, 4, 8 and
// 10, whereas the compiler would usually put extraOffset at 12, so the struct cannot be copied
// over in one piece.
struct StreamHeader
{
    std::uint16_t version = 0;
    std::uint16_t blockCount = 0;
    std::uint32_t headerLength = 0;
    std::uint16_t extraCount = 0;
    std::uint32_t extraOffset = 0;
};

// The output handle's header; the handle is freed.
StreamHeader TakeOutput(std::uint32_t handle)
{
    StreamHeader header;
    const auto* bytes = static_cast<const std::uint8_t*>(vk15_mem_lock(handle));
    // A missing or short block gives a failure that does not stop the test, and a header of zeros.
    // ASSERT macros return without a value and so cannot be used here.
    if (bytes == nullptr || vk15_mem_size(handle) < 14) {
        ADD_FAILURE() << "no output stream";
        return header;
    }
    std::memcpy(&header.version, bytes, 2);
    std::memcpy(&header.blockCount, bytes + 2, 2);
    std::memcpy(&header.headerLength, bytes + 4, 4);
    std::memcpy(&header.extraCount, bytes + 8, 2);
    std::memcpy(&header.extraOffset, bytes + 10, 4);
    vk15_mem_unlock(handle);
    // Takes ownership: afterwards the caller's handle is dead. A result of 0 shows that it was
    // still live up to here.
    EXPECT_EQ(vk15_mem_free(handle), 0);
    return header;
}

} // namespace

TEST(ImportEntry, ReadsEveryKindOfInputAtEveryVersion)
{
    using Call = std::function<uint16_t(HostPackage&, HostPackage&, std::uint32_t*)>;
    // Each call passes a null options record, so the version can come from the word alone.
    const struct
    {
        const char* what;
        Call call;
    } inputs[] = {
        {"memory handle",
         [](HostPackage& p, HostPackage&, std::uint32_t* word) {
             return QZ_Import(p.MemoryHandle(), VK15_NO_FILE, nullptr, word, nullptr, 0);
         }},
        {"file read from its position",
         [](HostPackage& p, HostPackage&, std::uint32_t* word) {
             return QZ_Import(0, p.FileHandle(100, 100), nullptr, word, nullptr, 0);
         }},
        {"memory pointer",
         [](HostPackage& p, HostPackage&, std::uint32_t* word) {
             return QZ_Import(0, VK15_NO_FILE, p.Pointer(), word, nullptr, 0);
         }},
        {"all three, of which only the handle is read",
         [](HostPackage& p, HostPackage& junk, std::uint32_t* word) {
             // The file and the pointer lead to 3000 bytes that are no package, so success proves
             // that the memory handle comes first.
             return QZ_Import(p.MemoryHandle(), junk.FileHandle(0), junk.Pointer(), word, nullptr, 0);
         }},
    };
    const struct
    {
        // The whole version word goes in here, and the next field is the version found in the
        // stream's header. 1600 is lowered to 1500, and 0xFFFF05DC counts as 1500 because only its
        // low 16 bits, 0x05DC, are read.
        std::uint32_t asked;
        std::uint16_t written;
    } versions[] = {{1400, 1400}, {1450, 1450}, {1500, 1500}, {1600, 1500}, {0xFFFF05DC, 1500}};
    for (const auto& input : inputs) {
        for (const auto& version : versions) {
            SCOPED_TRACE(std::string(input.what) + " at " + std::to_string(version.asked & 0xFFFF));
            HostPackage package(SimpleDocx(), kLibraryHandles);
            HostPackage junk(std::vector<std::uint8_t>(3000, 'j'), kLibraryHandles);
            std::uint32_t word = version.asked;
            ASSERT_EQ(input.call(package, junk, &word), VK15_OK);
            ASSERT_NE(word, version.asked);
            const StreamHeader header = TakeOutput(word);
            EXPECT_EQ(header.version, version.written);
            EXPECT_EQ(header.blockCount, 1);
            // 2 + 2 + 4 + 2 + 4 bytes, the length of the header itself; with no extras the offset
            // stays 0.
            EXPECT_EQ(header.headerLength, 14u);
            EXPECT_EQ(header.extraCount, 0);
            EXPECT_EQ(header.extraOffset, 0u);
        }
    }
}

namespace {

// Copies the whole block, two bytes to a unit, so a closing zero is part of the text. Returns the
// size in bytes. The handle must name a live block, and unlike TakeOutput this leaves the freeing
// to the caller.
std::uint32_t TitleText(std::uint32_t handle, std::u16string& text)
{
    const std::uint32_t size = vk15_mem_size(handle);
    const auto* units = static_cast<const char16_t*>(vk15_mem_lock(handle));
    text.assign(units, size / 2);
    vk15_mem_unlock(handle);
    return size;
}

} // namespace

TEST(ImportEntry, WritesThePageAndTitleBackIntoTheOptions)
{
    DocxBuilder docx;
    docx.Document(std::string("<w:document") + kDocxNamespaces +
                  "><w:background w:color=\"FF8000\"/><w:body><w:p><w:r><w:t>Hello</w:t></w:r></w:p>"
                  "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/>"
                  "<w:pgMar w:left=\"1134\" w:top=\"851\" w:right=\"567\" w:bottom=\"851\"/></w:sectPr>"
                  "</w:body></w:document>");
    docx.CoreProperties("<dc:title>A title</dc:title>");
    HostPackage package(docx.Build(), kLibraryHandles);

    Options options;
    options.record.hostVersion = 1450; // wins over the version word
    options.record.flags = VK15_OPTION_TITLE_HANDLE;
    // Stands for a title from an earlier import; the import must free it when it puts its own
    // handle in the field.
    const vk15_handle previousTitle = vk15_mem_alloc(8);
    options.record.titleHandle = previousTitle;
    Options expected = options;
    std::uint32_t word = 1500;
    ASSERT_EQ(QZ_Import(package.MemoryHandle(), VK15_NO_FILE, nullptr, &word, &options.record, 0), VK15_OK);
    EXPECT_EQ(TakeOutput(word).version, 1450);

    EXPECT_EQ(options.record.pageWidth, 11906u);
    EXPECT_EQ(options.record.pageHeight, 16838u);
    EXPECT_EQ(options.record.leftMargin, 1134);
    EXPECT_EQ(options.record.topMargin, 851);
    EXPECT_EQ(options.record.rightMargin, 567);
    EXPECT_EQ(options.record.bottomMargin, 851);
    // The colour is stored with red in the lowest byte: FF8000 has red FF, green 80 and blue 00,
    // which gives 0x000080FF.
    EXPECT_EQ(options.record.backgroundColor, 0x000080FFu);
    EXPECT_EQ(options.record.result, 0u);
    EXPECT_EQ(vk15_mem_size(previousTitle), 0u) << "the host's old title block is freed";
    std::u16string title;
    // Seven characters and a closing zero are 8 units, or 16 bytes.
    EXPECT_EQ(TitleText(options.record.titleHandle, title), 16u);
    EXPECT_EQ(title, std::u16string(u"A title\0", 8));
    vk15_mem_free(options.record.titleHandle);

    // No other byte of the record changed.
    expected.record.pageWidth = options.record.pageWidth;
    expected.record.pageHeight = options.record.pageHeight;
    expected.record.leftMargin = options.record.leftMargin;
    expected.record.topMargin = options.record.topMargin;
    expected.record.rightMargin = options.record.rightMargin;
    expected.record.bottomMargin = options.record.bottomMargin;
    expected.record.backgroundColor = options.record.backgroundColor;
    expected.record.result = options.record.result;
    expected.record.titleHandle = options.record.titleHandle;
    // The written fields were checked by value and then copied into the expected record, so the
    // comparison covers the rest, including the 0xA5 filling.
    EXPECT_EQ(std::memcmp(&options.record, &expected.record, sizeof expected.record), 0);
}

TEST(ImportEntry, WritesDefaultsBackForAPlainDocument)
{
    HostPackage package(SimpleDocx(), kLibraryHandles);
    Options options;
    options.record.flags = VK15_OPTION_TITLE_HANDLE;
    std::uint32_t word = 1500;
    ASSERT_EQ(QZ_Import(package.MemoryHandle(), VK15_NO_FILE, nullptr, &word, &options.record, 0), VK15_OK);
    TakeOutput(word);
    // Twips, 1440 to the inch: 8.5 by 11 inches, with a left margin of one inch.
    EXPECT_EQ(options.record.pageWidth, 12240u);
    EXPECT_EQ(options.record.pageHeight, 15840u);
    EXPECT_EQ(options.record.leftMargin, 1440);
    // The top bit marks the absence of a background; a real colour such as 0x000080FF leaves the
    // top byte 0.
    EXPECT_EQ(options.record.backgroundColor, 0x80000000u);
    EXPECT_EQ(options.record.titleHandle, 0u) << "no title, no block";
}

TEST(ImportEntry, IgnoresAnOptionsRecordThatCannotBeWrittenWhole)
{
    HostPackage package(SimpleDocx(), kLibraryHandles);
    const long page = ::sysconf(_SC_PAGESIZE);
    auto* area =
        static_cast<std::uint8_t*>(::mmap(nullptr, 2 * static_cast<std::size_t>(page), PROT_READ | PROT_WRITE,
                                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(area, MAP_FAILED);
    // The record's last bytes fall on a read-only page; its version would be refused if read.
    ::mprotect(area + page, static_cast<std::size_t>(page), PROT_READ);
    // 200 bytes of the record lie on the writable page and the other 250 on the read-only one.
    auto* record = reinterpret_cast<vk15_filter_options*>(area + page - 200);
    std::memset(record, 0, 200);
    record->hostVersion = 1399;
    std::uint32_t word = 1450;
    EXPECT_EQ(QZ_Import(package.MemoryHandle(), VK15_NO_FILE, nullptr, &word, record, 0), VK15_OK);
    // 1450 comes from the word, so the 1399 in the record, which would have been refused, was not
    // used.
    EXPECT_EQ(TakeOutput(word).version, 1450);
    EXPECT_EQ(record->pageWidth, 0u);
    ::munmap(area, 2 * static_cast<std::size_t>(page));
}

TEST(ImportEntry, ImportsTheSampleDocument)
{
    std::FILE* file = std::fopen(VK15_SOURCE_DIR "/samples/hello.docx", "rb");
    ASSERT_NE(file, nullptr);
    std::vector<std::uint8_t> bytes;
    // c is an int so that a byte 0xFF is not taken for EOF.
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file))
        bytes.push_back(static_cast<std::uint8_t>(c));
    std::fclose(file);
    HostPackage package(bytes, kLibraryHandles);
    Options options;
    options.record.flags = VK15_OPTION_TITLE_HANDLE;
    std::uint32_t word = 1500;
    ASSERT_EQ(QZ_Import(package.MemoryHandle(), VK15_NO_FILE, nullptr, &word, &options.record, 0), VK15_OK);
    EXPECT_EQ(TakeOutput(word).version, 1500);
    std::u16string title;
    TitleText(options.record.titleHandle, title);
    EXPECT_EQ(title, std::u16string(u"Hello\0", 6));
    vk15_mem_free(options.record.titleHandle);
}
