#pragma once
// The board: its cells and pieces, how it is built, filled and walked, the cascade that
// follows a move, and the pooled explosions. A component on the level controller's object;
// the level controller derives from it and answers the few things the board asks of the
// level that plays on it (the virtual methods below). Cells get their board when
// CreateSquare makes them and pieces get it from their cell, so two boards can live in one
// world (a bot looking ahead, a hint search) and nothing here reaches for a static instance.

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/FindSeparating.h"
#include "core/GameState.h"
#include "core/ItemsTypes.h"
#include "core/LevelFields.h"
#include "core/SquareTypes.h"
#include "platform/GameObject.h"
#include "platform/Math.h"

class Square;
struct PlayerMove;
class Item;
class CombineManager;
class AI;

class Board : public pw::Component, public LevelFields {
public:
    Board();
    ~Board() override;

    // What the board asks of the level that plays on it.
    virtual GameState gameStatus() const = 0;
    virtual void gameStatus(GameState state) = 0;
    virtual void PopupScore(int value, pw::Vec3 pos, int color) = 0;
    // A piece or a block layer is gone; the level counts it for its goals.
    virtual void CheckCollectedTarget(pw::GameObject* obj) = 0;
    // The board is still after a move; the level decides whether the level is over.
    virtual void CheckWinLose() = 0;
    // A swap stood: the level counts it as a move (or spends the boost that made it free).
    virtual void CountMove() = 0;
    virtual int MoveCount() const = 0;
    // An armed boost lets a swap stand without making a line.
    virtual bool SwapWithoutMatch() const = 0;
    // A time bonus piece was destroyed on a time level.
    virtual void AddTimeBonus(int seconds) = 0;
    // The board has been (re)filled; the level announces it.
    virtual void BoardFilled() = 0;
    // The player started a swap here; the level passes it on to whoever records play.
    virtual void PlayerMoved(const PlayerMove& move) { (void)move; }
    // The board is still again after a move; `matchedSteps` of the cascade's steps found lines.
    virtual void CascadeEnded(int matchedSteps) = 0;

    // Reads the board's own fields; the level's Configure calls it first.
    void ConfigureBoard(const nlohmann::json& fields, pw::LoadContext& ctx);

    // Layout and templates
    pw::ObjectRef GameField;  // the container the cells and pieces live in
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
    std::string arrowPrefab = "Prefabs/arrow_ingredients";
    std::string squareSprite = "cell_light", squareSprite1 = "cell_dark", doubleBlock = "block_double";
    std::string outline1 = "outline_edge", outline2 = "outline_inner", outline3 = "outline_outer";

    // The board lock: while set no drag starts, no boost arms and the move search waits.
    bool dragBlocked = false;
    bool DragBlocked() const { return dragBlocked; }
    void DragBlocked(bool value) { dragBlocked = value; }
    // The level clock stands still while set; a cascade holds it.
    bool stopTime = true;
    // The clock ran out: refills add no more solid boxes.
    bool gameOver = false;
    bool ingredientFly = false;

    // Block layers left on the board.
    int targetBlocks = 0;
    int TargetBlocks() const { return targetBlocks; }
    void TargetBlocks(int value) { targetBlocks = value; }

    // Points the board reports through PopupScore for what it destroys.
    int scoreForItem = 10, scoreForBlock = 100, scoreForWireBlock = 100, scoreForSolidBlock = 100,
        scoreForThrivingBlock = 100;
    int myProduct = 1;  // the score multiplier solid boxes raise
    bool itemsHided = false;  // a piece's destroy animation has ended

    // Cells and lookups (BoardLookups.cpp)
    Square* GetSquare(int col, int row, bool safe = false) const;
    std::vector<Item*> GetRow(int row) const;
    std::vector<Item*> GetColumn(int col) const;
    std::vector<Square*> GetRowSquaresObstacles(int row) const;
    std::vector<Square*> GetColumnSquaresObstacles(int col) const;
    std::vector<Item*> GetItemsAround(const Square* square) const;
    std::vector<Item*> GetItems() const;
    std::vector<Square*> GetBottomRow() const;
    // Up to `count` distinct random plain pieces that nothing else has claimed. A board
    // without any has nothing left to play with: the level is won.
    std::vector<Item*> GetRandomItems(int count);
    // Every piece of a kind other than a plain one, in the world's tag order.
    std::vector<Item*> GetAllExtaItems() const;
    // This board's pieces, in the world's tag order (the newest last).
    std::vector<Item*> Pieces() const;

