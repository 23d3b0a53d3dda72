#pragma once
// The line that tells the player their progress is not being saved (another program holds
// the settings file, the disk is full, the file is read-only). It lives on a canvas that is
// always active and shows or hides its label as the store's state changes.

#include <string>

#include "platform/GameObject.h"

namespace pw {
class Text;
}

class SaveWarning : public pw::Component {
public:
    void Configure(const nlohmann::json& fields, pw::LoadContext& ctx) override;
    void Start() override;
    void LateUpdate() override;

private:
    void Show(const std::string& problem);

    pw::ObjectRef label;
    pw::Ref<pw::Text> text;
    std::string shown;
};
