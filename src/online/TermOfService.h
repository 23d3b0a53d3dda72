#pragma once
// Documents and addresses the start screen opens: the terms-of-service pop-up (closing it
// stores "term", after which the start screen no longer shows it by itself), the privacy
// policy's button and a button that opens an address of its own. Addresses are settings of
// the deployment: a stored setting wins over the address the scene gives.

#include <string>

#include "platform/GameObject.h"

namespace online {

class TermOfService : public pw::Component {
public:
    pw::ObjectRef closeBtn;
    void Configure(const nlohmann::json& fields, pw::LoadContext& ctx) override;
    void Awake() override;
    void Close();
};

class PrivacyPolicy : public pw::Component {
public:
    static constexpr const char* addressKey = "PrivacyPolicyAddress";
    void Awake() override;  // the object's own button opens the policy
    void PolicyButton();
    // The stored address, else the service's own privacy page.
    std::string Address() const;
};

class ButtonController : public pw::Component {
public:
    std::string url;      // the scene's address
    std::string setting;  // a stored setting whose text, when present, is used instead
    void Configure(const nlohmann::json& fields, pw::LoadContext& ctx) override;
    void Awake() override;  // the object's own button opens the address
    void Open();
};

}  // namespace online
