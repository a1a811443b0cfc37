// The checks of the Windows build, all in one process: the DLL as a host loads and calls it, the
// conversion guard, and the platform layer against the system itself.
//
// Usage: dll_host_test [PACKAGE.docx [TEXTBOX.docx]]. With a package, it is also imported through
// the DLL; a document with a text box is imported with the test's host window, which measures it.
// Prints one line per failed check and "N passed, N failed" last; the exit status is 1 when a
// check failed.
#include "vk15_dox.h"

#include "frame/error.h"
#include "frame/filter_name.h"
#include "frame/guard.h"
#include "platform/codepage.h"
#include "platform/faults.h"
#include "platform/heap.h"
#include "platform/memory.h"
#include "platform/metafile/metafile.h"
#include "platform/range.h"
#include "platform/system.h"
#include "platform/window.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <initializer_list>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include <windows.h>

namespace {

int passed = 0;
int failed = 0;

void Check(bool ok, const char* what, const char* group, int line)
{
    if (ok) {
        ++passed;
        return;
    }
    ++failed;
    std::printf("FAILED %s (line %d): %s\n", group, line, what);
}

#define CHECK(condition) Check((condition), #condition, __func__, __LINE__)

// ---- The DLL as a host sees it ----

using ImportFunction = std::uint16_t(VK15_CALL*)(vk15_handle, vk15_handle, const void*, std::uint32_t*, void*,
                                                 std::uint32_t);
using ExportFunction = std::uint16_t(VK15_CALL*)(vk15_handle, vk15_handle, vk15_handle*, void*,
                                                 std::uint32_t*);
using InfoFunction = void(VK15_CALL*)(void*);

const IMAGE_NT_HEADERS32& Headers(HMODULE module)
{
    const auto* base = reinterpret_cast<const std::uint8_t*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    return *reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
}

template <class T> const T* Directory(HMODULE module, int entry)
{
    const IMAGE_DATA_DIRECTORY& directory = Headers(module).OptionalHeader.DataDirectory[entry];
    if (directory.VirtualAddress == 0)
        return nullptr;
    return reinterpret_cast<const T*>(reinterpret_cast<const std::uint8_t*>(module) +
                                      directory.VirtualAddress);
}

template <class Function> Function Find(HMODULE module, const char* name)
{
    // Through the one function type that converts to any other without a warning.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(::GetProcAddress(module, name)));
}

const char* NameAt(HMODULE module, DWORD rva)
{
    return reinterpret_cast<const char*>(module) + rva;
}

// Exactly the three functions of the host's interface, by their plain names.
void ExportsAreTheInterface(HMODULE dll)
{
    const auto* exports = Directory<IMAGE_EXPORT_DIRECTORY>(dll, IMAGE_DIRECTORY_ENTRY_EXPORT);
    CHECK(exports != nullptr);
    if (exports == nullptr)
        return;
    std::vector<std::string> names;
    const auto* rvas = reinterpret_cast<const DWORD*>(NameAt(dll, exports->AddressOfNames));
    for (DWORD i = 0; i < exports->NumberOfNames; ++i)
        names.emplace_back(NameAt(dll, rvas[i]));
    CHECK((names == std::vector<std::string>{"GetFilterInfo", "QZ_Export", "QZ_Import"}));
    CHECK(exports->NumberOfFunctions == 3);
}

// Every DLL that the filter imports is one of the system's: no run-time library comes along.
void ImportsOnlySystemLibraries(HMODULE dll)
{
    const auto* imports = Directory<IMAGE_IMPORT_DESCRIPTOR>(dll, IMAGE_DIRECTORY_ENTRY_IMPORT);
    CHECK(imports != nullptr);
    char system[MAX_PATH] = {};
    CHECK(::GetSystemDirectoryA(system, MAX_PATH) > 0);
    for (; imports != nullptr && imports->Name != 0; ++imports) {
        const std::string name = NameAt(dll, imports->Name);
        const std::string path = std::string(system) + "\\" + name;
        const bool fromSystem = ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
        if (!fromSystem)
            std::printf("  not a system library: %s\n", name.c_str());
        CHECK(fromSystem);
    }
    // The fault guard is a handler frame of the filter's own, which the system calls only for an
    // image that does not refuse them.
    CHECK((Headers(dll).OptionalHeader.DllCharacteristics & IMAGE_DLLCHARACTERISTICS_NO_SEH) == 0);
}

void NameResource(HMODULE dll)
{
    wchar_t text[64] = {};
    const int length = ::LoadStringW(dll, 101, text, 64);
    CHECK(std::u16string_view(reinterpret_cast<const char16_t*>(text), length) == kFilterNameAndVersion);
}

void FilterInfo(InfoFunction getFilterInfo)
{
    constexpr std::uint8_t kUntouched = 0xCC;
    const std::uint8_t expected[24] = {56, 0, 0, 0, 0x78, 0x05, 0, 0, 0xDC, 0x05, 0,  0,
                                       1,  0, 0, 0, 4,    0,    0, 0, 31,   0,    33, 0};
    std::uint8_t record[100];
    std::memset(record, kUntouched, sizeof record);
    const std::uint32_t size = sizeof record;
    std::memcpy(record, &size, 4);
    getFilterInfo(record);
    CHECK(std::memcmp(record, expected, sizeof expected) == 0);
    bool reservedZero = true;
    for (int i = 24; i < 56; ++i)
        reservedZero = reservedZero && record[i] == 0;
    CHECK(reservedZero);
    bool tailUntouched = true;
    for (int i = 56; i < 100; ++i)
        tailUntouched = tailUntouched && record[i] == kUntouched;
    CHECK(tailUntouched);

    // A short record receives the leading part only, its size field unchanged.
    std::uint8_t shortRecord[12];
    std::memset(shortRecord, kUntouched, sizeof shortRecord);
    const std::uint32_t eight = 8;
    std::memcpy(shortRecord, &eight, 4);
    getFilterInfo(shortRecord);
    CHECK(std::memcmp(shortRecord, "\x08\0\0\0\x78\x05\0\0\xCC\xCC\xCC\xCC", 12) == 0);

    // A record that cannot be written is left alone, and nothing faults.
    void* page = ::VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    std::memcpy(page, &size, 4);
    DWORD previous = 0;
    ::VirtualProtect(page, 4096, PAGE_READONLY, &previous);
    getFilterInfo(page);
    CHECK(std::memcmp(page, &size, 4) == 0 && static_cast<std::uint8_t*>(page)[4] == 0);
    ::VirtualFree(page, 0, MEM_RELEASE);
    getFilterInfo(nullptr);
}

std::vector<std::uint8_t> ReadWholeFile(const char* path)
{
    std::vector<std::uint8_t> bytes;
    HANDLE file = ::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return bytes;
    bytes.resize(::GetFileSize(file, nullptr));
    DWORD got = 0;
    if (!::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) ||
        got != bytes.size())
        bytes.clear();
    ::CloseHandle(file);
    return bytes;
}

