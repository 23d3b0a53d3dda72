// The account panel of the start screen: sign-in, registration and sign-out.
#include "ui/UserControl.h"

#include <cctype>

#include "online/HeartControl.h"
#include "online/ItemsManager.h"
#include "online/WebApi.h"
#include "online/WebJson.h"
#include "platform/Engine.h"
#include "platform/InputField.h"
#include "platform/Log.h"
#include "platform/SystemServices.h"
#include "platform/Tween.h"
#include "sound/SoundBase.h"

namespace {

void Show(const pw::ObjectRef& ref, bool shown) {
    if (pw::GameObject* o = ref.get()) o->SetActive(shown);
}

// Moves to x 0 as well as to the given height, so it suits only objects that rest centred on their
// anchor.
pw::TweenSettings Slide(float height, pw::Ease ease) {
    pw::TweenSettings t;
    t.property = pw::TweenProperty::AnchoredPosition;
    t.to = {0, height, 0};
    t.duration = 0.5f;
    t.ease = ease;
    return t;
}

// Holds still for half a second, then grows for another half; OutBack overshoots the target scale
// a little before settling on it.
pw::TweenSettings Grow(float scale) {
    pw::TweenSettings t;
    t.property = pw::TweenProperty::LocalScale;
    t.to = {scale, scale, scale};
    t.duration = 0.5f;
    t.delay = 0.5f;
    t.ease = pw::Ease::OutBack;
    return t;
}

// The sign-in panel rests above the screen and slides down over it.
constexpr float kPanelAway = 1377;

// Looks once a frame instead of blocking. Both arguments are references, so the awaiting coroutine
// must keep the call alive; the callers here hold it in a local unique_ptr for that.
pw::Task UntilDone(const pw::Component& owner, const pw::HttpCall& call) {
    while (!call.Done()) co_await owner.NextFrame();
}

}  // namespace

// Resolves each configured path to a button and each name to a method. An entry that fails either
// lookup is logged and skipped, so one wrong path leaves the other buttons working. It must run
// once for each screen, as every run adds handlers again.
void UserControl::WirePanel() {
    using Action = void (UserControl::*)();
    // The names on the left belong to the scene data and need not match the method: "SelectMail"
    // runs SelectMailType, which switches the form, while the method SelectMail only hides the
    // address warning.
    static const std::pair<const char*, Action> actions[] = {
        {"Submit", &UserControl::Submit},
        {"CallRegister", &UserControl::CallRegister},
        {"MoveOut", &UserControl::MoveOut},
        {"MoveOutRegister", &UserControl::MoveOutRegister},
        {"RegisterCheck", &UserControl::RegisterCheck},
        {"SendOtp", &UserControl::SendOtp},
        {"SelectMail", &UserControl::SelectMailType},
        {"SelectPhone", &UserControl::SelectPhoneType},
    };
    for (const auto& [path, name] : buttons) {
        pw::GameObject* o = world().FindPath(path);
        auto* button = o ? o->GetComponent<pw::Button>() : nullptr;
        Action action = nullptr;
        for (const auto& [known, a] : actions)
            if (name == known) action = a;
        if (!button || !action) {
            pw::Log::Warning("UserControl: no button at " + path + " or no operation " + name);
            continue;
        }
        button->onClick.push_back([this, action] { (this->*action)(); });
    }
    // Entering the address field or the second password field clears the warnings about it, so an
    // old complaint does not stand beside new input.
    auto onSelect = [this](const pw::ObjectRef& field, Action action) {
        pw::GameObject* o = field.get();
        if (auto* input = o ? o->GetComponent<pw::InputField>() : nullptr)
            input->onSelect.push_back([this, action] { (this->*action)(); });
    };
    onSelect(email, &UserControl::SelectMail);
    onSelect(passB, &UserControl::SelectPassB);
}

// A missing object, an object without an InputField and an empty field all give an empty string,
// which the callers treat as nothing typed.
std::string UserControl::Typed(const pw::ObjectRef& field) const {
    pw::GameObject* o = field.get();
    auto* input = o ? o->GetComponent<pw::InputField>() : nullptr;
    return input ? input->text : std::string();
}

// Unlike Start, this opens the terms whatever the settings hold, and at the template's own scale.
void UserControl::CallLogin() {
    ShowTerms();
    MoveIn();
}

