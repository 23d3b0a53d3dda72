/*
 * Gathers the online side of the game into one JSON object for a script's dump. ScriptDumpOnline
 * reads the account keys and hearts itself, then adds the inventory, ranking, content and deletion
 * parts from their own functions. Components are found by object name or through static pointers
 * and may be absent, so each is tested before use. A null generally stands for a value that is not
 * known, which keeps it apart from a real 0 or an empty text.
 */
#include "app/ScriptOnline.h"

#include "online/DeleteManager.h"
#include "app/ScriptContent.h"
#include "app/ScriptRanking.h"
#include "online/HeartControl.h"
#include "online/ItemsManager.h"
#include "online/ItemsUseed.h"
#include "online/PopupMsg.h"
#include "online/WebApi.h"
#include "platform/Engine.h"
#include "platform/Widgets.h"
#include "ui/UserControl.h"

namespace {

// True only if the object and its parents are switched on; an empty reference counts as not shown.
bool Shown(const pw::ObjectRef& ref) {
    const pw::GameObject* o = ref.get();
    return o && o->activeInHierarchy();
}

// The pointer returned leads into the text component's own string, so it must be used before that
// text changes or its object goes. The callers copy it into JSON at once.
const char* Label(const pw::ObjectRef& ref) {
    const pw::GameObject* o = ref.get();
    const auto* text = o ? o->GetComponent<pw::Text>() : nullptr;
    return text ? text->text.c_str() : "";
}

// An entry of a panel that may itself be hidden: its own switch.
bool Switched(const pw::ObjectRef& ref) {
    const pw::GameObject* o = ref.get();
    return o && o->activeSelf();
}

// A button that is interactable but sits in a hidden panel is not usable, as a player could not
// reach it.
bool Usable(const pw::ObjectRef& ref) {
    const pw::GameObject* o = ref.get();
    const auto* button = o ? o->GetComponent<pw::Button>() : nullptr;
    return button && button->interactable && o->activeInHierarchy();
}

// The counts the service last sent (null until it has) and what the inventory panel and the
// tool panel show.
void DumpInventory(nlohmann::json& d, pw::Engine& engine) {
    const online::ItemsManager* items = online::ItemsManager::itemsManager;
    // Each link of the chain may be null until a reply has been stored, so they are tested from
    // the outside in. A box count of 0 is then a count that was really received.
    d["boxes"] = items && items->inventory && items->inventory->data ? nlohmann::json(items->inventory->data->total_box)
                                                                     : nlohmann::json();
    if (items && items->extraTool && items->extraTool->data)
        d["tools"] = {{"ScoreX2", items->extraTool->data->ScoreX2}, {"ScoreX3", items->extraTool->data->ScoreX3}};
    else
        d["tools"] = nullptr;
    // Without an items manager the "inventory" key is left out, while "boxes" and "tools" are
    // still written as null.
    if (items) {
        const pw::GameObject* box = items->boxImg.get();
        const auto* image = box ? box->GetComponent<pw::Image>() : nullptr;
        const pw::GameObject* effects = items->eff.get();
        // The x2 and x3 entries use Switched, not Shown: with the pop-up closed Shown would be
        // false for both, whatever their own state.
        d["inventory"] = {{"bag", Shown(items->bag)},
                          {"open", Shown(items->popup)},
                          {"boxLabel", Label(items->totalCandy)},
                          {"x2", Switched(items->score2)},
                          {"x2Label", Label(items->value2)},
                          {"x3", Switched(items->score3)},
                          {"x3Label", Label(items->value3)},
                          {"boxOpen", image && image->picture == items->boxOpen},
                          {"boxButton", Usable(items->btnBox)},
                          {"effects", effects ? effects->children().size() : 0}};
    }
    // The tool panel is looked up apart from the items manager, so "toolPanel" can be present when
    // "inventory" is not, and the other way round.
    pw::GameObject* panel = engine.world().FindByName("ItemsUseed");
    if (const auto* tools = panel ? panel->GetComponent<online::ItemsUseed>() : nullptr)
        d["toolPanel"] = {{"x2", Shown(tools->score2)},
                          {"x3", Shown(tools->score3)},
                          {"x2Button", Usable(tools->score2Btn)},
                          {"x3Button", Usable(tools->score3Btn)}};
}

}  // namespace

