// dox-host: a small sample host. It loads the filter as any host does, through the public
// headers alone, and drives one conversion from the command line.
#include "vk15_dox.h"
#include "vk15_dox_handles.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kUsageError = 64;
constexpr std::uint32_t kDefaultHostVersion = 1500;

const char kUsage[] =
    "usage: dox-host info\n"
    "       dox-host import IN.docx OUT      DOCX package to host stream\n"
    "       dox-host export IN OUT.docx      host stream to DOCX package\n"
    "       dox-host roundtrip IN.docx OUT.docx\n"
    "options: --host-version N   host format version asked of the import (default 1500)\n"
    "         --help\n"
    "The exit status is the filter's result code (4 and 5 also for this program's own read\n"
    "and write failures), or 64 for wrong usage.\n";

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

// A failure of this program or of the filter: one line, and the exit status.
struct Failure
{
    int status;
};

[[noreturn]] void Fail(int status, const std::string& message)
{
    std::fprintf(stderr, "dox-host: %s\n", message.c_str());
    throw Failure{status};
}

void CheckResult(const char* step, unsigned result)
{
    if (result != VK15_OK)
        Fail(static_cast<int>(result), std::string(step) + " failed with result " + std::to_string(result) +
                                           " (" + ResultText(result) + ")");
}

// A memory handle of the filter's table, freed when it goes.
class Memory
{
public:
    Memory() = default;
    explicit Memory(vk15_handle handle) : handle_(handle) {}
    ~Memory()
    {
        if (handle_ != 0)
            vk15_mem_free(handle_);
    }
    Memory(const Memory&) = delete;
    Memory& operator=(const Memory&) = delete;

    vk15_handle Get() const { return handle_; }
    vk15_handle* Out() { return &handle_; }

    std::vector<std::uint8_t> Bytes(std::uint32_t limit = UINT32_MAX) const
    {
        const std::uint32_t size = std::min(vk15_mem_size(handle_), limit);
        const auto* data = static_cast<const std::uint8_t*>(vk15_mem_lock(handle_));
        if (data == nullptr)
            Fail(VK15_READ_FAILED, "the filter handed back an unusable memory handle");
        std::vector<std::uint8_t> bytes(data, data + size);
        vk15_mem_unlock(handle_);
        return bytes;
    }

    static Memory FromBytes(const std::vector<std::uint8_t>& bytes)
    {
        if (bytes.size() > UINT32_MAX)
            Fail(VK15_OUT_OF_MEMORY, "the input is too large");
        Memory memory(vk15_mem_alloc(static_cast<std::uint32_t>(bytes.size())));
        void* data = memory.handle_ != 0 ? vk15_mem_lock(memory.handle_) : nullptr;
        if (data == nullptr)
            Fail(VK15_OUT_OF_MEMORY, "no memory handle for the input");
        if (!bytes.empty())
            std::memcpy(data, bytes.data(), bytes.size());
        vk15_mem_unlock(memory.handle_);
        return memory;
    }

    Memory(Memory&& other) noexcept : handle_(other.handle_) { other.handle_ = 0; }

private:
    vk15_handle handle_ = 0;
};

std::vector<std::uint8_t> ReadFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        Fail(VK15_READ_FAILED, "cannot open " + path + ": " + std::strerror(errno));
    std::vector<std::uint8_t> bytes;
    struct stat status = {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode))
        bytes.reserve(static_cast<std::size_t>(status.st_size));
    std::uint8_t chunk[65536];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            Fail(VK15_READ_FAILED, "cannot read " + path + ": " + std::strerror(error));
        }
        if (got == 0)
            break;
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    ::close(fd);
    return bytes;
}

