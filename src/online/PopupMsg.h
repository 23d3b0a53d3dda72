#pragma once
// The message pop-up of a scene: it asks the player to confirm the account's deletion and
// tells how the deletion went. What its OK does is decided by the status word the message
// was shown with, so the one pop-up serves the question and the answers. One per scene that
// offers deletion ("main" and the level scene); the scene fills its references.

#include <string>

#include "platform/GameObject.h"

namespace online {

// Whoever carries out a deletion the pop-up's OK confirms: the start screen's account
// component or the level scene's settings.
class AccountDeleter {
public:
    virtual ~AccountDeleter() = default;
    virtual void CallDelete() = 0;
};

namespace Status {
inline constexpr const char* Delete = "delete";    // the question; OK deletes
inline constexpr const char* Success = "success";  // deleted; OK signs out and goes home
inline constexpr const char* Failed = "failed";    // not deleted; OK only closes the message
}  // namespace Status

class PopupMsg : public pw::Component {
public:
    pw::ObjectRef popup;
    pw::ObjectRef textValue;
    pw::ObjectRef okBtn, cancelBtn, closeBtn;
    pw::ObjectRef userControl;    // the start screen's deleter, used where the scene has no deleteManager
    pw::ObjectRef deleteManager;  // the settings' deleter
    std::string ststus;

    void Configure(const nlohmann::json& fields, pw::LoadContext& ctx) override;
    void Start() override;
    void Update() override;

    void SetupText(const std::string& text, const std::string& status);
    void Close();
    void Ok();
    void ClosePopup();

    bool Shown() const;
    std::string Text() const;

private:
    AccountDeleter* Deleter() const;

    float okBeside = 0;  // OK's place beside Cancel, as the scene lays it out; alone it is centred
};

}  // namespace online