// The panel is made active before its slide starts, and the failure notice of an earlier attempt
// is hidden so that the form opens without it.
void UserControl::MoveIn() {
    Show(trialBtn, false);
        Show(trialNote, false);
    Show(loginBtn, false);
    Show(logfailed, false);
    if (pw::GameObject* panel = allGroup.get()) {
        panel->SetActive(true);
        world().tweens().Start(panel, Slide(0, pw::Ease::OutBack));
    }
}

// Needs a decoded profile, so it does nothing before a sign-in has been answered in this run. Type
// 1 shows nothing; type 2 is the first that does.
void UserControl::ShowInvite() {
    if (!data || !data->data || data->data->type < 2) return;
    if (pw::GameObject* o = invite.get()) {
        o->SetActive(true);
        pw::TweenSettings t;
        t.property = pw::TweenProperty::LocalScale;
        t.to = {0.3517291f, 0.3517291f, 0.3517291f};
        t.duration = 0.3f;
        t.ease = pw::Ease::OutBack;
        world().tweens().Start(o, t);
    }
}

// Runs both when the player closes the panel and when Login succeeds, so it asks the account store
// which layout to show instead of being told. The panel is only moved out of view and stays
// active.
void UserControl::MoveOut() {
    ShowInvite();
    if (pw::GameObject* panel = allGroup.get()) world().tweens().Start(panel, Slide(kPanelAway, pw::Ease::InBack));
    const bool signedIn = online::AccountStore(world().engine()).SignedIn();
    SettleLogo(signedIn);
    if (signedIn) {
        ShowSignedIn();
    } else {
        Show(trialBtn, true);
        Show(trialNote, true);
        Show(loginBtn, true);
        Show(deleteBtn, false);
    }
}

// Start calls this on the strength of the stored account, and MoveOut calls it again once the
// sign-in has been answered, so it must not depend on `data` being filled.
void UserControl::ShowSignedIn() {
    Show(trialBtn, false);
    Show(trialNote, false);
    Show(loginBtn, false);
    Show(btnlogout, true);
    Show(btnranking, true);
    Show(deleteBtn, true);
    if (pw::GameObject* play = btnplay.get()) {
        play->SetActive(true);
        world().tweens().Start(play, Grow(0.8f));
    }
}

void UserControl::SettleLogo(bool signedIn) {
    pw::GameObject* title = logo.get();
    if (!title) return;
    pw::TweenSettings t;
    t.property = pw::TweenProperty::AnchoredPosition;
    // Only the height changes; x is read from the title so that the scene's own placement is kept.
    t.to = {title->rect.anchoredPosition.x, signedIn ? logoSignedIn : logoSignedOut, 0};
    t.duration = 1.5f;
    t.delay = 0.2f;
    t.ease = pw::Ease::OutBack;
    // Ends a move still under way. Otherwise one from Start towards -300, which takes 1.7 s with
    // its delay, could pull against a later one towards -324.
    world().tweens().Kill(title);
    world().tweens().Start(title, t);
}

void UserControl::Submit() {
    if (Typed(username).empty() || Typed(password).empty()) return;
    StartCoroutine(Login(true));
}

void UserControl::ShowFailure() {
    Show(logfailed, true);
    ++failureShown;
    StartCoroutine(Deley());
}

// Remembers which notice it was started for. If one failure makes the count 1 and another a second
// later makes it 2, the first wait ends with 1 against 2 and leaves the notice up; the second wait
// hides it a second later.
pw::Task UserControl::Deley() {
    const int shown = failureShown;
    co_await Wait(2);
    if (shown == failureShown) Show(logfailed, false);
}

