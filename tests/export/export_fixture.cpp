/*
 * Runs the converter on a stream held in memory and gives the tests the resulting package as
 * strings. ExportToMemory copies the stream into a memory handle, has RunExportGuarded convert it,
 * and on success lets OpenArchive unpack the output into the map that Part reads. The XML helpers
 * then search that text without parsing it. BlockOf and OneBlock build the small streams that go
 * in.
 */
#include "export_fixture.h"

#include "export/cf_export.h"
#include "frame/guard.h"
#include "package/zip/zip_package.h"

#include <gtest/gtest.h>

// The lambda returns nothing, so the result code comes from RunConversion alone.
std::uint16_t RunExportGuarded(platform::MemoryHandle stream, platform::FileHandle file,
                               platform::MemoryHandle* outputHandle, void* options, std::uint32_t* outputSize)
{
    return RunConversion(
        [&](ConverterSlot& slot) { RunExport(slot, stream, file, outputHandle, options, outputSize); });
}

const std::string& ExportedPackage::Part(const std::string& name) const
{
    // The function returns a reference, so the empty text for a missing entry must be static.
    // ADD_FAILURE marks the test as failed but lets it run on.
    static const std::string kNone;
    const auto found = parts.find(name);
    if (found == parts.end()) {
        ADD_FAILURE() << "the package has no " << name;
        return kNone;
    }
    return found->second;
}

// The map is not cleared first. After a false result it may hold the entries read before the
// failing one.
bool OpenArchive(const std::vector<std::uint8_t>& archive, std::map<std::string, std::string>& parts)
{
    ZipPackage zip;
    if (!zip.Load(archive))
        return false;
    for (const auto& [name, entry] : zip.Entries()) {
        std::vector<std::uint8_t> bytes;
        if (entry.GetData(bytes) != ZipStatus::Ok)
            return false;
        parts[name].assign(bytes.begin(), bytes.end());
    }
    return true;
}

ExportedPackage ExportToMemory(const std::vector<std::uint8_t>& stream, void* options)
{
    ExportedPackage package;
    const platform::MemoryHandle input = platform::MemFromBytes(stream);
    platform::MemoryHandle output = platform::kNoMemory;
    package.result = RunExportGuarded(input, platform::kNoFile, &output, options, &package.size);
    // The input is freed before the result is looked at, so a failed export does not leak it.
    platform::MemFree(input);
    if (package.result != 0) {
        // A failed export hands nothing back.
        EXPECT_EQ(output, platform::kNoMemory);
        EXPECT_EQ(package.size, 0u);
        return package;
    }
    {
        // The inner scope ends the lock before the handle is freed. The memory block may be larger
        // than the package, so the copy takes package.size bytes and not the block's size.
        const platform::MemoryLock lock(output);
        EXPECT_TRUE(lock);
        EXPECT_LE(package.size, platform::MemSize(output));
        package.archive.assign(lock.Bytes(), lock.Bytes() + package.size);
    }
    platform::MemFree(output);
    EXPECT_TRUE(OpenArchive(package.archive, package.parts));
    return package;
}

std::string ElementText(const std::string& xml, const std::string& element)
{
    const std::string open = "<" + element;
    std::size_t at = 0;
    while ((at = xml.find(open, at)) != std::string::npos) {
        // The character after the name must end it, otherwise "w:p" would stop at "w:pPr".
        const char next = xml[at + open.size()];
        if (next == '>' || next == ' ' || next == '/')
            break;
        at += open.size();
    }
    if (at == std::string::npos)
        return {};
    const std::size_t contentStart = xml.find('>', at);
    // A self-closing element has no content, and no end tag of its own to look for.
    if (xml[contentStart - 1] == '/')
        return {};
    // This is the first end tag after the start, so an element nested in one of the same name ends
    // the text early.
    const std::size_t end = xml.find("</" + element + ">", contentStart);
    return end == std::string::npos ? std::string() : xml.substr(contentStart + 1, end - contentStart - 1);
}

int CountElements(const std::string& xml, const std::string& element)
{
    const std::string open = "<" + element;
    int count = 0;
    // End tags begin with "</" and so do not match the search text.
    for (std::size_t at = xml.find(open); at != std::string::npos; at = xml.find(open, at + 1)) {
        const char next = xml[at + open.size()];
        if (next == '>' || next == ' ' || next == '/')
            ++count;
    }
    return count;
}

HostStreamBuilder BlockOf(std::initializer_list<std::u16string_view> paragraphs)
{
    HostStreamBuilder host;
    TextBlockBuilder& block = host.Block();
    for (std::u16string_view text : paragraphs)
        block.Paragraph(text);
    return host;
}

HostStreamBuilder OneBlock(std::initializer_list<std::u16string_view> paragraphs)
{
    HostStreamBuilder host = BlockOf(paragraphs);
    host.Section();
    return host;
}
