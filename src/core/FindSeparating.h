#pragma once
// Restricts a match search to one direction; NONE searches both.

#include <cstdint>

enum class FindSeparating : int32_t {
    NONE = 0,
    HORIZONTAL = 1,
    VERTICAL = 2,
};
