/*
 * Builds the level markers and the dotted road along a path, moves the character between the
 * markers and turns taps into level selections. Awake finds the parts and generates the markers;
 * OnEnable then hides the level screen, refreshes the markers from the stars store and places the
 * character. Update starts the pending walk and follows the pointer, and a tap reaches
 * LevelSelected through OnLevelSelected. The static calls work on _instance, and locks are worked
 * out from the stored stars rather than kept in the store.
 */
#include "map/LevelsMap.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "level/LevelManager.h"
#include "map/LevelSelection.h"
#include "map/MapCamera.h"
#include "map/MapLevel.h"
#include "map/Path.h"
#include "map/WaypointsMover.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Prefab.h"
#include "platform/Sprite.h"
#include "progress/IMapProgressManager.h"
#include "progress/InitScript.h"

LevelsMap* LevelsMap::_instance = nullptr;
LevelEvent LevelsMap::LevelSelected;
LevelEvent LevelsMap::LevelReached;

namespace {
// A manager set here wins over the stored one for as long as it is held; passing null to
// OverrideMapProgressManager brings the stored one back.
std::unique_ptr<IMapProgressManager> overriddenProgress;
std::unique_ptr<StoredSettingsMapProgressManager> storedProgress;
pw::StoredSettings* storedProgressOf = nullptr;

// What the stars store holds when there is no map to ask: nothing.
class NoProgress : public IMapProgressManager {
public:
    int LoadLevelStarsCount(int) override { return 0; }
    void SaveLevelStarsCount(int, int) override {}
    void ClearLevelProgress(int) override {}
};
}  // namespace

// Picks the store in order: the override, then an empty one when no map exists, then the one over
// the engine's settings. The caller gets a reference and must not keep it, since a new override or
// another settings store destroys the object behind it.
IMapProgressManager& LevelsMap::Progress() {
    if (overriddenProgress) return *overriddenProgress;
    if (!_instance) {
        static NoProgress none;
        return none;
    }
    pw::StoredSettings& settings = _instance->world().engine().settings();
    // One per store: a test's next engine brings a store of its own.
    if (!storedProgress || storedProgressOf != &settings) {
        storedProgress = std::make_unique<StoredSettingsMapProgressManager>(settings);
        storedProgressOf = &settings;
    }
    return *storedProgress;
}

void LevelsMap::OverrideMapProgressManager(std::unique_ptr<IMapProgressManager> manager) { overriddenProgress = std::move(manager); }

void LevelsMap::Configure(const nlohmann::json& f, pw::LoadContext& ctx) {
    // The number is pulled into 0 to 1 before the cast, so a 5 in the scene becomes 1 instead of a
    // value GoToLevel has no case for.
    TranslationType = static_cast<::TranslationType>(std::clamp(pw::Fields::Int(f, "TranslationType", static_cast<int>(TranslationType)), 0, 1));
    StarsEnabled = pw::Fields::Bool(f, "StarsEnabled", StarsEnabled);
    StarsType = static_cast<::StarsType>(std::clamp(pw::Fields::Int(f, "StarsType", static_cast<int>(StarsType)), 0, 1));
    IsClickEnabled = pw::Fields::Bool(f, "IsClickEnabled", IsClickEnabled);
    IsConfirmationEnabled = pw::Fields::Bool(f, "IsConfirmationEnabled", IsConfirmationEnabled);
    markerPrefab = pw::Fields::String(f, "markerPrefab", markerPrefab);
    pathDot = pw::Fields::String(f, "pathDot", pathDot);
    // LayRoad steps along the road by this distance. At zero its inner loop would place dots on
    // one spot without end, hence the lower limit.
    pathDotSpacing = std::max(0.05f, pw::Fields::Float(f, "pathDotSpacing", pathDotSpacing));
    // 0 means no limit: Generate then uses each waypoint of the path.
    levelCount = std::max(0, pw::Fields::Int(f, "levelCount", levelCount));
    auto ref = [&](const char* key, auto set) {
        if (f.contains(key) && f[key].is_string()) ctx.Reference(f[key].get<std::string>(), set);
    };
    ref("WaypointsMover", [this](pw::GameObject* o) { WaypointsMover = o ? o->GetComponent<::WaypointsMover>() : nullptr; });
    ref("Path", [this](pw::GameObject* o) { path = o ? o->GetComponent<::Path>() : nullptr; });
    ref("MapCamera", [this](pw::GameObject* o) { mapCamera = o ? o->GetComponent<MapCamera>() : nullptr; });
    if (f.contains("levelScreen") && f["levelScreen"].is_array())
        for (const auto& p : f["levelScreen"])
            if (p.is_string()) levelScreenPaths.push_back(p.get<std::string>());
}

