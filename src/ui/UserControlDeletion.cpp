// The start screen's account deletion and profile refresh.
#include "ui/UserControl.h"

#include "online/DeleteManager.h"
#include "online/WebApi.h"
#include "online/WebJson.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "sound/SoundBase.h"

namespace {

void Show(const pw::ObjectRef& ref, bool shown) {
    if (pw::GameObject* o = ref.get()) o->SetActive(shown);
}

}  // namespace

// Gives null when the scene has no message object or the object holds no PopupMsg, so callers have
// to test it.
online::PopupMsg* UserControl::Msg() const {
    pw::GameObject* o = msg.get();
    return o ? o->GetComponent<online::PopupMsg>() : nullptr;
}

// The profile of this run wins over the stored one. If its account lacks credentials the result is
// empty, and the store is not tried a second time.
std::optional<online::userdata> UserControl::HeldAccount() const {
    std::optional<online::userdata> account = data ? data->data : std::nullopt;
    if (!account) account = online::AccountStore(world().engine()).Account();
    if (account && !account->HasCredentials()) account.reset();
    return account;
}

// Only asks the question; the deletion itself starts in CallDelete. Without a pop-up nothing
// happens, so an account is not deleted unasked.
void UserControl::DeleteUser() {
    if (online::PopupMsg* popup = Msg()) popup->SetupText(online::kDeleteQuestion, online::Status::Delete);
}

// The cover goes up before anything else and must come down on every way out: here when no account
// is held, otherwise in DeteteUser once the reply is in.
void UserControl::CallDelete() {
    Show(fadebg, true);
    std::optional<online::userdata> account = HeldAccount();
    if (!account) {
        pw::Log::Warning("account deletion: no account is held, nothing is sent");
        Show(fadebg, false);
        return;
    }
    StartCoroutine(DeteteUser(std::move(*account)));
}

// Takes the account by value because the coroutine runs on for frames after CallDelete has
// returned; a reference to that method's local would dangle.
pw::Task UserControl::DeteteUser(online::userdata account) {
    pw::Engine& engine = world().engine();
    std::unique_ptr<pw::HttpCall> call =
        online::SendGet(engine, std::string(online::Paths::DeleteAccount) + online::AccountQuery(account));
    while (!call->Done()) co_await NextFrame();
    // Lifted before the outcome is looked at, so the player can reach the message in either case.
    Show(fadebg, false);
    if (!call->reply().ok) {
        // The account, its keys and the profile stay; the screen is the player's again.
        online::LogFailure("account deletion", call->reply());
        if (online::PopupMsg* popup = Msg()) popup->SetupText(online::kDeleteFailedText, online::Status::Failed);
        co_return;
    }
    pw::Log::Info("account deletion: the service deleted account " + account.user_id.value_or(""));
    // Gone before the news shows: closing the message instead of OK must not leave the
    // keys for the next start to sign in with.
    accountDeleted = true;
    online::AccountStore(engine).RemoveAccountKeys();
    // HeldAccount prefers this copy to the store, so leaving it would still offer the deleted
    // account for a second deletion or a profile refresh.
    data.reset();
    if (online::PopupMsg* popup = Msg()) popup->SetupText("success", online::Status::Success);
}

void UserControl::GetUserProfile() {
    std::optional<online::userdata> account = HeldAccount();
    if (!account) {
        pw::Log::Warning("profile refresh: no account is held, nothing is sent");
        return;
    }
    StartCoroutine(RefreshProfile(std::move(*account)));
}

// Each failure returns before the level is loaded, with the held profile and the stored one as
// they were. Like DeteteUser, it owns its copy of the account while it waits.
pw::Task UserControl::RefreshProfile(online::userdata account) {
    pw::Engine& engine = world().engine();
    std::unique_ptr<pw::HttpCall> call =
        online::SendGet(engine, std::string(online::Paths::Profile) + online::AccountQuery(account));
    while (!call->Done()) co_await NextFrame();
    const pw::HttpReply& reply = call->reply();
    if (!reply.ok) {
        online::LogFailure("profile refresh", reply);
        co_return;
    }
    pw::Log::Info("profile refresh: " + online::MaskSecrets(reply.body));
    try {
        std::optional<online::UserProfile> profile = online::Decode<online::UserProfile>(reply.body);
        // Only a reply that holds an account may replace the stored one.
        if (!profile || !profile->data || !profile->data->HasCredentials())
            throw online::DecodeError("the reply holds no account");
        // Both copies are replaced only after the reply has been decoded and checked, so a bad
        // reply cannot leave memory and store holding different accounts.
        data = std::move(profile);
        online::AccountStore(engine).SetDatauser(reply.body);
    } catch (const std::exception& e) {
        pw::Log::Warning(std::string("profile refresh: ") + e.what() + "; nothing is stored");
        co_return;
    }
    if (SoundBase::Instance) SoundBase::Instance->PlayOneShot(SoundBase::Instance->click);
    engine.LoadScene("game");
}