// An existing target keeps its permissions; a new one gets those that the umask allows.
mode_t OutputMode(const std::string& path)
{
    struct stat status = {};
    if (::stat(path.c_str(), &status) == 0)
        return status.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Writes a temporary file beside the target and renames it, so that a failure leaves no partial
// file and an existing target as it was.
void WriteFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        Fail(VK15_WRITE_FAILED, "cannot create a file beside " + path + ": " + std::strerror(errno));
    std::size_t done = 0;
    bool ok = true;
    while (ok && done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        ok = put > 0;
        if (ok)
            done += static_cast<std::size_t>(put);
    }
    const int error = errno;
    ok = ::fchmod(fd, OutputMode(path)) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(temporary.c_str(), path.c_str()) != 0) {
        const int renameError = errno;
        ::unlink(temporary.c_str());
        Fail(VK15_WRITE_FAILED, "cannot write " + path + ": " + std::strerror(ok ? renameError : error));
    }
}

Memory Import(const std::vector<std::uint8_t>& package, std::uint32_t hostVersion)
{
    Memory input = Memory::FromBytes(package);
    std::uint32_t versionWord = hostVersion;
    CheckResult("import", QZ_Import(input.Get(), VK15_NO_FILE, nullptr, &versionWord, nullptr, 0));
    return Memory(versionWord);
}

std::vector<std::uint8_t> Export(const Memory& hostStream)
{
    Memory output;
    std::uint32_t size = 0;
    CheckResult("export", QZ_Export(hostStream.Get(), VK15_NO_FILE, output.Out(), nullptr, &size));
    return output.Bytes(size);
}

void PrintInfo()
{
    vk15_filter_info info = {};
    info.size = sizeof info;
    GetFilterInfo(&info);
    std::printf("record size      %u\n", static_cast<unsigned>(info.size));
    std::printf("lowest version   %u\n", static_cast<unsigned>(info.lowestVersion));
    std::printf("highest version  %u\n", static_cast<unsigned>(info.highestVersion));
    std::printf("fixed values     %u %u %u %u %u\n", static_cast<unsigned>(info.fixed1),
                static_cast<unsigned>(info.fixed2[0]), static_cast<unsigned>(info.fixed2[1]),
                static_cast<unsigned>(info.fixed2[2]), static_cast<unsigned>(info.fixed2[3]));
}

std::optional<std::uint32_t> ParseVersion(const char* text)
{
    char* end = nullptr;
    errno = 0;
    const unsigned long value = std::strtoul(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || value > 0xFFFF)
        return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

int Usage(const char* problem)
{
    std::fprintf(stderr, "dox-host: %s (see dox-host --help)\n", problem);
    return kUsageError;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> words;
    std::uint32_t hostVersion = kDefaultHostVersion;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (argument == "--host-version") {
            if (i + 1 == argc)
                return Usage("--host-version needs a number");
            const auto version = ParseVersion(argv[++i]);
            if (!version)
                return Usage("--host-version needs a number from 0 to 65535");
            hostVersion = *version;
        } else if (argument.starts_with("--")) {
            return Usage(("unknown option " + argument).c_str());
        } else {
            words.push_back(argument);
        }
    }
    if (words.empty())
        return Usage("no command");
    const std::string& command = words[0];
    const std::size_t wanted = command == "info" ? 1 : 3;
    if ((command != "info" && command != "import" && command != "export" && command != "roundtrip"))
        return Usage(("unknown command " + command).c_str());
    if (words.size() != wanted)
        return Usage((command + (wanted == 1 ? " takes no files" : " takes IN and OUT")).c_str());

    try {
        if (command == "info") {
            PrintInfo();
        } else if (command == "import") {
            const Memory hostStream = Import(ReadFile(words[1]), hostVersion);
            WriteFileAtomically(words[2], hostStream.Bytes());
        } else if (command == "export") {
            const Memory hostStream = Memory::FromBytes(ReadFile(words[1]));
            WriteFileAtomically(words[2], Export(hostStream));
        } else {
            const Memory hostStream = Import(ReadFile(words[1]), hostVersion);
            WriteFileAtomically(words[2], Export(hostStream));
        }
    } catch (const Failure& failure) {
        return failure.status;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "dox-host: out of memory\n");
        return VK15_OUT_OF_MEMORY;
    }
    return 0;
}
