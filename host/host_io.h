// What the sample host needs of its system: memory handles, files and file handles, in the form
// a host of that system passes them to the filter. On Linux that is the filter's handle table;
// on Windows the system's global memory and file handles.
#pragma once

#include "vk15_dox.h"

#include <cstdint>
#include <string>
#include <vector>

namespace host {

// The filter's three functions. On Windows they come from vk15_dox.dll beside the program,
// loaded as a host loads a filter; on Linux they are the linked library's.
struct Filter
{
    std::uint16_t(VK15_CALL* import)(vk15_handle input, vk15_handle inputFile, const void* inputPointer,
                                     std::uint32_t* versionWord, void* options,
                                     std::uint32_t reserved) = nullptr;
    std::uint16_t(VK15_CALL* exportPackage)(vk15_handle hostStream, vk15_handle outputFile,
                                            vk15_handle* outputHandle, void* options,
                                            std::uint32_t* outputSize) = nullptr;
    void(VK15_CALL* getFilterInfo)(void* info) = nullptr;
};
// Fails with 9 when the filter cannot be loaded.
const Filter& LoadFilter();

// A failure of this program or of the filter: one line on stderr, and the exit status.
struct Failure
{
    int status;
};
[[noreturn]] void Fail(int status, const std::string& message);

// A memory handle, freed when it goes.
class Memory
{
public:
    Memory() = default;
    explicit Memory(vk15_handle handle) : handle_(handle) {}
    ~Memory();
    Memory(const Memory&) = delete;
    Memory& operator=(const Memory&) = delete;
    Memory(Memory&& other) noexcept : handle_(other.handle_) { other.handle_ = vk15_handle{}; }

    vk15_handle Get() const { return handle_; }
    vk15_handle* Out() { return &handle_; }
    // The block's bytes, at most `limit` of them.
    std::vector<std::uint8_t> Bytes(std::uint32_t limit = UINT32_MAX) const;

    static Memory FromBytes(const std::vector<std::uint8_t>& bytes);
    // The whole file in a block of its own.
    static Memory FromFile(const std::string& path);
    // The handle that the import hands back in the version word.
    static Memory FromVersionWord(std::uint32_t versionWord);

private:
    vk15_handle handle_{};
};

std::vector<std::uint8_t> ReadWholeFile(const std::string& path);
// Writes a temporary file beside the target and renames it, so that a failure leaves no partial
// file and an existing target as it was.
void WriteFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes);

// A file opened for reading, whose handle the import reads from its start to its end.
class InputFile
{
public:
    explicit InputFile(const std::string& path);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    vk15_handle Handle() const { return handle_; }

private:
    vk15_handle handle_ = VK15_NO_FILE;
    std::intptr_t system_ = -1; // the descriptor or the system's handle
};

// A temporary file beside `path` whose handle the export writes; Commit puts it in place, and
// without a commit it is removed.
class OutputFile
{
public:
    explicit OutputFile(const std::string& path);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    vk15_handle Handle() const { return handle_; }
    void Commit();

private:
    std::string path_;
    std::string temporary_;
    vk15_handle handle_ = VK15_NO_FILE;
    std::intptr_t system_ = -1;
    bool open_ = false;
};

// The package in memory of its own, placed so that its last byte is the last readable byte of
// the region: the import takes the region's end as the package's end.
class PointerInput
{
public:
    explicit PointerInput(const std::vector<std::uint8_t>& bytes);
    ~PointerInput();
    PointerInput(const PointerInput&) = delete;
    PointerInput& operator=(const PointerInput&) = delete;
    const void* Data() const { return data_; }

private:
    void* region_ = nullptr;
    std::size_t regionSize_ = 0;
    const void* data_ = nullptr;
};

} // namespace host
