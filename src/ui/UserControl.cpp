/*
 * Prepares the start screen, starts guest play and answers the back key. Configure takes the
 * object references and settings from the scene data; Start then lays the screen out as signed
 * out, binds the buttons and, when an account is stored, switches to the signed-in layout and
 * begins the automatic sign-in. Guest play is a settings key that TrialPlayGame writes before it
 * loads the level and Start removes on the way back.
 */
#include "ui/UserControl.h"

#include "online/WebApi.h"
#include "platform/Engine.h"
#include "platform/InputField.h"
#include "platform/Prefab.h"
#include "platform/Widgets.h"
#include "sound/SoundBase.h"

namespace {

// A reference that leads to no object is skipped, so a scene may leave out controls it does not
// have.
void Show(const pw::ObjectRef& ref, bool shown) {
    if (pw::GameObject* o = ref.get()) o->SetActive(shown);
}

}  // namespace

void UserControl::Configure(const nlohmann::json& f, pw::LoadContext& ctx) {
    auto ref = [&](const char* key, pw::ObjectRef& into) { ctx.ReferenceField(f, key, into); };
    ref("loading", loading);
    ref("trialBtn", trialBtn);
    ref("trialNote", trialNote);
    ref("loginBtn", loginBtn);
    ref("btnlogout", btnlogout);
    ref("btnplay", btnplay);
    ref("allGroup", allGroup);
    ref("loginGroup", loginGroup);
    ref("registerGroup", registerGroup);
    ref("username", username);
    ref("password", password);
    ref("logfailed", logfailed);
    ref("mailGroup", mailGroup);
    ref("phoneGroup", phoneGroup);
    ref("regGroup", regGroup);
    ref("otpGroup", otpGroup);
    ref("completePopup", completePopup);
    ref("email", email);
    ref("phone", phone);
    ref("passA", passA);
    ref("passB", passB);
    ref("code", code);
    ref("otp", otp);
    ref("warnMail", warnMail);
    ref("warnPass", warnPass);
    ref("warnPassLengh", warnPassLengh);
    ref("invite", invite);
    ref("btnranking", btnranking);
    ref("msg", msg);
    ref("fadebg", fadebg);
    ref("deleteBtn", deleteBtn);
    ref("transform", transform);
    ref("logo", logo);
    // The present value is passed as the default, so data without the key keeps the one from the
    // class: -324 signed in, -300 signed out.
    logoSignedIn = pw::Fields::Float(f, "logoSignedIn", logoSignedIn);
    logoSignedOut = pw::Fields::Float(f, "logoSignedOut", logoSignedOut);
    term = pw::Fields::String(f, "term", term);
    popupAddPref = pw::Fields::String(f, "popupAddPref", popupAddPref);
    // Maps a button's path to an operation's name. The pairs are only collected here, because
    // WirePanel looks the buttons up from Start.
    if (f.contains("buttons") && f["buttons"].is_object())
        for (const auto& [path, action] : f["buttons"].items())
            if (action.is_string()) buttons.emplace_back(path, action.get<std::string>());
}

// The handler holds a bare `this`, so the button must not be clicked once this component is gone.
// Each call adds a handler, so wiring a button twice would run its action twice a click.
void UserControl::Wire(const pw::ObjectRef& button, void (UserControl::*action)()) {
    if (pw::GameObject* o = button.get())
        if (auto* b = o->GetComponent<pw::Button>()) b->onClick.push_back([this, action] { (this->*action)(); });
}

void UserControl::Start() {
    pw::Engine& engine = world().engine();
    online::AccountStore accounts(engine);
    typeReg = "mail";
    if (!engine.settings().HasKey(online::Keys::Term)) ShowTerms(0.95f);
    // Guest play lasts until the start screen shows again.
    engine.settings().DeleteKey(online::Keys::Trial);
    if (MusicBase::Instance) {
        MusicBase::Instance->Stop();
        MusicBase::Instance->Play(0, true);
    }
    Wire(trialBtn, &UserControl::TrialPlayGame);
    Wire(loginBtn, &UserControl::CallLogin);
    Wire(btnlogout, &UserControl::LogOut);
    Wire(btnplay, &UserControl::GetUserForPlay);
    Wire(deleteBtn, &UserControl::DeleteUser);
    Show(fadebg, false);
    if (pw::GameObject* l = loading.get()) l->SetActive(false);
    WirePanel();

    Show(registerGroup, false);
    Show(loginGroup, true);
    Show(logfailed, false);
    Show(completePopup, false);
    // Play is shrunk to nothing and hidden before the signed-in check below, because ShowSignedIn
    // shows it again and grows it to 0.8 from there. Done later, this would undo that.
    if (pw::GameObject* play = btnplay.get()) {
        play->localScale = {0, 0, 0};
        play->SetActive(false);
    }
    Show(trialBtn, true);
    Show(trialNote, true);
    Show(loginBtn, true);
    // The stored account is enough to show the signed-in layout at once. Login(false) then asks
    // the service, and a refusal removes the keys.
    if (accounts.SignedIn()) {
        ShowSignedIn();
        SettleLogo(true);
        // A tool bought for a level and not used by one is not carried over.
        engine.settings().DeleteKey(online::Keys::ScoreDubble);
        StartCoroutine(Login(false));
    } else {
        SettleLogo(false);
        accounts.RemoveAccountKeys();
        Show(btnlogout, false);
        Show(btnranking, false);
        Show(deleteBtn, false);
    }
}

// Acts when the key is released. One active direct child of CanvasGlobal is enough to keep the
// game open; a world without that canvas counts as having no pop-up.
void UserControl::Update() {
    pw::Engine& engine = world().engine();
    if (!engine.input().KeyReleased(pw::Key::Back)) return;
    // A pop-up over the start screen takes the back key first.
    if (pw::GameObject* canvas = world().FindByName("CanvasGlobal"))
        for (const auto& child : canvas->children())
            if (child->activeSelf()) return;
    engine.Quit();
}

void UserControl::TrialPlayGame() {
    pw::Engine& engine = world().engine();
    engine.settings().SetString(online::Keys::Trial, "trial");
    if (pw::GameObject* l = loading.get()) l->SetActive(true);
    if (SoundBase::Instance) SoundBase::Instance->PlayOneShot(SoundBase::Instance->click);
    engine.LoadScene("game");
}
