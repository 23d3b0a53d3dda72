#include "ui/UIComponents.h"

#include "platform/Prefab.h"
#include "ui/AnimationManager.h"
#include "ui/LevelHud.h"
#include "ui/SaveWarning.h"

void RegisterUIComponents() {
    pw::ComponentRegistry::Register<AnimationManager>("AnimationManager");
    pw::ComponentRegistry::Register<LevelHud>("LevelHud");
    pw::ComponentRegistry::Register<SaveWarning>("SaveWarning");
}
