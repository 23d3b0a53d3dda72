#include "board/AI.h"
#include "board/Board.h"
#include "board/Item.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "sound/SoundBase.h"

namespace {
// Each round gives the pieces of every line fresh random colours and the board is clean
// within a few rounds; the cap only keeps a run of bad luck from stalling the frame.
constexpr int kMaxRecolourRounds = 100;
}  // namespace

void Board::NoMatches() { StartCoroutine(NoMatchesCor()); }

pw::Task Board::NoMatchesCor() {
    if (gameStatus() != GameState::Playing) co_return;
    if (SoundBase::Instance) SoundBase::Instance->PlayOneShot(SoundBase::Instance->noMatch);
    if (pw::GameObject* label = world().FindPath("Canvas/NoMoreMatches")) label->SetActive(true);
    gameStatus(GameState::RegenLevel);
    co_await Wait(1);
    // The clock ran out while the label showed: the board now belongs to the closing sequence,
    // and clearing it here would score and break boxes with no move made.
    if (gameStatus() != GameState::RegenLevel) co_return;
    ReGenLevel();
}

void Board::ReGenLevel() {
    itemsHided = false;
    dragBlocked = true;
    // Special pieces and ingredients stay; a reshuffle fades the plain ones out.
    if (gameStatus() != GameState::Playing) DestroyItems(gameStatus() == GameState::RegenLevel);
    BoardFilled();
    StartCoroutine(RegenMatches(false));
    BoardFilled();
}

pw::Task Board::RegenMatches(bool onlyFalling) {
    if (gameStatus() == GameState::RegenLevel) co_await Wait(0.5);
    if (onlyFalling) this->onlyFalling = true;
    else GenerateNewItems(false);
    // New pieces choose their colour when they start, which comes before the next physics step.
    co_await NextPhysicsStep();

    int rounds = 0;
    for (;;) {
        const std::vector<std::vector<Item*>>& lines = GetMatches(FindSeparating::NONE, 3);
        if (lines.empty()) break;
        if (++rounds > kMaxRecolourRounds) {
            pw::Log::Warning("board fill: lines remain after recolouring " + std::to_string(kMaxRecolourRounds) + " times");
            break;
        }
        for (const std::vector<Item*>& line : lines)
            for (size_t k = 0; k < line.size(); ++k) line[k]->GenColor(line[k]->COLOR + static_cast<int>(k), false);
    }
    co_await NextPhysicsStep();

    this->onlyFalling = false;
    if (gameStatus() == GameState::RegenLevel) gameStatus(GameState::Playing);
    if (!onlyFalling) dragBlocked = false;
    StartMoveSearch();
}
