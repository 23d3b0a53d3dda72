#include "level/LevelManager.h"

#include <algorithm>
#include <cmath>

#include "board/Item.h"
#include "board/Square.h"
#include "core/SaveKeys.h"
#include "core/TargetObject.h"
#include "level/ProgressBarScript.h"
#include "platform/Animation.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Prefab.h"
#include "platform/SystemServices.h"
#include "platform/UILayout.h"
#include "platform/Widgets.h"
#include "sound/SoundBase.h"

LevelManager* LevelManager::THIS = nullptr;
LevelManager* LevelManager::Instance = nullptr;
int LevelManager::Score = 0;
int LevelManager::launchLevel = 0;
bool LevelManager::launchDesignerLevel = false;
bool LevelManager::launchOnMap = false;
GameEvent LevelManager::OnLoadFailed;
GameEvent LevelManager::OnPlayerMove;
GameEvent LevelManager::OnMapState, LevelManager::OnEnterGame, LevelManager::OnLevelLoaded, LevelManager::OnMenuPlay,
    LevelManager::OnMenuComplete, LevelManager::OnStartPlay, LevelManager::OnWin, LevelManager::OnLose;

namespace {
// Rounds half to even, as the clock display and the screen-ratio test expect.
double RoundHalfEven(double v) { return std::nearbyint(v); }

void Show(const pw::ObjectRef& o, bool visible) {
    if (pw::GameObject* g = o.get()) g->SetActive(visible);
}

bool HoldsButton(const pw::GameObject& o) {
    if (o.GetComponent<pw::Button>()) return true;
    for (const auto& child : o.children())
        if (child->activeSelf() && HoldsButton(*child)) return true;
    return false;
}
}  // namespace

LevelManager::LevelManager() = default;

LevelManager::~LevelManager() = default;

void LevelManager::Configure(const nlohmann::json& f, pw::LoadContext& ctx) {
    ConfigureBoard(f, ctx);
    ConfigureScoring(f, ctx);
    gameLevle = pw::Fields::Int(f, "gameLevle", gameLevle);
    ExtraFailedMoves = pw::Fields::Int(f, "ExtraFailedMoves", ExtraFailedMoves);
    ExtraFailedSecs = pw::Fields::Int(f, "ExtraFailedSecs", ExtraFailedSecs);
    FailedCost = pw::Fields::Int(f, "FailedCost", FailedCost);
    auto ref = [&](const char* key, pw::ObjectRef& into) { ctx.ReferenceField(f, key, into); };
    ref("Level", Level);
    ref("LevelsMap", LevelsMap);
    ref("heartGroup", heartGroup);
    ref("blocksObject", blocksObject);
    ref("ingrObject", ingrObject);
    ref("scoreTargetObject", scoreTargetObject);
    ref("star1Anim", star1Anim);
    ref("star2Anim", star2Anim);
    ref("star3Anim", star3Anim);
    if (f.contains("InGameBoosts") && !f["InGameBoosts"].is_array())
        ctx.Fail("LevelManager: InGameBoosts is not a list of paths");
    else if (f.contains("InGameBoosts"))
        for (const auto& p : f["InGameBoosts"]) {
            if (!p.is_string()) {
                ctx.Fail("LevelManager: an entry of InGameBoosts is not a path");
                continue;
            }
            InGameBoosts.emplace_back();
            size_t i = InGameBoosts.size() - 1;
            ctx.Reference(p.get<std::string>(), [this, i](pw::GameObject* o) { InGameBoosts[i] = pw::ObjectRef(o); });
        }
}

void LevelManager::Awake() {
    thisSlot.Claim(this);
    instanceSlot.Claim(this);
    designerLevel = launchLevel > 0 && launchDesignerLevel;
    openOnMap = launchOnMap && launchLevel == 0;
    launchOnMap = false;
    if (launchLevel > 0) {
        gameLevle = launchLevel;
        // Asked for once: a later "game" scene (played again, or after the menus chose the
        // next level) starts on the stored level. A designer's file is never stored, so a
        // scene played again plays it again.
        if (!designerLevel) launchLevel = 0;
    } else {
        const int stored = world().engine().settings().GetInt(SaveKeys::OpenLevel, 0);
        if (stored > 0 && world().engine().resources().Text("Levels/" + std::to_string(stored))) gameLevle = stored;
    }
}

