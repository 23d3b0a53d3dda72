#include "ui/UIComponents.h"

#include "platform/Prefab.h"
#include "ui/AnimationManager.h"

void RegisterUIComponents() { pw::ComponentRegistry::Register<AnimationManager>("AnimationManager"); }
