/*
 * Drives a boost button whose press depends on the level state and on what is already armed or
 * selected. Start hooks the press to ActivateBoost, which reports it as a move during play and
 * then disarms, unselects, opens the shop, selects or arms, testing in that order. Amounts for
 * pre-level boosts go into LevelManager, while the owned count is read from the settings store.
 * LateUpdate brings the count and the plus sign in line with that store.
 */
#include "ui/BoostIcon.h"

#include "core/SaveKeys.h"
#include "level/LevelManager.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Prefab.h"
#include "platform/Widgets.h"
#include "sound/SoundBase.h"
#include "ui/BoostShop.h"

namespace {
// How many pieces a selected pre-level boost turns special on the first board.
constexpr int kPrePackages = 5, kPreStripes = 5, kPreColorBombs = 1;

void SetShown(pw::GameObject* o, bool shown) {
    if (o) o->SetActive(shown);
}
}  // namespace

void BoostIcon::Configure(const nlohmann::json& f, pw::LoadContext& ctx) {
    const std::string name = pw::Fields::String(f, "type", "None");
    if (auto boost = ParseBoostType(name)) type = *boost;
    else ctx.Fail("BoostIcon: \"" + name + "\" is not a boost");
}

void BoostIcon::Start() {
    if (auto* button = gameObject()->GetComponent<pw::Button>()) button->onClick.push_back([this] { ActivateBoost(); });
}

void BoostIcon::OnEnable() {
    // The play menu opens on the map with no selection of the last level showing.
    if (LevelManager* lm = LevelManager::THIS; lm && lm->gameStatus() == GameState::Map)
        SetShown(Child("Indicator/Image/Check"), false);
}

pw::GameObject* BoostIcon::Child(const char* path) const { return gameObject()->Find(path); }

int BoostIcon::BoostCount() const {
    return world().engine().settings().GetInt(SaveKeys::BoostCount(type), 0);
}

void BoostIcon::LateUpdate() {
    // Recorded before the early return below, so frames without a redraw count too; ActivateBoost
    // compares it with the clock to fill betweenFrames.
    lastFrameDone = world().engine().clock().frameCount;
    const uint64_t changes = world().engine().settings().changes();
    if (shown && changes == shownChanges && check == shownCheck) return;
    shown = true;
    shownChanges = changes;
    shownCheck = check;
    const int owned = BoostCount();
    // shownCount starts at -1, so the text is written on the first pass even when the player owns
    // 0.
    if (owned != shownCount)
        if (pw::GameObject* o = Child("Indicator/Image/Count"))
            if (auto* text = o->GetComponent<pw::Text>()) text->text = std::to_string(owned);
    shownCount = owned;
    // The plus is left alone while the boost is selected. Unselecting makes check differ from
    // shownCheck, which brings the next pass here to set it again.
    if (!check) ShowPlus(owned < 1);
}

void BoostIcon::ActivateBoost() {
    LevelManager* lm = LevelManager::THIS;
    if (!lm) return;
    // The press is reported while the old state still stands; the tests below then handle the same
    // press.
    if (lm->gameStatus() == GameState::Playing) {
        PlayerMove press;
        press.kind = PlayerMove::Kind::Boost;
        press.boost = type;
        press.betweenFrames = lastFrameDone == world().engine().clock().frameCount;
        lm->PlayerMoved(press);
    }
    // Without the second test a button of type None would match an ActivatedBoost of None.
    if (lm->ActivatedBoost == type && type != BoostType::None) {
        lm->DisarmBoost();
        return;
    }
    // Unselecting comes before the lock and stock tests, so a selection can be taken back when a
    // new one would be refused.
    if (check) {
        if (type == BoostType::Packages) lm->BoostPackage = 0;
        else if (type == BoostType::Stripes) lm->BoostStriped = 0;
        else if (type == BoostType::Colorful_bomb) lm->BoostColorfullBomb = 0;
        UnCheck();
        return;
    }
    const GameState state = lm->gameStatus();
    if (IsLocked() || (state != GameState::Map && state != GameState::Playing)) return;
    if (BoostCount() < 1) {
        OpenBoostShop(type);
        return;
    }
    // The three pre-level kinds store an amount and mark the button; the others are armed with
    // this button's object, unless dragging is blocked. The owned count is not lowered here.
    switch (type) {
        case BoostType::Packages: lm->BoostPackage = kPrePackages; Check(); break;
        case BoostType::Stripes: lm->BoostStriped = kPreStripes; Check(); break;
        case BoostType::Colorful_bomb: lm->BoostColorfullBomb = kPreColorBombs; Check(); break;
        default:
            if (!lm->DragBlocked()) lm->SetActivatedBoost(type, gameObject());
            break;
    }
}

// Zeroes all three pre-level amounts whatever this button's type, but clears the mark of this
// button alone.
void BoostIcon::InitBoost() {
    UnCheck();
    if (LevelManager* lm = LevelManager::THIS) lm->BoostPackage = lm->BoostStriped = lm->BoostColorfullBomb = 0;
}

void BoostIcon::Check() {
    check = true;
    SetShown(Child("Indicator/Image/Check"), true);
    SetShown(Child("Indicator/Image/Count"), false);
}

void BoostIcon::UnCheck() {
    check = false;
    SetShown(Child("Indicator/Image/Check"), false);
    SetShown(Child("Indicator/Image/Count"), true);
}

void BoostIcon::LockBoost() {
    SetShown(Child("Lock"), true);
    SetShown(Child("Indicator"), false);
}

void BoostIcon::UnLockBoost() {
    SetShown(Child("Lock"), false);
    SetShown(Child("Indicator"), true);
}

// Reads the lock's own active flag; a button without a "Lock" child counts as unlocked.
bool BoostIcon::IsLocked() const {
    const pw::GameObject* lock = Child("Lock");
    return lock && lock->activeSelf();
}

void BoostIcon::OpenBoostShop(BoostType boost) {
    if (SoundBase::Instance) SoundBase::Instance->PlayOneShot(SoundBase::Instance->click);
    pw::GameObject* shop = world().FindPath("CanvasGlobal/BoostShop");
    if (!shop) {
        pw::Log::Info(std::string("no boost shop to sell ") + ToString(boost));
        return;
    }
    // SetBoost shows the panel itself, and only for a kind on sale, so it is not activated here as
    // well.
    if (auto* offer = shop->GetComponent<BoostShop>()) offer->SetBoost(boost);
    else shop->SetActive(true);
}

void BoostIcon::ShowPlus(bool show) { SetShown(Child("Indicator/Plus"), show); }
