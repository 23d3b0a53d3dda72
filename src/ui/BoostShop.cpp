/*
 * Sells packs of one boost kind for gems. Configure loads the offers into boostProducts, and
 * Product looks one up by the kind's numeric value, so positions in that list matter. SetBoost
 * remembers the kind in boostType, shows the panel and fills its labels. BuyBoost later looks up
 * the same offer through boostType, takes the gems, hands over the boosts and closes the panel.
 */
#include "ui/BoostShop.h"

#include "platform/Log.h"
#include "platform/Prefab.h"
#include "platform/Widgets.h"
#include "progress/InitScript.h"
#include "sound/SoundBase.h"
#include "ui/GemsShop.h"

namespace {
const std::string kPack = "Image/BuyBoost";

pw::Text* Label(pw::GameObject* panel, const std::string& path) {
    pw::GameObject* o = panel->Find(path);
    return o ? o->GetComponent<pw::Text>() : nullptr;
}
}  // namespace

void BoostShop::Configure(const nlohmann::json& f, pw::LoadContext& ctx) {
    boostProducts.clear();
    const auto list = f.find("boostProducts");
    if (list == f.end()) return;
    if (!list->is_array()) {
        ctx.Fail("BoostShop: boostProducts must be a list");
        return;
    }
    // An entry's place in the list is its BoostType value, so entries must not be dropped or
    // reordered.
    for (const nlohmann::json& entry : *list) {
        BoostProduct product;
        if (!entry.is_object()) {
            ctx.Fail("BoostShop: each of boostProducts must be an object");
            // An empty product holds the place of the bad entry; skipping it would shift each
            // later offer onto the wrong kind. Its counts of 0 make Product treat it as not on
            // sale.
            boostProducts.push_back(product);
            continue;
        }
        product.icon = pw::Fields::String(entry, "icon");
        product.description = pw::Fields::String(entry, "description");
        // Reads a list of exactly three numbers. A missing key or a wrong shape leaves the zeros
        // in place, and a rejected number leaves just its own slot at 0: counts of 3, -1, 10 load
        // as 3, 0, 10.
        auto three = [&](const char* key, std::array<int, 3>& into) {
            const auto found = entry.find(key);
            if (found == entry.end()) return;
            if (!found->is_array() || found->size() != 3) {
                ctx.Fail(std::string("BoostShop: ") + key + " must list three numbers");
                return;
            }
            for (size_t i = 0; i < 3; ++i) {
                const nlohmann::json& n = (*found)[i];
                if (!n.is_number_integer() || n.get<long long>() < 0 || n.get<long long>() > 100000) {
                    ctx.Fail(std::string("BoostShop: ") + key + " holds " + n.dump() + ", not a whole number from 0 to 100000");
                    continue;
                }
                into[i] = n.get<int>();
            }
        };
        three("count", product.count);
        three("GemPrices", product.GemPrices);
        boostProducts.push_back(product);
    }
}

void BoostShop::Start() {
    if (pw::GameObject* o = gameObject()->Find("Image/Icon")) icon = o->GetComponent<pw::Image>();
    description = Label(gameObject(), "Image/Description");
    // Packs are numbered from 1 to match the button names, so pack 2 is "Image/BuyBoost2". Each
    // handler holds its own copy of the number.
    for (int pack = 1; pack <= 3; ++pack)
        OnShopButton(gameObject(), (kPack + std::to_string(pack)).c_str(), [this, pack] { BuyBoost(pack); });
    OnShopButton(gameObject(), "Image/Close", [this] { CloseShopPanel(gameObject()); });
}

// The pointer leads into boostProducts and holds only until that list is changed. One positive
// count is enough to put a kind on sale.
const BoostProduct* BoostShop::Product(BoostType boost) const {
    const int index = static_cast<int>(boost);
    if (index < 0 || index >= static_cast<int>(boostProducts.size())) return nullptr;
    const BoostProduct& p = boostProducts[static_cast<size_t>(index)];
    if (p.count[0] <= 0 && p.count[1] <= 0 && p.count[2] <= 0) return nullptr;
    return &p;
}

// Returns before touching boostType or the panel when there is no offer, so an earlier offer stays
// as it was.
void BoostShop::SetBoost(BoostType boost) {
    const BoostProduct* product = Product(boost);
    if (!product) {
        pw::Log::Error(std::string("the boost shop has nothing to sell for ") + ToString(boost));
        return;
    }
    boostType = boost;
    gameObject()->SetActive(true);
    // The panel's Start finds its labels; a panel shown for the first time has not run it yet.
    if (!icon)
        if (pw::GameObject* o = gameObject()->Find("Image/Icon")) icon = o->GetComponent<pw::Image>();
    if (!description) description = Label(gameObject(), "Image/Description");
    if (pw::Image* image = icon.get()) image->picture = product->icon;
    if (pw::Text* text = description.get()) text->text = product->description;
    // Slot i belongs to pack i + 1: slot 0 fills "Image/BuyBoost1/Count" and
    // "Image/BuyBoost1/Price". Labels the panel lacks are skipped.
    for (size_t i = 0; i < 3; ++i) {
        const std::string pack = kPack + std::to_string(i + 1);
        if (pw::Text* count = Label(gameObject(), pack + "/Count")) count->text = "x" + std::to_string(product->count[i]);
        if (pw::Text* price = Label(gameObject(), pack + "/Price")) price->text = std::to_string(product->GemPrices[i]);
    }
}

void BoostShop::BuyBoost(int pack) {
    if (SoundBase::Instance) SoundBase::Instance->PlayOneShot(SoundBase::Instance->click);
    const BoostProduct* product = Product(boostType);
    InitScript* player = InitScript::Instance;
    // The range test must come before the lookups below, which use pack - 1 as an index into
    // arrays of three.
    if (!product || pack < 1 || pack > 3 || !player) {
        pw::Log::Error("the boost shop cannot sell pack " + std::to_string(pack) + " of " + ToString(boostType));
        return;
    }
    // The numbers come from the offer itself rather than read back from its labels.
    const int price = product->GemPrices[static_cast<size_t>(pack - 1)];
    const int count = product->count[static_cast<size_t>(pack - 1)];
    // Payment comes first: when SpendGems refuses, the method returns before any boost is handed
    // over, and this panel stays open under the gem shop.
    if (!player->SpendGems(price)) {
        GemsShop::Open(world());
        return;
    }
    player->BuyBoost(boostType, price, count);
    CloseShopPanel(gameObject());
}
