/*
 * Gives a piece its colour, picture and kind, and runs its idle breathing. Start has GenColor pick
 * the colour once, then marks the piece as ready for its neighbours to read. Later kind changes go
 * through nextType: ChangeType plays the effect at once, and ChangeTypeCor applies the kind once
 * the SetAppeared event has arrived. Update turns a debugType that differs from currentType into
 * such a change, and rests when nothing is pending. Breathing is counted in physics steps and only
 * written to the scale when SettleTransform runs.
 */
#include "board/Item.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <nlohmann/json.hpp>

#include "board/Board.h"
#include "board/Square.h"
#include "platform/Animation.h"
#include "platform/Clock.h"
#include "platform/Engine.h"
#include "platform/Prefab.h"
#include "platform/Sprite.h"
#include "sound/SoundBase.h"

namespace {
bool IsSpecial(ItemsTypes t) {
    return t == ItemsTypes::VERTICAL_STRIPPED || t == ItemsTypes::HORIZONTAL_STRIPPED || t == ItemsTypes::PACKAGE ||
           t == ItemsTypes::BOMB;
}

// Ingredient pieces on the board that show this goal's picture, falling ones included.
int GetIngredientsCount(const Board& board, const std::string& picture) {
    int n = 0;
    for (const Item* it : board.Pieces())
        if (it->currentType == ItemsTypes::INGREDIENT && it->sprRenderer && it->sprRenderer->picture == picture) ++n;
    return n;
}

// Takes a pointer to a SoundBase member, so callers can name a clip without checking that the
// sound object exists.
void PlaySound(const std::string SoundBase::*clip) {
    if (SoundBase::Instance) SoundBase::Instance->PlayOneShot(SoundBase::Instance->*clip);
}
}  // namespace

// Without the key the current list stays; a value that is not an array is reported and also leaves
// it untouched.
void Item::Configure(const nlohmann::json& fields, pw::LoadContext& ctx) {
    if (!fields.contains("colorTemplates")) return;
    const nlohmann::json& list = fields["colorTemplates"];
    if (!list.is_array()) {
        ctx.Fail("Item: colorTemplates is not a list of template paths");
        return;
    }
    colorTemplates.clear();
    for (const nlohmann::json& path : list) {
        // A wrong entry keeps its place, so the colours after it still find their templates.
        if (!path.is_string()) ctx.Fail("Item: an entry of colorTemplates is not a template path");
        colorTemplates.push_back(path.is_string() ? path.get<std::string>() : std::string());
    }
}

void Item::Awake() {
    if (pw::GameObject* sprite = gameObject()->Find("Sprite")) {
        sprRenderer = sprite->GetComponent<pw::SpriteRenderer>();
        anim = sprite->GetComponent<pw::Animator>();
    }
    if (!sprRenderer) sprRenderer = gameObject()->GetComponentInChildren<pw::SpriteRenderer>();
    if (!anim) anim = gameObject()->GetComponentInChildren<pw::Animator>();
}

void Item::Start() {
    gameObject()->name = "item " + std::to_string(gameObject()->id());
    falling = true;
    // GenColor reads nextType to tell a special piece from a plain one, so it has to run before
    // nextType is cleared below.
    GenColor(-1, false);
    if (nextType != ItemsTypes::NONE) {
        // The creator asked for a special piece: it is born in place, without a fall.
        currentType = debugType = nextType;
        nextType = ItemsTypes::NONE;
        if (square) {
            pw::Vec3 at = square->gameObject()->localPosition;
            gameObject()->localPosition = {at.x, at.y, -0.2f};
        }
        falling = false;
    }
    xScale = gameObject()->localScale.x;
    yScale = gameObject()->localScale.y;
    // Set last: until then a neighbour's GenColor ignores this piece's COLOR.
    startSequenceDone = true;
}

