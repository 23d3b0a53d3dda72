/*
 * On each opening the stored account is decoded into data, the invite element is switched by
 * account type, and a coroutine sends LevelManager::Score with a GET request. The coroutine waits
 * frame by frame for the reply, decodes it into dataAd and opens the advertisement from there. The
 * order matters: OnEnable must fill data before SaveData runs, because the invite check and
 * SaveScore both read the account from it.
 */
#include "ui/ScoreControl.h"

#include "level/LevelManager.h"
#include "online/AdvertControl.h"
#include "online/WebApi.h"
#include "online/WebJson.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Prefab.h"
#include "platform/Tween.h"
#include "platform/Widgets.h"
#include "sound/SoundBase.h"

void ScoreControl::Configure(const nlohmann::json& f, pw::LoadContext& ctx) {
    auto ref = [&](const char* key, pw::ObjectRef& into) { ctx.ReferenceField(f, key, into); };
    ref("invite", invite);
    ref("rankingButton", rankingButton);
    leader = pw::Fields::String(f, "leader", leader);
    popupAddPref = pw::Fields::String(f, "popupAddPref", popupAddPref);
}

void ScoreControl::Awake() {
    if (pw::GameObject* o = rankingButton.get())
        if (auto* button = o->GetComponent<pw::Button>()) button->onClick.push_back([this] { ShowLeaderBoard(); });
}

void ScoreControl::OnEnable() {
    const online::AccountStore accounts(world().engine());
    if (accounts.Trial()) return;
    // Cleared first, so a failed decode leaves no account from an earlier opening; SaveScore then
    // finds no credentials and sends nothing.
    data.reset();
    try {
        data = online::Decode<online::UserProfile>(accounts.Datauser());
    } catch (const online::DecodeError& e) {
        pw::Log::Warning(std::string("the stored account does not decode: ") + e.what());
    }
    SaveData();
}

void ScoreControl::SaveData() {
    // This only turns the element on; an account of a lower type leaves it as it was.
    if (data && data->data && data->data->type >= 2)
        if (pw::GameObject* o = invite.get()) o->SetActive(true);
    // SaveData is public and can be called without OnEnable, so it makes its own trial check.
    if (online::AccountStore(world().engine()).Trial()) return;
    // A designer's level file is not one of the game's levels: its score ranks nowhere, as it
    // is stored nowhere.
    if (LevelManager::THIS && LevelManager::THIS->designerLevel) {
        pw::Log::Info("the level score is not uploaded: a designer's level");
        return;
    }
    // The score goes in by value, so the coroutine keeps this moment's figure even if
    // LevelManager::Score changes while it waits.
    StartCoroutine(SaveScore(LevelManager::Score));
}

pw::Task ScoreControl::SaveScore(int64_t score) {
    // Without an account to send it for there is nothing to upload.
    if (!data || !data->data || !data->data->HasCredentials()) {
        pw::Log::Info("the level score is not uploaded: no account is held");
        co_return;
    }
    // Counted before the reply is known, so failed uploads are included.
    ++uploads;
    const std::string query = online::AccountQuery(*data->data, {{"score", std::to_string(score)}});
    std::unique_ptr<pw::HttpCall> call = online::SendGet(world().engine(), std::string(online::Paths::SaveScore) + query);
    while (!call->Done()) co_await NextFrame();
    const pw::HttpReply& reply = call->reply();
    if (!reply.ok) {
        // The score is not kept for a later attempt.
        online::LogFailure("SaveScore", reply);
        co_return;
    }
    pw::Log::Info("result SaveScore " + online::MaskSecrets(reply.body.substr(0, 2000)));
    try {
        dataAd = online::Decode<online::AdData>(reply.body);
    } catch (const online::DecodeError& e) {
        pw::Log::Warning(std::string("SaveScore reply does not decode: ") + e.what());
        co_return;
    }
    // The pop-up's own flag is not asked: a picture to show is enough.
    if (dataAd && dataAd->popup && dataAd->popup->image && !dataAd->popup->image->empty()) CreateAdd();
}

void ScoreControl::CreateAdd() {
    // The caller must make sure that dataAd and its popup are set; SaveScore tests both before it
    // calls.
    const online::PopupData& popup = *dataAd->popup;
    const std::string image = popup.image.value_or(""), link = popup.link.value_or("");
    // The match is case-sensitive, may fall anywhere in the text, and affects only the log line.
    const bool animated = image.find(".gif") != std::string::npos;
    pw::Log::Info("advertisement after the upload: " + std::string(animated ? "animated " : "") + "picture " + image +
                  ", link " + link);
    if (!popupAddPref.empty()) online::AdvertControl::Create(world(), popupAddPref, gameObject(), link, image);
}

void ScoreControl::ShowLeaderBoard() {
    if (SoundBase::Instance) SoundBase::Instance->PlayOneShot(SoundBase::Instance->click);
    // Created under the panel's parent, which makes the ranking a sibling of this panel and not a
    // child.
    world().Instantiate(leader, gameObject()->parent());
}