// A movable block holding a copy of the bytes, as a host hands its input over.
HGLOBAL GlobalCopy(const void* data, std::size_t size)
{
    HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, size);
    std::memcpy(::GlobalLock(memory), data, size);
    ::GlobalUnlock(memory);
    return memory;
}

HGLOBAL GlobalCopy(const std::vector<std::uint8_t>& bytes)
{
    return GlobalCopy(bytes.data(), bytes.size());
}

HGLOBAL GlobalText(const wchar_t* text)
{
    return GlobalCopy(text, (std::wcslen(text) + 1) * sizeof(wchar_t));
}

std::vector<std::uint8_t> GlobalBytes(HGLOBAL memory, std::size_t size)
{
    std::vector<std::uint8_t> bytes;
    if (const auto* data = static_cast<const std::uint8_t*>(::GlobalLock(memory))) {
        bytes.assign(data, data + size);
        ::GlobalUnlock(memory);
    }
    return bytes;
}

HGLOBAL StreamOf(std::uint32_t versionWord)
{
    return reinterpret_cast<HGLOBAL>(static_cast<std::uintptr_t>(versionWord));
}

void ImportArguments(ImportFunction import, ExportFunction exportFunction)
{
    // An empty input is unusable; the version word keeps the version it brought.
    HGLOBAL empty = ::GlobalAlloc(GMEM_MOVEABLE, 0);
    std::uint32_t versionWord = 1500;
    CHECK(import(empty, VK15_NO_FILE, nullptr, &versionWord, nullptr, 0) == VK15_BAD_INPUT);
    CHECK(versionWord == 1500);
    ::GlobalFree(empty);

    CHECK(import(nullptr, VK15_NO_FILE, nullptr, &versionWord, nullptr, 0) == VK15_READ_FAILED);
    CHECK(import(nullptr, VK15_NO_FILE, nullptr, nullptr, nullptr, 0) == VK15_GENERAL);

    // The conversions put back the cursor that they found.
    HCURSOR arrow = ::LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));
    ::SetCursor(arrow);
    vk15_handle output = nullptr;
    std::uint32_t size = 0;
    CHECK(exportFunction(nullptr, VK15_NO_FILE, &output, nullptr, &size) == VK15_BAD_INPUT);
    CHECK(output == nullptr && size == 0);
    CHECK(::GetCursor() == arrow);
}

// A real package, from a memory handle and from a file handle.
void ImportPackage(ImportFunction import, const char* path)
{
    const std::vector<std::uint8_t> package = ReadWholeFile(path);
    CHECK(!package.empty());
    if (package.empty())
        return;
    HGLOBAL input = GlobalCopy(package);
    std::uint32_t versionWord = 1500;
    CHECK(import(input, VK15_NO_FILE, nullptr, &versionWord, nullptr, 0) == VK15_OK);
    HGLOBAL stream = StreamOf(versionWord);
    CHECK(::GlobalSize(stream) > 14);
    if (const auto* header = static_cast<const std::uint8_t*>(::GlobalLock(stream))) {
        CHECK(header[0] == 0xDC && header[1] == 0x05); // the host version, 1500
        ::GlobalUnlock(stream);
    }
    ::GlobalFree(stream);
    CHECK(::GlobalFlags(input) != GMEM_INVALID_HANDLE); // the input stays the host's
    ::GlobalFree(input);

    HANDLE file = ::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    CHECK(file != INVALID_HANDLE_VALUE);
    versionWord = 1500;
    CHECK(import(nullptr, file, nullptr, &versionWord, nullptr, 0) == VK15_OK);
    ::GlobalFree(StreamOf(versionWord));
    ::CloseHandle(file);
}

// The package at the end of a committed region with reserved pages after it, so that the region
// ends where the package does.
struct PackageAtPointer
{
    void* region = nullptr;
    const void* data = nullptr;

