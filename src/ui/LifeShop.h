#pragma once
// The life shop panel "LiveShop": a full refill of lives for `CostIfRefill` gems, with the
// life clock beside it. While a level is being played the refill is not offered. Too few
// gems open "GemsShop" and leave this panel open.

#include "platform/GameObject.h"

class LifeShop : public pw::Component {
public:
    int CostIfRefill = 12;

    void Configure(const nlohmann::json& fields, pw::LoadContext& ctx) override;
    void Start() override;
    void OnEnable() override;

    // The refill button.
    void BuyLife();
    // The menus' way in (the click included): opens "CanvasGlobal/LiveShop" only while
    // lives are below the cap.
    static void BuyLifeShop(pw::World& world);
};
