#pragma once
// The picture of what the "Reward" panel hands out: `sprites` [0] for lives, [1] for gems,
// shown in `icon` by whoever opens the panel.

#include <string>
#include <vector>

#include "platform/GameObject.h"

namespace pw {
class Image;
}

class RewardIcon : public pw::Component {
public:
    std::vector<std::string> sprites;
    pw::Ref<pw::Image> icon;

    void Configure(const nlohmann::json& fields, pw::LoadContext& ctx) override;
    // A number without a picture leaves the one shown.
    void SetIconSprite(int i);
};
