/*
 * Keeps the player's box and tool counts, draws them in a fading panel and runs the opening of a
 * box. CheckMyCandyBox must come first, since it stores the account that the requests send; the
 * two count requests then fill `inventory` and `extraTool`, which Boxes, HeldX2 and HeldX3 read.
 * An opening passes from OpenBoxRandom through OpenBoxAniamtion to OpenCandyBox, and a known
 * reward goes on to Reward. The `opening` flag spans that whole chain and is cleared in CloseBox.
 */
#include "online/ItemsManager.h"

#include <algorithm>
#include <limits>

#include "online/WebApi.h"
#include "online/WebJson.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Prefab.h"
#include "platform/Tween.h"
#include "platform/Widgets.h"

namespace online {

CandyBox CandyBox::Decode(const nlohmann::json& v) {
    CandyBox c;
    ReadInt(v, "total_box", c.total_box);
    return c;
}

Inventory Inventory::Decode(const nlohmann::json& v) {
    Inventory i;
    ReadText(v, "status", i.status);
    ReadText(v, "message", i.message);
    ReadRecord(v, "data", i.data);
    return i;
}

ExtraDetail ExtraDetail::Decode(const nlohmann::json& v) {
    ExtraDetail d;
    ReadInt(v, "ScoreX2", d.ScoreX2);
    ReadInt(v, "ScoreX3", d.ScoreX3);
    return d;
}

ExtraTool ExtraTool::Decode(const nlohmann::json& v) {
    ExtraTool t;
    ReadText(v, "status", t.status);
    ReadText(v, "message", t.message);
    ReadRecord(v, "data", t.data);
    return t;
}

CandyboxDetail CandyboxDetail::Decode(const nlohmann::json& v) {
    CandyboxDetail d;
    ReadText(v, "type", d.type);
    ReadText(v, "code", d.code);
    ReadInt(v, "multiply", d.multiply);
    return d;
}

CandyboxData CandyboxData::Decode(const nlohmann::json& v) {
    CandyboxData c;
    ReadText(v, "status", c.status);
    ReadText(v, "message", c.message);
    ReadRecord(v, "data", c.data);
    return c;
}

int32_t Shown(int32_t count) { return std::max<int32_t>(0, count); }

// Clamping comes first, so -3 gives 1 and 4 gives 5. The largest int32_t is returned unchanged,
// because adding 1 to it would be signed overflow.
int32_t PlusOne(int32_t count) {
    const int32_t shown = Shown(count);
    return shown == std::numeric_limits<int32_t>::max() ? shown : shown + 1;
}

ItemsManager* ItemsManager::itemsManager = nullptr;

namespace {

void Show(const pw::ObjectRef& ref, bool shown) {
    if (pw::GameObject* o = ref.get()) o->SetActive(shown);
}

constexpr pw::Color kLocked{0.62f, 0.62f, 0.7f, 1};

// The alpha is a single value, so it is put into all three components of the target. `done`
// becomes the tween's completion callback; a fade-in passes none.
pw::TweenSettings Fade(float alpha, float seconds, std::function<void()> done = {}) {
    pw::TweenSettings t;
    t.property = pw::TweenProperty::GroupAlpha;
    t.to = {alpha, alpha, alpha};
    t.duration = seconds;
    t.onComplete = std::move(done);
    return t;
}

}  // namespace

void ItemsManager::Configure(const nlohmann::json& f, pw::LoadContext& ctx) {
    auto ref = [&](const char* key, pw::ObjectRef& into) { ctx.ReferenceField(f, key, into); };
    ref("bag", bag);
    ref("totalCandy", totalCandy);
    ref("popup", popup);
    ref("score2", score2);
    ref("score3", score3);
    ref("value2", value2);
    ref("value3", value3);
    ref("btnBox", btnBox);
    ref("closeBtn", closeBtn);
    ref("boxImg", boxImg);
    ref("eff", eff);
    ref("parent", parent);
    boxOpen = pw::Fields::String(f, "boxOpen", boxOpen);
    boxclose = pw::Fields::String(f, "boxclose", boxclose);
    scorePref2 = pw::Fields::String(f, "scorePref2", scorePref2);
    scorePref3 = pw::Fields::String(f, "scorePref3", scorePref3);
    itemsUseedPref = pw::Fields::String(f, "itemsUseedPref", itemsUseedPref);
    target2 = pw::Fields::V3(f, "target2", target2);
    target3 = pw::Fields::V3(f, "target3", target3);
    flyTime = pw::Fields::Float(f, "flyTime", flyTime);
    effectLife = pw::Fields::Float(f, "effectLife", effectLife);
    fadeTime = pw::Fields::Float(f, "fadeTime", fadeTime);
    openDelay = pw::Fields::Float(f, "openDelay", openDelay);
}

void ItemsManager::Awake() { itemsManager = this; }

void ItemsManager::OnDestroy() {
    if (itemsManager == this) itemsManager = nullptr;
}

// Taking a member pointer lets one helper bind all three buttons. A reference that yields no
// object, or an object without a Button, is skipped. The handler captures a plain `this`, so the
// button must not be pressed once this component is gone.
void ItemsManager::Wire(const pw::ObjectRef& button, void (ItemsManager::*action)()) {
    if (pw::GameObject* o = button.get())
        if (auto* b = o->GetComponent<pw::Button>()) b->onClick.push_back([this, action] { (this->*action)(); });
}

void ItemsManager::Start() {
    Wire(bag, &ItemsManager::OpenInventory);
    Wire(btnBox, &ItemsManager::OpenBoxRandom);
    Wire(closeBtn, &ItemsManager::ClosePanel);
    if (pw::GameObject* panel = popup.get()) {
        pw::ObjectRef held(panel);
        // A very short fade brings the group's alpha down to 0 before the panel is hidden, so the
        // first OpenInventory has something to fade up from. The callback runs later and therefore
        // holds a reference that Show can test, not the raw pointer.
        world().tweens().Start(panel, Fade(0, 0.01f, [held] { Show(held, false); }));
    }
    ShowBox(boxclose);
    ShowButton();
}

// While the panel is missing or hidden the key must not be touched: TakeKeyRelease consumes the
// release, and whatever else waits for it would miss it.
void ItemsManager::Update() {
    const pw::GameObject* panel = popup.get();
    if (!panel || !panel->activeInHierarchy()) return;
    pw::Input& input = world().engine().input();
    // The open panel takes the back key, so the start screen does not read it as "leave".
    if (!input.TakeKeyRelease(pw::Key::Back)) return;
    ClosePanel();
}

// Stores the account for later requests too; ItemsUseed also reads it from here. The two
// coroutines run side by side and may finish in either order, which is harmless because each fills
// its own record and labels.
void ItemsManager::CheckMyCandyBox(const std::string& user_id, const std::string& user_token) {
    _user_id = user_id;
    _user_token = user_token;
    StartCoroutine(GetMyCandyBox());
    StartCoroutine(MyExtraTool());
    Show(popup, false);
}

void ItemsManager::OpenInventory() {
    if (pw::GameObject* panel = popup.get()) {
        // A closing fade may still be running, and its completion would hide the panel again, so
        // it is stopped before the panel is shown. The earlier counts stay on view until the two
        // replies below arrive.
        world().tweens().Kill(panel);
        panel->SetActive(true);
        world().tweens().Start(panel, Fade(1, fadeTime));
    }
    StartCoroutine(GetMyCandyBox());
    StartCoroutine(MyExtraTool());
}

// The panel stays active until the fade ends, and only then is it hidden. That may be after this
// component has gone, so the callback reaches both through references it tests. Hiding the two
// tool entries here lets the next MyExtraTool reveal only those with a count above 0.
void ItemsManager::ClosePanel() {
    pw::GameObject* panel = popup.get();
    if (!panel) return;
    world().tweens().Kill(panel);
    world().tweens().Start(panel, Fade(0, fadeTime, [self = pw::Ref<ItemsManager>(this), held = pw::ObjectRef(panel)] {
        if (ItemsManager* manager = self.get()) {
            Show(manager->score2, false);
            Show(manager->score3, false);
        }
        Show(held, false);
    }));
}

int32_t ItemsManager::Boxes() const {
    return inventory && inventory->data ? Shown(inventory->data->total_box) : 0;
}

int32_t ItemsManager::HeldX2() const {
    return extraTool && extraTool->data ? Shown(extraTool->data->ScoreX2) : 0;
}

int32_t ItemsManager::HeldX3() const {
    return extraTool && extraTool->data ? Shown(extraTool->data->ScoreX3) : 0;
}

// Clamps through Shown itself, so callers can pass a raw count from a reply: -1 is written as 0.
void ItemsManager::SetLabel(const pw::ObjectRef& label, int32_t count) {
    pw::GameObject* o = label.get();
    if (auto* text = o ? o->GetComponent<pw::Text>() : nullptr) text->text = std::to_string(Shown(count));
}

void ItemsManager::ShowBox(const std::string& picture) {
    pw::GameObject* o = boxImg.get();
    if (auto* image = o ? o->GetComponent<pw::Image>() : nullptr) image->picture = picture;
}

// Usable and greyed are set separately: this sets whether the button reacts, while ShowButton
// works out the tint from `opening` and Boxes. After the last box is opened the button therefore
// reacts but stays grey, and OpenBoxRandom turns the press away.
void ItemsManager::SetButton(bool usable) {
    pw::GameObject* o = btnBox.get();
    if (auto* button = o ? o->GetComponent<pw::Button>() : nullptr) button->interactable = usable;
    ShowButton();
}

void ItemsManager::ShowButton() {
    // Greyed while a box opens or none is held, so a press that does nothing does not look
    // like a fault.
    pw::GameObject* o = btnBox.get();
    auto* image = o ? o->GetComponent<pw::Image>() : nullptr;
    // The conditional operator binds more loosely than ||, so either test alone is enough to pick
    // the grey.
    if (image) image->color = opening || Boxes() <= 0 ? kLocked : pw::Color{};
}

pw::Task ItemsManager::GetMyCandyBox() {
    userdata account;
    account.user_id = _user_id;
    account.user_token = _user_token;
    // The coroutine owns the call across its waits, so the request lives until the reply has been
    // dealt with.
    std::unique_ptr<pw::HttpCall> call = SendGet(world().engine(), std::string(Paths::CandyBox) + AccountQuery(account));
    while (!call->Done()) co_await NextFrame();
    const pw::HttpReply& reply = call->reply();
    if (!reply.ok) {
        LogFailure("candy box count", reply);
        co_return;
    }
    pw::Log::Info("candy box count: " + MaskSecrets(reply.body));
    try {
        std::optional<Inventory> decoded = Decode<Inventory>(reply.body);
        // A reply without a count leaves the one shown before.
        if (!decoded || !decoded->data) throw DecodeError("the reply holds no box count");
        // Stored before ShowButton runs, since that reads Boxes from this record; the other way
        // round the button would be tinted by the old count.
        inventory = std::move(decoded);
        SetLabel(totalCandy, inventory->data->total_box);
        ShowButton();
    } catch (const DecodeError& e) {
        pw::Log::Warning(std::string("candy box count does not decode: ") + e.what());
    }
}

pw::Task ItemsManager::MyExtraTool() {
    userdata account;
    account.user_id = _user_id;
    account.user_token = _user_token;
    std::unique_ptr<pw::HttpCall> call = SendGet(world().engine(), std::string(Paths::ExtraTool) + AccountQuery(account));
    while (!call->Done()) co_await NextFrame();
    const pw::HttpReply& reply = call->reply();
    if (!reply.ok) {
        LogFailure("extra tool counts", reply);
        co_return;
    }
    pw::Log::Info("extra tool counts: " + MaskSecrets(reply.body));
    try {
        std::optional<ExtraTool> decoded = Decode<ExtraTool>(reply.body);
        // Thrown before `extraTool` is assigned, so a reply without counts leaves the earlier ones
        // in force.
        if (!decoded || !decoded->data) throw DecodeError("the reply holds no tool counts");
        extraTool = std::move(decoded);
        // An entry at 0 is not hidden here: it was hidden when the panel last closed.
        if (extraTool->data->ScoreX2 > 0) {
            Show(score2, true);
            SetLabel(value2, extraTool->data->ScoreX2);
        }
        if (extraTool->data->ScoreX3 > 0) {
            Show(score3, true);
            SetLabel(value3, extraTool->data->ScoreX3);
        }
    } catch (const DecodeError& e) {
        pw::Log::Warning(std::string("extra tool counts do not decode: ") + e.what());
    }
}

void ItemsManager::OpenBoxRandom() {
    // No count from the service yet counts as no box.
    if (opening || Boxes() <= 0) return;
    // Set before SetButton, whose tint depends on it. From here until CloseBox further presses
    // return at the test above.
    opening = true;
    SetButton(false);
    StartCoroutine(OpenBoxAniamtion());
}

// The shut box stays on view for `openDelay` seconds; the request goes out only once the open
// picture is set.
pw::Task ItemsManager::OpenBoxAniamtion() {
    co_await Wait(openDelay);
    ShowBox(boxOpen);
    StartCoroutine(OpenCandyBox());
}

// Each way out has to lead to CloseBox, or the button stays locked. A failed request calls it
// directly, an unknown or undecodable reply reaches it through `rewarded` being false, and a known
// tool leaves it to Reward, which calls it when the flight ends.
pw::Task ItemsManager::OpenCandyBox() {
    userdata account;
    account.user_id = _user_id;
    account.user_token = _user_token;
    std::unique_ptr<pw::HttpCall> call = SendGet(world().engine(), std::string(Paths::OpenCandyBox) + AccountQuery(account));
    while (!call->Done()) co_await NextFrame();
    const pw::HttpReply& reply = call->reply();
    if (!reply.ok) {
        LogFailure("opening a candy box", reply);
        // Nothing flies out to shut the box, so it is shut here.
        CloseBox();
        co_return;
    }
    pw::Log::Info("candy box opened: " + MaskSecrets(reply.body));
    bool rewarded = false;
    try {
        std::optional<CandyboxData> decoded = Decode<CandyboxData>(reply.body);
        if (!decoded) throw DecodeError("the reply is empty");
        candyboxData = std::move(decoded);
        // A missing record or a missing code is treated like an unknown one and ends in the
        // warning branch.
        const std::string code = candyboxData->data ? candyboxData->data->code.value_or("") : "";
        // The held counts stay as fetched: only the label tells of the tool just won.
        if (code == Tools::ScoreX2) {
            Show(score2, true);
            effectScoreX2();
            rewarded = true;
            // With 2 held the label reads 3, while HeldX2 goes on returning 2 until MyExtraTool
            // fetches again.
            SetLabel(value2, PlusOne(HeldX2()));
        } else if (code == Tools::ScoreX3) {
            Show(score3, true);
            effectScoreX3();
            rewarded = true;
            SetLabel(value3, PlusOne(HeldX3()));
        } else {
            pw::Log::Warning("candy box held something this game does not know: \"" + code + "\"");
        }
        // A decoded reply counts as one box spent, even when its code is unknown, so 3 becomes 2
        // without another request. The test keeps the count from dropping below 0, and the
        // button's tint catches up in CloseBox.
        if (inventory && inventory->data && inventory->data->total_box > 0) {
            --inventory->data->total_box;
            SetLabel(totalCandy, inventory->data->total_box);
        }
    } catch (const DecodeError& e) {
        pw::Log::Warning(std::string("opened candy box does not decode: ") + e.what());
    }
    if (!rewarded) CloseBox();
}

void ItemsManager::effectScoreX2() { Reward(scorePref2, target2); }

void ItemsManager::effectScoreX3() { Reward(scorePref3, target3); }

// Two tweens run together on one effect, growing it to full size and moving it to `to`, both over
// `flyTime`. Only the flight has a completion callback, so the box is shut once.
void ItemsManager::Reward(const std::string& prefab, pw::Vec3 to) {
    pw::GameObject* effect = world().Instantiate(prefab, eff.get());
    if (!effect) {
        // The reward is not shown, but the box must not stay locked for want of it.
        CloseBox();
        return;
    }
    pw::Tweens& tweens = world().tweens();
    pw::TweenSettings grow;
    grow.property = pw::TweenProperty::LocalScale;
    grow.to = {1, 1, 1};
    grow.duration = flyTime;
    tweens.Start(effect, grow);
    pw::TweenSettings fly;
    fly.property = pw::TweenProperty::AnchoredPosition;
    fly.to = to;
    fly.duration = flyTime;
    fly.onComplete = [self = pw::Ref<ItemsManager>(this)] {
        if (ItemsManager* manager = self.get()) manager->CloseBox();
    };
    tweens.Start(effect, fly);
    // `effectLife` should stay longer than `flyTime`, as the defaults of 1.2 and 1 are, so that
    // the flight can finish and shut the box while the effect still exists.
    world().Destroy(effect, effectLife);
}

// `opening` is cleared before SetButton because ShowButton reads it; in the reverse order the
// button would work but stay grey.
void ItemsManager::CloseBox() {
    ShowBox(boxclose);
    opening = false;
    SetButton(true);
}

void ItemsManager::UseItem() {
    // A second press of Play while the offer shows keeps the one panel.
    if (toolPanel) return;
    pw::GameObject* panel = world().Instantiate(itemsUseedPref, parent.get());
    if (!panel) pw::Log::Warning("the tool panel could not be made from " + itemsUseedPref);
    // Assigned even when no panel was made: the reference is then empty, and the next press tries
    // again.
    toolPanel = pw::ObjectRef(panel);
}

}  // namespace online
