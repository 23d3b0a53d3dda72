/*
 * Reads a list of picture names and an image reference from the configured fields, then puts the
 * name with the requested number on that image. A number outside the list, or an unset image, ends
 * in a warning.
 */
#include "ui/RewardIcon.h"

#include "platform/Log.h"
#include "platform/Prefab.h"
#include "platform/Widgets.h"

void RewardIcon::Configure(const nlohmann::json& f, pw::LoadContext& ctx) {
    sprites.clear();
    if (f.contains("sprites")) {
        if (!f["sprites"].is_array()) ctx.Fail("RewardIcon: sprites is not a list of picture names");
        else
            for (const auto& p : f["sprites"]) {
                if (p.is_string()) sprites.push_back(p.get<std::string>());
                else ctx.Fail("RewardIcon: an entry of sprites is not a picture name");
            }
    }
    if (f.contains("icon") && f["icon"].is_string())
        ctx.Reference(f["icon"].get<std::string>(), [this](pw::GameObject* o) {
            // An object without an Image component leaves icon empty, and SetIconSprite tests for
            // that before it writes.
            icon = pw::Ref<pw::Image>(o ? o->GetComponent<pw::Image>() : nullptr);
        });
}

void RewardIcon::SetIconSprite(int i) {
    pw::Image* image = icon.get();
    if (!image || i < 0 || i >= static_cast<int>(sprites.size())) {
        pw::Log::Warning("the reward has no picture " + std::to_string(i));
        return;
    }
    image->picture = sprites[static_cast<size_t>(i)];
}
