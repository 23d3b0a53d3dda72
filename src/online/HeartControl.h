#pragma once
// The server's heart count as a scene shows it. One holder per scene that shows hearts (the
// start screen and the level screen); the latest one created is `heart`. The count is only
// ever what the service last said: the game never works one out itself. Until a reply has
// arrived the count is unknown, and every gate that reads it treats unknown as no heart.

#include <optional>
#include <string>

#include "online/Records.h"
#include "platform/GameObject.h"

namespace online {

class HeartControl : public pw::Component {
public:
    static HeartControl* heart;

    pw::ObjectRef textHeart;
    std::optional<HeartData> data;
    std::string _user_id, _user_token;

    void Configure(const nlohmann::json& fields, pw::LoadContext& ctx) override;
    void Awake() override;
    void OnDestroy() override;

    void GetHeartData(const std::string& user_id, const std::string& user_token);
    void SetHeart();
    void SetHeartToregister();
    // Replaces the count with a decoded reply and shows it.
    void TakeReply(HeartData reply);

    // The available count of the last reply; nullopt while none has arrived (or it held no count).
    std::optional<int> Known() const;
    // The count the gates compare: unknown counts as 0, and so does a negative count.
    static int Available();

private:
    pw::Task GetHeart();
};

}  // namespace online
