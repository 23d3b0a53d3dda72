#pragma once
// One loaded scene: the object tree, its components, its sleeping step sequences, its
// tweens and the camera. The Engine runs a World's frames; a scene change replaces the
// World, so nothing in it survives except what lives in the Engine.

#include <array>
#include <functional>
#include <typeinfo>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/GameObject.h"
#include "platform/Task.h"
#include "platform/Tween.h"

namespace pw {

class Engine;

// The orthographic camera through which the field is seen.
struct Camera {
    Vec3 position{0, 0, -10};
    float orthographicSize = 5.3f;  // half the view height in world units
};

class World {
public:
    explicit World(Engine& engine);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    Engine& engine() const { return *enginePtr; }
    Scheduler& scheduler() { return sleepers; }
    Tweens& tweens() { return tweenList; }
    Camera& camera() { return mainCamera; }

    GameObject* root() const { return rootObject.get(); }

    // A new empty object under `parent` (the root when null). Its components wake when added.
    GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
    // A copy of the template at `path` ("Prefabs/Effects/ItemExpl") under `parent`, or
    // nullptr (logged) when the template is missing or malformed.
    GameObject* Instantiate(std::string_view path, GameObject* parent = nullptr);

    // The object disappears at the end of the frame in which `delay` seconds of game time
    // have passed (at the end of this frame for 0).
    void Destroy(GameObject* object, float delay = 0);
    void DestroyChildren(GameObject* object);

    // "CanvasGlobal/MenuComplete/Image/Next" from the top-level objects, or nullptr.
    GameObject* FindPath(std::string_view path) const;
    // The first object with that name anywhere (depth first), or nullptr.
    GameObject* FindByName(std::string_view name) const;
    // Every live object with the tag, in the order they got it.
    std::vector<GameObject*> FindWithTag(const std::string& tag) const;

    // Frame stages, called by the Engine in this order.
    void RunStarts();
    void RunFixedStep();
    void RunUpdate();
    void RunLateUpdate(float deltaTime, float unscaledDeltaTime);
    void EndFrame(double gameTime);

    // Called by GameObject and the loader.
    void Register(GameObject* object);
    void OnComponentAdded(Component* c);
    void OnActivated(GameObject* object);
    void OnDeactivated(GameObject* object);
    void OnTagChanged(GameObject* object, const std::string& oldTag);
    // Puts the component into, or takes it out of, the per-frame stages that should call it now.
    void RefreshStages(Component* c);
    uint64_t NextObjectId() { return ++lastObjectId; }
    // Physics steps run so far: what a lagging transform counts its steps against.
    uint64_t physicsSteps() const { return physicsStepCount; }
    // Brings every lagging transform up to date; whatever reads transforms of objects it
    // does not own (the drawing, a hit test) calls this first.
    void SettleTransforms();
    void AddLagging(Component* c);
    void RemoveLagging(Component* c);
    // Goes up whenever an object is shown, hidden or destroyed: a watcher of a few objects'
    // `activeSelf` looks at them again only when this has moved.
    uint64_t shownChanges() const { return shownChangeCount; }
    void NoteShownChange() { ++shownChangeCount; }
    // Template loading builds a subtree quietly and wakes it once its fields are set.
    void Wake(GameObject* object);
    int loading = 0;

private:
    void DestroyNow(GameObject* object);
    void Unregister(GameObject* object);

    Engine* enginePtr;
    Scheduler sleepers;
    Tweens tweenList;
    Camera mainCamera;
    std::shared_ptr<GameObject> rootObject;
    std::vector<Component*> live;     // creation order; null where a component went
    // Per-frame stages (Update, FixedUpdate, LateUpdate): the components a stage calls,
    // in the order they arrived. A component is in a stage's list only while it is
    // started, on an active object and not resting, and never again once it turned out
    // not to need the stage, so a pass reads none of the many that have nothing to do.
    std::vector<Component*> stages[3];
    uint64_t stageChanges[3] = {0, 0, 0};
    uint64_t arrivals = 0;
    template <class Call>
    void RunStage(int stage, Call call);
    // The stages each kind of component turned out not to have (its empty default ran):
    // the next of its kind never joins them, instead of joining and leaving again.
    std::unordered_map<const std::type_info*, std::array<bool, 3>> stagelessTypes;
    std::vector<Component*> toStart, startBatch;
    size_t liveHoles = 0;
    struct PendingDestroy {
        double at;
        ObjectRef object;
    };
    std::vector<PendingDestroy> pendingDestroy;
    mutable std::unordered_map<std::string, std::vector<GameObject*>> tags;
    uint64_t lastObjectId = 0;
    uint64_t shownChangeCount = 0;
    uint64_t physicsStepCount = 0;
    std::vector<Component*> laggingList;  // in no particular order: each settles on its own
};

}  // namespace pw
