// The level's goals: what the board destroyed counts toward them, a copy of its picture flies
// to the icon of each goal that counted it, and the level ends when they are all done.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "board/Item.h"
#include "level/LevelManager.h"
#include "online/SoidBlockControl.h"
#include "platform/Engine.h"
#include "platform/Sprite.h"
#include "platform/UILayout.h"
#include "platform/Widgets.h"
#include "sound/SoundBase.h"

namespace {

// The multiplier display's place on the field, where solid boxes fly.
constexpr pw::Vec3 kMultiplierDisplay{1.2f, 4.7f, 0};

float Linear(float t, float t0, float v0, float t1, float v1) {
    if (t <= t0) return v0;
    if (t >= t1) return v1;
    return v0 + (v1 - v0) * (t - t0) / (t1 - t0);
}

// A landed flight repeats the end-of-level decision the cascade left to it.
void Landed(LevelManager& level) {
    if (level.gameStatus() == GameState::Playing && !level.IsIngredientFalling()) level.CheckWinLose();
    level.ingredientFly = false;
}

// The goal flight: x reaches the icon in 0.4, y in 0.5 after a random hop, at a random speed.
pw::Task StartAnimateIngredient(LevelManager& level, pw::ObjectRef item, pw::Vec3 pos) {
    level.ingredientFly = true;
    pw::Engine& engine = level.world().engine();
    const pw::Vec3 from = item ? item->localPosition : pos;
    const float hop = from.y + engine.random().Range(-2.0f, 0.5f);
    const float speed = engine.random().Range(0.4f, 0.6f);
    const double start = engine.clock().time;
    float previous = 0;
    while (previous < 0.5f) {
        co_await level.NextPhysicsStep();
        const float d = static_cast<float>(engine.clock().time - start) * speed;
        previous = d;
        pw::GameObject* picture = item.get();
        if (!picture) continue;
        const float y = d < 0.2f ? Linear(d, 0, from.y, 0.2f, hop) : Linear(d, 0.2f, hop, 0.5f, pos.y);
        picture->localPosition = {Linear(d, 0, from.x, 0.4f, pos.x), y, 0};
        picture->localRotation += engine.clock().deltaTime * 1000;
    }
    if (pw::GameObject* picture = item.get()) level.world().Destroy(picture);
    Landed(level);
}

// A solid box's product shrinks into the multiplier display, which then shows the multiplier.
void StartAnimateIngredientForproducr(LevelManager& level, pw::ObjectRef item) {
    level.ingredientFly = true;
    pw::GameObject* picture = item.get();
    if (!picture) {
        Landed(level);
        return;
    }
    pw::Tweens& tweens = level.world().tweens();
    pw::TweenSettings shrink;
    shrink.property = pw::TweenProperty::LocalScale;
    shrink.to = {0, 0, 0};
    shrink.duration = 0.5f;
    shrink.ease = pw::Ease::Linear;
    tweens.Start(picture, shrink);
    LevelManager* owner = &level;
    tweens.Start(picture, {pw::TweenProperty::LocalPosition, kMultiplierDisplay, 0.6f, 0, pw::Ease::OutBack, false,
                           [owner, item] {
                               // The controller outlives the world's tweens only while it is THIS.
                               if (LevelManager::THIS != owner) return;
                               if (pw::Text* t = owner->numberTarget.get()) t->text = "X" + std::to_string(owner->myProduct);
                               if (pw::GameObject* p = item.get()) owner->world().Destroy(p);
                               Landed(*owner);
                           }});
}

// A copy of the destroyed object's picture, drawn over the field at `scale` times the field's
// own scale (not the piece's, which its destroy animation may have shrunk already).
pw::GameObject* FlyingPicture(LevelManager& level, pw::GameObject& obj, float scale) {
    const pw::SpriteRenderer* shown = obj.GetComponent<pw::SpriteRenderer>();
    if (const Item* piece = obj.GetComponent<Item>(); piece && piece->sprRenderer) shown = piece->sprRenderer;
    for (size_t i = 0; !shown && i < obj.ChildCount(); ++i)
        if (const pw::GameObject* child = obj.Child(i)) shown = child->GetComponent<pw::SpriteRenderer>();
    if (!shown) return nullptr;
    pw::GameObject* picture = level.world().CreateObject("TargetFly");
    auto* sprite = picture->AddComponent<pw::SpriteRenderer>();
    sprite->picture = shown->picture;
    sprite->layer = pw::SortingLayer::Foreground;
    sprite->order = 1;
    picture->localPosition = obj.Position();
    pw::Vec2 field{1, 1};
    if (pw::GameObject* f = level.GameField.get()) field = f->LossyScale();
    picture->localScale = {scale * field.x, scale * field.y, 1};
    return picture;
}

// Where a flight to this goal lands: its icon's centre in world units.
std::optional<pw::Vec3> IconPosition(LevelManager& level, const TargetObject& goal) {
    std::shared_ptr<pw::GameObject> held = goal.guiObj.lock();
    pw::GameObject* icon = pw::ObjectRef(held.get()).get();
    if (!icon || !icon->activeInHierarchy()) return std::nullopt;
    pw::Engine& engine = level.world().engine();
    pw::Vec3 p = engine.ScreenToWorld(pw::UILayout::RectOf(*icon, engine.ScreenSize()).centre);
    p.z = 0;
    return p;
}

}  // namespace

