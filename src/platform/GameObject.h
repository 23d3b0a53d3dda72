#pragma once
// Display objects and their components.
//
// A GameObject is a named node of a World's tree with a local transform, an active flag,
// a tag and components. Objects are owned by their parent; other code holds plain
// pointers only for the span of a call, and ObjectRef where a reference must survive
// frames (it turns empty when the object is destroyed). Components receive the familiar
// lifecycle calls from the World: Awake, OnEnable, Start, Update, FixedUpdate,
// LateUpdate, OnDisable, OnDestroy.

#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/Math.h"
#include "platform/Task.h"

namespace pw {

class World;
class GameObject;
class LoadContext;

class Component {
public:
    Component();
    virtual ~Component() = default;
    Component& operator=(const Component&) = delete;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // A component that does not override a per-frame stage is dropped from that stage's
    // list the first time the empty default runs, so idle components cost nothing per frame.
    // Overrides must not call these base versions.
    virtual void Update() { skipStage[0] = true; }
    virtual void FixedUpdate() { skipStage[1] = true; }
    virtual void LateUpdate() { skipStage[2] = true; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // A component that lets its effect on the object's transform fall behind while nobody
    // looks (see LagTransform) brings it up to date here; the drawing and hit tests call it.
    virtual void SettleTransform() {}
    // An animation of this object reached an event key naming `name` (clip ends included).
    virtual void OnAnimationEvent(std::string_view name) { (void)name; }
    // Fills the fields a template or scene file gives for this component.
    virtual void Configure(const nlohmann::json& fields, LoadContext& ctx);

    GameObject* gameObject() const { return owner; }
    World& world() const;

    bool enabled = true;

    // Starts a step sequence owned by this component; it ends when the component goes.
    Task& StartCoroutine(Task task) { return tasks.Start(std::move(task)); }
    void StopAllCoroutines() { tasks.StopAll(); }

    // Waits that follow this world's game time.
    WaitSeconds Wait(double seconds) const;
    WaitNextFrame NextFrame() const;
    WaitPhysicsStep NextPhysicsStep() const;
    // A wait in real (unscaled) time, for menus that move while the game is paused.
    [[nodiscard]] Task WaitUnscaled(double seconds) const;

protected:
    // A copy takes the fields of a configured component that belongs to no object (the
    // template loader's ready copies); it belongs to no object, has no step sequences and
    // has not woken.
    Component(const Component& other) : Component() { enabled = other.enabled; }

    enum class Stage { Update, FixedUpdate, LateUpdate };
    // A component with nothing to do until something changes rests: the stage stops
    // calling it until WakeStage, and then calls it in its old place in the order.
    void RestStage(Stage stage) { SetResting(stage, true); }
    void WakeStage(Stage stage) { SetResting(stage, false); }
    // While on, World::SettleTransforms calls SettleTransform: a transform that changes every
    // physics step but is read only to draw it is computed when it is read, not every step.
    void LagTransform(bool on);

private:
    void SetResting(Stage stage, bool rest);
    friend class GameObject;
    friend class World;
    // The name a failed step sequence of this component is logged under.
    static std::string Describe(const void* component);
    GameObject* owner = nullptr;
    bool awoken = false;
    bool started = false;
    bool destroyed = false;
    size_t liveIndex = 0;
    uint64_t arrival = 0;  // when the world took it in: the order of every stage's calls
    bool inStage[3] = {false, false, false};  // in the world's Update, FixedUpdate, LateUpdate lists
    bool skipStage[3] = {false, false, false};
    bool resting[3] = {false, false, false};
    bool lagging = false;
    size_t laggingIndex = 0;
    TaskList tasks;
};

// Layout of an object under a UI canvas, in canvas units (720 x 1280 reference).
struct UIRect {
    Vec2 anchor{0.5f, 0.5f};   // point of the parent's rectangle, 0..1 from bottom-left
    Vec2 anchoredPosition;     // offset of this rectangle's centre from the anchor point
    Vec2 size{100, 100};
};

class GameObject : public std::enable_shared_from_this<GameObject> {
public:
    GameObject(World& world, std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    std::string name;
    Vec3 localPosition;
    float localRotation = 0;  // degrees about the depth axis
    Vec3 localScale{1, 1, 1};
    bool isUI = false;        // laid out by `rect` under a canvas
    UIRect rect;

    World& world() const { return *worldPtr; }
    GameObject* parent() const { return parentPtr; }
    const std::vector<std::shared_ptr<GameObject>>& children() const { return childList; }
    GameObject* Child(size_t i) const { return i < childList.size() ? childList[i].get() : nullptr; }
    size_t ChildCount() const { return childList.size(); }

    // Moves this object under `newParent` (the world root when null), keeping local values.
    void SetParent(GameObject* newParent);
    // A descendant by "A/B/C" path of child names, or nullptr.
    GameObject* Find(std::string_view path) const;
    // The first descendant (depth first) with that name, or nullptr.
    GameObject* FindDeep(std::string_view childName) const;

    const std::string& tag() const { return tagName; }
    void SetTag(std::string tag);

    bool activeSelf() const { return selfActive; }
    bool activeInHierarchy() const { return hierarchyActive; }
    void SetActive(bool active);

    // World-space position, with parents' position, rotation and scale applied.
    Vec3 Position() const;
    void SetPosition(Vec3 worldPosition);
    Vec2 LossyScale() const;

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    template <class T>
    T* GetComponent() const {
        // The answer is kept by type until a component is added or destroyed: the same few
        // questions are asked of an object every frame, and each dynamic_cast that fails
        // compares type names.
        const std::type_info* want = &typeid(T);
        for (const FoundComponent& f : componentCache)
            if (f.type == want) return static_cast<T*>(f.found);
        T* result = nullptr;
        for (auto& c : componentList)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed) {
                result = t;
                break;
            }
        componentCache.push_back({want, result});
        return result;
    }
    template <class T>
    T* GetComponentInChildren() const {
        if (auto* t = GetComponent<T>()) return t;
        for (auto& ch : childList)
            if (auto* t = ch->GetComponentInChildren<T>()) return t;
        return nullptr;
    }
    Component* AttachComponent(std::unique_ptr<Component> c) { return Attach(std::move(c)); }
    // Room for this many more components and children, for a builder that knows the counts.
    void Reserve(size_t components, size_t children) {
        componentList.reserve(componentList.size() + components);
        childList.reserve(childList.size() + children);
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return componentList; }

