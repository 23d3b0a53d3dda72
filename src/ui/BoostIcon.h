#pragma once
// One boost button of the level screen: shows how many of its boost the player owns, arms
// or disarms the in-level boosts, selects the pre-level ones, and sends a player who owns
// none to the shop. Locking is the level controller's (it locks every button but the armed
// one); a button is locked while its "Lock" child is shown.

#include "core/BoostType.h"
#include "platform/GameObject.h"

class BoostIcon : public pw::Component {
public:
    BoostType type = BoostType::None;
    bool check = false;  // a pre-level boost is selected

    void Configure(const nlohmann::json& fields, pw::LoadContext& ctx) override;
    void Start() override;
    void OnEnable() override;
    void LateUpdate() override;

    // The button's press.
    void ActivateBoost();
    void InitBoost();
    void Check();
    void UnCheck();
    void LockBoost();
    void UnLockBoost();
    bool IsLocked() const;
    int BoostCount() const;
    void OpenBoostShop(BoostType boost);
    void ShowPlus(bool show);

private:
    pw::GameObject* Child(const char* path) const;
    int shownCount = -1;
    // The store's change count and the selection when the count and plus were last set: the
    // count can only move with the store, the plus only with the count or the selection.
    uint64_t shownChanges = 0;
    bool shownCheck = false;
    bool shown = false;
    // The last frame this button saw to its end: a click in a later frame came from the
    // pointer during that frame, a click in this one from a script between frames.
    uint64_t lastFrameDone = 0;
};
