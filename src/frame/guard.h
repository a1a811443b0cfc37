// The guard around one conversion: both exported conversion functions run their work inside it.
//
//     return RunConversion([&](ConverterSlot& slot) {
//         ...argument checks, raising CFError...
//         slot.Make<CFImport>(arguments...)->Run();
//     });
//
// Inside the guard processor faults are caught and the wait cursor is shown. A CFError gives its
// code, std::bad_alloc 3, any other exception or a processor fault 9. The converter made through
// the slot is deleted inside the guard whether the run succeeded or not; an exception from its
// destructor leaves the result as it was.
#pragma once

#include "frame/error.h"

#include <cstdint>
#include <type_traits>
#include <utility>

class ConverterSlot
{
public:
    ConverterSlot() = default;
    ConverterSlot(const ConverterSlot&) = delete;
    ConverterSlot& operator=(const ConverterSlot&) = delete;

    // Makes the conversion's converter; the guard deletes it. A constructor that raises leaves
    // the slot empty (its memory is freed by the new-expression).
    template <class T, class... Args> T* Make(Args&&... args)
    {
        T* converter = new T(std::forward<Args>(args)...);
        Hold(converter, [](void* p) { delete static_cast<T*>(p); });
        return converter;
    }

    bool Empty() const { return object_ == nullptr; }

    // Deletes the converter, if any; used by the guard. Raises what the destructor raises.
    void Destroy();

private:
    void Hold(void* object, void (*destroy)(void*));

    void* object_ = nullptr;
    void (*destroy_)(void*) = nullptr;
};

using ConversionBody = void (*)(void* context, ConverterSlot& slot);

// The guard itself; RunConversion below is the convenient form.
std::uint16_t RunConversionGuarded(ConversionBody body, void* context) noexcept;

// Runs `body` (callable with a ConverterSlot&, or with nothing) inside the guard and returns the
// 16-bit result.
template <class Body> std::uint16_t RunConversion(Body&& body) noexcept
{
    using BodyType = std::remove_reference_t<Body>;
    return RunConversionGuarded(
        [](void* context, ConverterSlot& slot) {
            auto& callable = *static_cast<BodyType*>(context);
            if constexpr (std::is_invocable_v<BodyType&, ConverterSlot&>)
                callable(slot);
            else
                callable();
        },
        const_cast<void*>(static_cast<const void*>(&body)));
}