void LevelManager::Start() {
    // A scene without a laid-out map has nowhere to pick a level: it plays the stored one.
    const pw::GameObject* map = LevelsMap.get();
    if (openOnMap && map && !map->children().empty()) {
        gameStatus(GameState::Map);
        return;
    }
    gameStatus(GameState::PrepareGame);
}

void LevelManager::OnDestroy() {
    thisSlot.Release();
    instanceSlot.Release();
}

void LevelManager::gameStatus(GameState state) {
    GameStatus = state;
    EnterState(state);
}

void LevelManager::EnterState(GameState state) {
    pw::Engine& engine = world().engine();
    switch (state) {
        case GameState::PrepareGame:
            if (MusicBase::Instance) {
                MusicBase::Instance->Stop();
                MusicBase::Instance->Play(1, true);
            }
            world().DestroyChildren(GameField.get());
            PrepareGame();
            break;
        case GameState::Playing:
            engine.clock().timeScale = 1;
            StartMoveSearch();
            break;
        case GameState::GameOver:
            Show(pw::ObjectRef(world().FindPath("CanvasGlobal/MenuFailed")), true);
            OnLose.Fire();
            break;
        case GameState::Pause:
            engine.clock().timeScale = 0;
            break;
        case GameState::PreWinAnimations:
            // The clock stops for the closing sequence, so an expiry cannot start it twice.
            stopTime = true;
            StartCoroutine(PreWinAnimationsCor());
            break;
        case GameState::Win: {
            stars = std::max(stars, StarsForScore(Score));
            OnMenuComplete.Fire();
            if (!designerLevel) StoreResult();
            Show(pw::ObjectRef(world().FindPath("CanvasGlobal/MenuComplete")), true);
            if (SoundBase::Instance) SoundBase::Instance->PlayOneShot(SoundBase::Instance->complete[1]);
            OnWin.Fire();
            break;
        }
        case GameState::WaitForPopup:
            InitLevel();
            OnLevelLoaded.Fire();
            break;
        case GameState::PreFailed:
            Show(pw::ObjectRef(world().FindPath("CanvasGlobal/PreFailed")), true);
            break;
        case GameState::Map:
            // Leaving a level (won, or given up) leads to the map, where the next one is picked.
            EnableMap(true);
            OnMapState.Fire();
            break;
        default:
            break;
    }
}

void LevelManager::PrepareGame() {
    // Not Playing yet: the boost left armed by the last level is cleared without spending.
    SetActivatedBoost(BoostType::None);
    Score = 0;
    stars = 0;
    moveID = 0;

    PrepareHearts();

    for (auto* o : {&blocksObject, &ingrObject, &scoreTargetObject, &star1Anim, &star2Anim, &star3Anim}) Show(*o, false);
    collectItems = {CollectItems::None, CollectItems::None};
    ingrTarget = {Ingredients::None, Ingredients::None};
    ingrCountTarget = {0, 0};
    targetBlocks = 0;

    EnableMap(false);
    if (pw::GameObject* field = GameField.get()) field->localPosition = {0, 0, 0};
    firstSquarePosition = {0, 0};
    squaresArray.assign(static_cast<size_t>(maxCols * maxRows), nullptr);

    LoadLevel();
    if (!levelLoaded) {
        // The log has the details; the player gets the reason and a way out instead of an
        // empty level screen. The goal pop-up is not shown.
        ShowLoadFailure();
        return;
    }
    if (ProgressBarScript::Instance) ProgressBarScript::Instance->InitBar();

    for (const SquareBlocks& b : levelSquaresFile) {
        if (b.block == SquareTypes::BLOCK) targetBlocks += 1;
        else if (b.block == SquareTypes::DOUBLEBLOCK) targetBlocks += 2;
    }

    Show(pw::ObjectRef(world().FindPath("Canvas/PrePlay")), true);
    bool timeLevel = limitType == LIMIT::TIME;
    if (InGameBoosts.size() > 1) {
        Show(InGameBoosts[0], !timeLevel);
        Show(InGameBoosts[1], timeLevel);
    }
    OnEnterGame.Fire();
}