void LevelsMap::Awake() {
    // Comes before the rest because Progress() and the static calls depend on _instance; without
    // it, and without an override, each level reads as having no stars.
    slot.Claim(this);
    // References given by the scene win; the search through this object and its children only
    // fills the gaps.
    if (!path.get()) path = gameObject()->GetComponentInChildren<::Path>();
    if (!mapCamera.get()) mapCamera = gameObject()->GetComponent<MapCamera>();
    if (!WaypointsMover.get()) WaypointsMover = gameObject()->GetComponentInChildren<::WaypointsMover>();
    if (::WaypointsMover* mover = WaypointsMover.get(); mover && !mover->Path.get()) mover->Path = path.get();
    // Looked up once the whole scene stands: the map is built before the level screen it covers.
    for (const std::string& p : levelScreenPaths) {
        // FindPath is given the path without its leading slash, so "/A/B" is looked up as "A/B".
        pw::GameObject* o = world().FindPath(p.starts_with('/') ? std::string_view(p).substr(1) : std::string_view(p));
        if (!o) pw::Log::Warning("map: no object at " + p + " to cover");
        // An object that was not found still gets an entry, which OnEnable and OnDisable step
        // over.
        levelScreen.emplace_back(o);
    }
    Generate();
}

void LevelsMap::OnDestroy() {
    slot.Release();
    selectionListener.Cancel();
}

// Places one marker per shipped level, level n on waypoint n - 1. A level without a text leaves
// its waypoint empty and the later ones keep their places. An error that returns early leaves
// IsGenerated false, and OnEnable then skips placing the character.
void LevelsMap::Generate() {
    ::Path* road = path.get();
    if (!road || road->Waypoints.empty()) {
        pw::Log::Error("map: no path to lay the level markers on");
        return;
    }
    pw::World& w = world();
    const pw::Resources& resources = w.engine().resources();
    pw::GameObject* parent = gameObject()->Find("Levels");
    if (!parent) parent = gameObject();
    // With 30 waypoints, a levelCount of 50 gives 30, one of 12 gives 12 and 0 gives 30.
    const int count = levelCount > 0 ? std::min<int>(levelCount, static_cast<int>(road->Waypoints.size()))
                                     : static_cast<int>(road->Waypoints.size());
    int lastShown = -1;
    for (int i = 0; i < count; ++i) {
        const int number = i + 1;
        // A marker for a level that does not ship would open nothing.
        if (!resources.Text("Levels/" + std::to_string(number))) continue;
        const pw::Vec3 at = road->Waypoints[static_cast<size_t>(i)];
        const nlohmann::json record = {{"prefab", markerPrefab}, {"name", "Level" + std::to_string(number)}, {"position", {at.x, at.y, 0}}};
        pw::LoadContext ctx(w, nullptr, markerPrefab);
        // Raised while the marker is built and its references are resolved. It has to be lowered
        // again before the return for a failed build, or the count would stay up.
        ++w.loading;
        pw::GameObject* marker = pw::PrefabLoader::Build(w, record, parent, ctx);
        if (marker) {
            ctx.SetRoot(marker);
            ctx.ResolveAll();
        }
        --w.loading;
        for (const std::string& e : ctx.errors) pw::Log::Error("map: " + e);
        if (!marker) return;
        w.Wake(marker);
        auto* level = marker->GetComponent<MapLevel>();
        if (!level) {
            pw::Log::Error("map: the marker template " + markerPrefab + " has no MapLevel");
            w.Destroy(marker);
            return;
        }
        // Its own Awake may come later, once the activation reaches it.
        level->Place(number, {at.x, at.y, 0});
        markers.emplace_back(level);
        lastShown = i;
    }
    // Order by number matters to those who walk the list: MarkerAt takes the first hit, and
    // SetStarsEnabled deals out its preview counts in this order.
    std::sort(markers.begin(), markers.end(), [](const pw::Ref<MapLevel>& a, const pw::Ref<MapLevel>& b) {
        return a.get()->Number < b.get()->Number;
    });
    // A single marker on the first waypoint has no stretch of road to dot.
    if (lastShown > 0) LayRoad(lastShown);
    SetStarsType(StarsType);
    if (!StarsEnabled)
        for (MapLevel* m : GetMapLevels()) m->ShowStars(false);
    IsGenerated = true;
}

