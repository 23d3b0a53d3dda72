/*
 * Two components each choose a picture from a configured list by the state of LevelManager and put
 * it on their own object. While enabled they subscribe to a level event, and they also call Show
 * at once in case the level is already there. SetPicture writes to an Image, a SpriteRenderer or
 * both, whichever the object has.
 */
#include "ui/ScreenDecorations.h"

#include <algorithm>
#include <cmath>

#include "level/LevelManager.h"
#include "platform/Prefab.h"
#include "platform/Sprite.h"
#include "platform/Widgets.h"

namespace {
std::vector<std::string> Pictures(const nlohmann::json& f, const char* key, pw::LoadContext& ctx) {
    std::vector<std::string> out;
    if (!f.contains(key)) return out;
    if (!f[key].is_array()) {
        ctx.Fail(std::string(key) + " is not a list of picture names");
        return out;
    }
    for (const auto& p : f[key]) {
        if (p.is_string()) out.push_back(p.get<std::string>());
        else ctx.Fail(std::string("an entry of ") + key + " is not a picture name");
    }
    return out;
}

void SetPicture(pw::GameObject* o, const std::string& picture) {
    if (auto* image = o->GetComponent<pw::Image>()) image->picture = picture;
    if (auto* sprite = o->GetComponent<pw::SpriteRenderer>()) sprite->picture = picture;
}
}  // namespace

void MovesLabel::Configure(const nlohmann::json& f, pw::LoadContext& ctx) { sprites = Pictures(f, "sprites", ctx); }

void MovesLabel::OnEnable() {
    loaded = LevelManager::OnLevelLoaded.Add([this] { Show(); });
    Show();
}

// The callback captures this, so the subscription is held only while the component is enabled.
void MovesLabel::OnDisable() { loaded = {}; }

void MovesLabel::Show() {
    const LevelManager* level = LevelManager::THIS;
    if (!level || !level->levelLoaded) return;
    const size_t i = level->limitType == LIMIT::TIME ? 1 : 0;
    // A list too short for the limit's index leaves the present picture in place.
    if (i < sprites.size()) SetPicture(gameObject(), sprites[i]);
}

void Background::Configure(const nlohmann::json& f, pw::LoadContext& ctx) {
    pictures = Pictures(f, "pictures", ctx);
    changeBackgoundEveryLevels = pw::Fields::Int(f, "changeBackgoundEveryLevels", changeBackgoundEveryLevels);
    if (changeBackgoundEveryLevels < 1) {
        ctx.Fail("Background: changeBackgoundEveryLevels must be 1 or more");
        changeBackgoundEveryLevels = 20;
    }
}

int Background::PictureFor(int level, int every, int count) {
    if (count < 1 || every < 1) return 0;
    // Just under the boundary, so level 20 still shows the first picture and 21 the next.
    const int k = static_cast<int>(static_cast<double>(level) / every - 0.01);
    // With three pictures, level 90 gives 4, which is held to 2.
    return std::clamp(k, 0, count - 1);
}

void Background::OnEnable() {
    // The level is chosen when the controller prepares it, after this object wakes.
    entered = LevelManager::OnEnterGame.Add([this] { Show(); });
    Show();
}

void Background::OnDisable() { entered = {}; }

void Background::Show() {
    const LevelManager* level = LevelManager::THIS;
    // An empty list must stop here: PictureFor answers 0 for a count of 0, and there would be no
    // entry 0 to read.
    if (!level || pictures.empty()) return;
    const int k = PictureFor(level->currentLevel, changeBackgoundEveryLevels, static_cast<int>(pictures.size()));
    SetPicture(gameObject(), pictures[static_cast<size_t>(k)]);
}
