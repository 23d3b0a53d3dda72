#pragma once
// The engine: devices, services, the clock and the current scene, and the frame loop that
// drives them. One per process (tests may make one per case). Scene changes replace the
// World at the end of a frame; everything kept here lives on.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/Clock.h"
#include "platform/CredentialStore.h"
#include "platform/Devices.h"
#include "platform/Http.h"
#include "platform/Input.h"
#include "platform/PictureDownloads.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "platform/ServiceConfig.h"
#include "platform/StoredSettings.h"
#include "platform/Widgets.h"
#include "platform/World.h"

namespace pw {

struct EngineOptions {
    bool headless = true;
    std::string dataDir;         // empty: an in-memory store, no log file
    std::string resourceDir;     // empty: the built-in resource folder
    uint64_t seed = 0x5eed;
    bool verbose = false;
};

class Engine {
public:
    explicit Engine(EngineOptions options);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Clock& clock() { return time; }
    Input& input() { return pointer; }
    Random& random() { return rng; }
    StoredSettings& settings() { return *store; }
    Resources& resources() { return *res; }
    AudioDevice& audio() { return *speaker; }
    RenderDevice& screen() { return *display; }
    World& world() { return *current; }
    Http& http() { return *web; }
    // Picture downloads, six at a time, decoded as they arrive.
    PictureDownloads& pictures() { return *downloads; }
    CredentialStore& credentials() { return *secrets; }
    // The web service's address and CA file (see ServiceConfig); the setters are the command
    // line's choices, which win over the stored settings.
    const ServiceConfig& service();
    void SetServerAddress(const std::string& address);
    // Whether this run was given a service (the command line's or the stored address) rather
    // than falling back to the local default.
    bool serviceNamed() const;
    void SetCaFile(const std::string& path);
    const EngineOptions& options() const { return opts; }
    bool headless() const { return opts.headless; }

    // Loads "Scenes/NAME" at the end of this frame (at once when no frame is running).
    void LoadScene(const std::string& name);
    // Called with the scene's name just before a scene replaces the current one, however the
    // change was asked for (a recording marks each level's start with it).
    std::function<void(const std::string& name)> sceneLoading;
    const std::string& sceneName() const { return currentScene; }

    // One frame: input, physics steps, updates, step sequences, animation, removal, drawing.
    // `deltaSeconds` < 0 measures the frame in a window and uses 1/60 s headless.
    void RunFrame(double deltaSeconds = -1);
    // Runs headless frames of 1/60 s until `seconds` of real (unscaled) time have passed.
    void Advance(double seconds);
    // Runs frames until `done` answers true or `maxSeconds` pass; returns whether it did.
    bool AdvanceUntil(const std::function<bool()>& done, double maxSeconds);

    void Quit() { quitRequested = true; }
    bool quitting() const { return quitRequested; }

    // Whether the pointer is over a UI element that takes hits.
    bool IsPointerOverUI();

    Vec2 ScreenSize() const { return display->ScreenSize(); }
    // Screen pixels (top-left origin) to world units through the main camera, and back.
    Vec3 ScreenToWorld(Vec2 pixels);
    Vec2 WorldToScreen(Vec3 world);

    // Swapped in by the app when a window opens; the engine starts with null devices.
    void SetDevices(std::unique_ptr<RenderDevice> screen, std::unique_ptr<AudioDevice> audio);

private:
    void ApplySceneChange();

    EngineOptions opts;
    Clock time;
    Input pointer;
    Random rng;
    std::unique_ptr<StoredSettings> store;
    std::unique_ptr<Resources> res;
    std::unique_ptr<Http> web;
    std::unique_ptr<PictureDownloads> downloads;
    std::unique_ptr<CredentialStore> secrets;
    ServiceConfig serviceConfig;
    std::string addressOption, caFileOption;
    std::unique_ptr<RenderDevice> display;
    std::unique_ptr<AudioDevice> speaker;
    std::unique_ptr<World> current;
    std::string currentScene, pendingScene;
    Ref<Button> pressedButton;
    bool inFrame = false;
    bool quitRequested = false;
    uint64_t lastTicks = 0;
};

}  // namespace pw
