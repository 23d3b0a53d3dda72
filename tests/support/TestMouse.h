#pragma once
// Mouse events a window test pushes into SDL's queue. Window tests run side by side on one X
// display, whose single pointer the windows opening and closing around it keep crossing: the
// X server then tells a window where that pointer is, and such a motion between a test's press
// and release moves its click. A test's own events carry kTestMouse, and once it calls
// KeepOnlyTestMouse (after its window opened) every other mouse event is dropped.

#include <SDL.h>

namespace pw::test {

inline constexpr Uint32 kTestMouse = 7;

inline void KeepOnlyTestMouse() {
    SDL_SetEventFilter(
        [](void*, SDL_Event* e) -> int {
            switch (e->type) {
            case SDL_MOUSEMOTION: return e->motion.which == kTestMouse;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: return e->button.which == kTestMouse;
            case SDL_MOUSEWHEEL: return e->wheel.which == kTestMouse;
            default: return 1;
            }
        },
        nullptr);
}

}  // namespace pw::test
