#pragma once
// The tool panel Play offers a player who holds a score tool: use a "ScoreX2" or a "ScoreX3"
// on the level about to start, or play without one. Using one tells the service first; only
// once it has taken the tool is the multiplier stored for the level's heart spend to pick up,
// so a refused or lost request never gives a free multiplier. Either way the level starts
// from Close.

#include <functional>
#include <string>

#include "platform/GameObject.h"

namespace online {

class ItemsUseed : public pw::Component {
public:
    pw::ObjectRef score2, score3;        // the two choices
    pw::ObjectRef score2Btn, score3Btn;  // their buttons
    pw::ObjectRef closeBtn;              // play without a tool

    void Configure(const nlohmann::json& fields, pw::LoadContext& ctx) override;
    void Start() override;
    void Update() override;

    void Setup();
    void Used(const std::string& value);
    void Close();

private:
    pw::Task UseItem(std::string value);
    void Wire(const pw::ObjectRef& button, std::function<void()> action);
    void SetUsable(bool usable);

    bool closing = false;
};

}  // namespace online
