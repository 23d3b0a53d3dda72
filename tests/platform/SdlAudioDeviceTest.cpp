/*
 * Plays clips and music through SdlAudioDevice and judges the result by the log and by SDL_mixer's
 * own state. The device opens the mixer and makes its sounds on a thread of its own, so a test
 * either waits with WaitUntilReady or holds that thread back to make requests early.
 * SDL_AUDIODRIVER picks the driver and has to be set before a device is created. The environment
 * and the log belong to the whole process, so tests put the dummy driver back and compare counts
 * or search after a marker.
 */
#include <SDL_mixer.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <string>

#include <gtest/gtest.h>

#include "platform/Devices.h"
#include "platform/Log.h"
#include "platform/sdl/SdlAudioDevice.h"

namespace pw {
namespace {

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    // Moves on by one character after a match, so overlapping matches count too: "aa" occurs twice
    // in "aaa".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The dummy driver stands in for a sound card on machines without one; the mixer runs the same.
std::unique_ptr<AudioDevice> DummySpeaker() {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string why;
    auto speaker = OpenSpeaker(why);
    // EXPECT and not ASSERT, which can only be used in a function returning void; callers check
    // the pointer themselves.
    EXPECT_TRUE(speaker) << why;
    // The cast of a null pointer gives null, so a failed open skips the wait.
    if (auto* sdl = dynamic_cast<SdlAudioDevice*>(speaker.get())) sdl->WaitUntilReady();
    return speaker;
}

// Holds the speaker's thread before it opens anything, until the test lets it go.
struct Gate {
    std::promise<void> open;
    // Shared because std::function needs a callable that can be copied, which a plain future is
    // not. It is built from open, so open must stay declared first.
    std::shared_future<void> opened = open.get_future().share();
    std::function<void()> Wait() {
        // Captures its own copy of the future, so the callable does not refer back to the Gate.
        return [f = opened] { f.wait(); };
    }
};

TEST(SdlAudioDeviceTest, EverySoundAndTrackTheGamePlaysExists) {
    auto speaker = DummySpeaker();
    ASSERT_TRUE(speaker);
    // Earlier tests may have logged unknown clips already, so only the difference counts.
    const size_t before = Count(Log::Recent(512), "unknown ");
    for (const char* clip : {"click", "swish1", "swish2", "drop1", "drop2", "drop3", "destroy1", "destroy2", "destroy3",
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
    // Three requests for one clip may leave one line; the music below is held to the same rule.
    for (int i = 0; i < 3; ++i) speaker->PlaySound("trumpet");
    speaker->PlayMusic("music9", true);
    speaker->PlayMusic("music9", true);
    const std::string log = Log::Recent(512);
    EXPECT_EQ(Count(log, "unknown sound \"trumpet\""), 1u);
    EXPECT_EQ(Count(log, "unknown music \"music9\""), 1u);
}

TEST(SdlAudioDeviceTest, SoundsAreMadeWhileTheGameGoesOnAndMusicAskedForEarlyStartsWhenMade) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Gate gate;
    const size_t before = Count(Log::Recent(512), "unknown ");
    // The constructor returns while its thread has not even opened the mixer.
    SdlAudioDevice speaker(gate.Wait());
    EXPECT_FALSE(speaker.IsOpen());
    speaker.PlaySound("click");
    speaker.PlayMusic("music1", true);
    speaker.SetMusicVolume(0);
    // Up to here the checks are EXPECTs, which carry on after a failure, so the held thread is
    // released in any case.
    gate.open.set_value();
    speaker.WaitUntilReady();
    ASSERT_TRUE(speaker.IsOpen());
    EXPECT_EQ(Count(Log::Recent(512), "unknown "), before) << "a clip not made yet is no unknown clip";
    EXPECT_TRUE(Mix_PlayingMusic()) << "the music asked for before it was made";
    // Passing -1 asks for the volume without changing it.
    EXPECT_EQ(Mix_VolumeMusic(-1), 0) << "at the volume set before it was made";
    speaker.PlaySound("click");
    // Channel -1 stands for all channels, so this counts whichever one took the click.
    EXPECT_GT(Mix_Playing(-1), 0);
}

TEST(SdlAudioDeviceTest, MusicStoppedBeforeItIsMadeNeverStarts) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Gate gate;
    SdlAudioDevice speaker(gate.Wait());
    speaker.PlayMusic("music0", true);
    // Sent while the thread is still held, so it has to cancel a request that is only remembered,
    // not music that is playing.
    speaker.StopMusic();
    gate.open.set_value();
    speaker.WaitUntilReady();
    ASSERT_TRUE(speaker.IsOpen());
    EXPECT_FALSE(Mix_PlayingMusic());
}

TEST(SdlAudioDeviceTest, WithoutASoundDeviceTheGamePlaysInSilenceWithOneLogLine) {
    // SDL has no driver of this name, so opening the audio fails on any machine.
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    Log::Warning("a speaker without a sound device:");
    std::string why;
    auto speaker = OpenSpeaker(why);
    // A missing sound device is no failure to OpenSpeaker: it still returns a device, which
    // accepts every call below.
    ASSERT_TRUE(speaker);
    auto& sdl = dynamic_cast<SdlAudioDevice&>(*speaker);
    sdl.WaitUntilReady();
    EXPECT_FALSE(sdl.IsOpen());
    for (const char* clip : {"click", "swish1", "trumpet"}) speaker->PlaySound(clip);
    speaker->PlayMusic("music0", true);
    speaker->SetSoundVolume(1);
    speaker->StopMusic();
    // Everything logged since the marker: one line, not a complaint per clip.
    const std::string log = Log::Recent(64);
    // Takes the last marker, so lines from earlier tests are cut off.
    const std::string since = log.substr(log.rfind("a speaker without a sound device:"));
    // One line end for the marker and one for the message, so not even the unknown "trumpet" adds
    // a line.
    EXPECT_EQ(Count(since, "\n"), 2u) << since;
    EXPECT_EQ(Count(since, "no sound, the game plays in silence"), 1u) << since;
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

// The sound libraries keep their own complaints to themselves: on a machine without a sound
// card ALSA's would otherwise fill the player's terminal.
TEST(SdlAudioDeviceTest, LookingForASoundCardWritesNothingOnStderr) {
    std::fflush(stderr);
    // Keeps the real stderr so that it can be put back after the capture.
    const int saved = dup(2);
    char path[] = "/tmp/pw-audio-stderr-XXXXXX";
    const int file = mkstemp(path);
    ASSERT_GE(file, 0);
    // Redirects the descriptor itself, so text that a C library writes to stderr is caught as
    // well.
    dup2(file, 2);
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    {
        // The speaker lives only in this block, so whatever its shutdown writes also lands in the
        // file.
        std::string why;
        auto speaker = OpenSpeaker(why);
        ASSERT_TRUE(speaker);
        dynamic_cast<SdlAudioDevice&>(*speaker).WaitUntilReady();
    }
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string written;
    char buffer[4096];
    // Both descriptors share one file offset, which the writing has moved to the end, so a plain
    // read would find nothing. pread takes its own offset: 5000 bytes come as 4096 from 0, then
    // 904 from 4096, then 0 ends the loop.
    for (ssize_t n; (n = pread(file, buffer, sizeof buffer, static_cast<off_t>(written.size()))) > 0;) written.append(buffer, static_cast<size_t>(n));
    close(file);
    unlink(path);
    // The game's own log line may be there (without a log file the log writes to stderr).
    EXPECT_EQ(Count(written, "ALSA lib"), 0u) << written;
}

}  // namespace
}  // namespace pw