    bool destroyed() const { return destroyPending; }
    uint64_t id() const { return objectId; }

private:
    friend class World;
    Component* Attach(std::unique_ptr<Component> c);
    void UpdateHierarchyActive(bool parentActive);

    // Called whenever a component of the object is added or marked destroyed.
    void ForgetFoundComponents() { componentCache.clear(); }
    struct FoundComponent {
        const std::type_info* type;
        void* found;  // the T* GetComponent<T> answered, or null
    };
    mutable std::vector<FoundComponent> componentCache;

    World* worldPtr;
    GameObject* parentPtr = nullptr;
    std::vector<std::shared_ptr<GameObject>> childList;
    std::vector<std::unique_ptr<Component>> componentList;
    std::string tagName;
    bool selfActive = true;
    bool hierarchyActive = true;
    bool destroyPending = false;
    bool inWorld = false;  // lifecycle calls start once the object is placed in the tree
    uint64_t objectId;
};

inline World& Component::world() const { return owner->world(); }

// A reference to an object that may be destroyed while it is held.
class ObjectRef {
public:
    ObjectRef() = default;
    ObjectRef(GameObject* o) : ptr(o ? o->weak_from_this() : std::weak_ptr<GameObject>{}), raw(o) {}
    // Objects live and die on the main thread only, so whether the object is still there is
    // all a look needs; locking the weak pointer would cost two atomic updates each time.
    GameObject* get() const { return !ptr.expired() && !raw->destroyed() ? raw : nullptr; }
    explicit operator bool() const { return get() != nullptr; }
    GameObject* operator->() const { return get(); }

private:
    std::weak_ptr<GameObject> ptr;
    GameObject* raw = nullptr;
};

// The same for a component: empty once its object is destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(T* c) : object(c ? c->gameObject() : nullptr), raw(c) {}
    T* get() const { return object.get() ? raw : nullptr; }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* o) const { return get() == o; }

private:
    ObjectRef object;
    T* raw = nullptr;
};

}  // namespace pw
