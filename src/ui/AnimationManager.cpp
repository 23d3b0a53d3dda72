#include "ui/AnimationManager.h"

#include <algorithm>
#include <cstdlib>

#include "core/SaveKeys.h"
#include "level/LevelManager.h"
#include "online/HeartControl.h"
#include "online/WebApi.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Prefab.h"
#include "platform/SystemServices.h"
#include "platform/Widgets.h"
#include "progress/InitScript.h"
#include "sound/SoundBase.h"
#include "ui/BoostIcon.h"
#include "ui/BoostInfo.h"
#include "ui/BoostShop.h"

namespace {
using Panel = AnimationManager::Panel;
using Operation = AnimationManager::Operation;

Panel PanelByName(const std::string& name) {
    static const std::pair<const char*, Panel> names[] = {
        {"PrePlay", Panel::PrePlay},         {"MenuPlay", Panel::MenuPlay},
        {"MenuPause", Panel::MenuPause},     {"MenuComplete", Panel::MenuComplete},
        {"MenuFailed", Panel::MenuFailed},   {"PreFailed", Panel::PreFailed},
        {"Settings", Panel::Settings},       {"BoostInfo", Panel::BoostInfo},
        {"Tutorial", Panel::Tutorial},       {"GemsShop", Panel::GemsShop},
        {"LiveShop", Panel::LiveShop},       {"BoostShop", Panel::BoostShop},
        {"Reward", Panel::Reward},           {"MenuGameOver", Panel::MenuGameOver},
        {"MenuPreGameOver", Panel::MenuPreGameOver}, {"CompleteLabel", Panel::CompleteLabel},
        {"NoMoreMatches", Panel::NoMoreMatches}};
    for (auto& [n, p] : names)
        if (name == n) return p;
    if (name.find("gratzWord") != std::string::npos) return Panel::GratzWord;
    return Panel::Other;
}

std::optional<Operation> OperationByName(const std::string& name) {
    static const std::pair<const char*, Operation> names[] = {
        {"CloseMenu", Operation::CloseMenu},     {"Play", Operation::Play},
        {"Next", Operation::Next},               {"Again", Operation::Again},
        {"Home", Operation::Home},               {"BackToMap", Operation::BackToMap},
        {"PlayTutorial", Operation::PlayTutorial}, {"Info", Operation::Info},
        {"ShowInfo", Operation::ShowInfo},       {"SoundOff", Operation::SoundOff},
        {"MusicOff", Operation::MusicOff},       {"GoRate", Operation::GoRate},
        {"GoOnFailed", Operation::GoOnFailed},   {"GiveUp", Operation::GiveUp},
        {"WaitForGiveUp", Operation::WaitForGiveUp}, {"BuyFailed", Operation::BuyFailed},
        {"BuyGems", Operation::BuyGems},         {"PlaySoundButton", Operation::PlaySoundButton},
        {"SwishSound", Operation::SwishSound},   {"Close", Operation::Close}};
    for (auto& [n, op] : names)
        if (name == n) return op;
    return std::nullopt;
}

// The panels the back key closes; on the others it does nothing (their buttons are the way
// out, and the pause menu's back would be a second, unsounded Play).
bool BackKeyCloses(Panel p) {
    switch (p) {
        case Panel::MenuPlay: case Panel::Settings: case Panel::BoostInfo: case Panel::GemsShop:
        case Panel::LiveShop: case Panel::BoostShop: case Panel::Reward:
            return true;
        default:
            return false;
    }
}

void Click() {
    if (SoundBase::Instance) SoundBase::Instance->PlayOneShot(SoundBase::Instance->click);
}

void SetShown(pw::GameObject* o, bool shown) {
    if (o) o->SetActive(shown);
}

// Gems are the player record's: a scene without one sells nothing.
bool SpendGems(int price) { return InitScript::Instance && InitScript::Instance->SpendGems(price); }

// A level costs a life to start; with none left the press does nothing. A scene without a
// player record (a bare test scene) starts levels free.
bool SpendLifeToPlay() {
    InitScript* player = InitScript::Instance;
    if (!player) return true;
    if (InitScript::Lifes < 1) return false;
    player->SpendLife(1);
    return true;
}
}  // namespace

