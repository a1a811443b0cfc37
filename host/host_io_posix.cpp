// The sample host's system on Linux: the filter's handle table and descriptors.
#if !defined(_WIN32)

#include "host_io.h"
#include "vk15_dox_handles.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {
namespace {

// Implements the host's handles, files and page-aligned input on Linux. Input comes from a
// descriptor, either copied into a locked memory block or wrapped in a file handle that the filter
// reads from. Output goes to a temporary file beside the target, and Finish renames it into place,
// so both WriteFileAtomically and OutputFile::Commit end there. Errors leave through Fail, which
// throws, so a descriptor not yet owned by an object is closed by hand before the call. Objects
// own the handles, and their destructors free them when the stack unwinds.
std::string ErrorText()
{
    // Reads errno as the last system call left it, so call this before anything else that may
    // change errno.
    return std::strerror(errno);
}

// An existing target keeps its permissions; a new one gets those that the umask allows.
mode_t OutputMode(const std::string& path)
{
    struct stat status = {};
    // Only the permission bits are kept, without the file type: a mode of 0100644 gives 0644.
    if (::stat(path.c_str(), &status) == 0)
        return status.st_mode & 07777;
    // The umask can only be read by setting it, so it is zero for the whole process until the next
    // line restores it. With a umask of 022 a new file gets 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// A new file beside `path`, open for writing; its name goes to `temporary`.
int CreateBeside(const std::string& path, std::string& temporary)
{
    temporary = path + ".XXXXXX";
    // mkstemp writes the chosen name over the X's in the string itself. The file starts readable
    // and writable by its owner alone, which is why Finish sets the mode later.
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        Fail(VK15_WRITE_FAILED, "cannot create a file beside " + path + ": " + ErrorText());
    return fd;
}

// Closes the temporary file and puts it in place of `path`; removes it on failure.
void Finish(int fd, bool ok, int error, const std::string& temporary, const std::string& path)
{
    // The call stands before "&& ok" in this line and the next, so that the descriptor is closed
    // even after a failed write. The mode is set while the descriptor is still open.
    ok = ::fchmod(fd, OutputMode(path)) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    // When ok is already false the rename is not tried and the target stays untouched.
    if (!ok || ::rename(temporary.c_str(), path.c_str()) != 0) {
        // Saved first, because unlink may change errno.
        const int renameError = errno;
        ::unlink(temporary.c_str());
        Fail(VK15_WRITE_FAILED, "cannot write " + path + ": " + std::strerror(ok ? renameError : error));
    }
}

} // namespace

const Filter& LoadFilter()
{
    static const Filter filter{QZ_Import, QZ_Export, GetFilterInfo};
    return filter;
}

Memory::~Memory()
{
    // Zero means no block. A moved-from Memory holds zero, so each block is freed once.
    if (handle_ != 0)
        vk15_mem_free(handle_);
}

std::vector<std::uint8_t> Memory::Bytes(std::uint32_t limit) const
{
    // The limit cuts off whatever the block holds beyond the length that the caller knows.
    const std::uint32_t size = std::min(vk15_mem_size(handle_), limit);
    const auto* data = static_cast<const std::uint8_t*>(vk15_mem_lock(handle_));
    if (data == nullptr)
        Fail(VK15_READ_FAILED, "the filter handed back an unusable memory handle");
    // The bytes are copied out, so the result stays valid after the unlock and after the block is
    // freed.
    std::vector<std::uint8_t> bytes(data, data + size);
    vk15_mem_unlock(handle_);
    return bytes;
}

Memory Memory::FromBytes(const std::vector<std::uint8_t>& bytes)
{
    // Block sizes are 32 bits wide; without this check the cast below would silently cut a larger
    // size.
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

Memory Memory::FromFile(const std::string& path)
{
    // A regular file is read straight into a block of its size; one whose size is not known
    // before, or changes while it is read, goes through a buffer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        Fail(VK15_READ_FAILED, "cannot open " + path + ": " + ErrorText());
    // Repeats a read that a signal interrupted. The result is otherwise that of read: a count, 0
    // at the end, or -1.
    const auto readSome = [fd](void* into, std::size_t count) {
        for (;;) {
            const ssize_t got = ::read(fd, into, count);
            if (got >= 0 || errno != EINTR)
                return got;
        }
    };
    struct stat status = {};
    // A size of 0 takes the buffered way too, since some files, such as those under /proc, report
    // 0 and still have content. Nothing is read from a pipe before the fallback opens it again.
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0 &&
        static_cast<std::uint64_t>(status.st_size) < UINT32_MAX) {
        const auto size = static_cast<std::uint32_t>(status.st_size);
        Memory memory(vk15_mem_alloc(size));
        auto* data =
            memory.handle_ != 0 ? static_cast<std::uint8_t*>(vk15_mem_lock(memory.handle_)) : nullptr;
        bool whole = data != nullptr;
        for (std::uint32_t filled = 0; whole && filled < size;) {
            const ssize_t got = readSome(data + filled, size - filled);
            // An end before the stated size, or an error, gives up on this block. It is freed at
            // the end of this scope, and the file is read again from its start.
            whole = got > 0;
            if (whole)
                filled += static_cast<std::uint32_t>(got);
        }
        if (data != nullptr)
            vk15_mem_unlock(memory.handle_);
        // The file ends where its size said.
        std::uint8_t past = 0;
        // One more read must find the end; a byte here means that the file grew after fstat.
        if (whole && readSome(&past, 1) == 0) {
            ::close(fd);
            return memory;
        }
    }
    ::close(fd);
    return FromBytes(ReadWholeFile(path));
}

Memory Memory::FromVersionWord(std::uint32_t versionWord)
{
    // The Memory takes over the block and will free it, so wrap a returned word only once.
    return Memory(versionWord);
}

std::vector<std::uint8_t> ReadWholeFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        Fail(VK15_READ_FAILED, "cannot open " + path + ": " + ErrorText());
    std::vector<std::uint8_t> bytes;
    struct stat status = {};
    // The size only saves reallocations; the loop below reads to the real end.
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

void WriteFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::string temporary;
    const int fd = CreateBeside(path, temporary);
    std::size_t done = 0;
    bool ok = true;
    while (ok && done < bytes.size()) {
        // write may take fewer bytes than asked, so each round goes on from what is done.
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        // A count of 0 is a failure as well, or the loop could go round for ever.
        ok = put > 0;
        if (ok)
            done += static_cast<std::size_t>(put);
    }
    Finish(fd, ok, errno, temporary, path);
}

