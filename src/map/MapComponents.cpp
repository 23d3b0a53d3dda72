/*
 * Ties each of seven component types to the string that names it in loaded data.
 */
#include "map/MapComponents.h"

#include "map/LevelsMap.h"
#include "map/MapCamera.h"
#include "map/MapDecorations.h"
#include "map/MapLevel.h"
#include "map/Path.h"
#include "map/WaypointsMover.h"
#include "platform/Prefab.h"

// The strings, not the class names, are what the data must match; a new map component needs its
// own line here.
void RegisterMapComponents() {
    pw::ComponentRegistry::Register<LevelsMap>("LevelsMap");
    pw::ComponentRegistry::Register<MapLevel>("MapLevel");
    pw::ComponentRegistry::Register<MapCamera>("MapCamera");
    pw::ComponentRegistry::Register<Path>("Path");
    pw::ComponentRegistry::Register<WaypointsMover>("WaypointsMover");
    pw::ComponentRegistry::Register<MapLevelNumber>("MapLevelNumber");
    pw::ComponentRegistry::Register<MapTargetIcon>("MapTargetIcon");
}