void AnimationManager::Configure(const nlohmann::json& f, pw::LoadContext& ctx) {
    PlayOnEnable = pw::Fields::Bool(f, "PlayOnEnable", PlayOnEnable);
    openTime = pw::Fields::Float(f, "openTime", openTime);
    holdTime = pw::Fields::Float(f, "holdTime", holdTime);
    countdown = pw::Fields::Float(f, "countdown", countdown);
    if (f.contains("scoreValue") && f["scoreValue"].is_string())
        ctx.Reference(f["scoreValue"].get<std::string>(), [this](pw::GameObject* o) {
            scoreValue = pw::Ref<pw::Text>(o ? o->GetComponent<pw::Text>() : nullptr);
        });
    if (!f.contains("buttons")) return;
    if (!f["buttons"].is_object()) {
        ctx.Fail("AnimationManager: buttons is not a map of child paths to operations");
        return;
    }
    for (const auto& [path, op] : f["buttons"].items()) {
        std::optional<Operation> found = op.is_string() ? OperationByName(op.get<std::string>()) : std::nullopt;
        if (!found) {
            ctx.Fail("AnimationManager: the button " + path + " names no panel operation (" + op.dump() + ")");
            continue;
        }
        bindings.emplace_back(path, *found);
    }
}

void AnimationManager::Awake() {
    kind = PanelByName(gameObject()->name);
    for (const auto& [path, op] : bindings) {
        pw::GameObject* child = gameObject()->Find(path);
        auto* button = child ? child->GetComponent<pw::Button>() : nullptr;
        if (!button) {
            pw::Log::Error("panel " + gameObject()->name + ": no button at " + path);
            continue;
        }
        button->onClick.push_back([this, op = op, child] { Invoke(op, child); });
    }
}

void AnimationManager::Invoke(Operation op, pw::GameObject* button) {
    switch (op) {
        case Operation::CloseMenu: CloseMenu(); break;
        case Operation::Play: Play(); break;
        case Operation::Next: Next(); break;
        case Operation::Again: Again(); break;
        case Operation::Home: Home(); break;
        case Operation::BackToMap: BackToMap(); break;
        case Operation::PlayTutorial: PlayTutorial(); break;
        case Operation::Info: Info(); break;
        case Operation::ShowInfo: ShowInfo(); break;
        case Operation::SoundOff: SoundOff(button->Find("SoundOff")); break;
        case Operation::MusicOff: MusicOff(button->Find("MusicOff")); break;
        case Operation::GoRate: GoRate(); break;
        case Operation::GoOnFailed: GoOnFailed(); break;
        case Operation::GiveUp: GiveUp(); break;
        case Operation::WaitForGiveUp: WaitForGiveUp(); break;
        case Operation::BuyFailed: BuyFailed(button); break;
        case Operation::BuyGems: BuyGems(); break;
        case Operation::PlaySoundButton: PlaySoundButton(); break;
        case Operation::SwishSound: SwishSound(); break;
        case Operation::Close: StartCoroutine(Close()); break;
    }
}

void AnimationManager::OnEnable() {
    if (PlayOnEnable && SoundBase::Instance) SoundBase::Instance->PlayOneShot(SoundBase::Instance->swish[0]);
    LevelManager* level = LevelManager::THIS;
    switch (kind) {
        case Panel::MenuPlay: {
            ShowStars(0);
            int stored = 0;
            if (level && !level->designerLevel)
                stored = world().engine().settings().GetInt(SaveKeys::StarsCount(level->gameLevle), 0);
            if (stored >= 1 && stored <= 3) ShowStars(stored);
            if (pw::GameObject* title = gameObject()->Find("Image/Title"))
                if (auto* text = title->GetComponent<pw::Text>(); text && level)
                    text->text = "Level " + std::to_string(level->gameLevle);
            break;
        }
        case Panel::PreFailed:
            if (SoundBase::Instance) SoundBase::Instance->PlayOneShot(SoundBase::Instance->gameOver[0]);
            // The price and what it buys are the panel's PreFailed display.
            if (pw::GameObject* buy = gameObject()->Find("Buy"))
                if (auto* b = buy->GetComponent<pw::Button>()) b->interactable = true;
            countdownSpeed = 1;
            countdownLeft = countdown;
            break;
        case Panel::Settings:
        case Panel::MenuPause:
            ShowSwitchMarks();
            break;
        case Panel::MenuComplete:
            ShowStars(0);
            break;
        case Panel::MenuGameOver:
            if (SoundBase::Instance) SoundBase::Instance->PlayOneShot(SoundBase::Instance->gameOver[1]);
            break;
        default:
            break;
    }
    StopAllCoroutines();
    StartCoroutine(Open());
}

