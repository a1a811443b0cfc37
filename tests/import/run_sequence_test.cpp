/*
 * Checks what `PrepareImport` takes from the options record, and that the converter will not start
 * on a part while its phase says that another is being parsed. Neither test calls `Run`. The
 * record is laid out by hand: `TextHandle` puts UTF-16 text into a memory block, and `Put32`
 * writes that block's handle at the offset of a field.
 */
#include "frame/error.h"
#include "import/run_state.h"
#include "run_import.h"
#include "support/docx_builder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The block is exactly as long as the text and gets no NUL of its own, so a reader has to stop at
// the block's size. The caller frees the handle.
platform::MemoryHandle TextHandle(std::u16string_view text)
{
    const platform::MemoryHandle handle = platform::MemAlloc(static_cast<std::uint32_t>(text.size() * 2));
    std::memcpy(platform::MemLock(handle), text.data(), text.size() * 2);
    platform::MemUnlock(handle);
    return handle;
}

// Copies bytes because the record is a plain byte array, in which an offset need not be aligned
// for a 32-bit value.
void Put32(std::uint8_t* record, std::uint32_t offset, std::uint32_t value)
{
    std::memcpy(record + offset, &value, sizeof value);
}

} // namespace

TEST(RunSequence, TakesVersionFlagsAndPathsFromTheOptionsRecord)
{
    DocxBuilder docx;
    docx.Body("<w:p/>");
    HostPackage package(docx.Build(), kPlatformHandles);

    // A path up to its NUL; one that fills its block without a NUL; one whose block ends in half
    // a unit.
    const platform::MemoryHandle document = TextHandle(std::u16string(u"C:\\docs\\a.docx\0junk", 19));
    const platform::MemoryHandle base = TextHandle(u"http://example.com/base/");
    const platform::MemoryHandle fallback =
        platform::MemFromBytes(std::vector<std::uint8_t>{'a', 0, 'b', 0, 'c'});
    std::uint8_t record[filter_options::kSize] = {};
    record[filter_options::kHostVersion] = 1450 & 0xFF;
    record[filter_options::kHostVersion + 1] = 1450 >> 8;
    Put32(record, filter_options::kDocumentPath, document);
    Put32(record, filter_options::kLinkBasePath, base);
    Put32(record, filter_options::kFallbackPath, fallback);
    Put32(record, filter_options::kFlags, filter_options::kNoOleObjects | filter_options::kFieldNamesValid);

    // The word says 1500 and the record 1450; the check below shows that the record wins.
    std::uint32_t word = 1500;
    CFImport import(package.MemoryHandle(), platform::kNoFile, nullptr, &word, record, 0);
    import.PrepareImport();
    EXPECT_EQ(import.HostVersion(), 1450);
    EXPECT_EQ(import.OptionFlags(), filter_options::kNoOleObjects | filter_options::kFieldNamesValid);
    EXPECT_EQ(import.DocumentPathOption(), u"C:\\docs\\a.docx");
    EXPECT_EQ(import.LinkBasePathOption(), u"http://example.com/base/");
    EXPECT_EQ(import.FallbackPathOption(), u"ab");
    platform::MemFree(document);
    platform::MemFree(base);
    platform::MemFree(fallback);

    // A field that names no block gives no text.
    Put32(record, filter_options::kDocumentPath, document);
    // The blocks were freed above, so the handle in the record no longer names one.
    CFImport again(package.MemoryHandle(), platform::kNoFile, nullptr, &word, record, 0);
    again.PrepareImport();
    EXPECT_EQ(again.DocumentPathOption(), u"");
}

TEST(RunSequence, RefusesToStartAPartWhileAnotherIsBeingParsed)
{
    DocxBuilder docx;
    docx.Body("<w:p/>");
    HostPackage package(docx.Build(), kPlatformHandles);
    std::uint32_t word = 1500;
    CFImport import(package.MemoryHandle(), platform::kNoFile, nullptr, &word, nullptr, 0);
    import.PrepareImport();
    import.SetPhase(ImportPhase::Styles);
    EXPECT_THROW(import.ReadPartRelationships(u"/word/document.xml"), CFError);
    import.SetPhase(ImportPhase::Idle);
    // The same call on the same converter succeeds once the phase is idle, so the refusal does no
    // lasting harm.
    EXPECT_NO_THROW(import.ReadPartRelationships(u"/word/document.xml"));
}
