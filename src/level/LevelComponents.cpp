/*
 * Pairs name strings with component classes, and has to run before any template or scene that
 * names them is loaded.
 */
#include "level/LevelComponents.h"

#include "level/BoostAnimation.h"
#include "level/CameraFitter.h"
#include "level/GameFieldAnim.h"
#include "level/LevelManager.h"
#include "level/ProgressBarScript.h"
#include "platform/Prefab.h"

void RegisterLevelComponents() {
    // The string is the loader's key, so renaming a class must leave it unchanged.
    pw::ComponentRegistry::Register<LevelManager>("LevelManager");
    pw::ComponentRegistry::Register<GameFieldAnim>("GameFieldAnim");
    pw::ComponentRegistry::Register<CameraFitter>("CameraFitter");
    pw::ComponentRegistry::Register<ProgressBarScript>("ProgressBarScript");
    pw::ComponentRegistry::Register<BoostAnimation>("BoostAnimation");
}
