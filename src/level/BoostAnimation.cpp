#include "level/BoostAnimation.h"

#include <algorithm>
#include <string>

#include "board/Item.h"
#include "board/Square.h"
#include "core/ItemsTypes.h"
#include "level/LevelManager.h"
#include "platform/Animation.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Sprite.h"
#include "platform/World.h"
#include "sound/SoundBase.h"

namespace {

constexpr const char* kFirework = "Prefabs/Effects/Firework";
constexpr const char* kRing = "Prefabs/Effects/CircleExpl";
constexpr float kFireworkLifetime = 1, kRingLifetime = 0.4f;
// The cascade starts this long after the boost has acted.
constexpr double kCascadeDelay = 0.1;
constexpr int kColors = 4;

pw::GameObject* Burst(pw::World& world, const char* path, pw::Vec3 at, float lifetime) {
    if (!world.engine().resources().Json(path)) return nullptr;
    pw::GameObject* effect = world.Instantiate(path);
    if (!effect) return nullptr;
    effect->SetPosition(at);
    world.Destroy(effect, lifetime);
    return effect;
}

bool IsColourEffect(const pw::GameObject& effect) {
    return effect.name.find("random_color_item") != std::string::npos;
}

// The boost an effect stands for when its animation does not say: the board must not stay
// blocked for a slip in a template.
BoostType NamedBoost(const pw::GameObject& effect) {
    return IsColourEffect(effect) ? BoostType::Random_color : BoostType::Bomb;
}

}  // namespace

void BoostAnimation::Start() {
    if (gameObject()->GetComponent<pw::Animator>()) return;
    pw::Log::Error("boost effect \"" + gameObject()->name + "\" has no animation; it acts at once");
    ShowEffect();
    OnFinished(NamedBoost(*gameObject()));
}

void BoostAnimation::ShowEffect() {
    pw::Color tint;  // white
    const bool colour = IsColourEffect(*gameObject());
    if (!colour)
        if (Square* cell = square.get(); cell && cell->item)
            if (auto* level = dynamic_cast<LevelManager*>(cell->board)) {
                const int c = cell->item->COLOR;
                if (c >= 0 && static_cast<size_t>(c) < level->scoresColors.size())
                    tint = level->scoresColors[static_cast<size_t>(c)];
            }
    const pw::Vec3 at = gameObject()->Position();
    if (pw::GameObject* firework = Burst(world(), kFirework, at, kFireworkLifetime))
        if (auto* sprite = firework->GetComponent<pw::SpriteRenderer>()) {
            const float alpha = sprite->color.a;
            sprite->color = tint;
            sprite->color.a = alpha;
        }
    if (colour) Burst(world(), kRing, at, kRingLifetime);
}

void BoostAnimation::OnFinished(BoostType boost) {
    if (finished) return;
    finished = true;
    Square* cell = square.get();
    Board* board = cell ? cell->board : nullptr;
    if (board && boost == BoostType::Bomb) {
        // Goals still count the piece and its cell still loses a layer; it earns no points.
        if (Item* item = cell->item) item->DestroyItem(false, "", false);
    } else if (board && boost == BoostType::Random_color) {
        pw::Random& random = world().engine().random();
        for (int dr = -1; dr <= 1; ++dr)
            for (int dc = -1; dc <= 1; ++dc) {
                // Past the border the nearest border cell stands in, so an edge cell's area is
                // smaller, never shifted.
                const int col = std::clamp(cell->col + dc, 0, board->maxCols - 1);
                const int row = std::clamp(cell->row + dr, 0, board->maxRows - 1);
                Square* near = board->GetSquare(col, row);
                // Any of the four colours, the old one included; a piece already recoloured
                // may be drawn again.
                if (near && near->item && near->item->currentType == ItemsTypes::NONE)
                    near->item->SetColor(random.Range(0, kColors));
            }
    }
    StartCoroutine(FinishCor());
}

pw::Task BoostAnimation::FinishCor() {
    co_await Wait(kCascadeDelay);
    // The board blocked drags for the boost; the cascade clears the block when it ends.
    if (Square* cell = square.get(); cell && cell->board) cell->board->FindMatches();
    if (SoundBase::Instance) SoundBase::Instance->PlayOneShot("explosion");
    world().Destroy(gameObject());
}

void BoostAnimation::OnAnimationEvent(std::string_view name) {
    constexpr std::string_view kFinished = "OnFinished ";
    if (name == "ShowEffect") {
        ShowEffect();
    } else if (name.starts_with(kFinished)) {
        if (auto boost = ParseBoostType(name.substr(kFinished.size()))) {
            OnFinished(*boost);
        } else {
            pw::Log::Error("boost effect \"" + gameObject()->name + "\": no boost named in \"" + std::string(name) + "\"");
            OnFinished(NamedBoost(*gameObject()));
        }
    }
}
