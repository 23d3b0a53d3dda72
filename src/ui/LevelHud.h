#pragma once
// The heads-up texts of the level screen. A Counter_ sits on a Text and shows what its
// object's name asks for ("Score", "Limit", "Level", "BestScore", "Lifes", "Gems", the goal
// counts and "TargetDescription1"), always of the level in play. Texts are rewritten only when
// their value changes, so a still screen costs a few integer compares a frame.

#include <string>
#include <vector>

#include "platform/GameObject.h"

namespace pw {
class Text;
}

class Counter_ : public pw::Component {
public:
    // What "TargetDescription1" says for a score, blocks, ingredient and collect level, in
    // that order; "%n" in the first stands for the first star's score.
    std::vector<std::string> targetDiscriptions;
    float lastTime = 0;  // when the clock's hurry sound last played, in game time
    bool alert = false;  // the limit shows its hurry colours

    void Configure(const nlohmann::json& fields, pw::LoadContext& ctx) override;
    void OnEnable() override;
    void LateUpdate() override;

private:
    // What the object's name asks for, read once: names do not change while a level plays.
    enum class Kind {
        Unread, None, Score, BestScore, Limit, TargetBlocks, TargetIngr1, TargetIngr2, Lifes, Gems,
        TargetScore, Level, TargetDescription1
    };
    void Read();
    void UpdateLimit(pw::Text& text);
    std::string Describe(int star1, int target) const;

    Kind kind = Kind::Unread;
    pw::Ref<pw::Text> txt;
    int shown = 0, shownAux = 0;
    bool showing = false;
    bool soundPlayed = false;   // the hurry sound has played since the counter was enabled
    std::string bestScoreKey;   // the stored key of the level whose best is shown
    int bestScoreLevel = -1;
};
