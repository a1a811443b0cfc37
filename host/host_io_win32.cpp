// The sample host's system on Windows: global memory handles and file handles, as a Windows
// host passes them.
#if defined(_WIN32)

#include "host_io.h"

#include <algorithm>
#include <cstring>

#include <windows.h>

namespace host {
namespace {

// Implements the same host interface on Windows, where a memory handle is a global memory block
// and a file handle is the system's own. The filter's functions are looked up once in the DLL and
// kept for the life of the program. Output is written to a temporary file, which Finish closes and
// moves over the target; OutputFile deletes it if Commit is never reached. Errors leave through
// Fail, which throws, so the error text is taken before any cleanup call can replace the last
// error.
std::string ErrorText()
{
    return "error " + std::to_string(::GetLastError());
}

HANDLE System(std::intptr_t value)
{
    return reinterpret_cast<HANDLE>(value);
}

// A new file beside `path`, open for reading and writing; its name goes to `temporary`.
HANDLE CreateBeside(const std::string& path, std::string& temporary)
{
    // Tries names made of the process id and a counter, such as out.docx.4120-0 and then
    // out.docx.4120-1. Only a name already in use leads to another try; any other error ends the
    // loop at once.
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        temporary = path + "." + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(attempt);
        // CREATE_NEW fails on an existing file, so nobody else's file is overwritten. The share
        // mode of 0 keeps others from opening it while it is written.
        HANDLE file = ::CreateFileA(temporary.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE)
            return file;
        if (::GetLastError() != ERROR_FILE_EXISTS)
            break;
    }
    Fail(VK15_WRITE_FAILED, "cannot create a file beside " + path + ": " + ErrorText());
}

// Closes the temporary file and puts it in place of `path`; removes it on failure.
void Finish(HANDLE file, bool ok, const std::string& temporary, const std::string& path)
{
    // Closed before the move, because a file opened without sharing cannot be renamed while the
    // handle is open. The call comes first so that it also runs when ok is false.
    ok = ::CloseHandle(file) != FALSE && ok;
    if (!ok || !::MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        // Taken before DeleteFileA, which may set the last error anew.
        const std::string error = ErrorText();
        ::DeleteFileA(temporary.c_str());
        Fail(VK15_WRITE_FAILED, "cannot write " + path + ": " + error);
    }
}

} // namespace

// Gives null for a name that the module does not export; LoadFilter checks for that.
template <class Function> Function Find(HMODULE module, const char* name)
{
    // Through the one function type that converts to any other without a warning.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(::GetProcAddress(module, name)));
}

const Filter& LoadFilter()
{
    // Runs on the first call only. If Fail throws inside, the static stays uninitialised and the
    // next call tries again.
    static const Filter filter = [] {
        // The DLL beside this program, not one that the search path would find first.
        char path[MAX_PATH] = {};
        const DWORD length = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
        std::string name(path, length);
        // Keeps the directory with its separator: C:\tools\dox-host.exe becomes
        // C:\tools\vk15_dox.dll.
        name = name.substr(0, name.find_last_of("\\/") + 1) + "vk15_dox.dll";
        // The module is not freed here, since the returned function pointers are valid only while
        // it is loaded.
        HMODULE dll = ::LoadLibraryA(name.c_str());
        if (dll == nullptr)
            Fail(VK15_GENERAL, "cannot load " + name + ": " + ErrorText());
        Filter loaded;
        loaded.import = Find<decltype(loaded.import)>(dll, "QZ_Import");
        loaded.exportPackage = Find<decltype(loaded.exportPackage)>(dll, "QZ_Export");
        loaded.getFilterInfo = Find<decltype(loaded.getFilterInfo)>(dll, "GetFilterInfo");
        if (loaded.import == nullptr || loaded.exportPackage == nullptr || loaded.getFilterInfo == nullptr)
            Fail(VK15_GENERAL, name + " lacks the filter's functions");
        return loaded;
    }();
    return filter;
}

Memory::~Memory()
{
    // A null handle marks an empty or moved-from Memory.
    if (handle_ != nullptr)
        ::GlobalFree(handle_);
}

std::vector<std::uint8_t> Memory::Bytes(std::uint32_t limit) const
{
    // GlobalSize may report more than was asked for at allocation, so a caller who knows the exact
    // length passes it as the limit. The comparison is made in SIZE_T, and the result fits 32 bits
    // because the limit does.
    const auto size = static_cast<std::uint32_t>(std::min<SIZE_T>(::GlobalSize(handle_), limit));
    const auto* data = static_cast<const std::uint8_t*>(handle_ != nullptr ? ::GlobalLock(handle_) : nullptr);
    if (data == nullptr)
        Fail(VK15_READ_FAILED, "the filter handed back an unusable memory handle");
    std::vector<std::uint8_t> bytes(data, data + size);
    ::GlobalUnlock(handle_);
    return bytes;
}

Memory Memory::FromBytes(const std::vector<std::uint8_t>& bytes)
{
    if (bytes.size() > UINT32_MAX)
        Fail(VK15_OUT_OF_MEMORY, "the input is too large");
    // A movable block of 0 bytes cannot be locked: an empty one is fixed.
    Memory memory(::GlobalAlloc(bytes.empty() ? GMEM_FIXED : GMEM_MOVEABLE, bytes.size()));
    // For a fixed block the lock simply returns its address, so both kinds go the same way from
    // here.
    void* data = memory.handle_ != nullptr ? ::GlobalLock(memory.handle_) : nullptr;
    if (data == nullptr)
        Fail(VK15_OUT_OF_MEMORY, "no memory handle for the input");
    // An empty vector may have a null data pointer, which memcpy must not be given even for 0
    // bytes.
    if (!bytes.empty())
        std::memcpy(data, bytes.data(), bytes.size());
    ::GlobalUnlock(memory.handle_);
    return memory;
}

