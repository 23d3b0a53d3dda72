#pragma once
// What the continue offer ("PreFailed") shows when a level runs out: the price, what Buy
// gives on this level's limit (a picture of the limit's kind and how much more of it), and
// which of the two goals the level had reached, ticked or crossed. The countdown and the
// buttons are the panel's AnimationManager.

#include <string>
#include <vector>

#include "platform/GameObject.h"

struct LevelFields;
class LevelManager;

class PreFailed : public pw::Component {
public:
    int FailedCost = 12;
    // The Buy button's picture: [0] on a moves level, [1] on a time level.
    std::vector<std::string> buyButtons;
    // What row 1 says the level asks for, by its goal kind (score, collect, ingredients, blocks).
    std::vector<std::string> goalNames;

    struct Reached {
        bool goal = false;      // row 1: what the level asks for
        bool oneStar = false;   // row 2: the first star's score
    };
    static Reached GoalsReached(const LevelFields& level, int score, int targetBlocks);

    void Configure(const nlohmann::json& fields, pw::LoadContext& ctx) override;
    void OnEnable() override;

private:
    void ShowBuy(const LevelManager& level);
    void ShowMarks(const LevelManager& level);
};