// Picks at random among the colours that neither exceptColor nor the left, right and lower
// neighbours rule out. Without a board or cell it changes nothing. A plain piece also starts its
// fall here and may turn into an ingredient.
void Item::GenColor(int exceptColor, bool onlyNONEType) {
    if (!board || !square) return;
    const int col = square->col, row = square->row;
    std::array<bool, 4> shown{};
    // A neighbour made in the same pass that has not chosen its colour yet shows none; its
    // default colour would otherwise push every first board away from colour 0.
    auto rule = [&](const Square* s, bool counts) {
        if (!s || !s->item || !counts || !s->item->startSequenceDone) return;
        int k = s->item->COLOR;
        // Colours outside 0 to 3, such as the 555 of a bomb or the 1000 of an ingredient, rule
        // nothing out and must not index the array.
        if (k >= 0 && k < 4) shown[static_cast<size_t>(k)] = true;
    };
    // The left neighbour only counts from column 2 on, the right one not in the last column.
    if (col >= 2) {
        const Square* s = board->GetSquare(col - 1, row);
        rule(s, s && s->CanGoInto());
    }
    if (col < board->maxCols - 1) {
        const Square* s = board->GetSquare(col + 1, row);
        rule(s, s && s->CanGoOut());
    }
    {
        const Square* s = board->GetSquare(col, row + 1);
        rule(s, s && s->CanGoOut());
    }
    // The permitted colours are packed to the front. With 0 and 2 shown and exceptColor 1, allowed
    // starts with 3 and allowedCount is 1, so the draw below can only give 3.
    std::array<int, 4> allowed{};
    int allowedCount = 0;
    for (int k = 0; k < 4; ++k)
        if (k != exceptColor && !shown[static_cast<size_t>(k)]) allowed[static_cast<size_t>(allowedCount++)] = k;

    pw::Random& random = world().engine().random();
    // This draw stands only when every colour is ruled out; otherwise the next line replaces it.
    int c = random.Range(0, 4);
    if (allowedCount > 0) c = allowed[static_cast<size_t>(random.Range(0, allowedCount))];
    if (c < static_cast<int>(items.size())) ShowPicture(items[static_cast<size_t>(c)]);

    if (IsSpecial(nextType)) {
        // The drawn colour is not stored for a special piece: its picture follows the COLOR it
        // already has.
        ShowPicture(PictureFor(nextType));
    } else {
        StartCoroutine(FallingCor(square, true));
        COLOR = c;
        Changed();
        for (const TargetObject& g : board->targetObject) {
            if (g.type != Target::INGREDIENT) continue;
            // Range excludes its upper bound, so a Limit of 5 gives each ingredient goal one
            // chance in five. The other conditions keep ingredients off the bottom row and stop
            // them once the board shows as many as the goal's count.
            int r = random.Range(0, board->Limit);
            bool becomes = r == 0 && row + 1 < board->maxRows && !onlyNONEType && !g.Done() &&
                           GetIngredientsCount(*board, g.icon) < g.GetCount();
            if (becomes) {
                COLOR = 1000;
                currentType = debugType = ItemsTypes::INGREDIENT;
                ShowPicture(g.icon);
                gameObject()->name = "ingredient_" + std::to_string(COLOR);
                // A piece can serve one goal only, so the first that accepts it ends the search.
                break;
            }
        }
    }

    if (!colorTemplates.empty()) {
        if (sprRenderer) sprRenderer->visible = false;
        // The child "Sprite" is kept because sprRenderer and anim normally point into it.
        for (const auto& child : gameObject()->children())
            if (child->name != "Sprite") world().Destroy(child.get());
        if (COLOR >= 0 && COLOR < static_cast<int>(colorTemplates.size()))
            if (pw::GameObject* look = world().Instantiate(colorTemplates[static_cast<size_t>(COLOR)], gameObject()))
                look->localPosition = {0, 0, 0};
    }
}

void Item::SetColor(int col) {
    COLOR = col;
    Changed();
    if (col >= 0 && col < static_cast<int>(items.size())) ShowPicture(items[static_cast<size_t>(col)]);
}

