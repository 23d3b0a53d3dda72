#pragma once
// The level map: one marker per level along a winding path, each with its stars and lock,
// a character standing on the last open level, and a camera that scrolls the map. The
// layout (the path's waypoints, the camera's bounds, the marker template) is data; when
// the map first shows it puts a marker on each waypoint whose level ships, and every time
// it shows it refreshes the markers from the stored stars. One per scene, reachable
// through the static operations; the level controller shows and hides it.

#include <memory>
#include <string>
#include <vector>

#include "core/StarsType.h"
#include "map/LevelEvent.h"
#include "map/TranslationType.h"
#include "platform/GameObject.h"
#include "platform/InstanceSlot.h"

class IMapProgressManager;
class MapCamera;
class MapLevel;
class Path;
class WaypointsMover;

class LevelsMap : public pw::Component {
public:
    static LevelsMap* _instance;
    static LevelEvent LevelSelected, LevelReached;

    bool IsGenerated = false;
    pw::Ref<::WaypointsMover> WaypointsMover;
    pw::Ref<MapLevel> CharacterLevel;
    ::TranslationType TranslationType = ::TranslationType::Walk;
    bool StarsEnabled = true;
    ::StarsType StarsType = ::StarsType::Separated;
    bool IsClickEnabled = true;
    bool IsConfirmationEnabled = false;

    // Layout: the marker template, and what the markers and the dots of the road stand on.
    std::string markerPrefab = "Prefabs/MapLevel";
    std::string pathDot;       // picture of one dot of the road; empty: no road drawn
    float pathDotSpacing = 0.3f;
    int levelCount = 0;        // markers to lay out; 0: one per waypoint
    pw::Ref<::Path> path;
    pw::Ref<MapCamera> mapCamera;
    // Parts of the level screen that the map covers while it shows.
    std::vector<pw::ObjectRef> levelScreen;
    std::vector<std::string> levelScreenPaths;

    void Configure(const nlohmann::json& fields, pw::LoadContext& ctx) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

    // Static operations, acting on the map of the scene (nothing without one).
    static void OnLevelSelected(int number);
    static void GoToLevel(int number);
    static bool IsLevelLocked(int number);
    static void CompleteLevel(int number) { CompleteLevel(number, 1); }
    static void CompleteLevel(int number, int starsCount);
    static void ClearAllProgress();
    // Replaces the stars store; null goes back to the stored settings.
    static void OverrideMapProgressManager(std::unique_ptr<IMapProgressManager> manager);
    static bool IsStarsEnabled();
    static bool GetIsClickEnabled();
    static bool GetIsConfirmationEnabled();

    std::vector<MapLevel*> GetMapLevels() const;
    MapLevel* GetLevel(int number) const;
    void Reset();
    void UpdateMapLevels();
    void PlaceCharacterToLastUnlockedLevel();
    int GetLastestReachedLevel() const;
    void SetCameraToCharacter();
    void SetStarsEnabled(bool enabled);
    void SetStarsType(::StarsType type);

    // The marker under a screen point, or null.
    MapLevel* MarkerAt(pw::Vec2 screenPoint) const;

private:
    static IMapProgressManager& Progress();
    void Generate();
    void LayRoad(int lastWaypoint);
    void TeleportToLevelInternal(int number, bool quietly);
    void WalkToLevelInternal(int number);
    void RaiseLevelReached(int number);
    // After a level, from its marker to the marker of the level offered next, where both are open.
    void WalkFromLevelPlayed();
    bool walkToOffered = false;
    void HandlePointer();

    std::vector<pw::Ref<MapLevel>> markers;  // laid out once, by number
    pw::Ref<MapLevel> hovered, pressed;
    LevelEvent::Subscription selectionListener;
    std::vector<bool> levelScreenShown;
    pw::InstanceSlot<LevelsMap> slot{_instance};
};
