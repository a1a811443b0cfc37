// dox-host: a small sample host. It uses the filter as any host does, through the public
// headers alone and with its system's handles (host_io.h), and drives one conversion from the
// command line.
#include "host_io.h"
#include "vk15_dox.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace {

using host::Fail;
using host::Failure;
using host::Memory;

// Parses the command line into settings and file names, then runs one command through the filter.
// An import turns the package into a host stream held by a Memory; an export turns such a stream
// into a package file; a roundtrip passes the stream from one to the other without writing it to
// disk. Wrong usage is reported by return value before the filter is touched. Later failures
// travel as exceptions, so that handles and temporary files are cleaned up on the way to main,
// which turns them into the exit status.
constexpr int kUsageError = 64;
constexpr std::uint32_t kDefaultHostVersion = 1500;

const char kUsage[] =
    "usage: dox-host info\n"
    "       dox-host import IN.docx OUT      DOCX package to host stream\n"
    "       dox-host export IN OUT.docx      host stream to DOCX package\n"
    "       dox-host roundtrip IN.docx OUT.docx\n"
    "options: --host-version N   host format version asked of the import (default 1500)\n"
    "         --input KIND       how the import gets the package: handle (a memory handle,\n"
    "                            the default), file (a file handle) or pointer\n"
    "         --output KIND      how the export hands the package back: handle (the default)\n"
    "                            or file (it writes a file handle)\n"
    "         --help\n"
    "The exit status is the filter's result code (4 and 5 also for this program's own read\n"
    "and write failures), or 64 for wrong usage.\n";

// The default also covers VK15_GENERAL and any code not listed, so every result has a text.
const char* ResultText(unsigned result)
{
    switch (result) {
    case VK15_OK:
        return "success";
    case VK15_BAD_INPUT:
        return "the input is unusable";
    case VK15_BAD_STRUCTURE:
        return "the document's structure is inconsistent";
    case VK15_OUT_OF_MEMORY:
        return "out of memory";
    case VK15_READ_FAILED:
        return "reading the input failed";
    case VK15_WRITE_FAILED:
        return "writing the output failed";
    case VK15_BAD_VERSION:
        return "host format version outside 1400 to 1500";
    default:
        return "conversion failed";
    }
}

// Throws on anything but success, with the filter's result as the exit status. Code after a call
// to this may rely on the step having worked.
void CheckResult(const char* step, unsigned result)
{
    if (result != VK15_OK)
        Fail(static_cast<int>(result), std::string(step) + " failed with result " + std::to_string(result) +
                                           " (" + ResultText(result) + ")");
}

enum class InputKind
{
    Handle,
    File,
    Pointer,
};

enum class OutputKind
{
    Handle,
    File,
};

struct Settings
{
    // Used by the import alone; info and export accept the option and ignore it.
    std::uint32_t hostVersion = kDefaultHostVersion;
    InputKind input = InputKind::Handle;
    OutputKind output = OutputKind::Handle;
};

// Imports the package at `path`, passed the way the settings ask.
Memory Import(const std::string& path, const Settings& settings)
{
    // The word goes both ways: it carries the wanted version in and the handle of the host stream
    // out.
    std::uint32_t versionWord = settings.hostVersion;
    std::uint16_t result = VK15_GENERAL;
    switch (settings.input) {
    case InputKind::Handle: {
        // The input lives to the end of its case, so it outlasts the import call and is released
        // before the result is checked.
        const Memory input = Memory::FromFile(path);
        // One of the three input channels is filled in each case; the other two get their "none"
        // values.
        result = host::LoadFilter().import(input.Get(), VK15_NO_FILE, nullptr, &versionWord, nullptr, 0);
        break;
    }
    case InputKind::File: {
        const host::InputFile input(path);
        result = host::LoadFilter().import(vk15_handle{}, input.Handle(), nullptr, &versionWord, nullptr, 0);
        break;
    }
    case InputKind::Pointer: {
        // Only an address is passed, without a length, so the placement done by PointerInput is
        // what tells the import where the package ends.
        const host::PointerInput input(host::ReadWholeFile(path));
        result =
            host::LoadFilter().import(vk15_handle{}, VK15_NO_FILE, input.Data(), &versionWord, nullptr, 0);
        break;
    }
    }
    // Must come before the word is taken as a handle. The word started as a version number such as
    // 1500, and a Memory would try to free whatever it holds.
    CheckResult("import", result);
    return Memory::FromVersionWord(versionWord);
}

// Exports the host stream into the file at `path`.
void Export(const Memory& hostStream, const std::string& path, const Settings& settings)
{
    std::uint32_t size = 0;
    if (settings.output == OutputKind::File) {
        // If the export fails, CheckResult throws and the destructor removes the temporary file;
        // an existing target is left as it was.
        host::OutputFile output(path);
        CheckResult("export", host::LoadFilter().exportPackage(hostStream.Get(), output.Handle(), nullptr,
                                                               nullptr, &size));
        // Reached only after a successful export, and needed for the file to appear under its own
        // name.
        output.Commit();
        return;
    }
    // Starts empty and receives the filter's handle through Out, so the block is freed here even
    // if a later step throws.
    Memory output;
    CheckResult("export", host::LoadFilter().exportPackage(hostStream.Get(), VK15_NO_FILE, output.Out(),
                                                           nullptr, &size));
    // The size that the export reported cuts the block to the package's length, as the block
    // itself may be larger. The disk is not touched before this point.
    host::WriteFileAtomically(path, output.Bytes(size));
}

