#pragma once
// Keeps a pop-up that opens beside something the player touched (a goal icon, a boost
// button near the edge) from hanging off the side of the screen: when enabled, it slides the
// element horizontally until it fits.

#include "platform/GameObject.h"

class KeepUIInScreen : public pw::Component {
public:
    void OnEnable() override;
};
