#pragma once
// The start screen's controls: trial play, which starts a level without an account; the
// account panel, which signs in (from its form, or again at every start with the stored
// credentials), registers an account in two steps (address or phone with a password, then
// the one-time code the service sends) and signs out; and the back key, which leaves the
// game from here. A signed-in player can also delete the account here, after confirming it in
// the scene's message pop-up. The account keys themselves are online::AccountStore's.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "online/PopupMsg.h"
#include "online/Records.h"
#include "platform/GameObject.h"

namespace pw {
class InputField;
}

class UserControl : public pw::Component, public online::AccountDeleter {
public:
    pw::ObjectRef loading;   // shown when the level starts loading
    pw::ObjectRef trialBtn;
    pw::ObjectRef trialNote;  // the guest's note under the trial button, shown with it
    pw::ObjectRef loginBtn, btnlogout, btnplay;
    pw::ObjectRef allGroup, loginGroup, registerGroup;
    pw::ObjectRef username, password;  // InputField objects of the sign-in form
    pw::ObjectRef logfailed;
    pw::ObjectRef mailGroup, phoneGroup, regGroup, otpGroup, completePopup;
    pw::ObjectRef email, phone, passA, passB, code, otp;
    pw::ObjectRef warnMail, warnPass, warnPassLengh;
    pw::ObjectRef invite;      // shown to accounts of type 2 or more once signed in
    pw::ObjectRef btnranking;  // opens the ranking; a signed-in player's button
    pw::ObjectRef msg;        // the object holding the scene's PopupMsg
    pw::ObjectRef fadebg;     // covers the screen while the account is being deleted
    pw::ObjectRef deleteBtn;  // the home screen's delete-account button, shown while signed in
    std::string term;          // template of the terms-of-service pop-up
    std::string popupAddPref;  // template of the advertisement pop-up
    pw::ObjectRef transform;   // where those pop-ups are made
    pw::ObjectRef logo;        // the title, which settles a little lower once a player is signed in
    float logoSignedIn = -324, logoSignedOut = -300;  // its anchored heights in each case

    // Buttons of the account panel, by path, and the operation each starts (Submit, CallRegister,
    // MoveOut, MoveOutRegister, RegisterCheck, SendOtp, SelectMail, SelectPhone).
    std::vector<std::pair<std::string, std::string>> buttons;

    std::optional<online::UserProfile> data;
    std::string typeReg = "mail";
    std::string currentMail, currentphone, currentpass;

    void Configure(const nlohmann::json& fields, pw::LoadContext& ctx) override;
    void Start() override;
    void Update() override;

    void TrialPlayGame();
    void CallLogin();
    void MoveIn();
    void MoveOut();
    void Submit();
    void CallRegister();
    void MoveOutRegister();
    void SelectType(const std::string& type);
    void SelectMailType();
    void SelectPhoneType();
    void SelectMail();
    void SelectPassB();
    void RegisterCheck();
    void SendOtp();
    void LogOut();
    void GetUserForPlay();
    // The terms-of-service pop-up; `startScale` 0.95 as the start screen opens it, else the
    // template's own scale.
    void ShowTerms(float startScale = 0);
    // The advertisement the last sign-in reply offers.
    void CreateAdd();
    void DeleteUser();
    void CallDelete() override;
    // Fetches the profile again and starts a level with it. No control offers it: Play goes
    // through the heart count, which this would step around.
    void GetUserProfile();
    static bool IsValidEmail(const std::string& email);

private:
    // `fromForm`: send what the form holds; otherwise the stored credentials.
    pw::Task Login(bool fromForm);
    pw::Task Register();
    pw::Task RegisterOTP();
    pw::Task Deley();
    pw::Task DeteteUser(online::userdata account);
    pw::Task RefreshProfile(online::userdata account);
    // The account this screen acts for: the one signed in this run, else the stored one (the
    // automatic sign-in may not have answered yet).
    std::optional<online::userdata> HeldAccount() const;
    online::PopupMsg* Msg() const;
    void ShowFailure();
    // The start screen of a signed-in player: Play (growing in) and Sign out, no guest buttons.
    void ShowSignedIn();
    void SettleLogo(bool signedIn);
    void ShowInvite();
    void Wire(const pw::ObjectRef& button, void (UserControl::*action)());
    void WirePanel();
    std::string Typed(const pw::ObjectRef& field) const;

    int failureShown = 0;  // which failure notice a Deley hides, so a later one stays its 2 s
    // Set once the service has deleted the account: a sign-in answered after that must not
    // bring it back.
    bool accountDeleted = false;
};
