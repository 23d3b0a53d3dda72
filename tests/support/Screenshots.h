#pragma once
// Saving what a real window shows, for a person to look at: each window test program defines
// PW_SHOTS_DIR, the build tree's screenshots folder, where every shot lands by name.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/Engine.h"

#ifndef PW_SHOTS_DIR
#error "a test program that saves screenshots defines PW_SHOTS_DIR"
#endif

namespace pw::test {

// Draws the world as it stands and saves it as PW_SHOTS_DIR/name.
inline void SaveShot(pw::Engine& engine, const std::string& name) {
    const std::filesystem::path dir = PW_SHOTS_DIR;
    std::filesystem::create_directories(dir);
    const std::string path = (dir / name).string();
    engine.screen().Render(engine.world());
    ASSERT_TRUE(engine.screen().SaveScreenshot(path)) << name;
    // A drawn screen with its pictures and texts is far from a blank frame in size.
    EXPECT_GT(std::filesystem::file_size(path), 40000u) << name;
}

}  // namespace pw::test