    explicit PackageAtPointer(const std::vector<std::uint8_t>& bytes)
    {
        const std::size_t page = 4096;
        const std::size_t pages = (bytes.size() + page - 1) / page;
        region = ::VirtualAlloc(nullptr, (pages + 1) * page, MEM_RESERVE, PAGE_NOACCESS);
        ::VirtualAlloc(region, pages * page, MEM_COMMIT, PAGE_READWRITE);
        auto* end = static_cast<std::uint8_t*>(region) + pages * page;
        std::memcpy(end - bytes.size(), bytes.data(), bytes.size());
        data = end - bytes.size();
    }
    ~PackageAtPointer() { ::VirtualFree(region, 0, MEM_RELEASE); }
};

// The three inputs give the same host stream, and both outputs the same package; an options
// record with real pointers and a title handle is read and written back.
void InputsAndOutputs(ImportFunction import, ExportFunction exportFunction, const char* path)
{
    const std::vector<std::uint8_t> package = ReadWholeFile(path);
    CHECK(!package.empty());
    if (package.empty())
        return;

    HGLOBAL input = GlobalCopy(package);
    std::uint32_t word = 1500;
    CHECK(import(input, VK15_NO_FILE, nullptr, &word, nullptr, 0) == VK15_OK);
    const std::size_t streamSize = ::GlobalSize(StreamOf(word));
    const std::vector<std::uint8_t> stream = GlobalBytes(StreamOf(word), streamSize);
    ::GlobalFree(StreamOf(word));
    ::GlobalFree(input);

    HANDLE file = ::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    word = 1500;
    CHECK(import(nullptr, file, nullptr, &word, nullptr, 0) == VK15_OK);
    CHECK(GlobalBytes(StreamOf(word), ::GlobalSize(StreamOf(word))) == stream);
    ::GlobalFree(StreamOf(word));
    ::CloseHandle(file);

    {
        const PackageAtPointer atPointer(package);
        word = 1500;
        CHECK(import(nullptr, VK15_NO_FILE, atPointer.data, &word, nullptr, 0) == VK15_OK);
        CHECK(GlobalBytes(StreamOf(word), ::GlobalSize(StreamOf(word))) == stream);
        ::GlobalFree(StreamOf(word));
    }

    // The options record as a Windows host fills it: strings and the title by pointer and handle.
    const wchar_t* documentPath = L"C:\\Documents\\hello.docx";
    const wchar_t* basePath = L"C:\\Documents\\";
    vk15_filter_options options;
    std::memset(&options, 0, sizeof options);
    options.hostVersion = 1450;
    options.documentPath = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(documentPath));
    options.linkBasePath = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(basePath));
    options.fallbackPath = options.linkBasePath;
    HGLOBAL oldTitle = GlobalText(L"old");
    options.titleHandle = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(oldTitle));
    options.flags = VK15_OPTION_TITLE_HANDLE;
    HGLOBAL again = GlobalCopy(package);
    word = 1500;
    CHECK(import(again, VK15_NO_FILE, nullptr, &word, &options, 0) == VK15_OK);
    HGLOBAL hostStream = StreamOf(word);
    const auto* head = static_cast<const std::uint8_t*>(::GlobalLock(hostStream));
    CHECK(head != nullptr && head[0] == 0xAA && head[1] == 0x05); // the record's version, 1450
    ::GlobalUnlock(hostStream);
    CHECK(options.pageWidth == 12240 && options.pageHeight == 15840);
    // The host's old title is freed; the system may give its handle to the new title at once.
    HGLOBAL title = reinterpret_cast<HGLOBAL>(static_cast<std::uintptr_t>(options.titleHandle));
    CHECK(title != nullptr && (title == oldTitle || ::GlobalFlags(oldTitle) == GMEM_INVALID_HANDLE));
    const auto* titleText = static_cast<const wchar_t*>(::GlobalLock(title));
    CHECK(titleText != nullptr && std::wcscmp(titleText, L"Hello") == 0);
    ::GlobalUnlock(title);
    ::GlobalFree(again);

    // Both outputs, with the same record: the title goes back into the package.
    HGLOBAL output = nullptr;
    std::uint32_t size = 0;
    CHECK(exportFunction(hostStream, VK15_NO_FILE, &output, &options, &size) == VK15_OK);
    CHECK(output != nullptr && size > 22 && ::GlobalSize(output) >= size);
    const std::vector<std::uint8_t> exported = GlobalBytes(output, size);
    CHECK(exported.size() > 4 && std::memcmp(exported.data(), "PK\x03\x04", 4) == 0);
    ::GlobalFree(output);

    char directory[MAX_PATH] = {};
    char outPath[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, directory);
    ::GetTempFileNameA(directory, "vk", 0, outPath);
    HANDLE out = ::CreateFileA(outPath, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    std::uint32_t fileSize = 0;
    vk15_handle untouched = reinterpret_cast<vk15_handle>(0x1234);
    CHECK(exportFunction(hostStream, out, &untouched, &options, &fileSize) == VK15_OK);
    // The same package but for its relationship ids, which keep counting from one conversion to
    // the next in a process (so its compressed length may differ by a little): the size reported
    // is what the file holds, from its first entry to the end of the archive.
    const DWORD onDisk = ::GetFileSize(out, nullptr);
    CHECK(fileSize == onDisk && fileSize + 64 > size && size + 64 > fileSize);
    CHECK(untouched == reinterpret_cast<vk15_handle>(0x1234));
    ::SetFilePointer(out, 0, nullptr, FILE_BEGIN);
    std::vector<std::uint8_t> written(onDisk);
    DWORD got = 0;
    CHECK(onDisk > 22 && ::ReadFile(out, written.data(), onDisk, &got, nullptr) && got == onDisk);
    CHECK(got > 22 && std::memcmp(written.data(), exported.data(), 30) == 0 &&
          std::memcmp(written.data() + got - 22, "PK\x05\x06", 4) == 0);
    ::CloseHandle(out);
    ::GlobalFree(title);
    ::GlobalFree(hostStream);
}