    // Special pieces (StripesAndSweeps.cpp)
    std::string stripesEffect = "Prefabs/Effects/Stripes";  // the line-clear beam
    void StrippedShow(pw::GameObject* obj, bool horrizontal);
    // Every piece of colour p becomes a special piece; the colour bomb's pairings call these.
    void SetTypeByColor(int p, ItemsTypes nextType);
    void SetTypeByColorSelectionVERTICAL_STRIPPED(int p, ItemsTypes nextType);
    void SetTypeByColorSelectionHORIZONTAL(int p, ItemsTypes nextType);
    void SetTypeByColorSelectionpage(int p, ItemsTypes nextType);
    void SetTypeByColorSelectionVerAndHor(int p, ItemsTypes nextType);
    // Two sweeps from this column outward, a column every 0.3 s; the longer starts the cascade.
    void DestroyDoubleBomb(int col);

    // Construction (BoardConstruction.cpp)
    void GenerateLevel();  // the cells, in a checkerboard of two pictures
    void CreateSquare(int col, int row, bool chessColor);
    void CreateObstacles(int col, int row, Square* square, SquareTypes type);
    void GenerateOutline();
    void SetOutline(int col, int row, float zRot);
    pw::GameObject* CreateOutline(Square* square);

    // Match finding and the board fill (BoardMatches.cpp, BoardFill.cpp)
    std::unique_ptr<CombineManager> combineManager;
    // The last whole-board flood search: its runs, and every piece it examined.
    std::vector<std::vector<Item*>> newCombines;
    std::vector<Item*> countedSquares;
    // While set, flood searches count only freshly generated pieces: a refill is being
    // cleaned of the lines it would form.
    bool onlyFalling = false;

    // Every run of at least `matches` pieces, by flood search; valid until the next search.
    const std::vector<std::vector<Item*>>& GetMatches(FindSeparating separating, int matches);
    // The same search run as FindMatchesAround from every cell in turn: the plain form of
    // GetMatches, for boards it cannot walk as a table.
    const std::vector<std::vector<Item*>>& GetMatchesCellByCell(FindSeparating separating, int matches);
    // No move is left: show the label, then replace the plain pieces.
    void NoMatches();
    [[nodiscard]] pw::Task NoMatchesCor();
    // Fills every empty cell, then recolours until no line of three is left.
    void ReGenLevel();
    [[nodiscard]] pw::Task RegenMatches(bool onlyFalling);
    // The possible-move search on this board's object, when the scene gave it one.
    AI* MoveSearch() const;
    void StartMoveSearch();

    // The cascade (Cascade.cpp, ExplosionPool.cpp)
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
    int latstMatchColor = -1;
    uint64_t cascadeSteps = 0;                 // detection steps run since the board woke
    uint64_t cascadesStarted = 0;
    uint64_t fallMoves = 0;                    // logical falls, so a fall pass can tell it moved nothing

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

private:
    // What the whole-board flood search needs of each cell, read once per search: its
    // piece, the colour that piece links runs with (kNoLink for none, a colour bomb, an
    // ingredient, a piece being destroyed, or a stale one while only fresh pieces count),
    // and whether this search has examined it.
    static constexpr int kNoLink = INT_MIN;
    std::vector<Item*> floodItems;
    std::vector<int> floodColors;
    std::vector<uint8_t> floodCounted;
    // False when some piece is named by two cells.
    bool ReadFloodCells();
    uint64_t floodReadStamp = 0;

    ItemsTypes RandomStripedType();
    // nextKind NONE gives each piece a random striped kind; fire queues them for destruction.
    void ConvertColor(int p, ItemsTypes nextKind, bool fire);
    [[nodiscard]] pw::Task SweepColumns(int first, int last, int step, bool startsCascade);

public:
    // The pointer (PointerInput.cpp): a press on a piece starts its drag, a release over a
    // piece ends it. The level calls it every frame.
    void HandleBoardPointer();
    // This board's piece whose pointer box contains the world point, or nullptr.
    Item* ItemAtPoint(const pw::Vec3& point) const;
};
