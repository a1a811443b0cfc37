// The converter as a whole: construction, the run sequence, the three inputs, the options record.
#include "import/cf_import.h"

#include "frame/error.h"
#include "frame/host_memory.h"
#include "platform/le_fields.h"
#include "platform/window.h"
#include "vk15_dox.h"

#include <cstring>

namespace {

constexpr std::size_t kInitialStackDepth = 20;
constexpr std::int32_t kDefaultTabWidth = 720;

// Whether the window that the options record names is one of the host's live windows, the
// only kind worth measuring text boxes with.
bool IsHostWindow(std::uint32_t window)
{
    return platform::IsWindow(window);
}

} // namespace

CFImport::CFImport(platform::MemoryHandle inputHandle, platform::FileHandle inputFile,
                   const void* inputPointer, std::uint32_t* versionWord, void* options,
                   std::uint32_t reserved)
{
    ImportArguments& arguments = run_.arguments;
    arguments.inputHandle = inputHandle;
    arguments.inputFile = inputFile;
    arguments.inputPointer = inputPointer;
    arguments.versionWord = versionWord;
    arguments.options = static_cast<std::uint8_t*>(options);
    arguments.reserved = reserved;
    cursor_.names = &parse_.names;
    SetDefaultTabs(kDefaultTabWidth);
}

CFImport::~CFImport()
{
    if (output_.handle != platform::kNoMemory) {
        if (output_.locked != nullptr)
            platform::MemUnlock(output_.handle);
        platform::MemFree(output_.handle);
    }
    // The input handle stays the host's: it is unlocked, never freed.
    if (run_.lockedInput != nullptr)
        platform::MemUnlock(run_.arguments.inputHandle);
}

void CFImport::PrepareImport()
{
    ImportArguments& arguments = run_.arguments;
    std::uint16_t version = static_cast<std::uint16_t>(*arguments.versionWord & 0xFFFF);

    // An options record that cannot be written whole is ignored, as if none had been passed.
    if (arguments.options != nullptr && IsBadWriteRange(arguments.options, filter_options::kSize))
        arguments.options = nullptr;
    if (const std::uint8_t* options = arguments.options) {
        version = platform::LoadLe<std::uint16_t>(options + filter_options::kHostVersion);
        const std::uint32_t window = platform::LoadLe<std::uint32_t>(options + filter_options::kHostWindow);
        if (window != 0 && IsHostWindow(window))
            arguments.hostWindow = window;
        run_.linkBasePath =
            ReadOptionString(platform::LoadLe<std::uint32_t>(options + filter_options::kLinkBasePath));
        run_.documentPath =
            ReadOptionString(platform::LoadLe<std::uint32_t>(options + filter_options::kDocumentPath));
        run_.fallbackPath =
            ReadOptionString(platform::LoadLe<std::uint32_t>(options + filter_options::kFallbackPath));
        arguments.flags = platform::LoadLe<std::uint32_t>(options + filter_options::kFlags);
    }

    if (version > VK15_HIGHEST_HOST_VERSION)
        version = VK15_HIGHEST_HOST_VERSION;
    if (version < VK15_LOWEST_HOST_VERSION)
        ThrowFilterError(FilterResult::BadVersion);
    run_.hostVersion = version;

    if (arguments.inputHandle != platform::kNoMemory)
        OpenInputGlobal();
    else if (arguments.inputFile != platform::kNoFile)
        OpenInputFile();
    else if (arguments.inputPointer != nullptr)
        OpenInputMemory();
    else
        ThrowFilterError(FilterResult::ReadFailed);

    parse_.handlers.resize(kInitialStackDepth);
    parse_.elements.resize(kInitialStackDepth);

    ReadContentTypes();
    ReadPackageRelationships();
    GetScreenResolution(run_.screenDpiX, run_.screenDpiY);
    mainStory_.Reserve();
    InitFieldFilter();
    AddDefaultFormatRecord();
}

void CFImport::OpenInputGlobal()
{
    const platform::MemoryHandle handle = run_.arguments.inputHandle;
    const std::uint32_t size = platform::MemSize(handle);
    if (size == 0)
        ThrowFilterError(FilterResult::BadInput);
    run_.lockedInput = platform::MemLock(handle);
    if (run_.lockedInput == nullptr)
        ThrowFilterError(FilterResult::BadInput);
    LoadZip({static_cast<const std::uint8_t*>(run_.lockedInput), size});
}

