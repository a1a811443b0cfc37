// The screen's device context for the length of a scope; null when there is no screen.
#pragma once

#include <windows.h>

namespace platform {

class ScreenContext
{
public:
    ScreenContext() : dc_(::GetDC(nullptr)) {}
    ~ScreenContext()
    {
        if (dc_ != nullptr)
            ::ReleaseDC(nullptr, dc_);
    }
    ScreenContext(const ScreenContext&) = delete;
    ScreenContext& operator=(const ScreenContext&) = delete;

    HDC Get() const { return dc_; }

private:
    HDC dc_ = nullptr;
};

} // namespace platform
