// The desktop as the system describes it. What a test sets takes the place of the system's
// answer until the test takes it back, as on Linux.
#include "platform/system.h"
#include "platform/win32/screen_context.h"

#include <atomic>
#include <map>
#include <string>

#include <windows.h>

namespace platform {
namespace {

constexpr int kDefaultDpi = 120;

// A reader-writer lock that needs no initialiser, so that it may be used at any time.
class Lock
{
public:
    explicit Lock(SRWLOCK& lock) : lock_(lock) { ::AcquireSRWLockExclusive(&lock_); }
    ~Lock() { ::ReleaseSRWLockExclusive(&lock_); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    SRWLOCK& lock_;
};

struct TestAnswers
{
    SRWLOCK lock = SRWLOCK_INIT;
    bool dpiSet = false;
    ScreenResolution dpi;
    std::map<int, std::uint32_t> colors;
    std::map<std::u16string, FontSignature, std::less<>> fonts;
};

TestAnswers& Answers()
{
    // Never destroyed: a conversion may ask while the process exits.
    static TestAnswers* answers = new TestAnswers;
    return *answers;
}

std::atomic<int> waitCursorDepth{0};

// A font selected into a device context for the length of a scope.
class SelectedFont
{
public:
    SelectedFont(HDC dc, HFONT font) : dc_(dc), font_(font), previous_(::SelectObject(dc, font)) {}
    ~SelectedFont()
    {
        if (previous_ != nullptr)
            ::SelectObject(dc_, previous_);
        ::DeleteObject(font_);
    }
    SelectedFont(const SelectedFont&) = delete;
    SelectedFont& operator=(const SelectedFont&) = delete;

private:
    HDC dc_ = nullptr;
    HFONT font_ = nullptr;
    HGDIOBJ previous_ = nullptr;
};

} // namespace

ScreenResolution GetScreenDpi()
{
    {
        TestAnswers& answers = Answers();
        Lock lock(answers.lock);
        if (answers.dpiSet)
            return answers.dpi;
    }
    ScreenResolution dpi{kDefaultDpi, kDefaultDpi};
    const ScreenContext screen;
    if (screen.Get() != nullptr) {
        dpi.x = ::GetDeviceCaps(screen.Get(), LOGPIXELSX);
        dpi.y = ::GetDeviceCaps(screen.Get(), LOGPIXELSY);
    }
    return dpi;
}

void SetScreenDpiForTesting(ScreenResolution dpi)
{
    TestAnswers& answers = Answers();
    Lock lock(answers.lock);
    answers.dpiSet = true;
    answers.dpi = dpi;
}

std::optional<std::uint32_t> GetSystemColor(int index)
{
    if (index < 0)
        return std::nullopt;
    {
        TestAnswers& answers = Answers();
        Lock lock(answers.lock);
        if (const auto found = answers.colors.find(index); found != answers.colors.end())
            return found->second;
    }
    // Black is a colour; an index that the system does not support gives black and no brush.
    const DWORD color = ::GetSysColor(index);
    if (color == 0 && ::GetSysColorBrush(index) == nullptr)
        return std::nullopt;
    return static_cast<std::uint32_t>(color);
}

void SetSystemColorForTesting(int index, std::uint32_t colorRef)
{
    TestAnswers& answers = Answers();
    Lock lock(answers.lock);
    answers.colors[index] = colorRef;
}

void ResetSystemColorsForTesting()
{
    TestAnswers& answers = Answers();
    Lock lock(answers.lock);
    answers.colors.clear();
}

// A font is installed when the system, asked for it by name, selects a face of exactly that name
// rather than a substitute.
std::optional<FontSignature> GetInstalledFontSignature(std::u16string_view face)
{
    {
        TestAnswers& answers = Answers();
        Lock lock(answers.lock);
        if (const auto found = answers.fonts.find(face); found != answers.fonts.end())
            return found->second;
    }
    if (face.empty())
        return std::nullopt;
    LOGFONTA request = {};
    request.lfCharSet = DEFAULT_CHARSET;
    const int length = ::WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<const wchar_t*>(face.data()),
                                             static_cast<int>(face.size()), request.lfFaceName,
                                             LF_FACESIZE - 1, nullptr, nullptr);
    if (length <= 0)
        return std::nullopt;
    const ScreenContext screen;
    if (screen.Get() == nullptr)
        return std::nullopt;
    HFONT font = ::CreateFontIndirectA(&request);
    if (font == nullptr)
        return std::nullopt;
    const SelectedFont selected(screen.Get(), font);
    char chosen[LF_FACESIZE] = {};
    if (::GetTextFaceA(screen.Get(), LF_FACESIZE, chosen) != length + 1 ||
        std::string_view(chosen, static_cast<std::size_t>(length)) !=
            std::string_view(request.lfFaceName, static_cast<std::size_t>(length)))
        return std::nullopt;
    FONTSIGNATURE system = {};
    if (::GetTextCharsetInfo(screen.Get(), &system, 0) == DEFAULT_CHARSET)
        return std::nullopt;
    FontSignature signature;
    for (int i = 0; i < 4; ++i)
        signature.unicodeRanges[i] = system.fsUsb[i];
    for (int i = 0; i < 2; ++i)
        signature.codePageRanges[i] = system.fsCsb[i];
    return signature;
}

void AddInstalledFontForTesting(std::u16string_view face, const FontSignature& signature)
{
    TestAnswers& answers = Answers();
    Lock lock(answers.lock);
    answers.fonts[std::u16string(face)] = signature;
}

void ClearInstalledFontsForTesting()
{
    TestAnswers& answers = Answers();
    Lock lock(answers.lock);
    answers.fonts.clear();
}

std::optional<CharsetInfo> TranslateCharset(std::uint32_t charset)
{
    CHARSETINFO info = {};
    if (!::TranslateCharsetInfo(reinterpret_cast<DWORD*>(static_cast<std::uintptr_t>(charset)), &info,
                                TCI_SRCCHARSET))
        return std::nullopt;
    return CharsetInfo{info.ciACP, info.fs.fsCsb[0]};
}

CursorToken ShowWaitCursor()
{
    HCURSOR previous = ::SetCursor(::LoadCursorA(nullptr, MAKEINTRESOURCEA(32514))); // the wait cursor
    ::ShowCursor(TRUE);
    waitCursorDepth.fetch_add(1);
    return reinterpret_cast<CursorToken>(previous);
}

void RestoreCursor(CursorToken previous)
{
    waitCursorDepth.fetch_sub(1);
    ::ShowCursor(FALSE);
    if (previous != 0)
        ::SetCursor(reinterpret_cast<HCURSOR>(previous));
}

int WaitCursorDepth()
{
    return waitCursorDepth.load();
}

std::int32_t MulDiv(std::int32_t a, std::int32_t b, std::int32_t c)
{
    return ::MulDiv(a, b, c);
}

} // namespace platform
