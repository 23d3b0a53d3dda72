// The heart a signed-in player spends on the service for every level started, and the score
// tool that the same spend turns into the level's multiplier.
#include "level/LevelManager.h"

#include "online/HeartControl.h"
#include "online/WebApi.h"
#include "online/WebJson.h"
#include "platform/Engine.h"
#include "platform/Log.h"

namespace {

void Show(const pw::ObjectRef& ref, bool shown) {
    if (pw::GameObject* o = ref.get()) o->SetActive(shown);
}

}  // namespace

void LevelManager::PrepareHearts() {
    pw::Engine& engine = world().engine();
    const online::AccountStore accounts(engine);
    data.reset();
    if (accounts.HasDatauser()) {
        try {
            data = online::Decode<online::UserProfile>(accounts.Datauser());
        } catch (const online::DecodeError& e) {
            pw::Log::Warning(std::string("the stored account does not decode; no heart is spent: ") + e.what());
        }
    }
    // A guest spends nothing, and without an account there is no count to show.
    const bool spends = !accounts.Trial() && data && data->data;
    Show(heartGroup, spends);
    if (spends) StartCoroutine(UseHeart());
}

pw::Task LevelManager::UseHeart() {
    pw::Engine& engine = world().engine();
    if (!data || !data->data || !data->data->HasCredentials()) {
        pw::Log::Warning("UseHeart: no account to spend a heart for");
        co_return;
    }
    std::unique_ptr<pw::HttpCall> call =
        online::SendGet(engine, std::string(online::Paths::UseHeart) + online::AccountQuery(*data->data));
    while (!call->Done()) co_await NextFrame();
    const pw::HttpReply& reply = call->reply();
    if (!reply.ok) {
        // The tool stays stored for the next spend that goes through.
        online::LogFailure("UseHeart", reply);
        co_return;
    }
    pw::Log::Info("UseHeart +" + online::MaskSecrets(reply.body));
    std::optional<online::HeartData> decoded;
    try {
        decoded = online::Decode<online::HeartData>(reply.body);
        if (!decoded || !decoded->data) throw online::DecodeError("the reply holds no count");
    } catch (const online::DecodeError& e) {
        // A reply that is no heart count does not say the heart went: the tool stays stored
        // for the next spend, as it does after a failed exchange.
        pw::Log::Warning(std::string("UseHeart: the reply does not decode: ") + e.what());
        co_return;
    }
    pw::StoredSettings& settings = engine.settings();
    myscore = settings.HasKey(online::Keys::ScoreDubble) ? settings.GetInt(online::Keys::ScoreDubble) : 0;
    settings.DeleteKey(online::Keys::ScoreDubble);
    if (online::HeartControl* hearts = online::HeartControl::heart) hearts->TakeReply(std::move(*decoded));
}