// Pointers that cannot be read or written: the input is refused, an options record is ignored,
// a string in it is read as empty, an export without a place for its output fails, and nothing
// faults.
void UnreadablePointers(ImportFunction import, ExportFunction exportFunction, const char* path)
{
    const std::vector<std::uint8_t> package = ReadWholeFile(path);
    auto* page =
        static_cast<std::uint8_t*>(::VirtualAlloc(nullptr, 8192, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    DWORD previous = 0;
    ::VirtualProtect(page + 4096, 4096, PAGE_NOACCESS, &previous);
    std::uint32_t word = 1500;
    CHECK(import(nullptr, VK15_NO_FILE, page + 4096, &word, nullptr, 0) == VK15_BAD_INPUT);
    CHECK(word == 1500);
    CHECK(import(nullptr, VK15_NO_FILE, page, reinterpret_cast<std::uint32_t*>(page + 4096), nullptr, 0) ==
          VK15_GENERAL);

    HGLOBAL input = GlobalCopy(package);
    // A record whose end lies on the page that cannot be touched: ignored, the version word wins.
    auto* cut = reinterpret_cast<vk15_filter_options*>(page + 4096 - 100);
    std::memset(cut, 0, 100);
    cut->hostVersion = 1399;
    CHECK(import(input, VK15_NO_FILE, nullptr, &word, cut, 0) == VK15_OK);
    ::GlobalFree(StreamOf(word));

    vk15_filter_options options;
    std::memset(&options, 0, sizeof options);
    options.hostVersion = 1500;
    options.documentPath = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(page + 4096));
    options.linkBasePath = options.documentPath;
    options.fallbackPath = options.documentPath;
    word = 1500;
    CHECK(import(input, VK15_NO_FILE, nullptr, &word, &options, 0) == VK15_OK);

    // The export: no writable place for the output handle is a write failure; an options record
    // that cannot be read whole is ignored.
    HGLOBAL stream = StreamOf(word);
    std::uint32_t size = 0;
    auto* nowhere = reinterpret_cast<vk15_handle*>(page + 4096);
    CHECK(exportFunction(stream, VK15_NO_FILE, nowhere, nullptr, &size) == VK15_WRITE_FAILED && size == 0);
    CHECK(exportFunction(stream, VK15_NO_FILE, nullptr, nullptr, &size) == VK15_WRITE_FAILED);
    vk15_handle output = nullptr;
    CHECK(exportFunction(stream, VK15_NO_FILE, &output, cut, &size) == VK15_OK && output != nullptr &&
          size > 0);
    ::GlobalFree(output);
    ::GlobalFree(stream);
    ::GlobalFree(input);
    ::VirtualFree(page, 0, MEM_RELEASE);
}

void DllAsHost(const char* package)
{
    HMODULE dll = ::LoadLibraryA("vk15_dox.dll");
    CHECK(dll != nullptr);
    if (dll == nullptr) {
        std::printf("  LoadLibrary failed with error %lu\n", ::GetLastError());
        return;
    }
    const auto import = Find<ImportFunction>(dll, "QZ_Import");
    const auto exportFunction = Find<ExportFunction>(dll, "QZ_Export");
    const auto getFilterInfo = Find<InfoFunction>(dll, "GetFilterInfo");
    CHECK(import != nullptr && exportFunction != nullptr && getFilterInfo != nullptr);
    ExportsAreTheInterface(dll);
    ImportsOnlySystemLibraries(dll);
    NameResource(dll);
    if (getFilterInfo != nullptr)
        FilterInfo(getFilterInfo);
    if (import != nullptr && exportFunction != nullptr)
        ImportArguments(import, exportFunction);
    if (import != nullptr && package != nullptr) {
        ImportPackage(import, package);
        if (exportFunction != nullptr)
            UnreadablePointers(import, exportFunction, package);
    }
    if (import != nullptr && exportFunction != nullptr && package != nullptr)
        InputsAndOutputs(import, exportFunction, package);
    CHECK(::FreeLibrary(dll));
}

// ---- Processor faults ----

bool Emulated()
{
    char value[4] = {};
    return ::GetEnvironmentVariableA("VK15_WIN32_EMULATED", value, sizeof value) == 1 && value[0] == '1';
}

void WriteToBadAddress(void*)
{
    volatile std::uintptr_t address = 16;
    *reinterpret_cast<volatile int*>(address) = 1;
}

void DivideByZero(void* result)
{
    // Both volatile: the compiler turns a division of a constant 1 into comparisons.
    volatile int one = 1;
    volatile int zero = 0;
    *static_cast<int*>(result) = one / zero;
}

__attribute__((noinline)) int Recurse(int depth)
{
    volatile char frame[4096];
    frame[0] = static_cast<char>(depth);
    if (depth < 0)
        return 0;
    return Recurse(depth + 1) + frame[0];
}

void OverflowStack(void* result)
{
    *static_cast<int*>(result) = Recurse(0);
}

// System code that handles its own fault: the guard must not take it.
void ProbeWithSystemHandler(void* result)
{
    volatile std::uintptr_t address = 16;
    *static_cast<bool*>(result) = ::IsBadReadPtr(reinterpret_cast<const void*>(address), 4) != FALSE;
}

struct Nested
{
    bool innerFaulted = false;
    bool reachedEnd = false;
};

void FaultInsideInnerGuard(void* context)
{
    auto& nested = *static_cast<Nested*>(context);
    nested.innerFaulted = platform::RunWithFaultGuard(WriteToBadAddress, nullptr);
    nested.reachedEnd = true;
}

DWORD WINAPI FaultOnOtherThread(void*)
{
    return platform::RunWithFaultGuard(WriteToBadAddress, nullptr) ? 1 : 0;
}

void FaultGuard()
{
    int result = 0;
    CHECK(platform::RunWithFaultGuard(WriteToBadAddress, nullptr));
    CHECK(platform::RunWithFaultGuard(DivideByZero, &result));
    // Twice: the first overflow must leave the thread's stack guard in place for the second.
    CHECK(platform::RunWithFaultGuard(OverflowStack, &result));
    CHECK(platform::RunWithFaultGuard(OverflowStack, &result));

    // Under qemu-user, Wine reports a bad access as an illegal instruction, which the system's own
    // handler rightly declines; the script says when it emulates.
    if (Emulated()) {
        std::printf("  skipped under emulation: a fault that system code handles itself\n");
    } else {
        bool probed = false;
        CHECK(!platform::RunWithFaultGuard(ProbeWithSystemHandler, &probed));
        CHECK(probed);
    }

    Nested nested;
    CHECK(!platform::RunWithFaultGuard(FaultInsideInnerGuard, &nested));
    CHECK(nested.innerFaulted && nested.reachedEnd);

    // Floating point still works after a fault.
    volatile double a = 1.5;
    CHECK(a * 3 == 4.5);
}

// Run last: under qemu-user, a fault handled on a thread that then ends breaks the handling of
// every later fault in the process (with any handler, not only the guard's).
void FaultGuardOnOtherThread()
{
    HANDLE thread = ::CreateThread(nullptr, 0, FaultOnOtherThread, nullptr, 0, nullptr);
    DWORD code = 0;
    CHECK(thread != nullptr && ::WaitForSingleObject(thread, INFINITE) == WAIT_OBJECT_0 &&
          ::GetExitCodeThread(thread, &code) && code == 1);
    if (thread != nullptr)
        ::CloseHandle(thread);
}

void ConversionGuard()
{
    const int depth = platform::WaitCursorDepth();
    CHECK(RunConversion([] { WriteToBadAddress(nullptr); }) == 9);
    CHECK(RunConversion([] {
              int result = 0;
              OverflowStack(&result);
          }) == 9);
    CHECK(RunConversion([] { ThrowFilterError(FilterResult::BadStructure); }) == 2);
    CHECK(RunConversion([] { throw std::bad_alloc(); }) == 3);
    CHECK(RunConversion([] {}) == 0);
    CHECK(platform::WaitCursorDepth() == depth);
}

// ---- The rest of the platform layer ----

bool RunningOnWine()
{
    HMODULE ntdll = ::GetModuleHandleA("ntdll.dll");
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

void Ranges()
{
    SYSTEM_INFO system = {};
    ::GetSystemInfo(&system);
    const std::size_t page = system.dwPageSize;
    // A page to write, a read-only one, a guard page, and a reserved one.
    auto* base = static_cast<std::uint8_t*>(::VirtualAlloc(nullptr, 4 * page, MEM_RESERVE, PAGE_NOACCESS));
    ::VirtualAlloc(base, 3 * page, MEM_COMMIT, PAGE_READWRITE);
    DWORD previous = 0;
    ::VirtualProtect(base + page, page, PAGE_READONLY, &previous);
    ::VirtualProtect(base + 2 * page, page, PAGE_READWRITE | PAGE_GUARD, &previous);

    CHECK(platform::IsReadableRange(base, 2 * page));
    CHECK(!platform::IsWritableRange(base, 2 * page));
    CHECK(platform::IsWritableRange(base, page));
    CHECK(!platform::IsReadableRange(base + page, 2 * page));
    CHECK(!platform::IsReadableRange(base + 3 * page, 1));
    CHECK(platform::ReadableRegionSize(base + 10) == page - 10); // the first region only
    CHECK(platform::ReadableRegionSize(base + 3 * page) == 0);
    CHECK(platform::IsReadableRange(nullptr, 0) && !platform::IsReadableRange(nullptr, 1));
    ::VirtualFree(base, 0, MEM_RELEASE);
}

void MemoryHandles()
{
    using namespace platform;
    // An empty block can be locked too. Wine gives it one byte, where the system gives none.
    const MemoryHandle empty = MemAlloc(0);
    CHECK(empty != kNoMemory && MemLock(empty) != nullptr);
    CHECK(MemSize(empty) == 0 || (RunningOnWine() && MemSize(empty) == 1));
    MemUnlock(empty);
    CHECK(MemFree(empty));

    const MemoryHandle memory = MemAlloc(10);
    CHECK(MemSize(memory) == 10 && MemIsValid(memory));
    auto* bytes = static_cast<std::uint8_t*>(MemLock(memory));
    CHECK(MemLock(memory) == bytes);
    CHECK(std::vector<std::uint8_t>(bytes, bytes + 10) == std::vector<std::uint8_t>(10, 0));
    CHECK(MemUnlock(memory) == 1 && MemUnlock(memory) == 0);
    CHECK(MemFree(memory));
    CHECK(!MemIsValid(kNoMemory) && MemLock(kNoMemory) == nullptr && MemSize(kNoMemory) == 0);

    const std::uint8_t source[3] = {1, 2, 3};
    const MemoryHandle copy = MemFromBytes(source);
    {
        MemoryLock lock(copy);
        CHECK(lock && MemSize(copy) == 3 && std::memcmp(lock.Data(), source, 3) == 0);
    }
    MemFree(copy);
}

void FileHandles()
{
    using namespace platform;
    char directory[MAX_PATH] = {};
    char path[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, directory);
    ::GetTempFileNameA(directory, "vk", 0, path);
    HANDLE file = ::CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    CHECK(file != INVALID_HANDLE_VALUE);
    CHECK(FileWrite(file, "hello", 5) == 5u);
    CHECK(FilePosition(file) == 5u && FileSize(file) == 5u);
    ::SetFilePointer(file, 1, nullptr, FILE_BEGIN);
    char buffer[16] = {};
    CHECK(FileRead(file, buffer, sizeof buffer) == 4u && std::memcmp(buffer, "ello", 4) == 0);
    ::SetFilePointer(file, 2, nullptr, FILE_BEGIN);
    CHECK(FileSetEnd(file) && FileSize(file) == 2u && FilePosition(file) == 2u);
    CHECK(FileRelease(file));
    ::CloseHandle(file);

    // A pipe has neither size nor position; reading it ends when the writer has gone.
    HANDLE reader = nullptr;
    HANDLE writer = nullptr;
    CHECK(::CreatePipe(&reader, &writer, nullptr, 0));
    CHECK(FileWrite(writer, "abc", 3) == 3u);
    ::CloseHandle(writer);
    CHECK(!FileSize(reader) && !FilePosition(reader) && !FileSetEnd(reader));
    CHECK(FileRead(reader, buffer, sizeof buffer) == 3u);
    ::CloseHandle(reader);

    CHECK(!FileRead(kNoFile, buffer, 1) && !FileWrite(kNoFile, buffer, 1));
    CHECK(FileFromDescriptor(-1) == nullptr);
}

void CodePages()
{
    using namespace platform;
    CHECK(AnsiCodePage() == ::GetACP());
    CHECK(platform::IsValidCodePage(1252) && platform::IsValidCodePage(kCodePageUtf8) &&
          platform::IsValidCodePage(kCodePageUtf16));
    CHECK(!platform::IsValidCodePage(12345));

    std::string bytes;
    bool usedDefault = true;
    CHECK(WideToCodePage(u"caf\u00E9", 1252, bytes, &usedDefault) && bytes == "caf\xE9" && !usedDefault);
    CHECK(WideToCodePage(u"\u4E00", 1252, bytes, &usedDefault) && bytes == "?" && usedDefault);
    CHECK(WideToCodePage(u"\u65E5\u672C", 932, bytes) && bytes == "\x93\xFA\x96\x7B");
    CHECK(WideToCodePage(u"\u00E9\U0001F600", kCodePageUtf8, bytes) && bytes == "\xC3\xA9\xF0\x9F\x98\x80");
    CHECK(WideToCodePage(u"A\u00E9", kCodePageUtf16, bytes) && bytes == std::string("A\0\xE9\0", 4));
    CHECK(!WideToCodePage(u"x", 12345, bytes) && bytes.empty());

    std::u16string text;
    CHECK(CodePageToWide("caf\xE9\x81", 1252, text) && text == u"caf\u00E9\u0081");
    CHECK(CodePageToWide("\x93\xFA\x96\x7B", 932, text) && text == u"\u65E5\u672C");
    CHECK(CodePageToWide("\xF0\x9F\x98\x80", kCodePageUtf8, text) && text == u"\U0001F600");
    CHECK(CodePageToWide("a\xFF", kCodePageUtf8, text) && text == u"a\uFFFD");
    CHECK(!CodePageToWide("x", 12345, text) && text.empty());

    CHECK(UpperCaseUnit(u'a') == u'A' && UpperCaseUnit(u'\u00E9') == u'\u00C9' &&
          UpperCaseUnit(u'1') == u'1');
}

void Desktop()
{
    using namespace platform;
    CHECK(GetSystemColor(COLOR_WINDOWTEXT) == ::GetSysColor(COLOR_WINDOWTEXT));
    CHECK(!GetSystemColor(-1) && !GetSystemColor(1000));
    SetSystemColorForTesting(COLOR_WINDOWTEXT, 0x123456);
    CHECK(GetSystemColor(COLOR_WINDOWTEXT) == 0x123456u);
    ResetSystemColorsForTesting();
    CHECK(GetSystemColor(COLOR_WINDOWTEXT) == ::GetSysColor(COLOR_WINDOWTEXT));

    HDC screen = ::GetDC(nullptr);
    const ScreenResolution dpi = GetScreenDpi();
    CHECK(screen == nullptr || dpi.x == ::GetDeviceCaps(screen, LOGPIXELSX));
    if (screen != nullptr)
        ::ReleaseDC(nullptr, screen);
    SetScreenDpiForTesting({96, 72});
    CHECK(GetScreenDpi().x == 96 && GetScreenDpi().y == 72);

    const auto western = TranslateCharset(0);
    const auto japanese = TranslateCharset(128);
    CHECK(western && western->codePage == 1252 && western->codePageRangeBit == 0x1);
    CHECK(japanese && japanese->codePage == 932 && japanese->codePageRangeBit == 0x20000);
    CHECK(!TranslateCharset(99));

    CHECK(!GetInstalledFontSignature(u"No Such Face At All"));
    FontSignature signature;
    signature.codePageRanges[0] = 5;
    AddInstalledFontForTesting(u"Test Face", signature);
    const auto found = GetInstalledFontSignature(u"Test Face");
    CHECK(found && found->codePageRanges[0] == 5);
    ClearInstalledFontsForTesting();
    CHECK(!GetInstalledFontSignature(u"Test Face"));

    HCURSOR before = ::GetCursor();
    const CursorToken token = ShowWaitCursor();
    CHECK(::GetCursor() == ::LoadCursorA(nullptr, MAKEINTRESOURCEA(32514)));
    RestoreCursor(token);
    CHECK(before == nullptr || ::GetCursor() == before);

    CHECK(platform::MulDiv(7, 3, 2) == 11 && platform::MulDiv(-7, 3, 2) == -11 &&
          platform::MulDiv(1, 1, 0) == -1);
    CHECK(platform::MulDiv(0x40000000, 4, 1) == -1);
}

void Heap()
{
    using namespace platform;
    const HeapHandle heap = RuntimeHeap();
    CHECK(heap != nullptr);
    auto* block = static_cast<std::uint8_t*>(HeapAllocate(heap, 100, true));
    CHECK(block != nullptr && block[0] == 0 && block[99] == 0);
    HeapRelease(heap, block);

    void* aligned = HeapAllocateAligned(heap, 10, 64);
    CHECK(aligned != nullptr && reinterpret_cast<std::uintptr_t>(aligned) % 64 == 0);
    CHECK(aligned != nullptr && static_cast<std::uint8_t*>(aligned)[9] == 0);
    HeapReleaseAligned(heap, aligned);
    CHECK(HeapAllocateAligned(heap, 10, 48) == nullptr);

    const HeapHandle own = CreatePrivateHeap(1);
    CHECK(own != nullptr && own != heap);
    HeapRelease(own, HeapAllocate(own, 1 << 20, false));
    DestroyPrivateHeap(own);
}

// ---- The host window ----

// What the test window was sent, and what it answers.
struct WindowLog
{
    int measured = 0;
    UINT lockCount = 0;        // of the stream handle while the window holds it
    RECT rectOnArrival = {-1}; // as the filter passed it
    int minMaxAsked = 0;
} windowLog;

LRESULT CALLBACK TestWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == platform::kMeasureTextBoxMessage) {
        ++windowLog.measured;
        windowLog.lockCount = ::GlobalFlags(reinterpret_cast<HGLOBAL>(wParam)) & GMEM_LOCKCOUNT;
        auto* rect = reinterpret_cast<RECT*>(lParam);
        windowLog.rectOnArrival = *rect;
        *rect = RECT{0, 0, 2880, 720};
        return 0x10000 | 1; // measured: the low 16 bits count
    }
    if (message == WM_GETMINMAXINFO && wParam == 0) {
        ++windowLog.minMaxAsked;
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        if (info->ptMinTrackSize.x == 0 && info->ptMinTrackSize.y == 0)
            info->ptMinTrackSize = POINT{200, 50};
        return 0;
    }
    return ::DefWindowProcA(window, message, wParam, lParam);
}

