#pragma once
// The start screen's inventory: how many candy boxes the signed-in player holds and how many
// score tools ("ScoreX2" doubles one level's score, "ScoreX3" triples it). The service
// decides what a box holds; the panel only shows what its last replies said, opens a box on
// request and plays the reward flying to its tool. Play asks it whether a tool is held and,
// if so, offers the tool panel (ItemsUseed) before the level starts.
//
// Counts that have not arrived are unknown and count as 0 wherever they are read; counts
// below 0 show as 0. The box button is locked while a box is being opened and unlocked
// again however the opening ends, so a failed reply never leaves the box stuck open.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/GameObject.h"

namespace online {

// The box count reply.
struct CandyBox {
    int32_t total_box = 0;
    static CandyBox Decode(const nlohmann::json& value);
};

struct Inventory {
    std::optional<std::string> status;
    std::optional<std::string> message;
    std::optional<CandyBox> data;
    static Inventory Decode(const nlohmann::json& value);
};

// The tool count reply.
struct ExtraDetail {
    int32_t ScoreX2 = 0;
    int32_t ScoreX3 = 0;
    static ExtraDetail Decode(const nlohmann::json& value);
};

struct ExtraTool {
    std::optional<std::string> status;
    std::optional<std::string> message;
    std::optional<ExtraDetail> data;
    static ExtraTool Decode(const nlohmann::json& value);
};

// The reply of an opened box: `code` says what it held.
struct CandyboxDetail {
    std::optional<std::string> type;
    std::optional<std::string> code;
    int32_t multiply = 0;
    static CandyboxDetail Decode(const nlohmann::json& value);
};

struct CandyboxData {
    std::optional<std::string> status;
    std::optional<std::string> message;
    std::optional<CandyboxDetail> data;
    static CandyboxData Decode(const nlohmann::json& value);
};

namespace Tools {
inline constexpr const char* ScoreX2 = "ScoreX2";
inline constexpr const char* ScoreX3 = "ScoreX3";
}  // namespace Tools

// What a count label shows: a count below 0 as 0.
int32_t Shown(int32_t count);
// A shown count plus the tool just won, held at the largest count rather than wrapping.
int32_t PlusOne(int32_t count);

class ItemsManager : public pw::Component {
public:
    static ItemsManager* itemsManager;

    std::string _user_id, _user_token;
    pw::ObjectRef bag;
    std::optional<Inventory> inventory;
    std::optional<ExtraTool> extraTool;
    std::optional<CandyboxData> candyboxData;
    pw::ObjectRef totalCandy;
    pw::ObjectRef popup;
    pw::ObjectRef score2, score3;
    pw::ObjectRef value2, value3;
    pw::ObjectRef btnBox;
    pw::ObjectRef closeBtn;
    std::string boxOpen, boxclose;  // pictures
    pw::ObjectRef boxImg;
    std::string scorePref2, scorePref3;  // templates of the reward effects
    pw::ObjectRef eff;
    std::string itemsUseedPref;  // template of the tool panel
    pw::ObjectRef parent;
    // Where each reward flies to, over what time, and how long it lives; how long the panel
    // fades in or out, and how long the box waits before it opens.
    pw::Vec3 target2{-134, 212, 0}, target3{161, 223, 0};
    float flyTime = 1, effectLife = 1.2f;
    float fadeTime = 0.5f, openDelay = 0.5f;

    void Configure(const nlohmann::json& fields, pw::LoadContext& ctx) override;
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void CheckMyCandyBox(const std::string& user_id, const std::string& user_token);
    void OpenInventory();
    void OpenBoxRandom();
    void effectScoreX2();
    void effectScoreX3();
    void UseItem();
    void ClosePanel();

    // The counts as the gates read them: unknown or below 0 is 0.
    int32_t Boxes() const;
    int32_t HeldX2() const;
    int32_t HeldX3() const;
    // Whether Play should offer the tool panel first.
    bool HoldsTool() const { return HeldX2() > 0 || HeldX3() > 0; }
    bool Opening() const { return opening; }

private:
    pw::Task GetMyCandyBox();
    pw::Task MyExtraTool();
    pw::Task OpenBoxAniamtion();
    pw::Task OpenCandyBox();
    void Reward(const std::string& prefab, pw::Vec3 to);
    // The box shut again and its button usable: the end of every opening.
    void CloseBox();
    void ShowBox(const std::string& picture);
    void SetLabel(const pw::ObjectRef& label, int32_t count);
    void SetButton(bool usable);
    void ShowButton();
    void Wire(const pw::ObjectRef& button, void (ItemsManager::*action)());

    bool opening = false;
    pw::ObjectRef toolPanel;  // the offer UseItem made, while it shows
};

}  // namespace online
