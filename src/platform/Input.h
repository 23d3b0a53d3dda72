#pragma once
// One pointer (mouse or touch) and a few keys, as the frame loop saw them this frame.
// Screen coordinates are pixels from the top-left corner.

#include <string>
#include <unordered_set>

#include "platform/Math.h"

namespace pw {

enum class Key { Back, Space, W, F2, F3 };

struct Input {
    Vec2 pointer;             // screen pixels
    bool pointerHeld = false;
    bool pointerPressed = false;   // went down this frame
    bool pointerReleased = false;  // went up this frame
    float wheel = 0;               // wheel notches this frame, positive away from the player
    std::unordered_set<int> keysReleased;
    std::string typed;   // text the keyboard produced this frame (UTF-8)
    int erased = 0;      // presses of the erase key this frame, repeats included

    bool KeyReleased(Key k) const { return keysReleased.count(static_cast<int>(k)) > 0; }
    // Answers a release and takes it, so what is updated after the taker this frame (the
    // screen under a pop-up) does not answer it too.
    bool TakeKeyRelease(Key k) { return keysReleased.erase(static_cast<int>(k)) > 0; }

    // For the frame loop and for scripted play.
    void BeginFrame() {
        pointerPressed = pointerReleased = false;
        wheel = 0;
        keysReleased.clear();
        typed.clear();
        erased = 0;
    }
    void Press(Vec2 at) {
        pointer = at;
        pointerHeld = pointerPressed = true;
    }
    void MoveTo(Vec2 at) { pointer = at; }
    void Release(Vec2 at) {
        pointer = at;
        pointerHeld = false;
        pointerReleased = true;
    }
    void ReleaseKey(Key k) { keysReleased.insert(static_cast<int>(k)); }
};

}  // namespace pw