// A message-only window: it needs no desktop, so it can be made where no display is.
HWND CreateTestWindow()
{
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = TestWindowProc;
    windowClass.hInstance = ::GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "vk15-test-host";
    ::RegisterClassA(&windowClass);
    return ::CreateWindowExA(0, windowClass.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                             windowClass.hInstance, nullptr);
}

const char* textBoxPath = nullptr;

std::vector<std::uint8_t> ImportWithWindow(ImportFunction import, const std::vector<std::uint8_t>& package,
                                           HWND window)
{
    HGLOBAL input = GlobalCopy(package);
    vk15_filter_options options;
    std::memset(&options, 0, sizeof options);
    options.hostVersion = 1500;
    options.hostWindow = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(window));
    std::uint32_t word = 1500;
    const std::uint16_t result = import(input, VK15_NO_FILE, nullptr, &word, &options, 0);
    CHECK(result == VK15_OK);
    ::GlobalFree(input);
    std::vector<std::uint8_t> stream;
    if (result == VK15_OK) {
        stream = GlobalBytes(StreamOf(word), ::GlobalSize(StreamOf(word)));
        ::GlobalFree(StreamOf(word));
    }
    return stream;
}

void MeasureThroughTheDll(HWND window, const char* path)
{
    const std::vector<std::uint8_t> package = ReadWholeFile(path);
    HMODULE dll = ::LoadLibraryA("vk15_dox.dll");
    const auto import = dll != nullptr ? Find<ImportFunction>(dll, "QZ_Import") : nullptr;
    CHECK(import != nullptr && !package.empty());
    if (import == nullptr || package.empty())
        return;

    windowLog = WindowLog{};
    const std::vector<std::uint8_t> measured = ImportWithWindow(import, package, window);
    // Each text box once; the size limits after each answer that measured.
    CHECK(windowLog.measured >= 1 && windowLog.minMaxAsked == windowLog.measured);
    CHECK(windowLog.lockCount >= 1); // the filter holds the stream locked while the host reads it
    CHECK(windowLog.rectOnArrival.right == 0 && windowLog.rectOnArrival.bottom == 0);

    // A window that is gone is not asked, and the box keeps the size of its own text.
    windowLog = WindowLog{};
    const std::vector<std::uint8_t> unmeasured = ImportWithWindow(import, package, nullptr);
    CHECK(windowLog.measured == 0 && windowLog.minMaxAsked == 0);
    // The window's minimum size, 200 x 50 pixels, is taller than the box: it grows in place.
    CHECK(!measured.empty() && measured.size() == unmeasured.size() && measured != unmeasured);
    ::FreeLibrary(dll);
}

