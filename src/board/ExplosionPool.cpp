// The pooled piece explosions: made once per board, lent to a destroyed piece
// for a second, then hidden again, so a long cascade creates no effect objects.

#include "board/Board.h"
#include "board/ItemAnimEvents.h"
#include "platform/Animation.h"
#include "platform/Engine.h"
#include "platform/Sprite.h"

namespace {
constexpr int kPoolSize = 20;
constexpr int kIdleColor = 10;  // the animator's "color" while the effect rests
}  // namespace

pw::GameObject* Board::GetExplFromPool() {
    if (!itemExplPoolMade) {
        itemExplPoolMade = true;
        itemExplPool.reserve(kPoolSize);
        for (int i = 0; i < kPoolSize; ++i) {
            pw::GameObject* effect = world().Instantiate(itemExplPrefab);
            if (!effect) break;
            effect->SetPosition(gameObject()->Position());
            if (auto* sprite = effect->GetComponent<pw::SpriteRenderer>()) sprite->visible = false;
            if (auto* a = effect->GetComponent<pw::Animator>()) a->SetInteger("color", kIdleColor);
            // A resting effect sleeps, so twenty idle animators cost nothing per frame.
            effect->SetActive(false);
            itemExplPool.emplace_back(effect);
        }
    }
    for (const pw::ObjectRef& ref : itemExplPool) {
        pw::GameObject* effect = ref.get();
        if (!effect) continue;
        auto* sprite = effect->GetComponent<pw::SpriteRenderer>();
        if (!sprite || sprite->visible) continue;
        sprite->visible = true;
        effect->SetActive(true);
        StartCoroutine(HideDelayed(ref));
        return effect;
    }
    return nullptr;
}

pw::Task Board::HideDelayed(pw::ObjectRef effect) {
    co_await Wait(1);
    pw::GameObject* e = effect.get();
    if (!e) co_return;
    if (auto* a = e->GetComponent<pw::Animator>()) {
        a->SetTrigger("stop");
        a->SetInteger("color", kIdleColor);
    }
    if (auto* events = e->GetComponent<ItemAnimEvents>()) events->item = {};
    if (auto* sprite = e->GetComponent<pw::SpriteRenderer>()) sprite->visible = false;
    // The animator takes the "stop" it was just given when the effect is next lent out.
    e->SetActive(false);
}
