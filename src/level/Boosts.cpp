// The boosts the player owns: arming and spending the in-level ones, the tap boosts' effects
// on the board, and the pre-level ones that turn pieces special on the first board.

#include <algorithm>

#include "board/Item.h"
#include "board/Square.h"
#include "core/ItemsTypes.h"
#include "core/SaveKeys.h"
#include "level/LevelManager.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "sound/SoundBase.h"

namespace {

// What a bought extra gives, moves or time: the same as the board's bonus pieces, five on
// the limit and five seconds on the clock, which the limit follows on every level.
constexpr int kExtraBonus = 5;
// The tap boost's effect goes off this long after the tap, then the cascade starts.
constexpr double kBoostEffectDelay = 0.4;
constexpr double kCascadeDelay = 0.1;
constexpr int kColors = 4;

void Play(const char* clip) {
    if (SoundBase::Instance) SoundBase::Instance->PlayOneShot(clip);
}

// A short-lived burst from a template, when the game ships one.
void Burst(pw::World& world, const char* path, pw::Vec3 at, float lifetime) {
    if (!world.engine().resources().Json(path)) return;
    if (pw::GameObject* effect = world.Instantiate(path)) {
        effect->SetPosition(at);
        world.Destroy(effect, lifetime);
    }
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
    if (armed == BoostType::Bomb && kind != ItemsTypes::BOMB && kind != ItemsTypes::INGREDIENT) {
        Play("bomb");
    } else if (armed == BoostType::Random_color && kind != ItemsTypes::BOMB) {
        Play("colorChange");
    } else {
        return false;
    }
    dragBlocked = true;
    SetActivatedBoost(BoostType::None);
    StartCoroutine(BoostEffectCor(armed, pw::Ref<Square>(item->square)));
    return true;
}

pw::Task LevelManager::BoostEffectCor(BoostType boost, pw::Ref<Square> square) {
    co_await Wait(kBoostEffectDelay);
    if (Square* cell = square.get()) {
        // TODO: the effect templates "Prefabs/Effects/bomb" and
        // "Prefabs/Effects/random_color_item", whose own animation times the effect, and the
        // burst tinted by the piece's colour; until then the effect goes off after a fixed
        // delay with a plain burst.
        const pw::Vec3 at = cell->gameObject()->Position();
        Burst(world(), "Prefabs/Effects/Firework", at, 1);
        if (boost == BoostType::Random_color) Burst(world(), "Prefabs/Effects/CircleExpl", at, 0.4f);
        if (boost == BoostType::Bomb) {
            if (Item* item = cell->item) item->DestroyItem(false, "", false);
        } else {
            for (int dr = -1; dr <= 1; ++dr)
                for (int dc = -1; dc <= 1; ++dc) {
                    // Past the border the nearest border cell stands in, so an edge cell's
                    // area is smaller, never shifted.
                    const int col = std::clamp(cell->col + dc, 0, maxCols - 1);
                    const int row = std::clamp(cell->row + dr, 0, maxRows - 1);
                    Square* near = GetSquare(col, row);
                    // Any of the four colours, the old one included; a piece already
                    // recoloured may be drawn again, as the effect has it.
                    if (near && near->item && near->item->currentType == ItemsTypes::NONE)
                        near->item->SetColor(world().engine().random().Range(0, kColors));
                }
        }
    }
    co_await Wait(kCascadeDelay);
    FindMatches();
    Play("explosion");
}
