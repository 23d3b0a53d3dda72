#pragma once
// Pictures of the level screen that follow the level being played: the limit's icon
// (moves or time) and the background, which changes every few levels.

#include <string>
#include <vector>

#include "level/GameEvent.h"
#include "platform/GameObject.h"

// On an image beside the limit: `sprites` [0] on a moves level, [1] on a time level,
// whenever the level controller reports a loaded level.
class MovesLabel : public pw::Component {
public:
    std::vector<std::string> sprites;
    void Configure(const nlohmann::json& fields, pw::LoadContext& ctx) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Show();
    GameEvent::Subscription loaded;
};

// On the background picture (a sprite or an image): levels 1 to 20 show `pictures` [0],
// 21 to 40 `pictures` [1], and so on, the last picture standing for the levels past them.
class Background : public pw::Component {
public:
    std::vector<std::string> pictures;
    int changeBackgoundEveryLevels = 20;
    void Configure(const nlohmann::json& fields, pw::LoadContext& ctx) override;
    void OnEnable() override;
    void OnDisable() override;
    // The picture for a level: its index in `pictures`.
    static int PictureFor(int level, int every, int count);

private:
    void Show();
    GameEvent::Subscription entered;
};
