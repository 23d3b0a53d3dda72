#pragma once
// One thing the player did to the level: a swap the drag started, a tap a tap boost took,
// a press of an in-level boost button. The board and the level announce each where it
// enters the game, so a recording hears window, script and bot play alike.

#include <string>

#include "core/BoostType.h"

struct PlayerMove {
    enum class Kind { Swap, Tap, Boost };
    Kind kind = Kind::Swap;
    int col = 0, row = 0;     // the dragged or tapped piece's cell
    std::string direction;    // a swap's: "left", "right", "up" or "down"
    BoostType boost = BoostType::None;
    // A boost button clicked by a script, after a frame rather than during one.
    bool betweenFrames = false;
    // Frames the script command that makes this move runs before the move happens: a swap
    // presses, then moves the pointer; a tap presses; a boost clicks before its frame.
    int FramesToTakeEffect() const {
        if (kind == Kind::Swap) return 2;
        return kind == Kind::Tap || !betweenFrames ? 1 : 0;
    }
};
