#pragma once
// The level controller: one per "game" scene, reachable through THIS (and Instance). It
// plays a level on the board it derives from: the level's state, the level text's fields,
// the level clock, scoring and goal counting, the end-of-level decision, the closing
// sequence and the stored results, and it announces its steps through eight broadcast
// events. The scene sets THIS when the controller wakes and clears it when the controller
// goes, so tests build a fresh one per case.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "board/Board.h"
#include "board/PlayerMove.h"
#include "core/BoostType.h"
#include "core/GameState.h"
#include "core/LevelTextLoader.h"
#include "level/GameEvent.h"
#include "online/Records.h"
#include "platform/GameObject.h"
#include "platform/InstanceSlot.h"
#include "platform/Math.h"

namespace pw {
class Text;
}

class LevelManager : public Board {
public:
    static LevelManager* THIS;
    static LevelManager* Instance;

    // Broadcast events; they outlive scenes like the static fields they are.
    static GameEvent OnMapState, OnEnterGame, OnLevelLoaded, OnMenuPlay, OnMenuComplete, OnStartPlay, OnWin, OnLose;
    // The level score, kept across scene changes.
    static int Score;
    // The level the launcher asked for (command line, script); 0 keeps the scene's value.
    static int launchLevel;
    // Whether that level is a designer's level file standing in for the number.
    static bool launchDesignerLevel;
    // The next "game" scene opens on the level map, where the player picks the level, instead
    // of preparing its level at once (the start screen's way to the map). Read once; a level
    // the launcher asks for wins over it.
    static bool launchOnMap;
    // Not one of the design's events: how the launcher hears that the level it asked for
    // could not be loaded (lastLoad() says why), to tell whoever started the game.
    static GameEvent OnLoadFailed;
    // Not one of the design's events either: a swap, a tap a tap boost took or a press of
    // a boost button on the level in play (lastPlayerMove says which), for a recording.
    static GameEvent OnPlayerMove;
    PlayerMove lastPlayerMove;
    void PlayerMoved(const PlayerMove& move) override;

    LevelManager();
    ~LevelManager() override;

    // State
    GameState gameStatus() const override { return GameStatus; }
    // Stores the state, then performs its entry action.
    void gameStatus(GameState state) override;

    int gameLevle = 1;      // the level to play, from the scene configuration
    int currentLevel = 0;   // the level whose text was loaded
    // A designer's level file is played like a level but is not one of the player's: its
    // results, and the level itself, touch none of the stored progress.
    bool designerLevel = false;
    bool openOnMap = false;  // this scene began on the map (launchOnMap)
    float timeleft = 59;
    int stars = 0;
    int moveID = 0;
    int FailedCost = 12;
    int ExtraFailedMoves = 5;
    int ExtraFailedSecs = 30;
    // The armed in-level boost, read by the swap (Hand) and the pointer; armed and disarmed
    // only through SetActivatedBoost (Boosts.cpp), which spends and locks.
    BoostType ActivatedBoost = BoostType::None;
    // Pieces the pre-level boosts turn special when the first board is ready.
    int BoostPackage = 0, BoostStriped = 0, BoostColorfullBomb = 0;
    std::optional<online::UserProfile> data;  // the signed-in account from "datauser"; none for a guest
    // Spends the level's heart on the service (LevelHearts.cpp); the level does not wait for it.
    pw::Task UseHeart();
    void PrepareHearts();

    // Scene objects
    pw::ObjectRef Level, LevelsMap, heartGroup;
    std::vector<pw::ObjectRef> InGameBoosts;
    pw::ObjectRef blocksObject, ingrObject, scoreTargetObject, star1Anim, star2Anim, star3Anim;

    // Lifecycle
    void Configure(const nlohmann::json& fields, pw::LoadContext& ctx) override;
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Level preparation and loading
    void PrepareGame();
    void LoadLevel();
    void LoadDataFromLocal(int level);
    bool ProcessGameDataFromString(const std::string& mapText);
    const LevelLoadResult& lastLoad() const { return loadResult; }
    void EnableMap(bool enable);
    // The level did not load: a panel says which and why, and Back leaves.
    void ShowLoadFailure();
    void MenuPlayEvent() { OnMenuPlay.Fire(); }

