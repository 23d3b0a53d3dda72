#pragma once
// The heads-up texts of the level screen: level number, score and the limit (a count on
// moves levels, a clock on time levels). Texts are rewritten only when their value changes.

#include "platform/GameObject.h"

namespace pw {
class Text;
}

class LevelHud : public pw::Component {
public:
    void Configure(const nlohmann::json& fields, pw::LoadContext& ctx) override;
    void LateUpdate() override;

private:
    pw::Ref<pw::Text> levelText, scoreText, limitText;
    int shownLevel = -1, shownScore = -1, shownLimit = -1;
    bool shownTime = false;
};