void CFImport::OpenInputFile()
{
    const platform::FileHandle file = run_.arguments.inputFile;
    const std::optional<std::uint64_t> position = platform::FilePosition(file);
    const std::optional<std::uint64_t> end = platform::FileSize(file);
    // Nothing after the position, or a position past the end: there is nothing to read.
    if (!position || !end || *position >= *end)
        ThrowFilterError(FilterResult::BadInput);
    const std::uint64_t length = *end - *position;
    if (length > UINT32_MAX)
        ThrowFilterError(FilterResult::BadInput);
    const auto size = static_cast<std::uint32_t>(length);
    std::uint8_t* data = run_.fileBuffer.Resize(size, CFSharedBuffer::ResizeDiscard);
    std::uint32_t done = 0;
    while (done < size) {
        const std::optional<std::uint32_t> read = platform::FileRead(file, data + done, size - done);
        if (!read || *read == 0)
            ThrowFilterError(FilterResult::ReadFailed);
        done += *read;
    }
    LoadZip({data, size});
}

void CFImport::OpenInputMemory()
{
    const void* pointer = run_.arguments.inputPointer;
    const std::uint32_t size = ReadableSize(pointer);
    if (size == 0)
        ThrowFilterError(FilterResult::BadInput);
    LoadZip({static_cast<const std::uint8_t*>(pointer), size});
}

void CFImport::LoadZip(std::span<const std::uint8_t> bytes)
{
    if (IsCompoundFile(bytes) || !archive_.Load(bytes))
        ThrowFilterError(FilterResult::BadInput);
    run_.input = bytes;
}

void CFImport::Run()
{
    PrepareImport();
    ReadDocProps();
    InitBasePath();
    // The structure first: sections, header and footer references, table shapes.
    ReadMainDocument(ImportPhase::Prepass);
    ReadFontTable();
    ReadTheme();
    ReadSettings();
    // Lists before styles, since a list style is made with the list machinery; styles before
    // the content, whose paragraphs start from the default paragraph style.
    ReadNumbering();
    ReadStyles();
    ReadMainDocument(ImportPhase::MainPass);
    ReadHeadersFooters();
    WriteOutput();
    WriteBackOptions();
}

// The text-box block list opens with the built-in empty block, so a box's blocks never take the
// first place of the list.
void CFImport::AddDefaultFormatRecord()
{
    drawings_.textBoxBlocks.push_back(MakeEmptyBlockRecord());
}

void CFImport::WriteBackOptions()
{
    if (std::uint8_t* options = run_.arguments.options) {
        const DocumentSettingsHead& head = settings_.Head();
        platform::StoreLe<std::uint32_t>(options + filter_options::kPageWidth, head.pageWidth);
        platform::StoreLe<std::uint32_t>(options + filter_options::kPageHeight, head.pageHeight);
        const std::uint32_t margins[] = {filter_options::kLeftMargin, filter_options::kTopMargin,
                                         filter_options::kRightMargin, filter_options::kBottomMargin};
        for (int i = 0; i < 4; ++i)
            platform::StoreLe<std::uint16_t>(
                options + margins[i], static_cast<std::uint16_t>(static_cast<std::int16_t>(head.margins[i])));
        platform::StoreLe<std::uint32_t>(options + filter_options::kBackgroundColor, head.pageColour);
        platform::StoreLe<std::uint32_t>(options + filter_options::kResult, 0);
        if ((run_.arguments.flags & filter_options::kTitleHandleInUse) != 0) {
            // The title goes back in a new block that the host then owns; the one it passed is freed.
            const auto previous =
                HandleFromField(platform::LoadLe<std::uint32_t>(options + filter_options::kTitleHandle));
            if (previous != platform::kNoMemory && platform::MemIsValid(previous))
                platform::MemFree(previous);
            platform::StoreLe<std::uint32_t>(options + filter_options::kTitleHandle,
                                             FieldFromHandle(settings_.TitleToHGlobal()));
        }
    }
    // The host owns the stream from here on.
    *run_.arguments.versionWord = FieldFromHandle(output_.handle);
    output_.handle = platform::kNoMemory;
}