// Falls back to the picture now shown when COLOR has no entry for the kind, so an out-of-range
// colour never indexes a list.
std::string Item::PictureFor(ItemsTypes kind) const {
    auto at = [this](const std::vector<std::string>& list) -> std::string {
        if (COLOR >= 0 && COLOR < static_cast<int>(list.size())) return list[static_cast<size_t>(COLOR)];
        return sprRenderer ? sprRenderer->picture : std::string();
    };
    switch (kind) {
        case ItemsTypes::NONE: return at(items);
        case ItemsTypes::VERTICAL_STRIPPED:
            if (COLOR >= 0 && COLOR < static_cast<int>(stripedItems.size()))
                return stripedItems[static_cast<size_t>(COLOR)].vertical;
            break;
        case ItemsTypes::HORIZONTAL_STRIPPED:
            if (COLOR >= 0 && COLOR < static_cast<int>(stripedItems.size()))
                return stripedItems[static_cast<size_t>(COLOR)].horizontal;
            break;
        case ItemsTypes::PACKAGE: return at(packageItems);
        case ItemsTypes::BOMB:
            // The same picture for every colour, so it still works after ChangeType has set COLOR
            // to 555.
            if (!bombItems.empty()) return bombItems[0];
            break;
        case ItemsTypes::INGREDIENT:
            if (board)
                for (const TargetObject& g : board->targetObject)
                    if (g.type == Target::INGREDIENT) return g.icon;
            break;
    }
    return sprRenderer ? sprRenderer->picture : std::string();
}

void Item::ShowPicture(const std::string& picture) {
    if (sprRenderer) sprRenderer->picture = picture;
}

// Expects nextType to be set. Sound, trigger and a bomb's colour take effect immediately, while
// currentType stays as it was until ChangeTypeCor finishes.
void Item::ChangeType() {
    if (!gameObject() || gameObject()->destroyed()) return;
    switch (nextType) {
        case ItemsTypes::VERTICAL_STRIPPED:
        case ItemsTypes::HORIZONTAL_STRIPPED:
            if (anim) anim->SetTrigger("appear");
            PlaySound(&SoundBase::appearStipedColorBomb);
            break;
        case ItemsTypes::PACKAGE:
            if (anim) anim->SetTrigger("appear");
            PlaySound(&SoundBase::appearPackage);
            break;
        case ItemsTypes::BOMB:
            if (anim) anim->SetTrigger("appear");
            PlaySound(&SoundBase::appearStipedColorBomb);
            COLOR = 555;  // a bomb matches no colour
            Changed();
            break;
        default: break;
    }
    // One waiting sequence applies whatever kind is pending when the piece has appeared.
    if (!changingType) StartCoroutine(ChangeTypeCor());
}

pw::Task Item::ChangeTypeCor() {
    changingType = true;
    while (!appeared) co_await NextPhysicsStep();
    changingType = false;
    Changed();
    // nextType is read after the wait, so if it was set again meanwhile, the latest kind wins.
    if (nextType == ItemsTypes::NONE) co_return;
    if (nextType != ItemsTypes::INGREDIENT) ShowPicture(PictureFor(nextType));
    // Both fields move together; if debugType lagged behind, Update would see a difference and
    // start another change.
    currentType = debugType = nextType;
    nextType = ItemsTypes::NONE;
}

// Sets the flag ChangeTypeCor waits for, and starts the breathing.
void Item::SetAppeared() {
    appeared = true;
    StartIdleAnim();
    if (currentType == ItemsTypes::PACKAGE && anim) anim->SetBool("package_idle", true);
}

void Item::StartIdleAnim() {
    // A second start would move the low mark down by another 0.05; one breath is enough.
    if (idleRunning) return;
    // A piece at scale 0.6 breathes between 0.55 and 0.6. At a speed of 0.05 the way down takes
    // about one second of physics time.
    idleLow = xScale - 0.05f;
    idleHigh = xScale;
    idleSpeed = world().engine().random().Range(0.02f, 0.07f);
    idleShrinking = true;
    idleRunning = true;
    // Counting starts from the present step, so the world's earlier steps are not played through.
    breathSteps = world().physicsSteps();
    LagTransform(true);
}

