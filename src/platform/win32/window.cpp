// The host window on Windows: the window handle of the options record, asked of the system and
// sent the two measuring messages, synchronously on the converting thread.
#include "platform/window.h"

#include <cstddef>

#include <windows.h>

namespace platform {
namespace {

HWND Window(WindowHandle window)
{
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window));
}

} // namespace

// The system's layouts are the ones the host reads through lParam.
static_assert(sizeof(RECT) == sizeof(WindowRect) && offsetof(RECT, bottom) == offsetof(WindowRect, bottom));
static_assert(sizeof(MINMAXINFO) == sizeof(MinMaxInfo) &&
              offsetof(MINMAXINFO, ptMinTrackSize) == offsetof(MinMaxInfo, minTrackSize));

bool IsWindow(WindowHandle window)
{
    return window != 0 && ::IsWindow(Window(window)) != FALSE;
}

std::intptr_t SendMeasureTextBox(WindowHandle window, MemoryHandle stream, WindowRect& rect)
{
    rect = WindowRect{};
    if (window == 0)
        return 0;
    return static_cast<std::intptr_t>(::SendMessageA(Window(window), kMeasureTextBoxMessage,
                                                     reinterpret_cast<WPARAM>(stream),
                                                     reinterpret_cast<LPARAM>(&rect)));
}

WindowPoint GetMinTrackSize(WindowHandle window)
{
    MinMaxInfo info;
    if (window == 0)
        return {};
    ::SendMessageA(Window(window), kGetMinMaxInfoMessage, 0, reinterpret_cast<LPARAM>(&info));
    return info.minTrackSize;
}

} // namespace platform