void AnimationManager::OnDisable() {
    world().tweens().Kill(gameObject());
    StopAllCoroutines();
}

void AnimationManager::Update() {
    if (!BackKeyCloses(kind)) return;
    pw::Input& input = world().engine().input();
    if (!input.KeyReleased(pw::Key::Back) || !Topmost()) return;
    // The panel takes the key: the level under it must not read it as its own back too.
    input.TakeKeyRelease(pw::Key::Back);
    CloseMenu();
}

bool AnimationManager::Topmost() const {
    // A pop-up opened over another (the boost information over the shop) is drawn after it
    // among the canvas's children; only the one on top answers the back key.
    const pw::GameObject* parent = gameObject()->parent();
    if (!parent) return true;
    bool after = false;
    for (const auto& sibling : parent->children()) {
        if (sibling.get() == gameObject()) after = true;
        else if (after && sibling->activeSelf() && sibling->GetComponent<AnimationManager>()) return false;
    }
    return true;
}

pw::Task AnimationManager::Open() {
    pw::GameObject* self = gameObject();
    self->localScale = {0.6f, 0.6f, 1};
    world().tweens().Kill(self);
    // Panels open while the game is paused too, so the pop-in follows real time.
    world().tweens().Start(self, {pw::TweenProperty::LocalScale, {1, 1, 1}, openTime, 0, pw::Ease::OutBack, true, {}});
    co_await WaitUnscaled(openTime + holdTime);
    self->localScale = {1, 1, 1};
    // The continue offer's opening lasts as long as its countdown.
    if (kind == Panel::PreFailed) co_await Countdown();
    OnFinished();
}

pw::Task AnimationManager::Countdown() {
    pw::GameObject* bar = gameObject()->Find("Banner/Countdown");
    const double total = std::max(0.01, static_cast<double>(countdown));
    while (countdownLeft > 0) {
        co_await NextFrame();
        countdownLeft -= world().engine().clock().unscaledDeltaTime * countdownSpeed;
        if (bar) bar->localScale.x = static_cast<float>(std::max(0.0, countdownLeft) / total);
    }
}

void AnimationManager::OnFinished() {
    LevelManager* level = LevelManager::THIS;
    switch (kind) {
        case Panel::MenuComplete:
            StartCoroutine(StarSequence());
            StartCoroutine(ScoreSequence());
            break;
        case Panel::MenuPlay:
            for (int i = 1; i <= 3; ++i)
                if (pw::GameObject* o = gameObject()->Find("Image/Boost" + std::to_string(i)))
                    if (auto* icon = o->GetComponent<BoostIcon>()) icon->InitBoost();
            break;
        case Panel::MenuPause:
            if (level && level->gameStatus() == GameState::Playing) level->gameStatus(GameState::Pause);
            break;
        case Panel::PrePlay:
            CloseMenu();
            if (level) level->gameStatus(GameState::WaitForPopup);
            break;
        case Panel::PreFailed:
            if (level && level->Limit <= 0) level->gameStatus(GameState::GameOver);
            SetShown(gameObject()->Find("Video"), false);
            CloseMenu();
            break;
        case Panel::GratzWord:
            gameObject()->SetActive(false);
            break;
        default:
            break;
    }
    if (level) level->stopTime = false;
    if (kind == Panel::NoMoreMatches || kind == Panel::CompleteLabel) gameObject()->SetActive(false);
}

void AnimationManager::CloseMenu() {
    Click();
    LevelManager* level = LevelManager::THIS;
    pw::Engine& engine = world().engine();
    switch (kind) {
        case Panel::MenuPreGameOver:
            if (pw::GameObject* over = world().FindPath("Canvas/MenuGameOver")) over->SetActive(true);
            gameObject()->SetActive(false);
            break;
        case Panel::MenuComplete:
            if (level) {
                level->gameStatus(GameState::Map);
                // After a win the play menu offers the next level, where there is one and the
                // win opened it: a level stays locked on the map until the one before has a star.
                if (!level->designerLevel && engine.resources().Text("Levels/" + std::to_string(level->currentLevel + 1)) &&
                    engine.settings().GetInt(SaveKeys::StarsCount(level->currentLevel), 0) > 0)
                    level->gameLevle = level->currentLevel + 1;
                if (!level->designerLevel) engine.settings().SetInt(SaveKeys::OpenLevel, level->gameLevle);
                level->LoadLevel();
                GoToMap();
            }
            break;
        case Panel::MenuFailed:
            if (level) {
                level->gameStatus(GameState::Map);
                GoToMap();
            }
            break;
        default:
            break;
    }
    if (level && engine.sceneName() == "game" && level->gameStatus() == GameState::Pause)
        level->gameStatus(GameState::WaitAfterClose);
    if (SoundBase::Instance) SoundBase::Instance->PlayOneShot(SoundBase::Instance->swish[1]);
    gameObject()->SetActive(false);
}

