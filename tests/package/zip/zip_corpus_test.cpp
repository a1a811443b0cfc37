// The reader against documents made by other programs: every entry of every real document gives the
// bytes that the system's unzip gives, and no damaged file makes the reader misbehave.
#include "zip_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

Bytes ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Quote(const std::string& s)
{
    std::string quoted = "'";
    for (char c : s)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// The whole standard output of a shell command; false when it could not be run or failed.
bool RunCommand(const std::string& command, std::string& output)
{
    output.clear();
    FILE* p = popen(command.c_str(), "r");
    if (p == nullptr)
        return false;
    char buffer[65536];
    std::size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
        output.append(buffer, n);
    return pclose(p) == 0;
}

std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t stop = text.find('\n', start);
        if (stop == std::string::npos)
            stop = text.size();
        lines.push_back(text.substr(start, stop - start));
        start = stop + 1;
    }
    return lines;
}

// An entry name as unzip takes it on its command line, where it is a pattern.
std::string UnzipPattern(const std::string& name)
{
    std::string pattern;
    for (char c : name) {
        if (c == '[' || c == ']' || c == '*' || c == '?' || c == '\\')
            pattern += '\\';
        pattern += c;
    }
    return Quote(pattern);
}

std::string Entry(const ZipPackage& zip, const std::string& name)
{
    Part part;
    if (!zip.FindPart(name, part))
        return "(not found)";
    Bytes out;
    if (const ZipStatus status = part.GetData(out); status != ZipStatus::Ok)
        return "(status " + std::to_string(static_cast<int>(status)) + ")";
    return std::string(out.begin(), out.end());
}

TEST(ZipCorpus, RealDocumentsGiveTheBytesThatUnzipGives)
{
    const auto folder = CorpusFolder("real");
    if (folder.empty())
        GTEST_SKIP() << "the document corpus is not there (set VK15_CORPUS to its folder)";
    std::string unzip;
    if (!RunCommand("command -v unzip", unzip) || unzip.empty())
        GTEST_SKIP() << "no unzip on this system";

    for (const auto& file : FilesIn(folder)) {
        SCOPED_TRACE(file.filename().string());
        const std::string archive = Quote(file.string());
        std::string listing;
        ASSERT_TRUE(RunCommand("unzip -Z1 " + archive, listing));
        const std::vector<std::string> names = Lines(listing);

        const Bytes bytes = ReadFile(file);
        ZipPackage zip;
        ASSERT_TRUE(zip.Load(bytes));
        for (const auto& [name, part] : zip.Entries()) {
            Bytes out;
            EXPECT_EQ(part.GetData(out), ZipStatus::Ok) << name;
        }

        // unzip -p writes every entry in directory order; so do we, from the names it lists.
        std::string expected;
        if (RunCommand("unzip -p " + archive + " 2>/dev/null", expected)) {
            std::string actual;
            for (const std::string& name : names)
                actual += Entry(zip, name);
            EXPECT_TRUE(actual == expected) << "the entries differ from unzip's";
            continue;
        }
        // unzip refuses some archives as a whole (names that its Unicode path fields swap make it
        // see overlapping entries) but still gives the entries whose name it lists once.
        for (const std::string& name : names) {
            if (std::count(names.begin(), names.end(), name) != 1)
                continue;
            std::string one;
            // Its complaint about the archive comes after the entry's bytes; the status says nothing.
            RunCommand("unzip -p " + archive + " " + UnzipPattern(name) + " 2>/dev/null", one);
            EXPECT_TRUE(Entry(zip, name) == one) << name;
        }
    }
}

TEST(ZipCorpus, DamagedFilesAreReadOrRefused)
{
    const auto folder = CorpusFolder("damaged");
    if (folder.empty())
        GTEST_SKIP() << "the document corpus is not there (set VK15_CORPUS to its folder)";
    for (const auto& file : FilesIn(folder)) {
        SCOPED_TRACE(file.filename().string());
        const Bytes bytes = ReadFile(file);
        ZipPackage zip;
        if (!zip.Load(bytes))
            continue;
        for (const auto& [name, part] : zip.Entries()) {
            Bytes out;
            if (part.GetData(out) != ZipStatus::Ok) {
                EXPECT_TRUE(out.empty()) << name;
            }
        }
    }
}

} // namespace
