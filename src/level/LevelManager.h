#pragma once
// The level controller: one per "game" scene, reachable through THIS (and Instance). It
// owns the level being played: its state, the level text's fields, the board's cells, the
// level clock, the end-of-level decision, the closing sequence and the stored results, and
// it announces its steps through eight broadcast events. The scene sets THIS when the
// controller wakes and clears it when the controller goes, so tests build a fresh one per case.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/BoostType.h"
#include "core/FindSeparating.h"
#include "core/GameState.h"
#include "core/LevelFields.h"
#include "core/LevelTextLoader.h"
#include "level/GameEvent.h"
#include "platform/GameObject.h"
#include "platform/Math.h"

class Square;
class Item;
class CombineManager;

class LevelManager : public pw::Component, public LevelFields {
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
    // Not one of the design's events: how the launcher hears that the level it asked for
    // could not be loaded (lastLoad() says why), to tell whoever started the game.
    static GameEvent OnLoadFailed;

    LevelManager();
    ~LevelManager() override;

    // State
    GameState gameStatus() const { return GameStatus; }
    // Stores the state, then performs its entry action.
    void gameStatus(GameState state);

    int gameLevle = 1;      // the level to play, from the scene configuration
    int currentLevel = 0;   // the level whose text was loaded
    // A designer's level file is played like a level but is not one of the player's: its
    // results, and the level itself, touch none of the stored progress.
    bool designerLevel = false;
    float timeleft = 59;
    bool stopTime = true;
    bool gameOver = false;
    int stars = 0;
    int moveID = 0;
    int FailedCost = 12;
    int ExtraFailedMoves = 5;
    int ExtraFailedSecs = 30;
    int targetBlocks = 0;
    bool ingredientFly = false;
    BoostType ActivatedBoost = BoostType::None;
    nlohmann::json data;    // the signed-in user's record from "datauser"; null when none

    int TargetBlocks() const { return targetBlocks; }
    void TargetBlocks(int value) { targetBlocks = value; }

    // The board lock: while set no drag starts, no boost arms and the move search waits.
    bool dragBlocked = false;
    bool DragBlocked() const { return dragBlocked; }
    void DragBlocked(bool value) { dragBlocked = value; }

    // Scene objects
    pw::ObjectRef Level, LevelsMap, GameField, heartGroup;
    std::vector<pw::ObjectRef> InGameBoosts;
    pw::ObjectRef blocksObject, ingrObject, scoreTargetObject, star1Anim, star2Anim, star3Anim;

    // Board layout
    float squareWidth = 1.2f;
    float squareHeight = 1.2f;
    pw::Vec2 firstSquarePosition;
    std::vector<Square*> squaresArray;  // col + row * maxCols; cells live as long as the board
    std::string squarePrefab = "Prefabs/Square";
    std::string itemPrefab = "Prefabs/Item";
    std::string blockPrefab = "Prefabs/Block";
    std::string wireBlockPrefab = "Prefabs/WireBlock";
    std::string solidBlockPrefab = "Prefabs/SolidBlock";
    std::string undestroyBlockPrefab = "Prefabs/UndestroyBlock";
    std::string thrivingBlockPrefab = "Prefabs/ThrivingBlock";
    std::string squareSprite = "cell_light", squareSprite1 = "cell_dark", doubleBlock = "block_double";
    std::string outline1 = "outline_edge", outline2 = "outline_inner", outline3 = "outline_outer";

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
    void MenuPlayEvent() { OnMenuPlay.Fire(); }

    // The board (built on entering WaitForPopup)
    void InitLevel();
    void GenerateLevel();
    void AnimateField(pw::Vec3 pos);
    void EndAnimGamField();

    // End of level
    void CheckWinLose();
    // Stores the stars and the score of the level just won, where they beat the stored ones.
    void StoreResult();
    pw::Task PreWinAnimationsCor();
    bool AllTargetsDone() const;

    // Hooks the board engine fills: they let the controller stay free of board details.
    struct BoardHooks {
        std::function<void()> build;                 // cells, obstacles, outline, fill
        std::function<void()> startMoveSearch;       // possible-move search on Playing
        std::function<std::vector<Item*>(int)> pickPlainItems;  // up to n distinct random plain pieces
        std::function<void(Item*)> makeStriped;      // random striped kind + change of kind
        std::function<Item*()> firstSpecialItem;     // any piece whose kind is not NONE
        std::function<void(Item*)> destroyItem;      // destroy without score pop-up or effect
        std::function<void()> startCascade;          // the falling-down cascade
        std::function<bool()> hasMatches;            // a match of three or more on the board
        std::function<void()> fill;                  // pieces on the new board, no ready-made lines
        std::function<void()> setPreBoosts;          // the pre-level boosts, at the end of every board fill
        std::function<void()> pointer;               // press and release on the board, every frame
    } board;

