#pragma once
// The shape of a possible move found by the hint search.

#include <cstdint>

enum class CombineType : int32_t {
    LShape = 0,
    VShape = 1,
};
