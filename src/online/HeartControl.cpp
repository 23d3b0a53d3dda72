/*
 * Fetches an account's heart count from the service and writes it to a label. GetHeartData stores
 * the account and starts the GetHeart coroutine, which polls the call once a frame, decodes the
 * body and passes it to TakeReply; that swaps in the new record and refreshes the label through
 * SetHeart. The static Available reads the count of whichever instance woke last.
 */
#include "online/HeartControl.h"

#include <algorithm>

#include "online/WebApi.h"
#include "online/WebJson.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Prefab.h"
#include "platform/Widgets.h"

namespace online {

HeartControl* HeartControl::heart = nullptr;

void HeartControl::Configure(const nlohmann::json& f, pw::LoadContext& ctx) {
    if (f.contains("textHeart") && f["textHeart"].is_string())
        ctx.Reference(f["textHeart"].get<std::string>(), [this](pw::GameObject* o) { textHeart = pw::ObjectRef(o); });
}

void HeartControl::Awake() { heart = this; }

// A newer instance may already have taken over the pointer, so only the instance it still names
// may clear it.
void HeartControl::OnDestroy() {
    if (heart == this) heart = nullptr;
}

void HeartControl::GetHeartData(const std::string& user_id, const std::string& user_token) {
    _user_id = user_id;
    _user_token = user_token;
    StartCoroutine(GetHeart());
}

pw::Task HeartControl::GetHeart() {
    pw::Engine& engine = world().engine();
    userdata account;
    account.user_id = _user_id;
    account.user_token = _user_token;
    const std::string query = AccountQuery(account);
    // The query carries the account's token, so the log gets a masked copy while SendGet gets the
    // real text.
    pw::Log::Info("heart count for " + _user_id + ": " + engine.service().address + Paths::CheckHeart +
                  MaskSecrets(query));
    std::unique_ptr<pw::HttpCall> call = SendGet(engine, std::string(Paths::CheckHeart) + query);
    while (!call->Done()) co_await NextFrame();
    const pw::HttpReply& reply = call->reply();
    if (!reply.ok) {
        LogFailure("heart count", reply);
        co_return;
    }
    pw::Log::Info("heart count: " + MaskSecrets(reply.body));
    try {
        std::optional<HeartData> decoded = Decode<HeartData>(reply.body);
        if (!decoded) throw DecodeError("the reply is empty");
        TakeReply(std::move(*decoded));
    } catch (const DecodeError& e) {
        // The count and its label stay as they were.
        pw::Log::Warning(std::string("heart count does not decode: ") + e.what());
    }
}

void HeartControl::TakeReply(HeartData reply) {
    data = std::move(reply);
    SetHeart();
}

std::optional<int> HeartControl::Known() const {
    if (!data || !data->data) return std::nullopt;
    return data->data->available;
}

int HeartControl::Available() {
    if (!heart) return 0;
    return std::max(0, heart->Known().value_or(0));
}

// An unknown count leaves the label's text alone, whereas a known count of -2 is written as 0.
void HeartControl::SetHeart() {
    const std::optional<int> count = Known();
    if (!count) return;
    pw::GameObject* o = textHeart.get();
    if (auto* text = o ? o->GetComponent<pw::Text>() : nullptr) text->text = std::to_string(std::max(0, *count));
}

// Only the label changes: Available still answers from `data`, and the next SetHeart with a known
// count overwrites the 1.
void HeartControl::SetHeartToregister() {
    pw::Log::Info("SetHeartToregister");
    pw::GameObject* o = textHeart.get();
    if (auto* text = o ? o->GetComponent<pw::Text>() : nullptr) text->text = "1";
}

}  // namespace online
