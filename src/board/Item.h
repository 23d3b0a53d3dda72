#pragma once
// A piece: a coloured candy, a special piece or an ingredient. A display object with a
// picture and an animator, created on a cell by Square::GenItem, which hands it the cell's
// board, and removed by its destruction. It chooses its colour in its first frame, falls into its cell, breathes
// while idle, changes kind when a special piece is born on it, and follows the player's drag.

#include <cstdint>
#include <string>
#include <vector>

#include "core/ItemsTypes.h"
#include "platform/GameObject.h"
#include "platform/Math.h"

class Board;
class Square;
namespace pw {
class SpriteRenderer;
class Animator;
}  // namespace pw

struct StripedItem {
    std::string horizontal, vertical;
};

class Item : public pw::Component {
public:
    // Pictures by colour and kind, the same for every piece: kept once, not built again for
    // each of the thousands of pieces a game makes.
    static inline const std::vector<std::string> items{"item_red", "item_yellow", "item_green", "item_blue"};
    static inline const std::vector<StripedItem> stripedItems{{"item_red_h", "item_red_v"},
                                                              {"item_yellow_h", "item_yellow_v"},
                                                              {"item_green_h", "item_green_v"},
                                                              {"item_blue_h", "item_blue_v"}};
    static inline const std::vector<std::string> packageItems{"item_red_package", "item_yellow_package",
                                                              "item_green_package", "item_blue_package"};
    static inline const std::vector<std::string> bombItems{"item_bomb"};
    pw::SpriteRenderer* sprRenderer = nullptr;  // on the child "Sprite"
    pw::Animator* anim = nullptr;

    Board* board = nullptr;  // the board of the cell that made it
    Square* square = nullptr;
    int COLOR = 0;
    int COLORView = 0;
    ItemsTypes currentType = ItemsTypes::NONE;
    ItemsTypes nextType = ItemsTypes::NONE;
    ItemsTypes debugType = ItemsTypes::NONE;
    bool falling = false;
    bool justCreatedItem = false;
    bool destroying = false;
    bool appeared = false;
    bool animationFinished = false;
    float xScale = 0.6f, yScale = 0.6f;
    pw::Vec2 moveDirection;
    bool boost = false;
    // The board's whole-board flood search stamps the pieces it reads, to find a piece that
    // two cells name.
    uint64_t floodReadMark = 0;

    // Swap-gesture state.
    bool dragThis = false;
    pw::Vec3 mousePos, deltaPos, switchDirection;
    Square* neighborSquare = nullptr;
    Item* switchItem = nullptr;

    int color() const { return COLOR; }
    void color(int c) {
        COLOR = c;
        Changed();
    }
    ItemsTypes NextType() const { return nextType; }
    void NextType(ItemsTypes t) { nextType = t; }
    void DebugType(ItemsTypes t) {
        debugType = t;
        Changed();
    }
    // The piece's frame work (the colour shown to effects, a kind to take, the drag) rests
    // while it has none; whoever sets COLOR, currentType, debugType or dragThis from
    // outside calls this so the next frame looks again.
    void Changed() { WakeStage(Stage::Update); }

    // Appearance (Item.cpp)
    void GenColor(int exceptColor = -1, bool onlyNONEType = false);
    void SetColor(int col);
    void ChangeType();
    void SetAppeared();
    void StartIdleAnim();
    void SetAnimationDestroyingFinished();
    // The picture a kind shows for the current colour.
    std::string PictureFor(ItemsTypes kind) const;
    void ShowPicture(const std::string& picture);
    // Per-colour display templates of the piece template; normally empty.
    std::vector<std::string> colorTemplates;
    // Breathing: narrows and stretches by 0.05 at a speed of its own, every physics step.
    // Nothing but the drawing and hit tests looks at a piece's scale, so the steps are
    // counted and played through when the scale is read (SettleTransform).
    bool idleRunning = false, idleShrinking = true, changingType = false;
    float idleLow = 0, idleHigh = 0, idleSpeed = 0;
    uint64_t breathSteps = 0;  // the world's physics steps the scale includes
    void SettleTransform() override;
    // The largest local scale (x, y) the piece can show once settled: a hit test settles
    // only the pieces whose box could reach its point.
    pw::Vec2 LargestScale() const;
    [[nodiscard]] pw::Task ChangeTypeCor();

    // Swap gesture (ItemSwitch.cpp)
    pw::Vec3 GetMousePosition() const;
    void SwitchDirection(pw::Vec3 delta);
    [[nodiscard]] pw::Task Switching();
    void ResetDrag();
    void SetStrippedExtra(pw::Vec3 dir);
    // The drag check of every frame; Update calls it after its own work.
    void UpdateDrag();

    // Falling and destruction (ItemFalling.cpp)
    void CheckNeedToFall(Square* target);
    void DestroyItem(bool showScore = false, const std::string& anim_name = "", bool explEffect = false);
    void StartFalling();
    // Run it with StartCoroutine: the motion lives as long as the task does.
    [[nodiscard]] pw::Task FallingCor(Square* target, bool animate);
    bool GetNearEmptySquares();
    void SmoothDestroy();
    [[nodiscard]] pw::Task DestroyCor(bool showScore, bool explEffect);
    [[nodiscard]] pw::Task SmoothDestroyCor();

    // Special effects and pairings (ItemEffects.cpp)
    void DestroyHorizontal();
    void DestroyVertical();
    void DestroyPackage();
    void DestroyColor(int p);
    // What this piece's kind does when it is destroyed.
    void FireSpecialEffect();
    void CheckChocoBomb(Item* item1, Item* item2);
    void CheckPackageAndStripped(Item* item1, Item* item2);
    void CheckPackageAndPackage(Item* item1, Item* item2);

    // Lifecycle (Item.cpp)
    bool startSequenceDone = false;  // the first-frame colour choice has run
    void Configure(const nlohmann::json& fields, pw::LoadContext& ctx) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnAnimationEvent(std::string_view name) override;
};
