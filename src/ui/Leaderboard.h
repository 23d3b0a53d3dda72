#pragma once
// The ranking panel: the service's list of the best players, one ScoreItem row each. It is
// made from a template when a ranking button is pressed and asks for the list at once; it
// comes in two variants, on the start screen (home) and over the level's result, where it also
// offers going home and playing again. The refresh button is locked while a list is on its
// way, so two lists can never be laid out into one panel, and unlocked whatever the reply was.
//
// Gamecontrol is the start screen's opener of the panel.

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "online/ScoreRecords.h"
#include "platform/GameObject.h"

class ScoreItem;

class Leaderboard : public pw::Component {
public:
    std::optional<online::Ranking> data;
    std::string rowTemplate = "Prefabs/Ranking/ScoreItem";
    bool isHome = false;
    pw::ObjectRef groupHome, groupGame;
    pw::ObjectRef content;  // the rows, laid from its top down
    pw::ObjectRef popup;    // the panel's body
    pw::ObjectRef btn;      // the home variant's title ribbon, which grows and shrinks with it
    pw::ObjectRef reIcon;   // the refresh button
    float rowHeight = 100;
    size_t maxRows = 100;   // a longer list shows its first rows only
    // Buttons by path and the operation each starts (RefreshScore, Close, GotoHome, Again).
    std::vector<std::pair<std::string, std::string>> buttons;

    void Configure(const nlohmann::json& fields, pw::LoadContext& ctx) override;
    void Awake() override;
    void Update() override;

    void GetData();
    void Createdata();
    void RefreshScore();
    void Close();
    void GotoHome();
    void Again();

    bool RefreshUsable() const;
    // The rows the panel holds, top first (rows being removed are not counted).
    std::vector<ScoreItem*> Rows() const;

    // How far the rows are scrolled up, in canvas units.
    float scroll = 0;

private:
    pw::Task GetUserRanking();
    void SetRefreshUsable(bool usable);
    void ScrollBy(float amount);
    void PlaceRows();
    bool closing = false;
    bool dragging = false;
    float dragFrom = 0;
};

class Gamecontrol : public pw::Component {
public:
    std::string leader = "Prefabs/Panels/LeaderboardHome";
    pw::ObjectRef button;  // the ranking button this opener answers
    // Where the panel goes: the parent of this object unless the scene names one (the start
    // screen's ranking button sits on the screen's canvas, the panel above its pop-up shade).
    pw::ObjectRef panelParent;

    void Configure(const nlohmann::json& fields, pw::LoadContext& ctx) override;
    void Start() override;
    void ShowLeaderBoard();
};