void PrintInfo()
{
    vk15_filter_info info = {};
    // Set before the call so that the filter is told the record's size. The line printed below
    // shows the field as it stands after the call.
    info.size = sizeof info;
    host::LoadFilter().getFilterInfo(&info);
    std::printf("record size      %u\n", static_cast<unsigned>(info.size));
    std::printf("lowest version   %u\n", static_cast<unsigned>(info.lowestVersion));
    std::printf("highest version  %u\n", static_cast<unsigned>(info.highestVersion));
    std::printf("fixed values     %u %u %u %u %u\n", static_cast<unsigned>(info.fixed1),
                static_cast<unsigned>(info.fixed2[0]), static_cast<unsigned>(info.fixed2[1]),
                static_cast<unsigned>(info.fixed2[2]), static_cast<unsigned>(info.fixed2[3]));
}

// Takes a whole decimal number up to 65535, or gives nothing. Whether the filter supports the
// version is left to the import, so 1300 passes here.
std::optional<std::uint32_t> ParseVersion(const char* text)
{
    char* end = nullptr;
    // strtoul sets errno on overflow but never clears it, so an old value would look like a
    // failure.
    errno = 0;
    const unsigned long value = std::strtoul(text, &end, 10);
    // An end equal to the start means no digits, as for an empty text; a character left over
    // catches input such as "15x", where parsing stops at the x. "-1" wraps to the largest
    // unsigned long and fails the range test.
    if (errno != 0 || end == text || *end != '\0' || value > 0xFFFF)
        return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

// Returns the status instead of throwing, because main calls it outside its try block.
int Usage(const char* problem)
{
    std::fprintf(stderr, "dox-host: %s (see dox-host --help)\n", problem);
    return kUsageError;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> words;
    Settings settings;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // Ends the program at once with success, whatever arguments follow. Directly after an
        // option that takes a value, the same word is read as that value instead.
        if (argument == "--help" || argument == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        const bool takesValue =
            argument == "--host-version" || argument == "--input" || argument == "--output";
        // Makes sure that the ++i in the branches below stays inside argv.
        if (takesValue && i + 1 == argc)
            return Usage((argument + " needs a value").c_str());
        if (argument == "--host-version") {
            const auto version = ParseVersion(argv[++i]);
            if (!version)
                return Usage("--host-version needs a number from 0 to 65535");
            // When an option is repeated, the last one counts.
            settings.hostVersion = *version;
        } else if (argument == "--input") {
            const std::string kind = argv[++i];
            if (kind == "handle")
                settings.input = InputKind::Handle;
            else if (kind == "file")
                settings.input = InputKind::File;
            else if (kind == "pointer")
                settings.input = InputKind::Pointer;
            else
                return Usage("--input is handle, file or pointer");
        } else if (argument == "--output") {
            const std::string kind = argv[++i];
            if (kind == "handle")
                settings.output = OutputKind::Handle;
            else if (kind == "file")
                settings.output = OutputKind::File;
            else
                return Usage("--output is handle or file");
        } else if (argument.starts_with("--")) {
            // The temporary string lives until the whole return expression is done, so the pointer
            // is valid while Usage prints it.
            return Usage(("unknown option " + argument).c_str());
        } else {
            // Options and file names may be mixed in any order. A word with a single dash, other
            // than -h, lands here as well.
            words.push_back(argument);
        }
    }
    if (words.empty())
        return Usage("no command");
    const std::string& command = words[0];
    // Counts the command word itself: 1 for info alone, 3 for a command with IN and OUT. An
    // unknown command also gets 3, but is refused before the count is compared.
    const std::size_t wanted = command == "info" ? 1 : 3;
    if ((command != "info" && command != "import" && command != "export" && command != "roundtrip"))
        return Usage(("unknown command " + command).c_str());
    if (words.size() != wanted)
        return Usage((command + (wanted == 1 ? " takes no files" : " takes IN and OUT")).c_str());

    try {
        if (command == "info") {
            PrintInfo();
        } else if (command == "import") {
            const Memory hostStream = Import(words[1], settings);
            // No limit is given, so the block is written at the full size that its handle reports.
            host::WriteFileAtomically(words[2], hostStream.Bytes());
        } else if (command == "export") {
            const Memory hostStream = Memory::FromFile(words[1]);
            Export(hostStream, words[2], settings);
        } else {
            // The stream stays in memory between the two steps. If the import fails, the export
            // never starts and OUT is not touched.
            const Memory hostStream = Import(words[1], settings);
            Export(hostStream, words[2], settings);
        }
    } catch (const Failure& failure) {
        // Fail has already printed the message, so only the status is left to pass on.
        return failure.status;
    } catch (const std::bad_alloc&) {
        // Covers this program's own allocations, such as reading a large file into a vector, and
        // gives the same status as the filter's out-of-memory result.
        std::fprintf(stderr, "dox-host: out of memory\n");
        return VK15_OUT_OF_MEMORY;
    }
    return 0;
}
