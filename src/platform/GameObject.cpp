/*
 * Keeps a display object's place in the World's tree consistent: its components, parent, tag,
 * active state and transform. Lifecycle and tag changes are reported to the World only once the
 * object is placed in the tree. Whether an object is active in the hierarchy is stored on each
 * node and pushed down when a parent changes, while world positions and scales are worked out on
 * demand by walking up the parents.
 */
#include "platform/GameObject.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/Engine.h"
#include "platform/World.h"

namespace pw {

// The copy constructor delegates here, so a copied component's step sequences are owned by the
// copy's address, not the source's.
Component::Component() { tasks.SetOwner(this, &Component::Describe); }

std::string Component::Describe(const void* component) {
    const GameObject* object = static_cast<const Component*>(component)->gameObject();
    return object ? "\"" + object->name + "\"" : std::string("a component without an object");
}


// Without an owner the flag is only stored, since there is no world whose stage lists need
// refreshing.
void Component::SetResting(Stage stage, bool rest) {
    bool& flag = resting[static_cast<int>(stage)];
    if (flag == rest) return;
    flag = rest;
    if (owner) owner->world().RefreshStages(this);
}
// Unlike resting, a request made before the component has an owner is dropped, not remembered.
void Component::LagTransform(bool on) {
    if (on == lagging || !owner) return;
    if (on) owner->world().AddLagging(this);
    else owner->world().RemoveLagging(this);
}
WaitSeconds Component::Wait(double seconds) const { return WaitSeconds{&world().scheduler(), seconds}; }
WaitNextFrame Component::NextFrame() const { return WaitNextFrame{&world().scheduler()}; }

// The engine caps a frame at 0.1 s of unscaled time, so a long stall shortens this wait by no more
// than that. The small tolerance keeps rounding in the summed frame times from costing an extra
// frame.
Task Component::WaitUnscaled(double seconds) const {
    const Clock& clock = world().engine().clock();
    const double until = clock.unscaledTime + seconds;
    while (clock.unscaledTime < until - 1e-9) co_await NextFrame();
}
WaitPhysicsStep Component::NextPhysicsStep() const { return WaitPhysicsStep{&world().scheduler()}; }

GameObject::GameObject(World& world, std::string name_)
    : name(std::move(name_)), worldPtr(&world), objectId(world.NextObjectId()) {}

GameObject::~GameObject() = default;

Component* GameObject::Attach(std::unique_ptr<Component> c) {
    // The owner must be set before OnComponentAdded, because world() goes through it.
    c->owner = this;
    Component* raw = c.get();
    componentList.push_back(std::move(c));
    // GetComponent also remembers misses, so an earlier null answer for this type would otherwise
    // persist.
    ForgetFoundComponents();
    if (inWorld) worldPtr->OnComponentAdded(raw);
    return raw;
}

void GameObject::SetParent(GameObject* newParent) {
    if (!newParent) newParent = worldPtr->root();
    if (newParent == parentPtr || newParent == this) return;
    // The old parent's list may hold the last reference; this one keeps the object alive between
    // the two lists.
    std::shared_ptr<GameObject> self = shared_from_this();
    if (parentPtr) std::erase(parentPtr->childList, self);
    parentPtr = newParent;
    newParent->childList.push_back(self);
    UpdateHierarchyActive(newParent->hierarchyActive);
}

// Each step takes the first live child of that name and never backtracks: for "A/B" with two
// children named A, only the first is searched for B.
GameObject* GameObject::Find(std::string_view path) const {
    const GameObject* at = this;
    while (!path.empty() && at) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const GameObject* next = nullptr;
        for (auto& ch : at->childList)
            if (!ch->destroyPending && ch->name == part) {
                next = ch.get();
                break;
            }
        at = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    // An empty path leaves `at` on this object, which is not its own descendant, so the answer is
    // null.
    return const_cast<GameObject*>(at == this ? nullptr : at);
}

// An earlier child's whole subtree is searched before the next sibling, so a deep match there wins
// over a later direct child.
GameObject* GameObject::FindDeep(std::string_view childName) const {
    for (auto& ch : childList) {
        if (ch->destroyPending) continue;
        if (ch->name == childName) return ch.get();
        if (auto* found = ch->FindDeep(childName)) return found;
    }
    return nullptr;
}

void GameObject::SetTag(std::string tag) {
    if (tag == tagName) return;
    std::string old = std::move(tagName);
    tagName = std::move(tag);
    if (inWorld) worldPtr->OnTagChanged(this, old);
}

void GameObject::SetActive(bool active) {
    if (selfActive == active) return;
    selfActive = active;
    worldPtr->NoteShownChange();
    UpdateHierarchyActive(parentPtr ? parentPtr->hierarchyActive : true);
}

// Children depend only on this result and their own flag, so the walk stops where nothing changed.
// The new value is stored before the World is told, and parents are reported before their
// children.
void GameObject::UpdateHierarchyActive(bool parentActive) {
    bool now = parentActive && selfActive;
    if (now == hierarchyActive) return;
    hierarchyActive = now;
    if (inWorld) {
        if (now)
            worldPtr->OnActivated(this);
        else
            worldPtr->OnDeactivated(this);
    }
    for (auto& ch : childList) ch->UpdateHierarchyActive(now);
}

namespace {
Vec3 Rotate(Vec3 v, float degrees) {
    if (degrees == 0) return v;
    float r = degrees * std::numbers::pi_v<float> / 180.0f;
    float c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}
}  // namespace

// Each parent scales, then rotates, then moves the point. Local (1, 0) under a parent at (5, 0),
// turned 90 degrees and scaled by 2, becomes (2, 0), (0, 2), then (5, 2). The topmost object's own
// transform is left out.
Vec3 GameObject::Position() const {
    Vec3 p = localPosition;
    for (const GameObject* at = parentPtr; at && at->parentPtr; at = at->parentPtr) {
        p = Vec3{p.x * at->localScale.x, p.y * at->localScale.y, p.z * at->localScale.z};
        p = Rotate(p, at->localRotation) + at->localPosition;
    }
    return p;
}

void GameObject::SetPosition(Vec3 worldPosition) {
    if (!parentPtr || !parentPtr->parentPtr) {
        localPosition = worldPosition;
        return;
    }
    // Undo the parents' transforms from the outermost in.
    std::vector<const GameObject*> chain;
    for (const GameObject* at = parentPtr; at && at->parentPtr; at = at->parentPtr) chain.push_back(at);
    Vec3 p = worldPosition;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const GameObject* at = *it;
        p = Rotate(p - at->localPosition, -at->localRotation);
        // A zero scale cannot be divided out: x and y become 0, and z keeps its value.
        p = Vec3{at->localScale.x != 0 ? p.x / at->localScale.x : 0, at->localScale.y != 0 ? p.y / at->localScale.y : 0,
                 at->localScale.z != 0 ? p.z / at->localScale.z : p.z};
    }
    localPosition = p;
}

// Rotation is ignored: a parent turned 90 degrees still applies its x scale to x.
Vec2 GameObject::LossyScale() const {
    Vec2 s{localScale.x, localScale.y};
    for (const GameObject* at = parentPtr; at && at->parentPtr; at = at->parentPtr) {
        s.x *= at->localScale.x;
        s.y *= at->localScale.y;
    }
    return s;
}

}  // namespace pw