void LevelManager::CheckCollectedTarget(pw::GameObject* obj) {
    if (!obj) return;
    const Item* piece = obj->GetComponent<Item>();
    GoalOffer offer;
    offer.piece = piece != nullptr;
    if (piece) {
        offer.color = piece->COLOR;
        if (piece->sprRenderer) offer.picture = piece->sprRenderer->picture;
    }
    offer.blockLayer = obj->name == "Block(Clone)";
    offer.solidBox = obj->name == "SolidBlock(Clone)";
    offer.score = Score;
    for (TargetObject& t : targetObject) {
        if (t.Done() || !t.SetOff(offer, 1)) continue;
        // A goal the player can watch count down says when it is reached.
        if (t.Done() && t.type != Target::SCORE && SoundBase::Instance) SoundBase::Instance->PlayOneShot("targetDone");
        if (offer.solidBox) {
            // The box raises the multiplier after this; at the cap of 8 it no longer rises.
            if (myProduct >= 1 && myProduct <= 7) {
                if (SoundBase::Instance) SoundBase::Instance->PlayOneShot("combo");
                PopMultiplierBadge(myProduct + 1);
            }
            // The picture carries the raised multiplier to the display, which shows it on landing.
            productShown = std::min(myProduct + 1, 8);
            if (pw::GameObject* picture = FlyingPicture(*this, *obj, 0.8f)) {
                // The product the box turns into is the service's picture once it has arrived.
                if (const online::SoidBlockControl* content = online::SoidBlockControl::sb)
                    if (auto* sprite = picture->GetComponent<pw::SpriteRenderer>()) sprite->picture = content->productPre.picture;
                const pw::Vec3 full = picture->localScale;
                picture->localScale = {0, 0, 1};
                ingredientFly = true;
                // The product grows in place, then the multiplier's window opens and it flies.
                world().tweens().Start(picture, {pw::TweenProperty::LocalScale, full, 0.5f, 0, pw::Ease::OutBack,
                                                 false, [this, ref = pw::ObjectRef(picture)] {
                                                     if (LevelManager::THIS != this) return;
                                                     StartComboWindow();
                                                     StartAnimateIngredientForproducr(*this, ref);
                                                 }});
            }
            continue;
        }
        std::optional<pw::Vec3> pos = IconPosition(*this, t);
        if (!pos) continue;
        if (pw::GameObject* picture = FlyingPicture(*this, *obj, 0.5f))
            StartCoroutine(StartAnimateIngredient(*this, pw::ObjectRef(picture), *pos));
    }
}

bool LevelManager::AllTargetsDone() const {
    for (const TargetObject& t : targetObject)
        if (!t.Done()) return false;
    return true;
}
