#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "platform/Devices.h"
#include "platform/Log.h"

namespace pw {
namespace {

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The dummy driver stands in for a sound card on machines without one; the mixer runs the same.
std::unique_ptr<AudioDevice> DummySpeaker() {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string why;
    auto speaker = OpenSpeaker(why);
    EXPECT_TRUE(speaker) << why;
    return speaker;
}

TEST(SdlAudioDeviceTest, EverySoundAndTrackTheGamePlaysExists) {
    auto speaker = DummySpeaker();
    ASSERT_TRUE(speaker);
    const size_t before = Count(Log::Recent(512), "unknown ");
    for (const char* clip : {"click", "swish", "drop1", "drop2", "drop3", "destroy1", "destroy2", "destroy3",
                             "wrongMatch", "noMatch", "block_destroy", "appearStipedColorBomb", "appearPackage", "complete1",
                             "complete2", "star1", "star2", "star3", "appear"})
        speaker->PlaySound(clip);
    speaker->PlayMusic("music0", true);
    speaker->PlayMusic("music1", false);
    speaker->SetSoundVolume(0);
    speaker->SetMusicVolume(0);
    speaker->StopMusic();
    EXPECT_EQ(Count(Log::Recent(512), "unknown "), before) << Log::Recent(20);
}

TEST(SdlAudioDeviceTest, AnUnknownClipIsReportedOnceAndIgnored) {
    auto speaker = DummySpeaker();
    ASSERT_TRUE(speaker);
    for (int i = 0; i < 3; ++i) speaker->PlaySound("trumpet");
    speaker->PlayMusic("music9", true);
    speaker->PlayMusic("music9", true);
    const std::string log = Log::Recent(512);
    EXPECT_EQ(Count(log, "unknown sound \"trumpet\""), 1u);
    EXPECT_EQ(Count(log, "unknown music \"music9\""), 1u);
}

}  // namespace
}  // namespace pw
