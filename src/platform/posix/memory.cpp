// The handle table of the Linux build: memory blocks and open descriptors behind 32-bit numbers.
#include "platform/memory.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

enum class EntryKind
{
    Memory,
    File,
};

struct Entry
{
    EntryKind kind = EntryKind::Memory;
    std::uint8_t* bytes = nullptr; // memory: never moves while the block lives
    std::uint32_t size = 0;
    std::uint32_t locks = 0;
    int fd = -1; // file
};

class HandleTable
{
public:
    vk15_handle Add(const Entry& entry)
    {
        std::lock_guard lock(mutex_);
        // Numbers are handed out in turn and not soon reused, so that a stale handle is found
        // unknown rather than naming a newer block. 0 and all bits set are never handed out.
        for (;;) {
            const vk15_handle handle = next_++;
            if (next_ == kNoFile)
                next_ = 1;
            if (handle != 0 && handle != kNoFile && entries_.find(handle) == entries_.end()) {
                entries_.emplace(handle, entry);
                return handle;
            }
        }
    }

    // Runs f on the entry of that kind under the table's lock; false when there is none.
    template <class F> bool With(vk15_handle handle, EntryKind kind, F&& f)
    {
        std::lock_guard lock(mutex_);
        const auto found = entries_.find(handle);
        if (found == entries_.end() || found->second.kind != kind)
            return false;
        f(found->second);
        return true;
    }

    std::optional<Entry> Remove(vk15_handle handle, EntryKind kind)
    {
        std::lock_guard lock(mutex_);
        const auto found = entries_.find(handle);
        if (found == entries_.end() || found->second.kind != kind)
            return std::nullopt;
        Entry entry = found->second;
        entries_.erase(found);
        return entry;
    }

private:
    std::mutex mutex_;
    std::unordered_map<vk15_handle, Entry> entries_;
    vk15_handle next_ = 1;
};

HandleTable& Table()
{
    // Never destroyed: a host may free its handles while the process exits.
    static HandleTable* table = new HandleTable;
    return *table;
}

} // namespace

MemoryHandle MemAlloc(std::uint32_t size)
{
    // One byte at least, so that locking an empty block still gives an address.
    auto* bytes = static_cast<std::uint8_t*>(std::calloc(size == 0 ? 1 : size, 1));
    if (bytes == nullptr)
        return kNoMemory;
    Entry entry;
    entry.bytes = bytes;
    entry.size = size;
    try {
        return Table().Add(entry);
    } catch (...) {
        std::free(bytes);
        return kNoMemory;
    }
}

void* MemLock(MemoryHandle memory)
{
    void* data = nullptr;
    Table().With(memory, EntryKind::Memory, [&](Entry& entry) {
        ++entry.locks;
        data = entry.bytes;
    });
    return data;
}

std::uint32_t MemUnlock(MemoryHandle memory)
{
    std::uint32_t left = 0;
    Table().With(memory, EntryKind::Memory, [&](Entry& entry) {
        if (entry.locks > 0)
            --entry.locks;
        left = entry.locks;
    });
    return left;
}

std::uint32_t MemSize(MemoryHandle memory)
{
    std::uint32_t size = 0;
    Table().With(memory, EntryKind::Memory, [&](Entry& entry) { size = entry.size; });
    return size;
}

bool MemIsValid(MemoryHandle memory)
{
    return Table().With(memory, EntryKind::Memory, [](Entry&) {});
}

bool MemFree(MemoryHandle memory)
{
    const auto entry = Table().Remove(memory, EntryKind::Memory);
    if (!entry)
        return false;
    std::free(entry->bytes);
    return true;
}

FileHandle FileFromDescriptor(int fd)
{
    if (fd < 0)
        return 0;
    Entry entry;
    entry.kind = EntryKind::File;
    entry.fd = fd;
    try {
        return Table().Add(entry);
    } catch (...) {
        return 0;
    }
}

bool FileRelease(FileHandle file)
{
    return Table().Remove(file, EntryKind::File).has_value();
}

namespace {

std::optional<int> Descriptor(FileHandle file)
{
    std::optional<int> fd;
    Table().With(file, EntryKind::File, [&](Entry& entry) { fd = entry.fd; });
    return fd;
}

} // namespace

std::optional<std::uint32_t> FileRead(FileHandle file, void* buffer, std::uint32_t count)
{
    const auto fd = Descriptor(file);
    if (!fd)
        return std::nullopt;
    // Reads until the count is reached or the file ends, as a read of a whole file region does.
    std::uint32_t done = 0;
    while (done < count) {
        const ssize_t got = ::read(*fd, static_cast<std::uint8_t*>(buffer) + done, count - done);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (got == 0)
            break;
        done += static_cast<std::uint32_t>(got);
    }
    return done;
}

std::optional<std::uint32_t> FileWrite(FileHandle file, const void* buffer, std::uint32_t count)
{
    const auto fd = Descriptor(file);
    if (!fd)
        return std::nullopt;
    std::uint32_t done = 0;
    while (done < count) {
        const ssize_t put = ::write(*fd, static_cast<const std::uint8_t*>(buffer) + done, count - done);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return done == 0 ? std::nullopt : std::optional<std::uint32_t>(done);
        }
        if (put == 0)
            break;
        done += static_cast<std::uint32_t>(put);
    }
    return done;
}

std::optional<std::uint64_t> FilePosition(FileHandle file)
{
    const auto fd = Descriptor(file);
    if (!fd)
        return std::nullopt;
    const off_t position = ::lseek(*fd, 0, SEEK_CUR);
    if (position < 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(position);
}

std::optional<std::uint64_t> FileSize(FileHandle file)
{
    const auto fd = Descriptor(file);
    if (!fd)
        return std::nullopt;
    struct stat status = {};
    if (::fstat(*fd, &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return static_cast<std::uint64_t>(status.st_size);
}

bool FileSetEnd(FileHandle file)
{
    const auto fd = Descriptor(file);
    if (!fd)
        return false;
    const off_t position = ::lseek(*fd, 0, SEEK_CUR);
    if (position < 0)
        return false;
    while (::ftruncate(*fd, position) != 0)
        if (errno != EINTR)
            return false;
    return true;
}

} // namespace platform
