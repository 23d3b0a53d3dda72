/*
 * Plays a tap on a level's marker through the engine's input, and reports the map's state. Both
 * functions start from LevelsMap::_instance, which may be null. The tap runs frames itself, so the
 * game has moved on by the time it returns.
 */
#include "app/ScriptMap.h"

#include "map/LevelsMap.h"
#include "map/MapCamera.h"
#include "map/MapLevel.h"
#include "map/WaypointsMover.h"
#include "platform/Engine.h"

bool ScriptTapMapLevel(pw::Engine& engine, int number, std::string& why) {
    LevelsMap* map = LevelsMap::_instance;
    if (!map || !map->gameObject()->activeInHierarchy()) {
        why = "the map is not shown (it shows from the start screen's Map, and once a level is left: won, or given up)";
        return false;
    }
    MapLevel* marker = map->GetLevel(number);
    if (!marker) {
        why = "the map has no marker for level " + std::to_string(number);
        return false;
    }
    // As a player would: scroll until the marker is on the screen, then tap it.
    if (MapCamera* camera = map->mapCamera.get()) camera->SetPosition(marker->gameObject()->Position().xy());
    // The marker's screen position is worked out only after the scroll and this frame, since the
    // camera's move changes where the marker appears.
    engine.RunFrame(1.0 / 60.0);
    const pw::Vec2 at = engine.WorldToScreen(marker->gameObject()->Position());
    engine.input().Press(at);
    engine.RunFrame(1.0 / 60.0);
    engine.input().Release(at);
    engine.RunFrame(1.0 / 60.0);
    // The map is looked up afresh at each test, so the wait also ends if the map goes away. True
    // is returned whether or not the tap started a walk.
    engine.AdvanceUntil([] {
        LevelsMap* m = LevelsMap::_instance;
        WaypointsMover* mover = m ? m->WaypointsMover.get() : nullptr;
        return !mover || !mover->IsRunning();
    }, 60);
    return true;
}

nlohmann::json ScriptDumpMap() {
    LevelsMap* map = LevelsMap::_instance;
    if (!map) return {{"shown", false}};
    const MapLevel* standing = map->CharacterLevel.get();
    const WaypointsMover* mover = map->WaypointsMover.get();
    return {{"shown", map->gameObject()->activeInHierarchy()},
            {"character", standing ? standing->Number : 0},
            {"walking", mover && mover->IsRunning()},
            {"markers", map->GetMapLevels().size()}};
}