// Covers the stretches from waypoint 0 to lastWaypoint, so the road ends at the last marker even
// if the path runs on.
void LevelsMap::LayRoad(int lastWaypoint) {
    if (pathDot.empty()) return;
    const ::Path& road = *path.get();
    pw::GameObject* parent = gameObject()->Find("Road");
    if (!parent) parent = gameObject();
    // Dots an even step apart along the curve the character walks, measured on a fine polyline.
    float carried = pathDotSpacing / 2;
    // The distance left to the next dot carries over from piece to piece and from stretch to
    // stretch. With a spacing of 1 it starts at 0.5: a piece of 0.3 leaves 0.2, the next piece of
    // 0.3 gets a dot 0.2 along it, and its last 0.1 brings the new distance from 1 down to 0.9.
    for (int i = 0; i < lastWaypoint; ++i) {
        SplineCurve curve;
        const auto idx = road.GetSplinePointIndexes(i, 1);
        auto at = [&](int k) { return road.Waypoints[static_cast<size_t>(k)].xy(); };
        curve.ApplyPoints(at(idx[0]), at(idx[1]), at(idx[2]), at(idx[3]));
        pw::Vec2 prev = curve.GetPoint(0);
        constexpr int kSteps = 64;
        for (int s = 1; s <= kSteps; ++s) {
            const pw::Vec2 p = road.IsCurved ? curve.GetPoint(static_cast<float>(s) / kSteps)
                                             : at(i) + (at(i + 1) - at(i)) * (static_cast<float>(s) / kSteps);
            float piece = (p - prev).Length();
            // A piece of no length is skipped, which also keeps the division below from dividing
            // by zero.
            while (piece > 0 && carried <= piece) {
                const pw::Vec2 dot = prev + (p - prev) * (carried / piece);
                pw::GameObject* o = world().CreateObject("Dot", parent);
                o->localPosition = {dot.x, dot.y, 0};
                auto* sprite = o->AddComponent<pw::SpriteRenderer>();
                sprite->picture = pathDot;
                sprite->layer = pw::SortingLayer::Default;
                sprite->order = 1;
                // The rest of the piece is measured from the new dot, so a long piece can take
                // several dots.
                piece -= carried;
                prev = dot;
                carried = pathDotSpacing;
            }
            carried -= piece;
            prev = p;
        }
    }
}

void LevelsMap::OnEnable() {
    levelScreenShown.clear();
    for (const pw::ObjectRef& o : levelScreen) {
        pw::GameObject* g = o.get();
        // The state is noted before the object is hidden, so OnDisable can bring back just what
        // was showing and leave the rest hidden.
        levelScreenShown.push_back(g && g->activeSelf());
        if (g) g->SetActive(false);
    }
    // Assigning a new subscription cancels the one held before, so enabling the map again does not
    // make one tap count twice.
    if (InitScript::Instance) selectionListener = LevelSelected.Add(OnLevelClicked);
    if (!IsGenerated) return;
    // Puts the character on the highest open level first; that place stands if the level played
    // has no marker or is locked.
    Reset();
    // The player sees where they have been and where they go next: the character stands on
    // the level just left and, once the menus have chosen the level to offer, walks there.
    if (const LevelManager* level = LevelManager::THIS) {
        // currentLevel is 0 until a level's text is loaded, and markers start at 1, so GetLevel
        // then answers null and nothing moves.
        if (MapLevel* played = GetLevel(level->currentLevel); played && !IsLevelLocked(played->Number)) {
            // Quiet, because standing where the player already was must not load a scene or fire
            // LevelReached.
            TeleportToLevelInternal(played->Number, true);
            SetCameraToCharacter();
            walkToOffered = true;
        }
    }
}

void LevelsMap::WalkFromLevelPlayed() {
    // Cleared before the checks, so the walk is tried once per opening of the map even when there
    // is nowhere to go.
    walkToOffered = false;
    const LevelManager* level = LevelManager::THIS;
    MapLevel* next = level ? GetLevel(level->gameLevle) : nullptr;
    if (!next || next == CharacterLevel.get() || IsLevelLocked(next->Number)) return;
    WalkToLevelInternal(next->Number);
}

void LevelsMap::OnDisable() {
    selectionListener.Cancel();
    for (size_t i = 0; i < levelScreen.size() && i < levelScreenShown.size(); ++i)
        if (pw::GameObject* g = levelScreen[i].get()) g->SetActive(levelScreenShown[i]);
    if (MapLevel* p = pressed.get()) p->ResetScale();
    if (MapLevel* h = hovered.get()) h->ResetScale();
    // Forgotten here so that a press begun before the map closed cannot end as a tap when it opens
    // again.
    pressed = {};
    hovered = {};
}