void HostWindow()
{
    using namespace platform;
    HWND window = CreateTestWindow();
    CHECK(window != nullptr);
    if (window == nullptr) {
        std::printf("  CreateWindowEx failed with error %lu\n", ::GetLastError());
        return;
    }
    windowLog = WindowLog{}; // creating the window asked for its size limits already
    const auto handle = static_cast<WindowHandle>(reinterpret_cast<std::uintptr_t>(window));
    CHECK(platform::IsWindow(handle));
    CHECK(!platform::IsWindow(0));

    const MemoryHandle stream = MemAlloc(16);
    WindowRect rect{5, 5, 5, 5};
    {
        const MemoryLock lock(stream);
        CHECK(SendMeasureTextBox(handle, stream, rect) == 0x10001);
    }
    CHECK(windowLog.measured == 1 && windowLog.lockCount == 1);
    CHECK(windowLog.rectOnArrival.left == 0 && windowLog.rectOnArrival.bottom == 0);
    CHECK(rect.right == 2880 && rect.bottom == 720);
    const WindowPoint minimum = GetMinTrackSize(handle);
    CHECK(windowLog.minMaxAsked == 1 && minimum.x == 200 && minimum.y == 50);
    MemFree(stream);

    // Through the DLL: an import of a document with a text box asks the window to measure it.
    if (textBoxPath != nullptr)
        MeasureThroughTheDll(window, textBoxPath);

    ::DestroyWindow(window);
    CHECK(!platform::IsWindow(handle));
    CHECK(GetMinTrackSize(0).x == 0 && SendMeasureTextBox(0, kNoMemory, rect) == 0);
}

