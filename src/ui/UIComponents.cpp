#include "ui/UIComponents.h"

#include "platform/Prefab.h"
#include "ui/AnimationManager.h"
#include "ui/LevelHud.h"

void RegisterUIComponents() {
    pw::ComponentRegistry::Register<AnimationManager>("AnimationManager");
    pw::ComponentRegistry::Register<LevelHud>("LevelHud");
}
