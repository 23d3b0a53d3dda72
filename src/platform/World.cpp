/*
 * Carries a scene's components from creation to removal and calls them frame by frame. A new
 * component gets a slot in `live`, wakes if its object is active and waits in `toStart`; RunStarts
 * starts it, and RefreshStages then enters it in the lists that RunStage walks. Destroy only
 * queues an object; EndFrame takes it apart. The lists hold bare pointers while parents own their
 * children through `childList`, so each list must let go of a component before its object is
 * freed.
 */
#include "platform/World.h"

#include <algorithm>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Prefab.h"

namespace pw {

World::World(Engine& engine) : enginePtr(&engine) {
    rootObject = std::make_shared<GameObject>(*this, "<root>");
    rootObject->inWorld = true;
}

World::~World() {
    // Components learn of the end of the scene, so static holders let go of them.
    for (Component* c : live)
        if (c && c->awoken && !c->destroyed) {
            // Unlike Unregister, the end of the scene sends OnDestroy without an OnDisable before
            // it.
            c->destroyed = true;
            c->owner->ForgetFoundComponents();
            c->OnDestroy();
        }
    tweenList.Clear();
    FreeStoppedTasks();
    rootObject.reset();
    sleepers.Clear();
}

GameObject* World::CreateObject(std::string name, GameObject* parent) {
    auto object = std::make_shared<GameObject>(*this, std::move(name));
    GameObject* raw = object.get();
    GameObject* p = parent ? parent : rootObject.get();
    raw->parentPtr = p;
    // The parent's list now holds the owning reference; callers get a bare pointer that lasts only
    // as long as the object stays in the tree.
    p->childList.push_back(std::move(object));
    raw->hierarchyActive = p->hierarchyActive && raw->selfActive;
    Register(raw);
    return raw;
}

GameObject* World::Instantiate(std::string_view path, GameObject* parent) {
    return PrefabLoader::Instantiate(*this, path, parent);
}

void World::Register(GameObject* object) {
    object->inWorld = true;
    if (!object->tagName.empty()) tags[object->tagName].push_back(object);
}

// Needs `loading` back at 0, or OnComponentAdded returns at once and nothing wakes. Both counts
// are taken before their loops, and items are reached by index because an Awake may grow the
// vectors.
void World::Wake(GameObject* object) {
    // Parents wake before children, each object's components in the order they were added.
    // A component added while waking (from an Awake) has already woken through Attach.
    const size_t components = object->componentList.size();
    for (size_t i = 0; i < components; ++i) OnComponentAdded(object->componentList[i].get());
    const size_t children = object->childList.size();
    for (size_t i = 0; i < children; ++i) Wake(object->childList[i].get());
}

void World::OnComponentAdded(Component* c) {
    if (loading > 0) return;
    c->liveIndex = live.size();
    live.push_back(c);
    // It joins the stages once started.
    c->arrival = arrivals++;
    // On an inactive object the component stays asleep. It is queued below all the same, RunStarts
    // drops it, and OnActivated wakes and queues it again.
    if (c->owner->hierarchyActive) {
        c->awoken = true;
        c->Awake();
        // Awake may have disabled or destroyed the component or hidden its object, so all three
        // are checked afresh.
        if (c->enabled && c->owner->hierarchyActive && !c->destroyed) c->OnEnable();
    }
    toStart.push_back(c);
}

void World::OnActivated(GameObject* object) {
    // Components that had already started rejoin their stages here, even during loading; the
    // others join after their Start.
    for (auto& c : object->componentList) RefreshStages(c.get());
    if (loading > 0) return;
    for (size_t i = 0; i < object->componentList.size(); ++i) {
        Component* c = object->componentList[i].get();
        // Passes over components that have no slot in `live` yet, such as those of a template
        // still to be woken.
        if (c->destroyed || c->liveIndex >= live.size() || live[c->liveIndex] != c) continue;
        if (!c->awoken) {
            c->awoken = true;
            c->Awake();
        }
        if (c->enabled) c->OnEnable();
        if (!c->started) toStart.push_back(c);
    }
}

void World::OnDeactivated(GameObject* object) {
    for (auto& c : object->componentList) RefreshStages(c.get());
    if (loading > 0) return;
    for (auto& c : object->componentList)
        if (c->awoken && c->enabled && !c->destroyed) c->OnDisable();
}

// Brings the stage lists in line with the component's state; calling it again without a change
// does nothing. `enabled` plays no part: a disabled component keeps its place and RunStage passes
// over it.
void World::RefreshStages(Component* c) {
    const bool running = c->started && !c->destroyed && c->owner->hierarchyActive;
    for (int k = 0; k < 3; ++k) {
        const bool wanted = running && !c->resting[k] && !c->skipStage[k];
        if (wanted == c->inStage[k]) continue;
        std::vector<Component*>& list = stages[k];
        // Each list is sorted by `arrival`, which is unique, so the search gives either the
        // component itself or the place where it belongs.
        auto at = std::lower_bound(list.begin(), list.end(), c->arrival,
                                   [](const Component* x, uint64_t arrival) { return x->arrival < arrival; });
        if (wanted) list.insert(at, c);
        else list.erase(at);
        c->inStage[k] = wanted;
        ++stageChanges[k];
    }
}

void World::AddLagging(Component* c) {
    c->lagging = true;
    c->laggingIndex = laggingList.size();
    laggingList.push_back(c);
}

// Fills the gap with the last entry instead of shifting the rest: removing index 1 of 5 moves the
// entry at 4 to 1. When `c` is itself the last, it is written onto itself and popped.
void World::RemoveLagging(Component* c) {
    if (!c->lagging) return;
    c->lagging = false;
    Component* last = laggingList.back();
    laggingList[c->laggingIndex] = last;
    last->laggingIndex = c->laggingIndex;
    laggingList.pop_back();
}

void World::SettleTransforms() {
    for (size_t i = 0; i < laggingList.size(); ++i) laggingList[i]->SettleTransform();
}

// Expects `tagName` to hold the new tag already. The object goes to the end of that tag's list.
void World::OnTagChanged(GameObject* object, const std::string& oldTag) {
    if (!oldTag.empty()) std::erase(tags[oldTag], object);
    if (!object->tagName.empty()) tags[object->tagName].push_back(object);
}

// Returns a copy, so a caller may retag objects while walking it. An object queued by Destroy is
// still included until EndFrame removes it.
std::vector<GameObject*> World::FindWithTag(const std::string& tag) const {
    auto it = tags.find(tag);
    if (it == tags.end()) return {};
    return it->second;
}

GameObject* World::FindPath(std::string_view path) const {
    return rootObject->Find(path);
}

GameObject* World::FindByName(std::string_view name) const {
    if (auto* top = rootObject->Find(name)) return top;
    return rootObject->FindDeep(name);
}

void World::Destroy(GameObject* object, float delay) {
    if (!object || object == rootObject.get() || object->destroyPending) return;
    // An object may be queued more than once and the earliest entry wins: after Destroy(o, 2) and
    // Destroy(o) it goes this frame, and the later entry is dropped once its reference is empty.
    pendingDestroy.push_back({engine().clock().time + std::max(0.0f, delay), ObjectRef(object)});
}

void World::DestroyChildren(GameObject* object) {
    if (!object) return;
    for (auto& ch : object->childList) Destroy(ch.get());
}

template <class Call>
void World::RunStage(int stage, Call call) {
    std::vector<Component*>& list = stages[stage];
    // Components that arrive during the pass wait for the next one. A call may take
    // components out of the list or put others back; the pass then goes on after the
    // last one it called, so one woken ahead of it is still called in its place.
    const uint64_t arrivedBefore = arrivals;
    size_t i = 0;
    while (i < list.size() && list[i]->arrival < arrivedBefore) {
        Component* c = list[i];
        const uint64_t called = c->arrival;
        const uint64_t changes = stageChanges[stage];
        if (c->enabled) {
            call(c);
            // Remembers for the whole type that this stage is not needed, so RunStarts can keep
            // later instances out of it.
            if (c->skipStage[stage]) {
                stagelessTypes[&typeid(*c)][static_cast<size_t>(stage)] = true;
                RefreshStages(c);
            }
        }
        if (stageChanges[stage] == changes) {
            ++i;
            continue;
        }
        // The index is stale once the list has changed, so the place is found again by arrival.
        // With arrivals 3, 5, 8, if the call on 5 removes 3, the list is 5, 8 and the pass goes on
        // at index 1; a plain increment would give 2 and miss 8.
        i = static_cast<size_t>(std::upper_bound(list.begin(), list.end(), called,
                                                 [](uint64_t arrival, const Component* x) { return arrival < x->arrival; }) -
                                list.begin());
    }
}

void World::RunFixedStep() {
    RunStarts();
    RunStage(1, [](Component* c) { c->FixedUpdate(); });
    // Counted before the waiters resume, so they see this step included.
    ++physicsStepCount;
    sleepers.ResumePhysicsWaiters();
}

void World::RunStarts() {
    // Start runs before a component's first FixedUpdate or Update, in the order components arrived.
    while (!toStart.empty()) {
        // Starts may queue more; the batch list keeps its buffer from call to call.
        std::vector<Component*> batch;
        batch.swap(startBatch);
        batch.clear();
        // Starts now add to an empty `toStart` while the loop walks `batch`; the outer loop then
        // runs those too, within the same call.
        batch.swap(toStart);
        for (Component* c : batch) {
            // A component can be queued twice, by its arrival and by OnActivated; `started` makes
            // the second entry harmless.
            if (c->destroyed || c->started || c->liveIndex >= live.size() || live[c->liveIndex] != c) continue;
            if (!c->owner->hierarchyActive || !c->enabled) continue;
            // Set before Start, so that hiding and showing the object from within Start does not
            // queue it again.
            c->started = true;
            c->Start();
            if (auto known = stagelessTypes.find(&typeid(*c)); known != stagelessTypes.end())
                for (size_t k = 0; k < 3; ++k) c->skipStage[k] = c->skipStage[k] || known->second[k];
            RefreshStages(c);
        }
        batch.clear();
        startBatch.swap(batch);
    }
}

void World::RunUpdate() {
    // Repeated here for components that arrived since the last fixed step, or when the frame had
    // none.
    RunStarts();
    RunStage(0, [](Component* c) { c->Update(); });
}

void World::RunLateUpdate(float deltaTime, float unscaledDeltaTime) {
    // Waiters resume before LateUpdate and tweens advance after it, so LateUpdate sees the tween
    // values of the previous frame.
    sleepers.SetNow(engine().clock().time);
    sleepers.ResumeFrameWaiters();
    RunStage(2, [](Component* c) { c->LateUpdate(); });
    tweenList.Advance(deltaTime, unscaledDeltaTime);
}

void World::EndFrame(double gameTime) {
    FreeStoppedTasks();
    if (!pendingDestroy.empty()) {
        std::vector<PendingDestroy> due;
        std::erase_if(pendingDestroy, [&](PendingDestroy& p) {
            // The small tolerance lets a time that rounding left a hair above `gameTime` count as
            // due. An entry whose object is already gone leaves at once, whatever its time.
            if (p.at > gameTime + 1e-9 && p.object) return false;
            due.push_back(std::move(p));
            return true;
        });
        // Works on the separate list because an OnDestroy may call Destroy and grow
        // `pendingDestroy`; such an object goes at the next EndFrame at the earliest.
        for (auto& p : due)
            if (GameObject* o = p.object.get()) DestroyNow(o);
    }
    // Compacts only when holes are many and more than half: 65 holes in 129 slots qualify, 65 in
    // 130 do not. Each `liveIndex` must be rewritten, as the slots move.
    if (liveHoles > 64 && liveHoles * 2 > live.size()) {
        std::erase(live, nullptr);
        for (size_t i = 0; i < live.size(); ++i) live[i]->liveIndex = i;
        liveHoles = 0;
    }
}

// Children go before their parent, the reverse of Wake. `destroyPending` is set first, so a
// Destroy of this object from a handler is ignored.
void World::Unregister(GameObject* object) {
    object->destroyPending = true;
    NoteShownChange();
    for (auto& ch : object->childList) Unregister(ch.get());
    if (!object->tagName.empty()) std::erase(tags[object->tagName], object);
    for (auto& c : object->componentList) {
        if (c->destroyed) continue;
        if (c->awoken && c->enabled && object->hierarchyActive) c->OnDisable();
        c->destroyed = true;
        object->ForgetFoundComponents();
        if (c->awoken) c->OnDestroy();
        std::erase(toStart, c.get());
        if (c->liveIndex < live.size() && live[c->liveIndex] == c.get()) {
            // Leaves a hole rather than erasing, which would shift the slots that other
            // components' `liveIndex` name.
            live[c->liveIndex] = nullptr;
            ++liveHoles;
        }
        // With `destroyed` set, this takes the component out of all three stages.
        RefreshStages(c.get());
        RemoveLagging(c.get());
    }
}

void World::DestroyNow(GameObject* object) {
    // Already unregistered, for instance by a second due entry or along with its parent.
    if (object->destroyPending) return;
    tweenList.Kill(object);
    Unregister(object);
    // Dropping the parent's reference frees the subtree, its components and their step sequences.
    if (GameObject* p = object->parentPtr) {
        // Keeps the object alive until the erase is finished; it is freed when `keep` goes, unless
        // something else still shares it.
        std::shared_ptr<GameObject> keep = object->shared_from_this();
        std::erase(p->childList, keep);
    }
}

}  // namespace pw
