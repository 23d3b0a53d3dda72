/*
 * Runs the choice of a score tool before a level. Start wires the buttons and shows the choices
 * that ItemsManager's counts allow. Picking one locks both buttons and starts the UseItem
 * coroutine, which sends the request with the account held by ItemsManager, stores the multiplier
 * in the settings and calls Close. Close loads the level, while the back key just destroys the
 * panel.
 */
#include "online/ItemsUseed.h"

#include "online/ItemsManager.h"
#include "online/WebApi.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Prefab.h"
#include "platform/Widgets.h"
#include "sound/SoundBase.h"

namespace online {

namespace {

void Show(const pw::ObjectRef& ref, bool shown) {
    if (pw::GameObject* o = ref.get()) o->SetActive(shown);
}

}  // namespace

void ItemsUseed::Configure(const nlohmann::json& f, pw::LoadContext& ctx) {
    auto ref = [&](const char* key, pw::ObjectRef& into) { ctx.ReferenceField(f, key, into); };
    ref("score2", score2);
    ref("score3", score3);
    ref("score2Btn", score2Btn);
    ref("score3Btn", score3Btn);
    ref("closeBtn", closeBtn);
}

void ItemsUseed::Wire(const pw::ObjectRef& button, std::function<void()> action) {
    if (pw::GameObject* o = button.get())
        if (auto* b = o->GetComponent<pw::Button>()) b->onClick.push_back(std::move(action));
}

void ItemsUseed::Start() {
    Wire(score2Btn, [this] { Used(Tools::ScoreX2); });
    Wire(score3Btn, [this] { Used(Tools::ScoreX3); });
    Wire(closeBtn, [this] { Close(); });
    Setup();
}

void ItemsUseed::Update() {
    pw::Input& input = world().engine().input();
    // Back leaves the offer without starting the level; the start screen stays.
    if (!input.TakeKeyRelease(pw::Key::Back)) return;
    world().Destroy(gameObject());
}

// The counts are read once, from Start, so later replies do not change an open panel. Without an
// ItemsManager both choices are hidden.
void ItemsUseed::Setup() {
    const ItemsManager* manager = ItemsManager::itemsManager;
    Show(score2, manager && manager->HeldX2() > 0);
    Show(score3, manager && manager->HeldX3() > 0);
}

void ItemsUseed::SetUsable(bool usable) {
    // A locked choice is greyed: after a refused request it stays so, and only playing without
    // a tool is left.
    static constexpr pw::Color locked{0.62f, 0.62f, 0.7f, 1};
    for (const pw::ObjectRef* ref : {&score2Btn, &score3Btn})
        if (pw::GameObject* o = ref->get()) {
            if (auto* button = o->GetComponent<pw::Button>()) button->interactable = usable;
            if (auto* image = o->GetComponent<pw::Image>()) image->color = usable ? pw::Color{} : locked;
        }
}

void ItemsUseed::Used(const std::string& value) {
    // Locked before the request goes out, so a second press cannot spend another tool while the
    // first is still waiting.
    SetUsable(false);
    StartCoroutine(UseItem(value));
}

// Takes its text by value: the string Used receives is a temporary built from a constant, and it
// is gone before the coroutine resumes after its first wait.
pw::Task ItemsUseed::UseItem(std::string value) {
    pw::Engine& engine = world().engine();
    const ItemsManager* manager = ItemsManager::itemsManager;
    if (!manager) {
        pw::Log::Warning("using a tool: no inventory on this screen to name the account");
        co_return;
    }
    userdata account;
    account.user_id = manager->_user_id;
    account.user_token = manager->_user_token;
    std::unique_ptr<pw::HttpCall> call =
        SendGet(engine, std::string(Paths::ExtraTool) + AccountQuery(account, {{"use_type", value}}));
    while (!call->Done()) co_await NextFrame();
    const pw::HttpReply& reply = call->reply();
    if (!reply.ok) {
        // Both choices stay locked; playing without a tool still works.
        LogFailure("using " + value, reply);
        co_return;
    }
    pw::Log::Info("used " + value + ": " + MaskSecrets(reply.body.substr(0, 500)));
    // Must come before Close, so the multiplier, 2 for ScoreX2 or 3 for ScoreX3, is already stored
    // when the scene load is requested.
    if (value == Tools::ScoreX2) engine.settings().SetInt(Keys::ScoreDubble, 2);
    else if (value == Tools::ScoreX3) engine.settings().SetInt(Keys::ScoreDubble, 3);
    Close();
}

void ItemsUseed::Close() {
    // A second press while the level is already loading would load it twice.
    if (closing) return;
    closing = true;
    if (SoundBase::Instance) SoundBase::Instance->PlayOneShot(SoundBase::Instance->click);
    world().engine().LoadScene("game");
}

}  // namespace online
