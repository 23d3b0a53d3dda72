#include "ui/UIComponents.h"

#include "platform/Prefab.h"
#include "ui/AnimationManager.h"
#include "ui/BoostIcon.h"
#include "ui/KeepUIInScreen.h"
#include "ui/LevelHud.h"
#include "ui/SaveWarning.h"
#include "ui/TargetIcon.h"
#include "ui/TargetsGroup.h"

void RegisterUIComponents() {
    pw::ComponentRegistry::Register<AnimationManager>("AnimationManager");
    pw::ComponentRegistry::Register<BoostIcon>("BoostIcon");
    pw::ComponentRegistry::Register<Counter_>("Counter_");
    pw::ComponentRegistry::Register<KeepUIInScreen>("KeepUIInScreen");
    pw::ComponentRegistry::Register<SaveWarning>("SaveWarning");
    pw::ComponentRegistry::Register<TargetIcon>("TargetIcon");
    pw::ComponentRegistry::Register<TargetsGroup>("TargetsGroup");
}