void LevelManager::LoadLevel() {
    // The level asked for is the level played, whatever the store makes of the write below.
    currentLevel = gameLevle;
    LoadDataFromLocal(currentLevel);
    if (!levelLoaded) {
        OnLoadFailed.Fire();
        return;
    }
    // Remembered only once it has loaded: a level that is missing or broken must not become
    // the level of every later start.
    if (!designerLevel) world().engine().settings().SetInt(SaveKeys::OpenLevel, currentLevel);
}

void LevelManager::StoreResult() {
    pw::StoredSettings& store = world().engine().settings();
    const std::string key = SaveKeys::StarsCount(currentLevel);
    const std::string scoreKey = SaveKeys::Score(currentLevel);
    // One transaction, so a result's stars never reach the disk without its score. Raised,
    // not set: another copy of the game may have stored a better result meanwhile.
    pw::StoredSettings::Batch result;
    if (store.GetInt(key, 0) < stars) result.RaiseInt(key, stars);
    if (store.GetInt(scoreKey, 0) < Score) result.RaiseInt(scoreKey, Score);
    store.Write(std::move(result));
}

void LevelManager::LoadDataFromLocal(int level) {
    levelLoaded = false;
    std::string path = "Levels/" + std::to_string(level);
    std::string why;
    auto text = world().engine().resources().Text(path, why);
    if (!text) {
        loadResult = {false, 0, why.empty() ? "missing level text" : why, 0, world().engine().resources().SourceName(path)};
        pw::Log::Error(DescribeFailure(loadResult));
        return;
    }
    ProcessGameDataFromString(*text);
}

bool LevelManager::ProcessGameDataFromString(const std::string& mapText) {
    const pw::Resources& resources = world().engine().resources();
    std::string goalsPath = "Targets/Level" + std::to_string(gameLevle);
    std::optional<TargetLevel> goals;
    // A goal list that cannot be used is the reason the level fails, named with its own file.
    LevelLoadResult goalFailure{false, 0, "missing goal list", 0, resources.SourceName(goalsPath)};
    std::string why;
    if (auto goalText = resources.Text(goalsPath, why)) {
        pw::JsonProblem problem;
        goals = ParseTargetLevel(*goalText, problem);
        if (!goals) goalFailure = {false, problem.line, problem.Reason(), problem.column, goalFailure.source};
    } else if (!why.empty()) {
        goalFailure.reason = why;
    }
    loadResult = ::ProcessGameDataFromString(mapText, *this, goals ? &*goals : nullptr);
    if (!goals) loadResult = goalFailure;
    else loadResult.source = resources.SourceName("Levels/" + std::to_string(currentLevel));
    if (loadResult.ok) {
        squaresArray.assign(static_cast<size_t>(maxCols * maxRows), nullptr);
    } else {
        pw::Log::Error(DescribeFailure(loadResult));
    }
    return loadResult.ok;
}

void LevelManager::ShowLoadFailure() {
    pw::GameObject* panel = world().FindPath("CanvasGlobal/LoadFailed");
    if (!panel) return;
    auto text = [panel](const char* path) {
        pw::GameObject* o = panel->Find(path);
        return o ? o->GetComponent<pw::Text>() : nullptr;
    };
    if (pw::Text* title = text("Title")) title->text = "Level " + std::to_string(currentLevel) + " could not be loaded";
    if (pw::Text* reason = text("Reason")) reason->text = loadResult.reason;
    panel->SetActive(true);
}