// ---- Metafiles ----

std::vector<std::uint8_t> Le32s(std::initializer_list<std::uint32_t> values)
{
    std::vector<std::uint8_t> bytes;
    for (const std::uint32_t value : values)
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    return bytes;
}

// An enhanced metafile of one rectangle: header, EMR_RECTANGLE, EMR_EOF.
std::vector<std::uint8_t> RectangleEmf()
{
    std::vector<std::uint8_t> emf =
        Le32s({1, 88, 0, 0, 200, 100, 0, 0, 5292, 2646, 0x464D4520, 0x10000, 132, 3});
    emf.insert(emf.end(), {1, 0, 0, 0}); // one handle, reserved
    const std::vector<std::uint8_t> rest =
        Le32s({0, 0, 0, 1024, 768, 320, 240, 43, 24, 10, 10, 190, 90, 14, 20, 0, 16, 20});
    emf.insert(emf.end(), rest.begin(), rest.end());
    return emf;
}

// The system converts: the result is a Windows metafile that draws the rectangle.
void Metafiles()
{
    const std::vector<std::uint8_t> emf = RectangleEmf();
    CHECK(emf.size() == 132);
    const auto wmf = platform::EmfToWmf(emf);
    CHECK(wmf.has_value() && wmf->size() > 18);
    if (wmf && wmf->size() > 18) {
        const std::uint8_t* bits = wmf->data();
        CHECK(bits[0] == 1 && bits[2] == 9 && bits[4] == 0x00 && bits[5] == 0x03); // memory metafile, v3
        bool rectangle = false;
        for (std::size_t at = 18; at + 6 <= wmf->size();) {
            const std::uint32_t words =
                bits[at] | bits[at + 1] << 8 | bits[at + 2] << 16 | bits[at + 3] << 24;
            const unsigned function = bits[at + 4] | bits[at + 5] << 8;
            rectangle = rectangle || function == 0x041B;
            if (words < 3 || function == 0)
                break;
            at += 2 * std::size_t{words};
        }
        CHECK(rectangle);
        // What the system writes must read back.
        HMETAFILE back = ::SetMetaFileBitsEx(static_cast<UINT>(wmf->size()), wmf->data());
        CHECK(back != nullptr);
        if (back != nullptr)
            ::DeleteMetaFile(back);
    }
    CHECK(!platform::EmfToWmf({}).has_value());
    const std::uint8_t junk[40] = {1, 2, 3};
    CHECK(!platform::EmfToWmf(junk).has_value());
}

// Names each group as it starts, so that a run that hangs shows where.
void Run(const char* name, void (*group)())
{
    std::printf("== %s\n", name);
    std::fflush(stdout);
    group();
}

const char* packagePath = nullptr;

} // namespace

int main(int argc, char** argv)
{
    packagePath = argc > 1 ? argv[1] : nullptr;
    textBoxPath = argc > 2 ? argv[2] : nullptr;
    Run("the DLL as a host uses it", [] { DllAsHost(packagePath); });
    if (platform::kFaultGuardEnabled) {
        Run("fault guard", FaultGuard);
        Run("conversion guard", ConversionGuard);
    }
    Run("ranges", Ranges);
    Run("memory handles", MemoryHandles);
    Run("file handles", FileHandles);
    Run("code pages", CodePages);
    Run("desktop", Desktop);
    Run("heap", Heap);
    Run("host window", HostWindow);
    Run("metafiles", Metafiles);
    if (platform::kFaultGuardEnabled)
        Run("fault guard on another thread", FaultGuardOnOtherThread);
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
