#pragma once
// What a marker shows about its level besides stars and lock: its number, and an icon for
// the level's goal (or a clock for a level played against time). Both read their level from
// the marker's name ("Level7"), so one marker template serves every level.

#include <string>
#include <vector>

#include "core/LIMIT.h"
#include "core/Target.h"
#include "platform/GameObject.h"

// On a text two levels below the marker ("Level7/Badge/Number").
class MapLevelNumber : public pw::Component {
public:
    void Start() override;
};

// On a picture directly below the marker. The pictures are, in order: score, collect,
// ingredient, blocks goals, and the clock of a time level.
class MapTargetIcon : public pw::Component {
public:
    int num = 0;
    std::vector<std::string> targetSprite;
    Target tar = Target::SCORE;
    LIMIT limitType = LIMIT::MOVES;

    void Configure(const nlohmann::json& fields, pw::LoadContext& ctx) override;
    void OnEnable() override;

    // The picture index for a level's goal kind, limit and goal list (empty when the list is
    // missing); -1 when the list gives none (empty, or only score goals among several).
    static int IconIndex(Target levelTarget, LIMIT limit, const std::vector<Target>* goals);

private:
    pw::Task ShowIcon();
};
