// The host's window, which measures text boxes for the import.
//
// The options record names the window in a 32-bit field. On Windows that is the window's own
// handle and the messages go through the system, synchronously on the calling thread; on Linux
// the host registers a handler (vk15_set_window_handler in vk15_dox_handles.h) that answers the
// same two messages, and without one there is no host window.
#pragma once

#include "platform/memory.h"

#include <cstdint>

namespace platform {

// The window as the options record holds it.
using WindowHandle = std::uint32_t;

// The host's own message that measures a text box (WM_USER + 276).
inline constexpr std::uint32_t kMeasureTextBoxMessage = 0x514;
// The system's message that asks for a window's size limits.
inline constexpr std::uint32_t kGetMinMaxInfoMessage = 0x24;

// The layouts the host reads and writes through lParam: the system's RECT, POINT and MINMAXINFO.
struct WindowRect
{
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};
static_assert(sizeof(WindowRect) == 16);

struct WindowPoint
{
    std::int32_t x = 0;
    std::int32_t y = 0;
};
static_assert(sizeof(WindowPoint) == 8);

struct MinMaxInfo
{
    WindowPoint reserved;
    WindowPoint maxSize;
    WindowPoint maxPosition;
    WindowPoint minTrackSize;
    WindowPoint maxTrackSize;
};
static_assert(sizeof(MinMaxInfo) == 40);

// Whether `window` names a window of the host now (0 never does).
bool IsWindow(WindowHandle window);

// Sends the measuring message: wParam is `stream`, which the caller keeps locked for the call;
// lParam points at `rect`, which is set to 0, 0, 0, 0 first. Returns the host's answer; when its
// low 16 bits are not 0, `rect` holds the size the text needs, in twips. 0 when there is no
// such window.
std::intptr_t SendMeasureTextBox(WindowHandle window, MemoryHandle stream, WindowRect& rect);

// Sends WM_GETMINMAXINFO with ptMinTrackSize set to 0, 0 and returns ptMinTrackSize as the host
// left it (screen pixels); 0, 0 when there is no such window.
WindowPoint GetMinTrackSize(WindowHandle window);

// ---- The Linux build's host window ----

// What a Linux host registers in place of a window; see vk15_set_window_handler. The Windows
// build asks the system instead and does not define SetWindowHandler.
struct WindowHandler
{
    int (*isWindow)(void* context, std::uint32_t window) = nullptr;
    std::intptr_t (*sendMessage)(void* context, std::uint32_t window, std::uint32_t message,
                                 std::uintptr_t wParam, std::intptr_t lParam) = nullptr;
    void* context = nullptr;
};
// Replaces the handler; one without both callbacks removes the window.
void SetWindowHandler(const WindowHandler& handler);

} // namespace platform