void AnimationManager::GoToMap() {
    LevelManager* level = LevelManager::THIS;
    pw::GameObject* map = level ? level->LevelsMap.get() : nullptr;
    // A scene without a laid-out map offers the level's play menu over the level screen.
    if (!map || map->children().empty()) {
        OpenGlobal("MenuPlay");
        return;
    }
    level->EnableMap(true);
    // Markers are named "Level" and their number; a level past the last marker leaves the
    // player on the map to pick one.
    if (map->FindDeep("Level" + std::to_string(level->gameLevle))) OpenGlobal("MenuPlay");
}

void AnimationManager::OpenGlobal(const char* name) {
    pw::GameObject* canvas = world().FindByName("CanvasGlobal");
    pw::GameObject* panel = canvas ? canvas->Find(name) : nullptr;
    if (!panel) {
        pw::Log::Warning(std::string("no panel ") + name + " in this scene");
        return;
    }
    panel->SetActive(true);
}

void AnimationManager::Play() {
    Click();
    LevelManager* level = LevelManager::THIS;
    switch (kind) {
        case Panel::MenuPreGameOver:
            if (SpendGems(12)) {
                if (level) level->gameStatus(GameState::WaitAfterClose);
                gameObject()->SetActive(false);
            } else {
                BuyGems();
            }
            break;
        case Panel::MenuFailed:
            // Play on the failed menu is its way back to the map, closing it on the way.
            CloseMenu();
            break;
        case Panel::MenuPlay:
            if (!level || !SpendLifeToPlay()) return;
            level->gameStatus(GameState::PrepareGame);
            CloseMenu();
            break;
        case Panel::MenuPause:
            CloseMenu();
            // Only a paused level (or one still pausing) plays on; a level whose clock ran out
            // while the menu was open carries on closing.
            if (level && (level->gameStatus() == GameState::WaitAfterClose || level->gameStatus() == GameState::Playing))
                level->gameStatus(GameState::Playing);
            break;
        default:
            break;
    }
}

void AnimationManager::Next() {
    Click();
    CloseMenu();
}

void AnimationManager::Again() {
    pw::Engine& engine = world().engine();
    engine.clock().timeScale = 1;
    // A guest spends no hearts, so the level is played again. A signed-in player needs a heart
    // the service has counted; without one (none left, or no count yet) the start screen
    // shows the count and its Play.
    const online::AccountStore accounts(engine);
    const bool spends = accounts.HasDatauser() && !accounts.Trial();
    engine.LoadScene(!spends || online::HeartControl::Available() > 0 ? "game" : "main");
}

void AnimationManager::Home() {
    pw::Engine& engine = world().engine();
    engine.clock().timeScale = 1;
    Click();
    engine.LoadScene("main");
}

void AnimationManager::BackToMap() {
    world().engine().clock().timeScale = 1;
    if (LevelManager* level = LevelManager::THIS) level->gameStatus(GameState::GameOver);
    CloseMenu();
}

void AnimationManager::PlayTutorial() {
    Click();
    if (LevelManager* level = LevelManager::THIS) level->gameStatus(GameState::Playing);
}

void AnimationManager::Info() {
    OpenGlobal("Tutorial");
    CloseMenu();
}

void AnimationManager::ShowInfo() {
    // The information opens on the boost this panel is about: the shop's kind on offer, or
    // the first of the panel's boost buttons.
    BoostType kind = BoostType::None;
    if (auto* shop = gameObject()->GetComponent<BoostShop>()) kind = shop->boostType;
    else if (pw::GameObject* first = gameObject()->Find("Image/Boost1"))
        if (auto* icon = first->GetComponent<BoostIcon>()) kind = icon->type;
    BoostInfo::Open(world(), kind);
}

