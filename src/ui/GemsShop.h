#pragma once
// The gem-pack panel "GemsShop" on the global canvas, where a price the player cannot pay
// sends them. Gems cannot be bought yet; the panel says so. `Open` is the menus' and shops'
// way there (the click included).

#include <functional>

#include "platform/GameObject.h"

class GemsShop : public pw::Component {
public:
    void Start() override;
    void OnEnable() override;

    // Clicks and shows "CanvasGlobal/GemsShop"; logged when the scene has none.
    static void Open(pw::World& world);
};

// Closes a shop panel the way every pop-up closes (its AnimationManager), or just hides it.
void CloseShopPanel(pw::GameObject* panel);
// Calls `onClick` when the button at `path` under `panel` is pressed; a missing one is logged.
void OnShopButton(pw::GameObject* panel, const char* path, std::function<void()> onClick);