// The order counts: the markers take their lock state first, since a teleport refuses a marker
// that is locked, and the camera goes last because it copies the character's position.
void LevelsMap::Reset() {
    UpdateMapLevels();
    PlaceCharacterToLastUnlockedLevel();
    SetCameraToCharacter();
}

std::vector<MapLevel*> LevelsMap::GetMapLevels() const {
    std::vector<MapLevel*> out;
    for (const pw::Ref<MapLevel>& m : markers)
        if (MapLevel* level = m.get()) out.push_back(level);
    return out;
}

// Answers null for a number without a marker, such as 0 or a level that does not ship, so callers
// have to check.
MapLevel* LevelsMap::GetLevel(int number) const {
    for (MapLevel* m : GetMapLevels())
        if (m->Number == number) return m;
    return nullptr;
}

void LevelsMap::UpdateMapLevels() {
    for (MapLevel* m : GetMapLevels()) m->UpdateState(Progress().LoadLevelStarsCount(m->Number), IsLevelLocked(m->Number));
}

// With stars on levels 1 to 3 and none on 4, level 4 is open and 5 is locked, so the answer is 4.
// Without markers it is 0, which the teleport ignores.
int LevelsMap::GetLastestReachedLevel() const {
    int last = 0;
    for (MapLevel* m : GetMapLevels())
        if (!IsLevelLocked(m->Number)) last = std::max(last, m->Number);
    return last;
}

void LevelsMap::PlaceCharacterToLastUnlockedLevel() { TeleportToLevelInternal(GetLastestReachedLevel(), true); }

void LevelsMap::SetCameraToCharacter() {
    ::WaypointsMover* character = WaypointsMover.get();
    MapCamera* camera = mapCamera.get();
    if (!character || !camera) return;
    const pw::Vec3 p = character->gameObject()->Position();
    camera->SetPosition({p.x, p.y});
}

// The counts go to the markers only; the stars store is neither read nor written here.
void LevelsMap::SetStarsEnabled(bool enabled) {
    StarsEnabled = enabled;
    int counter = 0;
    // A preview of the star displays in the layout: 0, 1, 2, 3, 0, ... stars in turn.
    for (MapLevel* m : GetMapLevels()) {
        m->UpdateStars(counter);
        m->ShowStars(enabled);
        counter = (counter + 1) % 4;
    }
}

void LevelsMap::SetStarsType(::StarsType type) {
    StarsType = type;
    for (MapLevel* m : GetMapLevels()) m->UpdateStarsType(type);
}

// A level is open once the one before it has a star, and level 1 is open from the start. Nothing
// stores the lock itself, so saving or clearing stars is what changes it.
bool LevelsMap::IsLevelLocked(int number) {
    if (number < 2) return false;
    return Progress().LoadLevelStarsCount(number - 1) == 0;
}

void LevelsMap::CompleteLevel(int number, int starsCount) {
    if (IsLevelLocked(number)) {
        pw::Log::Warning("Can't complete locked level " + std::to_string(number) + ".");
        return;
    }
    if (starsCount < 1 || starsCount > 3) {
        pw::Log::Warning("Can't complete level " + std::to_string(number) + ". Invalid stars count " + std::to_string(starsCount) + ".");
        return;
    }
    IMapProgressManager& progress = Progress();
    // Keeps the better result: replaying a three-star level for one star leaves 3 in the store.
    progress.SaveLevelStarsCount(number, std::max(progress.LoadLevelStarsCount(number), starsCount));
    // Refreshes the markers at once, because the stars just saved may have opened the next level.
    if (_instance) _instance->UpdateMapLevels();
}

void LevelsMap::ClearAllProgress() {
    if (!_instance) return;
    // Clears the levels that have markers; a stored count for any other number stays.
    for (MapLevel* m : _instance->GetMapLevels()) Progress().ClearLevelProgress(m->Number);
    // With the stars gone, this locks the later markers again and brings the character back to the
    // highest level still open.
    _instance->Reset();
}

bool LevelsMap::IsStarsEnabled() { return _instance && _instance->StarsEnabled; }
bool LevelsMap::GetIsClickEnabled() { return _instance && _instance->IsClickEnabled; }
bool LevelsMap::GetIsConfirmationEnabled() { return _instance && _instance->IsConfirmationEnabled; }

void LevelsMap::OnLevelSelected(int number) {
    if (!_instance) return;
    // A locked level is not announced to the listeners.
    if (LevelSelected.HasListeners() && !IsLevelLocked(number)) LevelSelected.Fire(_instance, number);
    // With confirmation on, the tap ends with the announcement and the character stays where it
    // is. With it off, the character sets out at once, and a locked number is turned down there
    // with a warning.
    if (!_instance->IsConfirmationEnabled) GoToLevel(number);
}