void LevelManager::EnableMap(bool enable) {
    pw::Engine& engine = world().engine();
    pw::Camera& camera = world().camera();
    camera.orthographicSize = 5.3f;
    pw::Vec2 screen = engine.ScreenSize();
    double r = RoundHalfEven(screen.y / screen.x * 100.0) / 100.0;

    if (enable) {
        camera.position.x = 0;
    } else {
        // The life clock's exit time belongs to the player record, which keeps it in memory.
        camera.orthographicSize = 6.5f;
        pw::GameObject* panel = world().FindPath("Canvas/Panel");
        if (panel) panel->rect.anchoredPosition = {0, 0};
        if (std::abs(r - 2.06) < 1e-9) {
            camera.orthographicSize = 7.6f;
        } else if (std::abs(r - 2.17) < 1e-9) {
            camera.orthographicSize = 8.1f;
            if (panel) panel->rect.anchoredPosition = {0, -50};
        }
    }
    Show(LevelsMap, enable);
    Show(Level, !enable);
    if (enable) {
        Show(GameField, false);
    } else {
        camera.position = {0, 0, -10};
    }
    world().DestroyChildren(GameField.get());
    // The cells go with the field's children; nothing may reach them through the board after.
    std::fill(squaresArray.begin(), squaresArray.end(), nullptr);
}

void LevelManager::InitLevel() {
    myProduct = 1;
    iscombo = false;
    timeCombo = 3;
    if (pw::Text* t = numberTarget.get()) t->text = "X1";
    GenerateLevel();
    AnimateField({static_cast<float>(-maxCols) / 2.75f, static_cast<float>(maxRows) / 2.75f, -10});
    GenerateOutline();
    ReGenLevel();
    timeleft = 59;
    Show(GameField, true);
}

void LevelManager::AnimateField(pw::Vec3 pos) {
    pw::GameObject* field = GameField.get();
    if (!field) return;
    float y = target == Target::INGREDIENT ? pos.y + 0.3f : pos.y;
    pw::AnimationClip clip;
    clip.curves.push_back({pw::AnimProperty::PositionX, {{0, pos.x + 15}, {0.7f, pos.x - 0.2f}, {0.8f, pos.x}}});
    clip.curves.push_back({pw::AnimProperty::PositionY, {{0, y}, {1, y}}});
    clip.events.push_back({1, "EndAnimGamField"});
    auto* anim = field->GetComponent<pw::Animation>();
    if (!anim) anim = field->AddComponent<pw::Animation>();
    anim->AddClip(std::move(clip), "appear");
    field->localPosition = {pos.x + 15, y, 0};
    anim->Play("appear");
    stopTime = false;
    gameOver = false;
}

void LevelManager::EndAnimGamField() { gameStatus(GameState::Playing); }

void LevelManager::Update() {
    if (gameOver) return;
    UpdateCombo(world().engine().clock().deltaTime);
    UpdateClock();
    HandleKeys();
    // The first touch of the board starts play, before the board takes the press.
    const pw::Input& input = world().engine().input();
    if (input.pointerPressed && GameStatus == GameState::Playing) {
        OnStartPlay.Fire();
        // An armed tap boost takes the press before it can become a drag.
        Item* pressed = ItemAtPoint(world().engine().ScreenToWorld(input.pointer));
        Square* cell = pressed ? pressed->square : nullptr;
        if (TapBoost(pressed)) {
            PlayerMove tap;
            tap.kind = PlayerMove::Kind::Tap;
            tap.col = cell ? cell->col : 0;
            tap.row = cell ? cell->row : 0;
            PlayerMoved(tap);
            return;
        }
    }
    HandleBoardPointer();
}

void LevelManager::PlayerMoved(const PlayerMove& move) {
    // A second board in the same world (a bot looking ahead) is nobody's play.
    if (THIS != this) return;
    lastPlayerMove = move;
    OnPlayerMove.Fire();
}

void LevelManager::UpdateClock() {
    if (stopTime) return;
    // The closing sequence and the completed level keep the clock still whatever a pop-up says.
    if (GameStatus == GameState::PreWinAnimations || GameStatus == GameState::Win) return;
    timeleft -= world().engine().clock().deltaTime;
    Limit = static_cast<int>(RoundHalfEven(timeleft));
    if (timeleft <= 0) {
        stopTime = true;
        gameOver = true;
        CheckWinLose();
    }
}

