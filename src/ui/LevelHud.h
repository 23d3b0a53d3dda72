#pragma once
// The heads-up texts of the level screen: level number, score and the limit (a count on
// moves levels, a clock on time levels). Texts are rewritten only when their value changes.
// Counter_ is the other heads-up text: it sits on a Text and shows the value its object's name
// asks for (a level's best score, its goals, its number).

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

class Counter_ : public pw::Component {
public:
    void OnEnable() override;
    void LateUpdate() override;

private:
    // What the object's name asks for, read once: names do not change while a level plays.
    enum class Kind { Unread, None, BestScore, TargetBlocks, TargetIngr1, TargetIngr2, TargetScore, Level };
    Kind kind = Kind::Unread;
    int shown = 0;
    bool showing = false;
};
