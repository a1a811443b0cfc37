// Code pages through the system's converters, which never depend on the thread's locale. UTF-16
// is copied here directly, since the system converts no bytes from or to it.
#include "platform/codepage.h"

#include "platform/utf16.h"

#include <climits>
#include <cstddef>

#include <windows.h>

namespace platform {
namespace {

// Pages whose converter takes neither flags nor a default character.
constexpr std::uint32_t kPagesWithoutDefault[] = {42,    50220, 50221, 50222, 50225, 50227,
                                                  50229, 52936, 54936, 65000, 65001};

bool TakesDefaultCharacter(std::uint32_t codePage)
{
    if (codePage >= 57002 && codePage <= 57011) // the ISCII pages
        return false;
    for (const std::uint32_t page : kPagesWithoutDefault) {
        if (page == codePage)
            return false;
    }
    return true;
}

// The system converts at most INT_MAX units in one call.
bool FitsOneCall(std::size_t size)
{
    return size <= static_cast<std::size_t>(INT_MAX / 4);
}

} // namespace

std::uint32_t AnsiCodePage()
{
    return ::GetACP();
}

bool IsValidCodePage(std::uint32_t codePage)
{
    return codePage == kCodePageUtf16 || ::IsValidCodePage(codePage) != FALSE;
}

bool WideToCodePage(std::u16string_view text, std::uint32_t codePage, std::string& out, bool* usedDefault)
{
    out.clear();
    if (usedDefault != nullptr)
        *usedDefault = false;
    if (codePage == kCodePageUtf16) {
        WideToUtf16Le(text, out);
        return true;
    }
    if (!IsValidCodePage(codePage) || !FitsOneCall(text.size()))
        return false;
    if (text.empty())
        return true;
    const auto* units = reinterpret_cast<const wchar_t*>(text.data());
    const int count = static_cast<int>(text.size());
    // A character that the page lacks becomes the system's nearest match where it knows one (an
    // accented letter its base letter), else the default character: "?", or the page's own where
    // the page takes none from the caller. Only the default character counts as used.
    const bool withDefault = TakesDefaultCharacter(codePage);
    BOOL defaultUsed = FALSE;
    BOOL* const askDefault = withDefault && usedDefault != nullptr ? &defaultUsed : nullptr;
    const char* const defaultCharacter = withDefault ? "?" : nullptr;
    const int size =
        ::WideCharToMultiByte(codePage, 0, units, count, nullptr, 0, defaultCharacter, askDefault);
    if (size <= 0)
        return false;
    out.resize(static_cast<std::size_t>(size));
    if (::WideCharToMultiByte(codePage, 0, units, count, out.data(), size, defaultCharacter, askDefault) !=
        size) {
        out.clear();
        return false;
    }
    if (usedDefault != nullptr)
        *usedDefault = defaultUsed != FALSE;
    return true;
}

bool CodePageToWide(std::string_view bytes, std::uint32_t codePage, std::u16string& out)
{
    out.clear();
    if (codePage == kCodePageUtf16) {
        Utf16LeToWide(bytes, out);
        return true;
    }
    if (!IsValidCodePage(codePage) || !FitsOneCall(bytes.size()))
        return false;
    if (bytes.empty())
        return true;
    const int count = static_cast<int>(bytes.size());
    const int size = ::MultiByteToWideChar(codePage, 0, bytes.data(), count, nullptr, 0);
    if (size <= 0)
        return false;
    out.resize(static_cast<std::size_t>(size));
    if (::MultiByteToWideChar(codePage, 0, bytes.data(), count, reinterpret_cast<wchar_t*>(out.data()),
                              size) != size) {
        out.clear();
        return false;
    }
    return true;
}

char16_t UpperCaseUnit(char16_t unit)
{
    wchar_t buffer = static_cast<wchar_t>(unit);
    ::CharUpperBuffW(&buffer, 1);
    return static_cast<char16_t>(buffer);
}

} // namespace platform