InputFile::InputFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        Fail(VK15_READ_FAILED, "cannot open " + path + ": " + ErrorText());
    struct stat status = {};
    // Pipes, devices and directories are refused here, unlike in ReadWholeFile.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        Fail(VK15_READ_FAILED, "cannot read " + path + ": not a file");
    }
    system_ = fd;
    handle_ = vk15_file_from_fd(fd);
    if (handle_ == 0)
        Fail(VK15_OUT_OF_MEMORY, "no file handle for " + path);
}

InputFile::~InputFile()
{
    // The filter's handle goes before the descriptor it was made from, which this class closes
    // itself.
    if (handle_ != VK15_NO_FILE && handle_ != 0)
        vk15_file_release(handle_);
    if (system_ >= 0)
        ::close(static_cast<int>(system_));
}

OutputFile::OutputFile(const std::string& path) : path_(path)
{
    system_ = CreateBeside(path, temporary_);
    open_ = true;
    handle_ = vk15_file_from_fd(static_cast<int>(system_));
    if (handle_ == 0)
        Fail(VK15_OUT_OF_MEMORY, "no file handle for " + path);
}

OutputFile::~OutputFile()
{
    if (handle_ != VK15_NO_FILE && handle_ != 0)
        vk15_file_release(handle_);
    // Still open means that Commit was not reached, for instance because the export failed: the
    // temporary file goes and the target is untouched.
    if (open_) {
        ::close(static_cast<int>(system_));
        ::unlink(temporary_.c_str());
    }
}

void OutputFile::Commit()
{
    vk15_file_release(handle_);
    handle_ = VK15_NO_FILE;
    // Cleared before Finish, which closes the descriptor and removes the temporary file itself if
    // it fails. The destructor must not do either again when Finish throws.
    open_ = false;
    Finish(static_cast<int>(system_), true, 0, temporary_, path_);
}

PointerInput::PointerInput(const std::vector<std::uint8_t>& bytes)
{
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    // Rounds up to whole pages. With 4096-byte pages, 5000 bytes need 2 data pages and a region of
    // 12288 bytes; the end lies at 8192 and the data starts at offset 3192. With no bytes, start
    // and end are both the inaccessible page.
    const std::size_t dataPages = (bytes.size() + page - 1) / page;
    // One page more, made inaccessible, so that no neighbouring mapping extends the region.
    regionSize_ = (dataPages + 1) * page;
    void* region = ::mmap(nullptr, regionSize_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (region == MAP_FAILED)
        Fail(VK15_OUT_OF_MEMORY, "no memory for the input");
    region_ = region;
    auto* end = static_cast<std::uint8_t*>(region) + dataPages * page;
    ::mprotect(end, page, PROT_NONE);
    std::uint8_t* start = end - bytes.size();
    if (!bytes.empty())
        std::memcpy(start, bytes.data(), bytes.size());
    data_ = start;
}

PointerInput::~PointerInput()
{
    if (region_ != nullptr)
        ::munmap(region_, regionSize_);
}

} // namespace host

#endif
