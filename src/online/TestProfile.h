#pragma once
// A view that loads one fixed picture (the address is the stored setting
// "TestPictureAddress", else the service's default avatar) with the cross-origin request
// headers a browser-hosted build of the game sends, to check that pictures from another
// host arrive. No shipped scene places it; a developer's test scene may.

#include <string>

#include "platform/GameObject.h"
#include "platform/Picture.h"

namespace online {

class TestProfile : public pw::Component {
public:
    static constexpr const char* addressKey = "TestPictureAddress";
    pw::ObjectRef imageProfile;
    void Configure(const nlohmann::json& fields, pw::LoadContext& ctx) override;
    void Start() override;
    std::string Address() const;
    // "scheme://host[:port]" of an address, "" when it has none.
    static std::string Origin(const std::string& address);

private:
    pw::Task GetTexture();
};

}  // namespace online