// Ends in one of three ways. A request that fails without a refusal changes nothing stored; a
// refusal or an unusable reply removes the account keys and shows the notice; a usable reply is
// kept, the hearts and items are fetched with it, and the panel closes.
pw::Task UserControl::Login(bool fromForm) {
    pw::Engine& engine = world().engine();
    online::AccountStore accounts(engine);
    Show(logfailed, false);
    // Counting up here retires a Deley still waiting from the last attempt, so it cannot cut short
    // a notice that this attempt raises.
    ++failureShown;
    std::string user, pass;
    if (fromForm) {
        // What the player typed now, whatever an earlier attempt stored.
        user = Typed(username);
        pass = Typed(password);
        // Stored before the service has answered, so that an attempt lost to a failed connection
        // can be repeated at the next start. A refusal takes the credentials away again below.
        accounts.StoreCredentials(user, pass);
    } else {
        user = accounts.Username();
        pass = accounts.Password().value_or("");
    }
    std::unique_ptr<pw::HttpCall> call = online::SendForm(engine, online::Paths::Signin, {{"username", user}, {"password", pass}});
    co_await UntilDone(*this, *call);
    // The account may have been deleted while this request was waiting; going on would store its
    // keys again.
    if (accountDeleted) co_return;
    const pw::HttpReply& reply = call->reply();
    // The service answers a refused password with 401 or 403 as well as with a text in `data`.
    const bool refused = reply.status == 401 || reply.status == 403;
    // A status of 500, for example, stops here with a log entry and no notice, while 401 goes on
    // to the handler below.
    if (!reply.ok && !refused) {
        // The stored credentials stay, so the next start tries again with them.
        online::LogFailure("sign-in", reply);
        co_return;
    }
    try {
        // Thrown so that a refusal ends exactly as an undecodable reply does: keys removed, notice
        // shown.
        if (refused) throw online::DecodeError("the service refused the sign-in (" + reply.error + ")");
        pw::Log::Info("sign-in: " + online::MaskSecrets(reply.body));
        std::optional<online::UserProfile> profile = online::Decode<online::UserProfile>(reply.body);
        // A reply without an account to sign in with must not replace the one held.
        if (!profile || !profile->data || !profile->data->HasCredentials())
            throw online::DecodeError("the reply holds no account");
        // Set before the calls that follow, since CreateAdd and ShowInvite read it. The id and
        // token are dereferenced below without another check, so the HasCredentials test above has
        // to stay ahead of them.
        data = std::move(profile);
        // Has to come before MoveOut, which asks the account store whether a player is signed in
        // and picks the layout from the answer.
        accounts.SetDatauser(reply.body);
        if (online::HeartControl* hearts = online::HeartControl::heart)
            hearts->GetHeartData(*data->data->user_id, *data->data->user_token);
        if (online::ItemsManager* items = online::ItemsManager::itemsManager) {
            if (pw::GameObject* bag = items->bag.get()) bag->SetActive(true);
            items->CheckMyCandyBox(*data->data->user_id, *data->data->user_token);
        }
        // No advertisement is due without a descriptor that says so.
        if (data->popup && data->popup->status && data->popup->image && !data->popup->image->empty())
            CreateAdd();
        MoveOut();
    } catch (const std::exception& e) {
        pw::Log::Warning(std::string("error ") + e.what());
        accounts.RemoveAccountKeys();
        ShowFailure();
    }
}

// The keys go first, because the reloaded start screen decides from them whether to sign in again.
void UserControl::LogOut() {
    online::AccountStore(world().engine()).RemoveAccountKeys();
    world().engine().LoadScene("main");
}

// The checks run in order: a stored profile, at least one heart, then a held tool. Guests do not
// pass through here; TrialPlayGame loads the level without them.
void UserControl::GetUserForPlay() {
    online::AccountStore accounts(world().engine());
    if (!accounts.HasDatauser()) return;
    // No count from the service yet counts as no heart: the level would only be refused there.
    if (online::HeartControl::Available() < 1) {
        pw::Log::Info("Play: no heart available");
        return;
    }
    // A held tool is offered first; the level starts from its panel. Counts not yet arrived
    // count as none, so the level starts at once.
    if (online::ItemsManager* items = online::ItemsManager::itemsManager; items && items->HoldsTool()) {
        items->UseItem();
        return;
    }
    if (pw::GameObject* l = loading.get()) l->SetActive(true);
    if (SoundBase::Instance) SoundBase::Instance->PlayOneShot(SoundBase::Instance->click);
    world().engine().LoadScene("game");
}

// Opens at the first step even if an earlier attempt had reached the code form.
void UserControl::CallRegister() {
    Show(registerGroup, true);
    Show(regGroup, true);
    Show(otpGroup, false);
    Show(completePopup, false);
    Show(loginGroup, false);
}

void UserControl::MoveOutRegister() {
    Show(regGroup, false);
    Show(otpGroup, false);
    Show(registerGroup, false);
    Show(loginGroup, true);
}

