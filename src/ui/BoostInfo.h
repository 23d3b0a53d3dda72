#pragma once
// The boost information panel "BoostInfo" on the global canvas: one boost at a time, its
// name, its picture and what it does, with arrows through the others. A panel's info button
// opens it on the boost that panel is about (the boost shop's kind on offer, the play menu's
// first pre-level boost).

#include <string>
#include <vector>

#include "core/BoostType.h"
#include "platform/GameObject.h"

namespace pw {
class World;
}

class BoostInfo : public pw::Component {
public:
    struct Entry {
        BoostType type = BoostType::None;
        std::string name;
        std::string icon;  // a picture in resources/art
        std::string text;  // what it does, in a line or two
    };
    std::vector<Entry> boosts;

    void Configure(const nlohmann::json& fields, pw::LoadContext& ctx) override;
    void Start() override;

    // Shows the entry of `kind`; a kind without one keeps the entry shown before.
    void SetBoost(BoostType kind);
    // Moves through the entries, `by` steps, round from the last to the first.
    void Step(int by);
    BoostType shown() const;

    // Opens the scene's "CanvasGlobal/BoostInfo" on `kind`; null (and logged) without one.
    static BoostInfo* Open(pw::World& world, BoostType kind);

private:
    void Show();
    size_t current = 0;
};
