// QZ_Import over a sound package whose XML parts come from the input (see fuzz_docx.h). The input's
// size picks how the package is handed over: in a memory handle, in an open file, or at a pointer
// with nothing readable after it. Besides the sanitizers' findings, a run fails when the result is
// no result code, when a success hands back no stream, when the export refuses that stream or
// writes a package that the filter cannot read back, when the input handle is freed or left
// locked, or when a memory handle is left behind.
#include "fuzz_package.h"

#include "vk15_dox.h"
#include "vk15_dox_handles.h"

#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace {

enum class InputKind
{
    Memory,
    File,
    Pointer,
};

// The package at the very end of a mapping whose next page cannot be read, so that the readable
// size the import asks of the kernel is the package's size.
class PointerInput
{
public:
    explicit PointerInput(std::span<const std::uint8_t> bytes)
    {
        const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        const std::size_t pages = (bytes.size() + page - 1) / page;
        length_ = (pages + 1) * page;
        void* map = mmap(nullptr, length_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (map == MAP_FAILED)
            fuzz::Fail("no mapping for the input");
        base_ = static_cast<std::uint8_t*>(map);
        mprotect(base_ + pages * page, page, PROT_NONE);
        data_ = base_ + pages * page - bytes.size();
        std::memcpy(data_, bytes.data(), bytes.size());
    }
    ~PointerInput() { munmap(base_, length_); }
    PointerInput(const PointerInput&) = delete;
    PointerInput& operator=(const PointerInput&) = delete;

    const void* Data() const { return data_; }

private:
    std::uint8_t* base_ = nullptr;
    std::uint8_t* data_ = nullptr;
    std::size_t length_ = 0;
};

// The package in an anonymous file, positioned at its start.
class FileInput
{
public:
    explicit FileInput(std::span<const std::uint8_t> bytes) : fd_(memfd_create("package", 0))
    {
        if (fd_ < 0 || write(fd_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
            lseek(fd_, 0, SEEK_SET) != 0)
            fuzz::Fail("no file for the input");
        handle_ = vk15_file_from_fd(fd_);
    }
    ~FileInput()
    {
        vk15_file_release(handle_);
        close(fd_);
    }
    FileInput(const FileInput&) = delete;
    FileInput& operator=(const FileInput&) = delete;

    vk15_handle Handle() const { return handle_; }

private:
    int fd_ = -1;
    vk15_handle handle_ = 0;
};

std::uint16_t Import(InputKind kind, std::span<const std::uint8_t> package, std::uint32_t& versionWord)
{
    switch (kind) {
    case InputKind::File: {
        const FileInput file(package);
        return QZ_Import(0, file.Handle(), nullptr, &versionWord, nullptr, 0);
    }
    case InputKind::Pointer: {
        const PointerInput pointer(package);
        return QZ_Import(0, VK15_NO_FILE, pointer.Data(), &versionWord, nullptr, 0);
    }
    case InputKind::Memory:
        break;
    }
    const vk15_handle input = fuzz::HandleOf(package);
    if (input == 0)
        fuzz::Fail("no memory handle for the input");
    const std::uint16_t result = QZ_Import(input, VK15_NO_FILE, nullptr, &versionWord, nullptr, 0);
    if (!fuzz::IsUnlocked(input))
        fuzz::Fail("the input handle was freed or left locked");
    vk15_mem_free(input);
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::uint8_t> package = fuzz::BuildDocx(fuzz::SplitPieces(std::span(data, size)));
    if (package.empty())
        return 0;

    const fuzz::HandleLeakCheck leaks;
    const auto kind = static_cast<InputKind>(size % 3);
    std::uint32_t versionWord = VK15_HIGHEST_HOST_VERSION;
    const std::uint16_t result = Import(kind, package, versionWord);
    if (!fuzz::IsResultCode(result))
        fuzz::Fail("QZ_Import returned no result code");
    if (result == VK15_OK) {
        const vk15_handle stream = versionWord;
        if (vk15_mem_size(stream) == 0)
            fuzz::Fail("a successful import handed back no stream");
        // What the import accepts, the export must accept, and write as a package the filter reads.
        vk15_handle exported = 0;
        std::uint32_t exportedSize = 0;
        if (QZ_Export(stream, VK15_NO_FILE, &exported, nullptr, &exportedSize) != VK15_OK)
            fuzz::Fail("the export refused what the import made");
        const auto* bytes = static_cast<const std::uint8_t*>(vk15_mem_lock(exported));
        fuzz::CheckPackage(std::span(bytes, exportedSize));
        vk15_mem_unlock(exported);
        if (vk15_mem_free(exported) != 0 || vk15_mem_free(stream) != 0)
            fuzz::Fail("a handle of the conversions could not be freed");
    } else if (versionWord != VK15_HIGHEST_HOST_VERSION) {
        fuzz::Fail("a failed import wrote the version word");
    }
    leaks.Check();
    return 0;
}
