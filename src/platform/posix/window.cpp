// The host window of the Linux build: the callbacks that the host registered, or none.
#include "platform/window.h"

#include <mutex>

namespace platform {
namespace {

struct WindowState
{
    std::mutex mutex;
    WindowHandler handler;
};

WindowState& State()
{
    static WindowState state;
    return state;
}

// A copy, so that no lock is held while the host answers.
WindowHandler CurrentHandler()
{
    WindowState& state = State();
    std::lock_guard lock(state.mutex);
    return state.handler;
}

} // namespace

void SetWindowHandler(const WindowHandler& handler)
{
    WindowState& state = State();
    std::lock_guard lock(state.mutex);
    if (handler.isWindow != nullptr && handler.sendMessage != nullptr)
        state.handler = handler;
    else
        state.handler = WindowHandler{};
}

bool IsWindow(WindowHandle window)
{
    if (window == 0)
        return false;
    const WindowHandler handler = CurrentHandler();
    return handler.isWindow != nullptr && handler.isWindow(handler.context, window) != 0;
}

std::intptr_t SendMeasureTextBox(WindowHandle window, MemoryHandle stream, WindowRect& rect)
{
    rect = WindowRect{};
    const WindowHandler handler = CurrentHandler();
    if (window == 0 || handler.sendMessage == nullptr)
        return 0;
    return handler.sendMessage(handler.context, window, kMeasureTextBoxMessage,
                               static_cast<std::uintptr_t>(stream), reinterpret_cast<std::intptr_t>(&rect));
}

WindowPoint GetMinTrackSize(WindowHandle window)
{
    MinMaxInfo info;
    const WindowHandler handler = CurrentHandler();
    if (window == 0 || handler.sendMessage == nullptr)
        return {};
    handler.sendMessage(handler.context, window, kGetMinMaxInfoMessage, 0,
                        reinterpret_cast<std::intptr_t>(&info));
    return info.minTrackSize;
}

} // namespace platform
