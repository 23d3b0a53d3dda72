#pragma once
// The delete-account button of the level scene's settings: it asks for confirmation in the
// scene's message pop-up, sends the deletion for the account stored on this device and, once
// the service has deleted it, signs the player out and goes back to the start screen. A guest
// has no account, so in trial play the button is not there at all.

#include <optional>

#include "online/PopupMsg.h"
#include "online/Records.h"
#include "platform/GameObject.h"

namespace online {

// Shown when the service did not delete the account, so the player knows to try again.
inline constexpr const char* kDeleteFailedText = "The account could not be deleted.\nPlease try again later.";
inline constexpr const char* kDeleteQuestion = "Do you want to delete account?";

class DeleteManager : public pw::Component, public AccountDeleter {
public:
    pw::ObjectRef msg;     // the object holding the scene's PopupMsg
    pw::ObjectRef image;   // the delete-account button
    pw::ObjectRef fadebg;  // covers the screen while the deletion is in flight
    std::optional<UserProfile> data;

    void Configure(const nlohmann::json& fields, pw::LoadContext& ctx) override;
    void Start() override;

    void DeleteUser();
    void CallDelete() override;

private:
    pw::Task DeteteUser(userdata account);
    PopupMsg* Msg() const;
};

}  // namespace online
