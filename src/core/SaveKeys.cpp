/*
 * Builds per-level settings keys; the star key pads the level to three digits, the score key does
 * not.
 */
#include "core/SaveKeys.h"

#include <cstdio>

namespace SaveKeys {

std::string StarsCount(int level) {
    char key[32];
    std::snprintf(key, sizeof key, "Level.%03d.StarsCount", level);
    return key;
}

std::string Score(int level) { return "Score" + std::to_string(level); }

}  // namespace SaveKeys
