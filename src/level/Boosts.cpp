// The boosts the player owns: arming and spending the in-level ones, the tap boosts' effects
// on the board, and the pre-level ones that turn pieces special on the first board.

#include <algorithm>
#include <string>
#include <string_view>

#include "board/Item.h"
#include "board/Square.h"
#include "core/ItemsTypes.h"
#include "core/SaveKeys.h"
#include "level/BoostAnimation.h"
#include "level/LevelManager.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Sprite.h"
#include "platform/World.h"
#include "sound/SoundBase.h"

namespace {

// What a bought extra gives, moves or time: the same as the board's bonus pieces, five on
// the limit and five seconds on the clock, which the limit follows on every level.
constexpr int kExtraBonus = 5;
// The tap boosts' effects, whose own animation times what the boost does.
constexpr const char* kBombEffect = "Prefabs/Effects/bomb";
constexpr const char* kColourEffect = "Prefabs/Effects/random_color_item";
constexpr int kEffectOrder = 4;  // over the pieces and their explosions

void Play(const char* clip) {
    if (SoundBase::Instance) SoundBase::Instance->PlayOneShot(clip);
}

void ShowLock(pw::GameObject* button, bool locked) {
    if (!button) return;
    if (pw::GameObject* lock = button->Find("Lock")) lock->SetActive(locked);
    if (pw::GameObject* indicator = button->Find("Indicator")) indicator->SetActive(!locked);
}

}  // namespace

int LevelManager::BoostCount(BoostType boost) const {
    return world().engine().settings().GetInt(SaveKeys::BoostCount(boost), 0);
}

void LevelManager::SpendBoost(BoostType boost) {
    pw::StoredSettings& store = world().engine().settings();
    const int owned = BoostCount(boost);
    // A count already at 0 (another copy of the game spent the last one) stays at 0.
    store.SetInt(SaveKeys::BoostCount(boost), std::max(0, owned - 1));
    if (boost == BoostType::ExtraMoves || boost == BoostType::ExtraTime) AddTimeBonus(kExtraBonus);
    Play("boostSpent");
}

void LevelManager::SetActivatedBoost(BoostType boost, pw::GameObject* button) {
    if (boost == BoostType::None) {
        if (ActivatedBoost != BoostType::None && GameStatus == GameState::Playing) SpendBoost(ActivatedBoost);
        UnLockBoosts();
    }
    ActivatedBoost = boost;
    activatedBoostButton = pw::ObjectRef(boost == BoostType::None ? nullptr : button);
    if (boost == BoostType::None) return;
    LockBoosts();
    // The extras are spent as they are armed; they change nothing else.
    if (boost == BoostType::ExtraMoves || boost == BoostType::ExtraTime) SetActivatedBoost(BoostType::None);
    else Play("boostArmed");
}

void LevelManager::DisarmBoost() {
    ActivatedBoost = BoostType::None;
    activatedBoostButton = pw::ObjectRef();
    UnLockBoosts();
}

void LevelManager::LockBoosts() {
    pw::GameObject* armed = activatedBoostButton.get();
    for (const pw::ObjectRef& ref : InGameBoosts)
        if (pw::GameObject* button = ref.get(); button && button != armed) ShowLock(button, true);
}

void LevelManager::UnLockBoosts() {
    for (const pw::ObjectRef& ref : InGameBoosts) ShowLock(ref.get(), false);
}

void LevelManager::BoardFilled() {
    const bool selected = BoostPackage > 0 || BoostStriped > 0 || BoostColorfullBomb > 0;
    if (selected && !preBoostsWaiting) StartCoroutine(PreBoostsCor());
    OnLevelLoaded.Fire();
}

pw::Task LevelManager::PreBoostsCor() {
    // The fill announces itself before its pieces exist; they are turned once it has ended
    // (the drag block clears), so their own start cannot overwrite the new kinds.
    preBoostsWaiting = true;
    co_await NextPhysicsStep();
    while (dragBlocked) co_await NextPhysicsStep();
    preBoostsWaiting = false;
    SetPreBoosts();
}

void LevelManager::SetPreBoosts() {
    struct PreBoost {
        int* amount;
        BoostType boost;
    };
    const PreBoost order[] = {{&BoostPackage, BoostType::Packages},
                              {&BoostColorfullBomb, BoostType::Colorful_bomb},
                              {&BoostStriped, BoostType::Stripes}};
    pw::Random& random = world().engine().random();
    for (const PreBoost& pre : order) {
        if (*pre.amount <= 0) continue;
        const int amount = *pre.amount;
        *pre.amount = 0;
        SpendBoost(pre.boost);
        // A board without a plain piece would read as won to the random pick.
        const std::vector<Item*> pieces = Pieces();
        if (std::none_of(pieces.begin(), pieces.end(), [](const Item* i) { return i->currentType == ItemsTypes::NONE; }))
            continue;
        for (Item* item : GetRandomItems(amount)) {
            if (pre.boost == BoostType::Packages) item->nextType = ItemsTypes::PACKAGE;
            else if (pre.boost == BoostType::Colorful_bomb) item->nextType = ItemsTypes::BOMB;
            else item->nextType = static_cast<ItemsTypes>(random.Range(1, 3));
            item->boost = true;
            item->ChangeType();
        }
    }
}

bool LevelManager::TapBoost(Item* item) {
    if (!item || !item->square || DragBlocked() || GameStatus != GameState::Playing) return false;
    const ItemsTypes kind = item->currentType;
    const BoostType armed = ActivatedBoost;
    const char* effectPath = nullptr;
    if (armed == BoostType::Bomb && kind != ItemsTypes::BOMB && kind != ItemsTypes::INGREDIENT) {
        Play("bomb");
        effectPath = kBombEffect;
    } else if (armed == BoostType::Random_color && kind != ItemsTypes::BOMB) {
        Play("colorChange");
        effectPath = kColourEffect;
    } else {
        return false;
    }
    dragBlocked = true;
    pw::World& w = world();
    pw::GameObject* effect = w.engine().resources().Json(effectPath) ? w.Instantiate(effectPath) : nullptr;
    // Without its template the boost still acts, at once and unseen, so the board never stays blocked.
    if (!effect) {
        pw::Log::Error(std::string("no boost effect template ") + effectPath);
        const std::string_view path = effectPath;
        effect = w.CreateObject(std::string(path.substr(path.rfind('/') + 1)));
    }
    pw::GameObject* piece = item->gameObject();
    effect->SetPosition(piece->Position());
    effect->localRotation = piece->localRotation;
    if (auto* sprite = effect->GetComponent<pw::SpriteRenderer>()) sprite->order = kEffectOrder;
    auto* boostAnimation = effect->GetComponent<BoostAnimation>();
    if (!boostAnimation) boostAnimation = effect->AddComponent<BoostAnimation>();
    boostAnimation->square = pw::Ref<Square>(item->square);
    SetActivatedBoost(BoostType::None);
    return true;
}