void LevelsMap::GoToLevel(int number) {
    if (!_instance) return;
    switch (_instance->TranslationType) {
        case ::TranslationType::Teleportation: _instance->TeleportToLevelInternal(number, false); break;
        case ::TranslationType::Walk: _instance->WalkToLevelInternal(number); break;
    }
}

void LevelsMap::TeleportToLevelInternal(int number, bool quietly) {
    MapLevel* marker = GetLevel(number);
    if (!marker) return;
    // Asks both the marker's own flag and the store, as the marker only changes when it is
    // refreshed.
    if (marker->IsLocked || IsLevelLocked(number)) {
        pw::Log::Warning("Can't jump to locked level number " + std::to_string(number) + ".");
        return;
    }
    if (::WaypointsMover* character = WaypointsMover.get()) {
        pw::GameObject* c = character->gameObject();
        // Keeps the character's own z, so a move along the map does not change its depth.
        c->localPosition = {marker->PathPivot.x, marker->PathPivot.y, c->localPosition.z};
    }
    // Remembered as the place the next walk starts from.
    CharacterLevel = marker;
    if (!quietly) RaiseLevelReached(number);
}

void LevelsMap::WalkToLevelInternal(int number) {
    MapLevel* marker = GetLevel(number);
    if (!marker) return;
    if (marker->IsLocked || IsLevelLocked(number)) {
        pw::Log::Warning("Can't go to locked level number " + std::to_string(number) + ".");
        return;
    }
    ::WaypointsMover* character = WaypointsMover.get();
    if (!character) return;
    MapLevel* from = CharacterLevel.get();
    // With no known level to start from, the walk begins and ends at the target, and the callback
    // is handed over just the same.
    const pw::Vec3 start = from ? from->PathPivot : marker->PathPivot;
    // The character's level changes inside the callback, after LevelReached has fired, so a second
    // walk begun before then still starts from the old marker.
    character->Move(start, marker->PathPivot, [this, number] {
        RaiseLevelReached(number);
        CharacterLevel = GetLevel(number);
    });
}

void LevelsMap::RaiseLevelReached(int number) {
    // A marker without a scene name loads nothing, but LevelReached fires either way.
    if (MapLevel* marker = GetLevel(number); marker && !marker->SceneName.empty()) world().engine().LoadScene(marker->SceneName);
    if (LevelReached.HasListeners()) LevelReached.Fire(this, number);
}

MapLevel* LevelsMap::MarkerAt(pw::Vec2 screenPoint) const {
    const pw::Vec3 p = world().engine().ScreenToWorld(screenPoint);
    // Hidden markers take no pointer; where two overlap, the lower number wins because the list is
    // sorted.
    for (MapLevel* m : GetMapLevels())
        if (m->gameObject()->activeInHierarchy() && m->Contains(p)) return m;
    return nullptr;
}

void LevelsMap::Update() {
    // The walk waits for the first Update instead of starting in OnEnable, so that gameLevle can
    // still be set in between.
    if (walkToOffered) WalkFromLevelPlayed();
    if (IsClickEnabled) HandlePointer();
}

// Follows one press from start to release: a tap counts when press and release fall on the same
// marker and the map was not dragged between them.
void LevelsMap::HandlePointer() {
    pw::Engine& engine = world().engine();
    const pw::Input& input = engine.input();
    // Over the interface no marker counts as hit, so the hover ends there and a release selects
    // nothing.
    MapLevel* over = engine.IsPointerOverUI() ? nullptr : MarkerAt(input.pointer);
    if (over != hovered.get()) {
        if (MapLevel* left = hovered.get()) left->ResetScale();
        hovered = over;
        // Coming back to the marker still held down shows it pressed again rather than merely
        // hovered.
        if (over) over->Scale(over == pressed.get() ? over->ClickScale : over->OverScale);
    }
    if (input.pointerPressed && over) {
        pressed = over;
        over->Scale(over->ClickScale);
    }
    // A press that scrolled the map was a drag, not a tap on the marker it began on.
    if (MapLevel* p = pressed.get(); p && mapCamera.get() && mapCamera->Dragged()) {
        p->ResetScale();
        pressed = {};
    }
    // Runs after the drag check, so a drag that ends in this same frame has already dropped the
    // press.
    if (input.pointerReleased) {
        MapLevel* p = pressed.get();
        // Cleared before the selection is announced, as the listeners may open a menu or load a
        // scene and should find no press pending.
        pressed = {};
        if (p) {
            p->ResetScale();
            if (p == over) OnLevelSelected(p->Number);
        }
    }
}
