/*
 * Runs account deletion from the button press to the return to the main scene. DeleteUser reads
 * the stored account and asks the question in the pop-up, CallDelete picks the account and raises
 * the cover, and DeteteUser sends the request and acts on the reply. Local account keys are
 * removed only after a successful reply.
 */
#include "online/DeleteManager.h"

#include "online/WebApi.h"
#include "online/WebJson.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Prefab.h"
#include "platform/Widgets.h"

namespace online {

namespace {

void Show(const pw::ObjectRef& ref, bool shown) {
    if (pw::GameObject* o = ref.get()) o->SetActive(shown);
}

}  // namespace

void DeleteManager::Configure(const nlohmann::json& f, pw::LoadContext& ctx) {
    auto ref = [&](const char* key, pw::ObjectRef& into) { ctx.ReferenceField(f, key, into); };
    ref("msg", msg);
    ref("image", image);
    ref("fadebg", fadebg);
}

void DeleteManager::Start() {
    Show(fadebg, false);
    if (AccountStore(world().engine()).Trial()) {
        Show(image, false);
        return;
    }
    if (pw::GameObject* o = image.get())
        if (auto* button = o->GetComponent<pw::Button>()) button->onClick.push_back([this] { DeleteUser(); });
}

PopupMsg* DeleteManager::Msg() const {
    pw::GameObject* o = msg.get();
    return o ? o->GetComponent<PopupMsg>() : nullptr;
}

void DeleteManager::DeleteUser() {
    // Dropped first, so a failed decode cannot leave an earlier account in place. The question is
    // asked even then, as CallDelete can fall back on the store.
    data.reset();
    try {
        data = Decode<UserProfile>(AccountStore(world().engine()).Datauser());
    } catch (const DecodeError& e) {
        pw::Log::Warning(std::string("the stored account does not decode: ") + e.what());
    }
    if (PopupMsg* popup = Msg()) popup->SetupText(kDeleteQuestion, Status::Delete);
}

void DeleteManager::CallDelete() {
    Show(fadebg, true);
    // The confirmation may have come from elsewhere in the scene; the stored account is the
    // one this device holds either way.
    std::optional<userdata> account = data && data->data ? data->data : AccountStore(world().engine()).Account();
    // Checked before sending, and the cover is lowered again here because no reply will come to do
    // it.
    if (!account || !account->HasCredentials()) {
        pw::Log::Warning("account deletion: no account is held, nothing is sent");
        Show(fadebg, false);
        return;
    }
    // Moved into a by-value parameter, so the coroutine keeps its own account after this function
    // returns.
    StartCoroutine(DeteteUser(std::move(*account)));
}

pw::Task DeleteManager::DeteteUser(userdata account) {
    pw::Engine& engine = world().engine();
    std::unique_ptr<pw::HttpCall> call = SendGet(engine, std::string(Paths::DeleteAccount) + AccountQuery(account));
    while (!call->Done()) co_await NextFrame();
    // Lowered before the result is looked at, so success and failure both release the screen.
    Show(fadebg, false);
    if (!call->reply().ok) {
        // The account, its keys and the profile stay; the screen is the player's again.
        LogFailure("account deletion", call->reply());
        if (PopupMsg* popup = Msg()) popup->SetupText(kDeleteFailedText, Status::Failed);
        co_return;
    }
    pw::Log::Info("account deletion: the service deleted account " + account.user_id.value_or(""));
    // The keys go before the scene changes, so the next scene does not start with the deleted
    // account.
    AccountStore(engine).RemoveAccountKeys();
    engine.LoadScene("main");
}

}  // namespace online
