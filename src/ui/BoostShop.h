#pragma once
// The boost shop panel "BoostShop": three packs of one boost kind, each a count for a gem
// price. A boost button with none left opens it through `SetBoost`; a pack bought adds its
// count to the boosts held and closes the panel; too few gems open "GemsShop" and leave it
// open.

#include <array>
#include <string>
#include <vector>

#include "core/BoostType.h"
#include "platform/GameObject.h"

namespace pw {
class Image;
class Text;
}  // namespace pw

struct BoostProduct {
    std::string icon;         // a picture in resources/art
    std::string description;
    std::array<int, 3> count{};
    std::array<int, 3> GemPrices{};
};

class BoostShop : public pw::Component {
public:
    // By BoostType value; an entry with no packs (all counts 0) is a kind not on sale.
    std::vector<BoostProduct> boostProducts;
    BoostType boostType = BoostType::None;

    void Configure(const nlohmann::json& fields, pw::LoadContext& ctx) override;
    void Start() override;

    // Fills the panel for `boost` and shows it; a kind not on sale is logged and not shown.
    void SetBoost(BoostType boost);
    // Buys pack 1, 2 or 3 of the kind on offer.
    void BuyBoost(int pack);
    // The entry of a kind, or null when it is not on sale.
    const BoostProduct* Product(BoostType boost) const;

private:
    pw::Ref<pw::Image> icon;
    pw::Ref<pw::Text> description;
};
