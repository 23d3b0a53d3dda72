#pragma once
// The level's result panel sends a signed-in player's level score to the service each time it
// opens (a guest's trial play sends nothing); the reply may bring an advertisement, which is
// then shown. Accounts of type 2 or more see the invite element here too. The panel's
// ranking button opens the ranking over the result.

#include <cstdint>
#include <optional>
#include <string>

#include "online/Records.h"
#include "online/ScoreRecords.h"
#include "platform/GameObject.h"

class ScoreControl : public pw::Component {
public:
    std::optional<online::UserProfile> data;
    pw::ObjectRef invite;  // may be unset
    std::string leader = "Prefabs/Panels/Leaderboard";
    std::optional<online::AdData> dataAd;
    std::string popupAddPref;    // the advertisement pop-up's template; none: the offer is only logged
    pw::ObjectRef rankingButton; // opens the ranking; may be unset

    void Configure(const nlohmann::json& fields, pw::LoadContext& ctx) override;
    void Awake() override;
    void OnEnable() override;

    void SaveData();
    void CreateAdd();
    void ShowLeaderBoard();

    // Uploads started since the scene began, for the script dump and tests.
    int uploads = 0;

private:
    pw::Task SaveScore(int64_t score);
};
