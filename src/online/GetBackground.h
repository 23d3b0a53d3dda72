#pragma once
// The start screen's background from the service. At scene start the service is asked for
// the picture's address and the picture is downloaded; once it arrives it replaces the
// scene's own background, scaled to cover the screen whatever its size. Any failure is
// logged and the scene's background stays.

#include <optional>

#include "online/ContentRecords.h"
#include "platform/GameObject.h"

namespace online {

class GetBackground : public pw::Component {
public:
    pw::ObjectRef bg;  // a sprite (or UI image) showing the background
    std::optional<GetImageBG> imageBG;

    void Configure(const nlohmann::json& fields, pw::LoadContext& ctx) override;
    void Start() override;
    // Whether the service's picture is what the background shows now.
    bool FromService() const { return arrived; }

private:
    pw::Task CallData();
    pw::Task GetTexture();
    bool arrived = false;
};

}  // namespace online
