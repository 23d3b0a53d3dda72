#pragma once
// Widens the camera on narrow screens so the whole field stays in view: the level
// controller picks a view size for the screen's height, this makes sure the width fits too.

#include "platform/GameObject.h"

class CameraFitter : public pw::Component {
public:
    float minWidth = 7.6f;  // world units that must fit across the screen
    void Configure(const nlohmann::json& fields, pw::LoadContext& ctx) override;
    void LateUpdate() override;
};