void Item::OnEnable() {
    // A hidden piece holds its breath: the steps it missed are not played through.
    if (!idleRunning) return;
    breathSteps = world().physicsSteps();
    LagTransform(true);
}

// Settling comes first, so the steps up to now reach the scale before the piece stops lagging.
void Item::OnDisable() {
    // A piece that is going away is not looked at again.
    if (!gameObject()->destroyed()) SettleTransform();
    LagTransform(false);
}

// An upper bound found without playing the steps through. When no steps are owed, the current
// scale is already exact.
pw::Vec2 Item::LargestScale() const {
    const pw::Vec3 now = gameObject()->localScale;
    if (!idleRunning || breathSteps >= world().physicsSteps()) return {std::abs(now.x), std::abs(now.y)};
    // It narrows by what it stretches, each step by at most `step`, and never far below
    // its low mark; a margin covers the rounding of the played-through steps.
    const float step = pw::Clock::fixedDeltaTime * idleSpeed;
    const float widest = std::max(std::abs(xScale), std::abs(idleHigh)) + step;
    // What is left to narrow is what can still be added to the height: with xScale 0.57, yScale
    // 0.63 and idleLow 0.55, that is 0.63 + 0.02, plus two steps for overshoot.
    const float tallest = std::abs(yScale) + std::max(0.0f, xScale - idleLow) + 2 * step;
    return {widest + 1e-3f, tallest + 1e-3f};
}

// Replays each owed step in turn, since the direction can flip between any two. Every step takes
// from one axis what it gives the other. A second call in the same physics step does nothing.
void Item::SettleTransform() {
    if (!idleRunning) return;
    const uint64_t now = world().physicsSteps();
    if (breathSteps >= now) return;
    const float step = pw::Clock::fixedDeltaTime * idleSpeed;
    for (; breathSteps < now; ++breathSteps) {
        if (idleShrinking) {
            if (xScale > idleLow) {
                xScale -= step;
                yScale += step;
            }
            // Tested after the move, so the turn happens in the step that reaches the mark, which
            // may be passed by a fraction of a step.
            if (xScale <= idleLow) idleShrinking = false;
        } else {
            if (xScale < idleHigh) {
                xScale += step;
                yScale -= step;
            }
            if (xScale >= idleHigh) idleShrinking = true;
        }
    }
    // Overwrites the whole local scale, so a breathing piece has to be resized through xScale and
    // yScale.
    gameObject()->localScale = {xScale, yScale, 1};
}

void Item::SetAnimationDestroyingFinished() {
    animationFinished = true;
    if (board) board->itemsHided = true;
}

void Item::Update() {
    COLORView = COLOR;
    // While a change waits for the appear animation, asking again every frame would only replay its sound.
    if (currentType != ItemsTypes::INGREDIENT && currentType != debugType && !changingType) {
        // debugType acts as a request: setting it from outside is enough to start a change of
        // kind.
        nextType = debugType;
        ChangeType();
    }
    UpdateDrag();
    // Most frames a piece has nothing to do: it rests until Changed.
    const bool kindPending = currentType != ItemsTypes::INGREDIENT && currentType != debugType && !changingType;
    // The conditions are worked out again because ChangeType and UpdateDrag may have altered them.
    // A new bomb's COLOR, for instance, differs from COLORView and keeps the piece awake for
    // another frame. A waiting change does not, as ChangeTypeCor calls Changed when it ends.
    if (COLORView == COLOR && !kindPending && !dragThis) RestStage(Stage::Update);
}

void Item::OnAnimationEvent(std::string_view name) {
    // The names must match the animation's event names exactly; others are ignored.
    if (name == "SetAppeared") SetAppeared();
    else if (name == "SetAnimationDestroyingFinished") SetAnimationDestroyingFinished();
}

void Item::OnDestroy() {
    // The cell is cleared only if it still names this piece, so one that has since taken its place
    // is not lost.
    if (square && square->item == this) square->item = nullptr;
    square = nullptr;
}
