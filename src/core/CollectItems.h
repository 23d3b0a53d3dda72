#pragma once
// The pieces a collect level asks for, as the pre-play menu shows them. Goal counting uses
// the goal records' colours instead.

#include <cstdint>

enum class CollectItems : int32_t {
    None = 0,
    Item1 = 1,
    Item2 = 2,
    Item3 = 3,
    Item4 = 4,
    Item5 = 5,
    Item6 = 6,
};
