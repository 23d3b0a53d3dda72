#include "ui/UIComponents.h"

#include "platform/Prefab.h"
#include "ui/AnimationManager.h"
#include "ui/BoostIcon.h"
#include "ui/BoostShop.h"
#include "ui/GemsShop.h"
#include "ui/KeepUIInScreen.h"
#include "ui/LevelHud.h"
#include "ui/LifeShop.h"
#include "ui/SaveWarning.h"
#include "ui/TargetIcon.h"
#include "ui/TargetsGroup.h"

void RegisterUIComponents() {
    pw::ComponentRegistry::Register<AnimationManager>("AnimationManager");
    pw::ComponentRegistry::Register<BoostIcon>("BoostIcon");
    pw::ComponentRegistry::Register<BoostShop>("BoostShop");
    pw::ComponentRegistry::Register<GemsShop>("GemsShop");
    pw::ComponentRegistry::Register<Counter_>("Counter_");
    pw::ComponentRegistry::Register<KeepUIInScreen>("KeepUIInScreen");
    pw::ComponentRegistry::Register<LifeShop>("LifeShop");
    pw::ComponentRegistry::Register<SaveWarning>("SaveWarning");
    pw::ComponentRegistry::Register<TargetIcon>("TargetIcon");
    pw::ComponentRegistry::Register<TargetsGroup>("TargetsGroup");
}
