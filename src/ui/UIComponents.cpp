/*
 * Registers the component types of the menus, the online pop-ups and the text field under fixed
 * names, so that scene and template data can ask for them by string. One function holds the whole
 * list: it first lets the content components register themselves, then hands the registry one type
 * and one name at a time. Nothing is created here and no scene is read, so the call has to come
 * before the first scene or template that names one of these types is loaded.
 */
#include "ui/UIComponents.h"

#include "online/ContentComponents.h"
#include "online/DeleteManager.h"
#include "online/HeartControl.h"
#include "online/ItemsManager.h"
#include "online/ItemsUseed.h"
#include "online/PopupMsg.h"
#include "platform/Prefab.h"
#include "ui/AnimationManager.h"
#include "ui/BoostIcon.h"
#include "ui/BoostInfo.h"
#include "ui/BoostShop.h"
#include "ui/GemsShop.h"
#include "ui/GUIEvents.h"
#include "ui/KeepUIInScreen.h"
#include "ui/Leaderboard.h"
#include "ui/LevelHud.h"
#include "ui/LifeShop.h"
#include "ui/PopupBackdrop.h"
#include "ui/PreFailed.h"
#include "ui/PrePlay.h"
#include "ui/RestartLevel.h"
#include "ui/RewardIcon.h"
#include "ui/SaveWarning.h"
#include "ui/ScoreControl.h"
#include "ui/ScoreItem.h"
#include "ui/ScreenDecorations.h"
#include "ui/TargetIcon.h"
#include "ui/TargetsGroup.h"
#include "ui/UserControl.h"
#include "platform/InputField.h"

// A new menu component needs its header included above and a line here. The string, not the class
// name, is what the data refers to, so renaming a class must leave its string as it is.
void RegisterUIComponents() {
    online::RegisterContentComponents();
    pw::ComponentRegistry::Register<AnimationManager>("AnimationManager");
    pw::ComponentRegistry::Register<Background>("Background");
    pw::ComponentRegistry::Register<BoostIcon>("BoostIcon");
    pw::ComponentRegistry::Register<BoostInfo>("BoostInfo");
    pw::ComponentRegistry::Register<BoostShop>("BoostShop");
    pw::ComponentRegistry::Register<GemsShop>("GemsShop");
    pw::ComponentRegistry::Register<GUIEvents>("GUIEvents");
    pw::ComponentRegistry::Register<Counter_>("Counter_");
    pw::ComponentRegistry::Register<KeepUIInScreen>("KeepUIInScreen");
    pw::ComponentRegistry::Register<Gamecontrol>("Gamecontrol");
    pw::ComponentRegistry::Register<Leaderboard>("Leaderboard");
    pw::ComponentRegistry::Register<LifeShop>("LifeShop");
    pw::ComponentRegistry::Register<MovesLabel>("MovesLabel");
    pw::ComponentRegistry::Register<PopupBackdrop>("PopupBackdrop");
    pw::ComponentRegistry::Register<PreFailed>("PreFailed");
    pw::ComponentRegistry::Register<PrePlay>("PrePlay");
    pw::ComponentRegistry::Register<RestartLevel>("RestartLevel");
    pw::ComponentRegistry::Register<RewardIcon>("RewardIcon");
    pw::ComponentRegistry::Register<SaveWarning>("SaveWarning");
    pw::ComponentRegistry::Register<ScoreControl>("ScoreControl");
    pw::ComponentRegistry::Register<ScoreItem>("ScoreItem");
    pw::ComponentRegistry::Register<TargetIcon>("TargetIcon");
    pw::ComponentRegistry::Register<TargetsGroup>("TargetsGroup");
    pw::ComponentRegistry::Register<UserControl>("UserControl");
    // The names drop the namespace: online::HeartControl is found as "HeartControl". Global,
    // online and pw types therefore share one flat set of names, and a new entry needs one that no
    // other entry uses.
    pw::ComponentRegistry::Register<online::HeartControl>("HeartControl");
    pw::ComponentRegistry::Register<online::ItemsManager>("ItemsManager");
    pw::ComponentRegistry::Register<online::ItemsUseed>("ItemsUseed");
    pw::ComponentRegistry::Register<online::PopupMsg>("PopupMsg");
    pw::ComponentRegistry::Register<online::DeleteManager>("DeleteManager");
    pw::ComponentRegistry::Register<pw::InputField>("InputField");
}