// Any type other than "mail" shows the phone form, and Register and RegisterOTP divide the two the
// same way.
void UserControl::SelectType(const std::string& type) {
    typeReg = type;
    Show(mailGroup, type == "mail");
    Show(phoneGroup, type != "mail");
}

void UserControl::SelectMailType() { SelectType("mail"); }

void UserControl::SelectPhoneType() { SelectType("phone"); }

void UserControl::SelectMail() { Show(warnMail, false); }

void UserControl::SelectPassB() {
    Show(warnPass, false);
    Show(warnPassLengh, false);
}

bool UserControl::IsValidEmail(const std::string& address) {
    size_t first = 0, last = address.size();
    while (first < last && std::isspace(static_cast<unsigned char>(address[first]))) ++first;
    while (last > first && std::isspace(static_cast<unsigned char>(address[last - 1]))) --last;
    const std::string trimmed = address.substr(first, last - first);
    if (!trimmed.empty() && trimmed.back() == '.') return false;
    // A display name in front, or spaces around it, make the parsed address differ from the text.
    return trimmed == address && pw::SystemServices::IsMailAddress(trimmed);
}

// Address and password are both checked before returning, so both warnings can show at once.
// Within the password, length comes first: "abc" and "abd" bring only the length warning, while
// "abcde" and "abcdf" bring the one about the mismatch. The length is counted in bytes.
void UserControl::RegisterCheck() {
    const std::string mail = Typed(email), phoneNumber = Typed(phone), first = Typed(passA), second = Typed(passB);
    if ((mail.empty() && phoneNumber.empty()) || first.empty() || second.empty()) return;
    bool addressOk = true, passwordOk = true;
    if (!IsValidEmail(mail) && typeReg != "phone") {
        Show(warnMail, true);
        addressOk = false;
    }
    if (first.size() < 5) {
        Show(warnPassLengh, true);
        passwordOk = false;
    } else {
        Show(warnPassLengh, false);
        if (second != first) {
            Show(warnPass, true);
            passwordOk = false;
        }
    }
    if (!addressOk || !passwordOk) return;
    Show(warnMail, false);
    Show(warnPass, false);
    Show(warnPassLengh, false);
    StartCoroutine(Register());
}

// Keeps the address or phone and the password as sent, because the second step must repeat them
// and the fields may have been edited by then. On failure the first form stays open for another
// try.
pw::Task UserControl::Register() {
    online::Fields form;
    if (typeReg == "mail") {
        currentMail = Typed(email);
        form.emplace_back("email", currentMail);
    } else {
        currentphone = Typed(phone);
        form.emplace_back("phone", currentphone);
    }
    currentpass = Typed(passA);
    form.emplace_back("password", currentpass);
    std::unique_ptr<pw::HttpCall> call = online::SendForm(world().engine(), online::Paths::Register, form);
    co_await UntilDone(*this, *call);
    if (!call->reply().ok) {
        online::LogFailure("registration", call->reply());
        co_return;
    }
    pw::Log::Info("registration: " + online::MaskSecrets(call->reply().body.substr(0, 500)));
    Show(regGroup, false);
    Show(otpGroup, true);
}

void UserControl::SendOtp() {
    if (Typed(otp).empty()) return;
    StartCoroutine(RegisterOTP());
}

// Sends the kept values with the code typed now; an empty referral field goes out as "0". Success
// only shows the completion pop-up: no credentials are stored and nobody is signed in by it.
pw::Task UserControl::RegisterOTP() {
    online::Fields form;
    if (typeReg == "mail") form.emplace_back("email", currentMail);
    else form.emplace_back("phone", currentphone);
    form.emplace_back("password", currentpass);
    form.emplace_back("otp", Typed(otp));
    const std::string referral = Typed(code);
    form.emplace_back("ref", referral.empty() ? "0" : referral);
    std::unique_ptr<pw::HttpCall> call = online::SendForm(world().engine(), online::Paths::RegisterOtp, form);
    co_await UntilDone(*this, *call);
    if (!call->reply().ok) {
        online::LogFailure("registration code", call->reply());
        co_return;
    }
    pw::Log::Info("registration code: " + online::MaskSecrets(call->reply().body.substr(0, 500)));
    Show(completePopup, true);
}
