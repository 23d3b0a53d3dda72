// The piece's part of the cascade: the logical fall, the fall motion, the diagonal slide,
// and destruction with its effects. The cascade driver (Cascade.cpp) decides when each runs.

#include "board/Item.h"

#include "board/Board.h"
#include "board/ItemAnimEvents.h"
#include "board/Square.h"
#include "platform/Animation.h"
#include "platform/Engine.h"
#include "platform/Sprite.h"
#include "sound/SoundBase.h"

namespace {

constexpr float kPieceDepth = -0.2f;  // pieces are drawn in front of their cells
constexpr float kFallSpeed = 10;      // units per second at the start of a fall
constexpr float kFallAcceleration = 0.2f;  // added to the speed every physics step

void PlayRandom(pw::Engine& engine, const std::vector<std::string>& clips) {
    if (!SoundBase::Instance || clips.empty()) return;
    SoundBase::Instance->PlayOneShot(clips[static_cast<size_t>(engine.random().Range(0, static_cast<int>(clips.size())))]);
}

void SetPointerCollider(pw::GameObject& object, bool on) {
    if (auto* collider = object.GetComponent<pw::BoxCollider2D>()) collider->enabled = on;
}

// A short-lived effect from a template, when the game ships one.
void SpawnEffect(pw::World& world, const char* path, pw::Vec3 at, float lifetime) {
    if (!world.engine().resources().Json(path)) return;
    if (pw::GameObject* effect = world.Instantiate(path)) {
        effect->SetPosition(at);
        world.Destroy(effect, lifetime);
    }
}

}  // namespace

void Item::CheckNeedToFall(Square* target) {
    target->item = this;
    if (square && square->item == this) square->item = nullptr;
    square = target;
    if (board) ++board->fallMoves;
}

void Item::StartFalling() {
    if (falling || !square) return;
    const pw::Vec3 cell = square->gameObject()->localPosition;
    if ((cell - gameObject()->localPosition).Length() > 0.5f) {
        StartCoroutine(FallingCor(square, true));
        return;
    }
    // Most pieces of a cascade step are already home: land them as the fall motion would,
    // without a step sequence for each.
    if (board) board->timeCombo = 3;
    gameObject()->localPosition = cell + pw::Vec3(0, 0, kPieceDepth);
    justCreatedItem = false;
}

pw::Task Item::FallingCor(Square* target, bool animate) {
    if (board) board->timeCombo = 3;
    falling = true;
    pw::GameObject* self = gameObject();
    const pw::Clock& clock = world().engine().clock();
    const double t0 = clock.time;
    const pw::Vec3 p0 = self->localPosition;
    const pw::Vec3 cell = target->gameObject()->localPosition;
    const pw::Vec3 rest = cell + pw::Vec3(0, 0, kPieceDepth);
    const float d = (cell - p0).Length();
    if (d > 0.5f) {
        float v = kFallSpeed;
        float f = 0;
        do {
            v += kFallAcceleration;
            f = static_cast<float>(clock.time - t0) * v / d;
            self->localPosition = pw::Lerp(p0, rest, pw::Clamp01(f));
            co_await NextPhysicsStep();
        } while (f < 1);
    }
    self->localPosition = rest;
    if (d > 0.5f && animate) {
        if (anim) anim->SetTrigger("stop");
        if (SoundBase::Instance) PlayRandom(world().engine(), SoundBase::Instance->drop);
    }
    falling = false;
    justCreatedItem = false;
}

bool Item::GetNearEmptySquares() {
    const Board* owner = board;
    if (!owner || !square) return false;
    bool slid = false;
    auto trySlide = [&](int dc) {
        const int col = square->col, row = square->row;
        if (row >= owner->maxRows - 1 || col + dc < 0 || col + dc >= owner->maxCols) return;
        Square* t = owner->GetSquare(col + dc, row + 1);
        if (!t || !t->CanGoInto() || t->item || falling) return;
        CheckNeedToFall(t);
        StartFalling();
        slid = true;
    };
    // Down-right first; a piece that slid is falling, so the second try cannot move it again.
    trySlide(+1);
    trySlide(-1);
    return slid;
}

void Item::DestroyItem(bool showScore, const std::string& anim_name, bool explEffect) {
    (void)anim_name;
    pw::GameObject* self = gameObject();
    if (destroying || !self || self->destroyed()) return;
    destroying = true;
    if (square && square->item == this) square->item = nullptr;
    SetPointerCollider(*self, false);
    StartCoroutine(DestroyCor(showScore, explEffect));
}

pw::Task Item::DestroyCor(bool showScore, bool explEffect) {
    Board* owner = board;
    pw::World& w = world();
    pw::GameObject* self = gameObject();
    // An effect may turn the piece plain while it goes; only a piece that began plain waits
    // for an explosion's end.
    const ItemsTypes kind = currentType;

    switch (kind) {
        case ItemsTypes::VERTICAL_STRIPPED:
        case ItemsTypes::HORIZONTAL_STRIPPED:
            if (anim) anim->SetTrigger("destroy");
            break;
        case ItemsTypes::PACKAGE:
            if (anim) anim->SetTrigger("destroy");
            co_await Wait(0.1);
            SpawnEffect(w, "Prefabs/Effects/Firework", self->Position(), 1);
            break;
        case ItemsTypes::BOMB:
        case ItemsTypes::INGREDIENT:
            break;
        case ItemsTypes::NONE:
            if (anim) anim->SetTrigger("destroy");
            if (pw::GameObject* expl = owner ? owner->GetExplFromPool() : nullptr) {
                if (auto* events = expl->GetComponent<ItemAnimEvents>()) events->item = this;
                expl->localScale = {0.5f, 0.5f, 1};
                expl->SetPosition(self->Position());
                if (auto* a = expl->GetComponent<pw::Animator>()) a->SetInteger("color", COLOR);
                if (SoundBase::Instance) PlayRandom(w.engine(), SoundBase::Instance->destroy);
            }
            if (explEffect) SpawnEffect(w, "Prefabs/Effects/Replace", self->Position(), 1);
            break;
    }

    if (owner && owner->limitType == LIMIT::TIME) {
        if (pw::GameObject* bonus = self->Find("5sec")) {
            SettleTransform();  // the bonus leaves from where the breathing piece shows it
            pw::Vec3 at = bonus->Position();
            bonus->SetParent(self->parent());
            bonus->SetPosition(at);
            if (auto* a = bonus->GetComponent<pw::Animation>()) a->Play("5secfly");
            w.Destroy(bonus, 1);
            owner->AddTimeBonus(5);
        }
    }

    if (showScore && owner) {
        owner->timeCombo = 5;
        owner->PopupScore(owner->scoreForItem, self->Position(), COLOR);
    }
    if (owner) owner->CheckCollectedTarget(self);

    if (kind == ItemsTypes::NONE)
        while (!animationFinished) co_await NextPhysicsStep();

    if (square) square->DestroyBlock();
    FireSpecialEffect();

    if (nextType != ItemsTypes::NONE && square) {
        if (Item* born = square->GenItem(true)) {
            born->nextType = nextType;
            born->SetColor(COLOR);
            born->ChangeType();
        }
    }

    w.Destroy(self);
}

void Item::SmoothDestroy() { StartCoroutine(SmoothDestroyCor()); }

pw::Task Item::SmoothDestroyCor() {
    if (board) board->timeCombo = 3;
    if (square && square->item == this) square->item = nullptr;
    SetPointerCollider(*gameObject(), false);
    if (anim) anim->SetTrigger("disAppear");
    co_await Wait(1);
    world().Destroy(gameObject());
}