bool LevelManager::PopupShown() const {
    const pw::GameObject* canvas = world().FindByName("CanvasGlobal");
    if (!canvas) return false;
    // A banner (the save warning) is not a pop-up: only what the player can press is.
    for (const auto& child : canvas->children())
        if (child->activeSelf() && HoldsButton(*child)) return true;
    return false;
}

void LevelManager::HandleKeys() {
    pw::Engine& engine = world().engine();
    if (engine.input().KeyReleased(pw::Key::Back)) {
        // On the open pause menu the back key does nothing: its Play button is the way back.
        // There is no map screen to go back to yet: Back on the map, or on a level that could
        // not be loaded, ends the game.
        // A pop-up over the map or the level (the play menu, a shop) takes the key itself.
        if ((GameStatus == GameState::Map || GameStatus == GameState::Playing) && PopupShown()) return;
        if (GameStatus == GameState::Map || (GameStatus == GameState::PrepareGame && !levelLoaded)) engine.Quit();
        else if (GameStatus == GameState::Playing) Show(pw::ObjectRef(world().FindPath("CanvasGlobal/MenuPause")), true);
    }
    if (engine.input().KeyReleased(pw::Key::W) && GameStatus == GameState::Playing) gameStatus(GameState::PreWinAnimations);
}

void LevelManager::CheckWinLose() {
    if (GameStatus == GameState::PreWinAnimations || GameStatus == GameState::Win) return;
    if (Limit > 0) {
        if (AllTargetsDone()) gameStatus(GameState::PreWinAnimations);
        return;
    }
    // Out of limit: the level always closes, with whatever stars the score earned. Leaving
    // it in Playing with input blocked (every goal done, score under the first star) would
    // strand the player on a dead board.
    Limit = 0;
    gameStatus(GameState::PreWinAnimations);
}

pw::Task LevelManager::PreWinAnimationsCor() {
    if (pw::GameObject* label = world().FindPath("Canvas/CompleteLabel")) label->SetActive(true);
    co_await Wait(1);

    int n = limitType == LIMIT::TIME ? 8 : std::clamp(Limit, 0, 15);
    if (n > 0) {
        // Held by reference: a picked piece may be gone by the time its turn comes.
        std::vector<pw::Ref<Item>> picked;
        for (Item* item : GetRandomItems(n)) picked.emplace_back(item);
        // A board without plain pieces ends the level right there; entering Win a second
        // time would hand back a second life and show the menu twice.
        if (GameStatus == GameState::Win) co_return;
        for (const pw::Ref<Item>& ref : picked) {
            if (limitType == LIMIT::MOVES) Limit -= 1;
            if (Item* item = ref.get()) {
                item->nextType = static_cast<ItemsTypes>(world().engine().random().Range(1, 3));
                item->ChangeType();
            }
            co_await Wait(0.5);
        }
        co_await Wait(0.3);
    }

    while (true) {
        const std::vector<Item*> extras = GetAllExtaItems();
        if (extras.empty() || GameStatus == GameState::Win) break;
        extras.front()->DestroyItem(false, "", false);
        dragBlocked = true;
        co_await Wait(0.1);
        FindMatches();
        co_await Wait(1);
        while (dragBlocked) co_await NextPhysicsStep();
    }
    co_await Wait(1);

    while (dragBlocked || !GetMatches(FindSeparating::NONE, 3).empty()) co_await Wait(0.2);
    if (GameStatus == GameState::Win) co_return;
    gameStatus(GameState::Win);
}

void LevelManager::CountMove() {
    // The hand boost makes one swap free: it is spent instead of a move.
    if (ActivatedBoost == BoostType::Hand) {
        SetActivatedBoost(BoostType::None);
        return;
    }
    if (limitType == LIMIT::MOVES) Limit -= 1;
    moveID += 1;
}

void LevelManager::AddTimeBonus(int seconds) {
    if (GameStatus == GameState::Playing) Limit += seconds;
    timeleft += static_cast<float>(seconds);
}
