#include "platform/Engine.h"

#include <algorithm>
#include <chrono>

#include "platform/Log.h"
#include "platform/Prefab.h"
#include "platform/UILayout.h"
#include "platform/Widgets.h"

namespace pw {

namespace {
uint64_t NowMicros() {
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

Button* ButtonAt(GameObject* hit) {
    for (GameObject* at = hit; at; at = at->parent())
        if (auto* b = at->GetComponent<Button>()) return b;
    return nullptr;
}
}  // namespace

Engine::Engine(EngineOptions options) : opts(std::move(options)), rng(opts.seed) {
    if (!opts.dataDir.empty()) {
        Log::OpenFile(opts.dataDir);
        store = std::make_unique<StoredSettings>(opts.dataDir);
    } else {
        store = std::make_unique<StoredSettings>();
    }
    Log::SetEcho(opts.verbose);
    // Without a log file, stderr is the log: keep it to what needs a look.
    if (opts.dataDir.empty() && !opts.verbose) Log::SetMinimumLevel(LogLevel::Warning);
    std::string resDir = opts.resourceDir;
    if (resDir.empty()) {
        const char* env = std::getenv("PUZZLEWICK_RESOURCES");
        resDir = env && *env ? env : PW_RESOURCE_DIR;
    }
    res = std::make_unique<Resources>(resDir);
    serviceConfig = ServiceConfig::Resolve({}, {}, *store);
    web = std::make_unique<Http>(serviceConfig.caFile);
    downloads = std::make_unique<PictureDownloads>(*web);
    secrets = std::make_unique<CredentialStore>(opts.dataDir);
    display = std::make_unique<NullRenderDevice>();
    speaker = std::make_unique<NullAudioDevice>();
    current = std::make_unique<World>(*this);
}

Engine::~Engine() {
    current.reset();
    downloads.reset();
    web.reset();
    Log::Close();
}

void Engine::SetDevices(std::unique_ptr<RenderDevice> screen, std::unique_ptr<AudioDevice> audio) {
    if (screen) display = std::move(screen);
    if (audio) speaker = std::move(audio);
}

const ServiceConfig& Engine::service() {
    // The local service may write its authority after the game started (run.sh starts both).
    if (serviceConfig.caFile.empty() && serviceConfig.address == ServiceConfig::kDefaultAddress) {
        serviceConfig = ServiceConfig::Resolve(addressOption, caFileOption, *store);
        web->SetCaFile(serviceConfig.caFile);
    }
    return serviceConfig;
}

void Engine::SetServerAddress(const std::string& address) {
    addressOption = address;
    serviceConfig = ServiceConfig::Resolve(addressOption, caFileOption, *store);
    web->SetCaFile(serviceConfig.caFile);
}

bool Engine::serviceNamed() const { return !addressOption.empty() || store->HasKey("ServerAddress"); }

void Engine::SetCaFile(const std::string& path) {
    caFileOption = path;
    serviceConfig = ServiceConfig::Resolve(addressOption, caFileOption, *store);
    web->SetCaFile(serviceConfig.caFile);
}

void Engine::LoadScene(const std::string& name) {
    pendingScene = name;
    if (!inFrame) ApplySceneChange();
}

void Engine::ApplySceneChange() {
    if (pendingScene.empty()) return;
    std::string name = std::move(pendingScene);
    pendingScene.clear();
    if (sceneLoading) sceneLoading(name);
    pressedButton = {};
    // The old scene ends completely (its components let go of static holders) before the next begins.
    current.reset();
    current = std::make_unique<World>(*this);
    // A pause belongs to the scene it was taken in; the next one starts at normal speed.
    time.timeScale = 1;
    currentScene = name;
    Log::Info("loading scene \"" + name + "\"");
    PrefabLoader::LoadScene(*current, name);
}

Vec3 Engine::ScreenToWorld(Vec2 px) {
    Vec2 screen = ScreenSize();
    const Camera& cam = current->camera();
    float aspect = screen.x / screen.y;
    return {cam.position.x + (px.x / screen.x - 0.5f) * 2 * cam.orthographicSize * aspect,
            cam.position.y + (0.5f - px.y / screen.y) * 2 * cam.orthographicSize, 0};
}

Vec2 Engine::WorldToScreen(Vec3 w) {
    Vec2 screen = ScreenSize();
    const Camera& cam = current->camera();
    float aspect = screen.x / screen.y;
    return {((w.x - cam.position.x) / (2 * cam.orthographicSize * aspect) + 0.5f) * screen.x,
            (0.5f - (w.y - cam.position.y) / (2 * cam.orthographicSize)) * screen.y};
}

void Engine::RunFrame(double deltaSeconds) {
    inFrame = true;
    if (!display->PollEvents(pointer)) Quit();

    double dt = deltaSeconds;
    if (dt < 0) {
        if (opts.headless) {
            dt = 1.0 / 60.0;
        } else {
            uint64_t now = NowMicros();
            dt = lastTicks ? (now - lastTicks) / 1e6 : 1.0 / 60.0;
            lastTicks = now;
        }
    }
    // A stall (a debugger, a slow disk) must not fast-forward the game by seconds.
    dt = std::clamp(dt, 0.0, 0.1);
    time.unscaledDeltaTime = static_cast<float>(dt);
    time.deltaTime = static_cast<float>(dt * time.timeScale);
    time.unscaledTime += dt;
    time.time += time.deltaTime;
    ++time.frameCount;

    World& w = *current;
    time.physicsAccumulator += time.deltaTime;
    while (time.physicsAccumulator >= Clock::fixedDeltaTime - 1e-7) {
        time.physicsAccumulator -= Clock::fixedDeltaTime;
        w.RunFixedStep();
    }

    // A button clicks when the pointer goes down and comes up on it.
    if (pointer.pointerPressed) pressedButton = ButtonAt(UILayout::HitTest(*w.root(), pointer.pointer, ScreenSize()));
    if (pointer.pointerReleased) {
        Button* released = ButtonAt(UILayout::HitTest(*w.root(), pointer.pointer, ScreenSize()));
        if (pressedButton && released == pressedButton.get()) released->Click();
        pressedButton = {};
    }

    // Replies are handed over before the step sequences waiting for them run. Headless frames
    // take no real time, so while a transfer is in flight each gives the network a moment.
    web->Poll(opts.headless ? 0.004 : 0);
    downloads->Poll();

    w.RunUpdate();
    w.RunLateUpdate(time.deltaTime, time.unscaledDeltaTime);
    w.EndFrame(time.time);
    inFrame = false;
    ApplySceneChange();
    if (!opts.headless) display->Render(*current);
    pointer.BeginFrame();
}

void Engine::Advance(double seconds) {
    double end = time.unscaledTime + seconds - 1e-9;
    while (time.unscaledTime < end && !quitRequested) RunFrame(1.0 / 60.0);
}

bool Engine::IsPointerOverUI() {
    return UILayout::HitTest(*current->root(), pointer.pointer, ScreenSize()) != nullptr;
}

bool Engine::AdvanceUntil(const std::function<bool()>& done, double maxSeconds) {
    double end = time.unscaledTime + maxSeconds;
    while (!done()) {
        if (time.unscaledTime >= end || quitRequested) return false;
        RunFrame(1.0 / 60.0);
    }
    return true;
}

}  // namespace pw