    // Cells, pieces and construction: board/BoardLookups.cpp, board/BoardConstruction.cpp, board/CellHooks.cpp.
    Square* GetSquare(int col, int row, bool safe = false) const;
    std::vector<Item*> GetRow(int row) const;
    std::vector<Item*> GetColumn(int col) const;
    std::vector<Square*> GetRowSquaresObstacles(int row) const;
    std::vector<Square*> GetColumnSquaresObstacles(int col) const;
    std::vector<Item*> GetItemsAround(const Square* square) const;
    std::vector<Item*> GetItems() const;
    std::vector<Square*> GetBottomRow() const;

    void CreateSquare(int col, int row, bool chessColor);
    void CreateObstacles(int col, int row, Square* square, SquareTypes type);
    void GenerateOutline();
    void SetOutline(int col, int row, float zRot);
    pw::GameObject* CreateOutline(Square* square);
    std::string arrowPrefab = "Prefabs/arrow_ingredients";

    // Points and goal counting the cells report. Until the scoring and goal screens exist
    // these only add to Score and count the simplest goals; they are the place those grow.
    int scoreForItem = 10, scoreForBlock = 100, scoreForWireBlock = 100, scoreForSolidBlock = 100,
        scoreForThrivingBlock = 100;
    int myProduct = 1;  // the score multiplier solid boxes raise
    void PopupScore(int value, pw::Vec3 pos, int color);
    void CheckCollectedTarget(pw::GameObject* obj);
    bool itemsHided = false;  // a piece's destroy animation has ended

    // Match finding, possible moves and board fill: board/BoardMatches.cpp, board/BoardFill.cpp.
    std::unique_ptr<CombineManager> combineManager;
    // The last whole-board flood search: its runs, and every piece it examined.
    std::vector<std::vector<Item*>> newCombines;
    std::vector<Item*> countedSquares;
    // While set, flood searches count only freshly generated pieces: a refill is being
    // cleaned of the lines it would form.
    bool onlyFalling = false;

    // Every run of at least `matches` pieces, by flood search; valid until the next search.
    const std::vector<std::vector<Item*>>& GetMatches(FindSeparating separating, int matches);
    // No move is left: show the label, then replace the plain pieces.
    void NoMatches();
    [[nodiscard]] pw::Task NoMatchesCor();
    // Fills every empty cell, then recolours until no line of three is left.
    void ReGenLevel();
    [[nodiscard]] pw::Task RegenMatches(bool onlyFalling);

    // The cascade: board/Cascade.cpp, board/ExplosionPool.cpp.
    // The two pieces of the last valid swap; the shape detector places special pieces on them.
    pw::Ref<Item> lastDraggedItem, lastSwitchedItem;
    std::vector<std::vector<Item*>> combinedItems;  // the shapes of the current cascade step
    // Pieces the next destruction step removes although they are in no shape.
    std::vector<pw::Ref<Item>> destroyAnyway;
    std::string itemExplPrefab = "Prefabs/Effects/ItemExpl";
    std::vector<pw::ObjectRef> itemExplPool;  // free while the picture is hidden
    bool itemExplPoolMade = false;
    float timeCombo = 0;                       // the score multiplier's window, seconds
    bool thrivingBlockDestroyed = false;       // a thriving block died this turn: no spreading
    int count = 0;                             // cells filled by the current refill call
    std::vector<pw::ObjectRef> gratzWords;
    int latstMatchColor = -1;
    uint64_t cascadeSteps = 0;                 // detection steps run since the controller woke
    uint64_t cascadesStarted = 0;
    uint64_t fallMoves = 0;                    // logical falls, so a fall pass can tell it moved nothing
    // Where the special pieces plug in: the line, area or colour effect of a destroyed special
    // piece, and the pairings of a swap that brought two pieces together. Empty: no effect.
    std::function<void(Item& destroyed)> specialPieceEffect;
    std::function<void(Item& dragged, Item& other)> swapPairings;
    // An armed tap boost (bomb, colour change) takes a press on a piece before any drag;
    // true when it did.
    std::function<bool(Item& pressed)> claimTap;

    void FindMatches();
    void FindMatchDelay();
    [[nodiscard]] pw::Task FallingDown();
    void GenerateNewItems(bool falling);
    void DestroyItems(bool withoutEffects);
    pw::GameObject* GetExplFromPool();
    [[nodiscard]] pw::Task HideDelayed(pw::ObjectRef effect);
    bool IsAllItemsFallDown() const;
    bool IsAllDestoyFinished() const;
    bool IsIngredientFalling() const;
    void CheckItemsPositions();
    void CheckIngredient();
    void SpreadThriving();  // at most one plain piece next to a thriving block is overgrown

    // Stars the score has earned against the thresholds.
    int StarsForScore(int score) const;

private:
    void EnterState(GameState state);
    void UpdateClock();
    void HandleKeys();

    GameState GameStatus = GameState::Map;
    LevelLoadResult loadResult{true, 0, {}};
};