Memory Memory::FromFile(const std::string& path)
{
    // The buffer and the block exist side by side during the copy, so this needs about twice the
    // file's size for a moment.
    return FromBytes(ReadWholeFile(path));
}

Memory Memory::FromVersionWord(std::uint32_t versionWord)
{
    // The word is 32 bits wide and is widened with zeros to the size of a pointer. The Memory then
    // owns the block and frees it.
    return Memory(reinterpret_cast<HGLOBAL>(static_cast<std::uintptr_t>(versionWord)));
}

std::vector<std::uint8_t> ReadWholeFile(const std::string& path)
{
    HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        Fail(VK15_READ_FAILED, "cannot open " + path + ": " + ErrorText());
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[65536];
    for (;;) {
        DWORD got = 0;
        // The end of the file is a successful read of 0 bytes, while a false result is a real
        // error.
        if (!::ReadFile(file, chunk, sizeof chunk, &got, nullptr)) {
            const std::string error = ErrorText();
            ::CloseHandle(file);
            Fail(VK15_READ_FAILED, "cannot read " + path + ": " + error);
        }
        if (got == 0)
            break;
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    ::CloseHandle(file);
    return bytes;
}

void WriteFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::string temporary;
    HANDLE file = CreateBeside(path, temporary);
    std::size_t done = 0;
    bool ok = true;
    while (ok && done < bytes.size()) {
        // WriteFile takes a 32-bit count, so a large buffer goes out in pieces of at most 1 GiB:
        // 2.5 GiB takes writes of 1, 1 and 0.5 GiB.
        const DWORD count = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        DWORD put = 0;
        // A write that takes nothing counts as failed, which keeps the loop from running for ever.
        ok = ::WriteFile(file, bytes.data() + done, count, &put, nullptr) && put > 0;
        done += put;
    }
    Finish(file, ok, temporary, path);
}

InputFile::InputFile(const std::string& path)
{
    HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        Fail(VK15_READ_FAILED, "cannot open " + path + ": " + ErrorText());
    // Both members hold the same system handle: handle_ is what the filter gets, system_ is what
    // the destructor closes.
    system_ = reinterpret_cast<std::intptr_t>(file);
    handle_ = file;
}

InputFile::~InputFile()
{
    // -1 is the value of INVALID_HANDLE_VALUE and means that nothing was opened.
    if (system_ != -1)
        ::CloseHandle(System(system_));
}

OutputFile::OutputFile(const std::string& path) : path_(path)
{
    HANDLE file = CreateBeside(path, temporary_);
    system_ = reinterpret_cast<std::intptr_t>(file);
    handle_ = file;
    open_ = true;
}

OutputFile::~OutputFile()
{
    // Closing has to come first, as the file cannot be deleted while this unshared handle is open.
    if (open_) {
        ::CloseHandle(System(system_));
        ::DeleteFileA(temporary_.c_str());
    }
}

void OutputFile::Commit()
{
    // Cleared first, because Finish closes the handle and deletes the temporary file on failure;
    // the destructor must not repeat that when Finish throws.
    open_ = false;
    handle_ = VK15_NO_FILE;
    Finish(System(system_), true, temporary_, path_);
}

PointerInput::PointerInput(const std::vector<std::uint8_t>& bytes)
{
    SYSTEM_INFO system = {};
    ::GetSystemInfo(&system);
    const std::size_t page = system.dwPageSize;
    // Rounds up: with 4096-byte pages, 4096 bytes give 1 data page and a region of 8192, and 4097
    // bytes give 2 and 12288.
    const std::size_t dataPages = (bytes.size() + page - 1) / page;
    // One page more, reserved and never committed, so that the region ends where the bytes do.
    regionSize_ = (dataPages + 1) * page;
    // Data pages and the extra page are reserved as one range, so no other allocation can land
    // directly behind the data.
    region_ = ::VirtualAlloc(nullptr, regionSize_, MEM_RESERVE, PAGE_NOACCESS);
    // With no bytes there are no data pages, and the commit is skipped because a size of 0 is not
    // valid for it.
    if (region_ == nullptr ||
        (dataPages > 0 && ::VirtualAlloc(region_, dataPages * page, MEM_COMMIT, PAGE_READWRITE) == nullptr))
        Fail(VK15_OUT_OF_MEMORY, "no memory for the input");
    auto* end = static_cast<std::uint8_t*>(region_) + dataPages * page;
    // The data is pushed against the end of the committed pages, so any slack lies before it and
    // the byte after the last one is unreadable.
    std::uint8_t* start = end - bytes.size();
    if (!bytes.empty())
        std::memcpy(start, bytes.data(), bytes.size());
    data_ = start;
}

PointerInput::~PointerInput()
{
    // MEM_RELEASE needs the base address and a size of 0; it gives back the whole range, committed
    // or not.
    if (region_ != nullptr)
        ::VirtualFree(region_, 0, MEM_RELEASE);
}

} // namespace host

#endif