    // The board (built on entering WaitForPopup)
    void InitLevel();
    void AnimateField(pw::Vec3 pos);
    void EndAnimGamField();

    // End of level
    void CheckWinLose() override;
    // Stores the stars and the score of the level just won, where they beat the stored ones.
    void StoreResult();
    pw::Task PreWinAnimationsCor();
    bool AllTargetsDone() const;  // GoalCounting.cpp
    // Stars the score has earned against the thresholds (Scoring.cpp).
    int StarsForScore(int score) const;

    // Points and goals the board reports (Scoring.cpp, GoalCounting.cpp).
    void PopupScore(int value, pw::Vec3 pos, int color) override;
    // Scoring (Scoring.cpp). The board multiplier myProduct lives on the board, which raises it.
    int myscore = 0;       // the tool multiplier bought for this level; 0 is none
    bool iscombo = false;  // the board multiplier's window (timeCombo) is counting down
    pw::Ref<pw::Text> numberTarget;  // shows the board multiplier
    // The floating numbers where points are earned, tinted by the piece colour that earned
    // them; a colour past the tables keeps the template's own.
    bool showPopupScores = false;
    std::string popupScore = "Prefabs/ScorePopup";
    std::vector<pw::Color> scoresColors, scoresColorsOutline;
    // The board multiplier's window opens: it now lasts while the board keeps moving.
    void StartComboWindow();
    // Counts the window down; three seconds of a still board bring the multiplier back to 1.
    void UpdateCombo(float deltaTime);
    // The multiplier badges x2 to x8 (entry 0 is x2): a solid box that raises the multiplier
    // pops the badge of the multiplier it makes.
    std::vector<pw::ObjectRef> scoreImg;
    void PopMultiplierBadge(int product);
    // The multiplier the display shows, or that a box's picture is carrying to it.
    int productShown = 1;
    // Praise words for a long cascade; each has the cheer of the same place among the voices.
    std::vector<pw::ObjectRef> gratzWords;
    void CascadeEnded(int matchedSteps) override;
    // Raises the stars the score has reached and shows their effects, each sound once.
    void CheckStars();
    // Fills the score bar toward the third star.
    void UpdateBar();
    void CheckCollectedTarget(pw::GameObject* obj) override;

    // Moves and the clock the board reports.
    void CountMove() override;
    int MoveCount() const override { return moveID; }
    bool SwapWithoutMatch() const override { return ActivatedBoost == BoostType::Hand; }
    void AddTimeBonus(int seconds) override;
    void BoardFilled() override;

    // Boosts (Boosts.cpp). Arming with None spends the armed boost when the level is being
    // played; `button` is the armed boost's button, which stays unlocked.
    void SetActivatedBoost(BoostType boost, pw::GameObject* button = nullptr);
    // Disarms without spending: the armed button was pressed again.
    void DisarmBoost();
    void LockBoosts();
    void UnLockBoosts();
    // Turns the pieces the selected pre-level boosts asked for special, spending one of each.
    void SetPreBoosts();
    int BoostCount(BoostType boost) const;
    void SpendBoost(BoostType boost);
    // A press on a piece with a tap boost armed: true when the boost took the press.
    bool TapBoost(Item* item);

private:
    void EnterState(GameState state);
    // Whether a pop-up the player can press is open over the level's screens.
    bool PopupShown() const;
    void ConfigureScoring(const nlohmann::json& fields, pw::LoadContext& ctx);
    void ShowScorePopup(int value, pw::Vec3 pos, int color);
    void ShowProduct();
    void UpdateClock();
    void HandleKeys();
    pw::Task PreBoostsCor();

    GameState GameStatus = GameState::Map;
    pw::ObjectRef activatedBoostButton;
    bool preBoostsWaiting = false;  // the pre-level boosts wait for the fill to end
    LevelLoadResult loadResult{true, 0, {}};
    pw::InstanceSlot<LevelManager> thisSlot{THIS}, instanceSlot{Instance};
};