// The deletion's message pop-up (its text while shown, else null, and its status word), the
// dimming layer and the scene's delete-account button, on the start screen or the level's.
static nlohmann::json ScriptDumpDeletion(pw::Engine& engine) {
    pw::World& world = engine.world();
    // These point at references inside whichever component is found, and stay null if neither is.
    // No frame runs before they are read below, so they remain valid.
    const pw::ObjectRef* fade = nullptr;
    const pw::ObjectRef* button = nullptr;
    if (pw::GameObject* o = world.FindByName("UserControl"))
        if (const auto* control = o->GetComponent<UserControl>()) {
            fade = &control->fadebg;
            button = &control->deleteBtn;
        }
    // Looked up second, so if a scene holds both objects the DeleteManager's layer and button are
    // the ones reported.
    if (pw::GameObject* o = world.FindByName("DeleteManager"))
        if (const auto* manager = o->GetComponent<online::DeleteManager>()) {
            fade = &manager->fadebg;
            button = &manager->image;
        }
    const pw::GameObject* holder = world.FindByName("PopupMsg");
    const auto* popup = holder ? holder->GetComponent<online::PopupMsg>() : nullptr;
    // The message is null while the pop-up is hidden, but its status is reported even then, so a
    // script can still read it after the pop-up closes.
    return {{"message", popup && popup->Shown() ? nlohmann::json(popup->Text()) : nlohmann::json()},
            {"status", popup ? popup->ststus : ""},
            {"dimmed", fade && Shown(*fade)},
            {"button", button && button->get() && button->get()->activeSelf()}};
}

// Without an engine the result is an empty object, not null, so the caller can still look for keys
// in it.
nlohmann::json ScriptDumpOnline(pw::Engine* engine) {
    nlohmann::json d = nlohmann::json::object();
    if (!engine) return d;
    online::AccountStore accounts(*engine);
    const pw::StoredSettings& settings = engine->settings();
    d["signedIn"] = accounts.SignedIn();
    d["trial"] = accounts.Trial();
    d["account"] = accounts.HasDatauser();
    const std::optional<online::userdata> account = accounts.Account();
    // Null both when there is no account and when the account has no user_id.
    d["userId"] = account && account->user_id ? nlohmann::json(*account->user_id) : nlohmann::json();
    d["username"] = settings.GetString(online::Keys::Username);
    // HasKey is asked first, so a key that was never stored reads as null and not as a number.
    d["ScoreDubble"] = settings.HasKey(online::Keys::ScoreDubble) ? nlohmann::json(settings.GetInt(online::Keys::ScoreDubble))
                                                                : nlohmann::json();
    const online::HeartControl* hearts = online::HeartControl::heart;
    // The heart count needs both a heart control and a number it knows; if either is missing,
    // "hearts" is null.
    const std::optional<int> count = hearts ? hearts->Known() : std::nullopt;
    d["hearts"] = count ? nlohmann::json(*count) : nlohmann::json();
    // The label is what the player sees and is dumped beside the count, so a script can compare
    // the two. With no label object or text the key is left out.
    if (hearts)
        if (const pw::GameObject* o = hearts->textHeart.get())
            if (const auto* text = o->GetComponent<pw::Text>()) d["heartLabel"] = text->text;
    DumpInventory(d, *engine);
    d["server"] = engine->service().address;
    d["ranking"] = ScriptDumpRanking(*engine);
    d["content"] = ScriptDumpContent(*engine);
    pw::GameObject* holder = engine->world().FindByName("UserControl");
    if (const auto* control = holder ? holder->GetComponent<UserControl>() : nullptr) {
        const pw::GameObject* panel = control->allGroup.get();
        // Being active is not enough to be open: the panel must also be placed below y = 1. At y =
        // 0 it reads as open, at y = 1 or more as closed, even while it is active.
        d["panel"] = {{"open", panel && panel->activeInHierarchy() && panel->rect.anchoredPosition.y < 1},
                      {"signIn", Shown(control->loginGroup)},
                      {"failed", Shown(control->logfailed)},
                      {"register", Shown(control->regGroup)},
                      {"code", Shown(control->otpGroup)},
                      {"complete", Shown(control->completePopup)},
                      {"warnMail", Shown(control->warnMail)},
                      {"warnPass", Shown(control->warnPass)},
                      {"warnPassLengh", Shown(control->warnPassLengh)},
                      {"play", Shown(control->btnplay)},
                      {"logout", Shown(control->btnlogout)},
                      {"trialBtn", Shown(control->trialBtn)},
                      {"loginBtn", Shown(control->loginBtn)}};
    }
    // Written outside the test for UserControl, since the deletion part also covers scenes that
    // have a DeleteManager instead.
    d["deletion"] = ScriptDumpDeletion(*engine);
    return d;
}
