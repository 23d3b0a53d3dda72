#pragma once
// The state of the level controller. Behaviour is dispatched on the value; the name exists
// because the script runner's dump prints it and scripts compare against it.

#include <cstdint>
#include <optional>
#include <string_view>

enum class GameState : int32_t {
    Map = 0,
    PrepareGame = 1,
    Playing = 2,
    Highscore = 3,
    GameOver = 4,
    Pause = 5,
    PreWinAnimations = 6,
    Win = 7,
    WaitForPopup = 8,
    WaitAfterClose = 9,
    BlockedGame = 10,
    Tutorial = 11,
    PreTutorial = 12,
    WaitForPotion = 13,
    PreFailed = 14,
    RegenLevel = 15,
};

// The member's name, or "" for a number no member has.
inline const char* ToString(GameState state)
{
    switch (state) {
    case GameState::Map: return "Map";
    case GameState::PrepareGame: return "PrepareGame";
    case GameState::Playing: return "Playing";
    case GameState::Highscore: return "Highscore";
    case GameState::GameOver: return "GameOver";
    case GameState::Pause: return "Pause";
    case GameState::PreWinAnimations: return "PreWinAnimations";
    case GameState::Win: return "Win";
    case GameState::WaitForPopup: return "WaitForPopup";
    case GameState::WaitAfterClose: return "WaitAfterClose";
    case GameState::BlockedGame: return "BlockedGame";
    case GameState::Tutorial: return "Tutorial";
    case GameState::PreTutorial: return "PreTutorial";
    case GameState::WaitForPotion: return "WaitForPotion";
    case GameState::PreFailed: return "PreFailed";
    case GameState::RegenLevel: return "RegenLevel";
    }
    return "";
}

// Exact, case-sensitive match of a member's name.
inline std::optional<GameState> ParseGameState(std::string_view name)
{
    for (int32_t value = 0; value <= static_cast<int32_t>(GameState::RegenLevel); ++value) {
        const auto state = static_cast<GameState>(value);
        if (name == ToString(state))
            return state;
    }
    return std::nullopt;
}