void AnimationManager::ShowSwitchMarks() {
    pw::StoredSettings& store = world().engine().settings();
    // Read as the players read them: a switch never stored is on.
    SetShown(gameObject()->Find("Image/Sound/SoundOff"), store.GetInt(SaveKeys::Sound, 1) == 0);
    SetShown(gameObject()->Find("Image/Music/MusicOff"), store.GetInt(SaveKeys::Music, 1) == 0);
}

void AnimationManager::SoundOff(pw::GameObject* mark) {
    if (!mark) return;
    // The mark shown means the channel was off: the press turns it on.
    const int volume = mark->activeSelf() ? 1 : 0;
    mark->SetActive(volume == 0);
    world().engine().settings().SetInt(SaveKeys::Sound, volume);
    if (SoundBase::Instance) SoundBase::Instance->ApplySwitch();
}

void AnimationManager::MusicOff(pw::GameObject* mark) {
    if (!mark) return;
    const int volume = mark->activeSelf() ? 1 : 0;
    mark->SetActive(volume == 0);
    world().engine().settings().SetInt(SaveKeys::Music, volume);
    if (MusicBase::Instance) MusicBase::Instance->ApplySwitch();
}

void AnimationManager::GoRate() {
    // The store page's address is a setting of the player record.
    if (InitScript::Instance && !InitScript::Instance->RateURL.empty()) pw::SystemServices::OpenURL(InitScript::Instance->RateURL);
    world().engine().settings().SetInt(SaveKeys::Rated, 1);
}

void AnimationManager::GoOnFailed() {
    if (LevelManager* level = LevelManager::THIS) {
        level->Limit += level->limitType == LIMIT::TIME ? level->ExtraFailedSecs : level->ExtraFailedMoves;
        countdownSpeed = 1;
        level->gameStatus(GameState::Playing);
    }
}

void AnimationManager::GiveUp() { countdownSpeed = 1; }

void AnimationManager::WaitForGiveUp() { countdownSpeed = 0; }

void AnimationManager::BuyFailed(pw::GameObject* button) {
    // While the countdown runs the price is not on offer yet.
    if (countdownSpeed > 0 || !button) return;
    int price = 0;
    if (pw::GameObject* label = button->Find("Price"))
        if (auto* text = label->GetComponent<pw::Text>()) price = std::atoi(text->text.c_str());
    if (SpendGems(price)) {
        if (auto* b = button->GetComponent<pw::Button>()) b->interactable = false;
        GoOnFailed();
    } else {
        OpenGlobal("GemsShop");
    }
}

void AnimationManager::BuyGems() {
    Click();
    OpenGlobal("GemsShop");
}

void AnimationManager::TargetCheck(bool check, int n) {
    SetShown(gameObject()->Find("Image/TargetCheck" + std::to_string(n)), check);
    SetShown(gameObject()->Find("Image/TargetUnCheck" + std::to_string(n)), !check);
}

void AnimationManager::PlaySoundButton() { Click(); }

void AnimationManager::SwishSound() {
    if (SoundBase::Instance) SoundBase::Instance->PlayOneShot(SoundBase::Instance->swish[1]);
}

pw::Task AnimationManager::Close() { co_await Wait(0.5); }

void AnimationManager::ShowStars(int count) {
    for (int i = 1; i <= 3; ++i) SetShown(gameObject()->Find("Image/Star" + std::to_string(i)), i <= count);
}

pw::Task AnimationManager::ScoreSequence() {
    pw::Text* text = scoreValue.get();
    if (!text) co_return;
    // The counter runs up in steps of 500, one a frame, and lands on the score itself.
    for (int shown = 0; shown <= LevelManager::Score; shown += 500) {
        text->text = std::to_string(shown);
        co_await NextFrame();
    }
    text->text = std::to_string(LevelManager::Score);
}

pw::Task AnimationManager::StarSequence() {
    int earned = LevelManager::THIS ? LevelManager::THIS->stars : 0;
    for (int i = 1; i <= earned && i <= 3; ++i) {
        ShowStars(i);
        if (SoundBase::Instance) SoundBase::Instance->PlayOneShot(SoundBase::Instance->star[static_cast<size_t>(i - 1)]);
        co_await Wait(0.5);
    }
}
