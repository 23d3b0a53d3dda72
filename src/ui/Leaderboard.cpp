/*
 * Shows a ranking in a pop-up and lets the player scroll it, refresh it or leave. Awake wires the
 * buttons and calls GetData, which starts the opening animation and then GetUserRanking; the
 * decoded reply goes to Createdata, which makes the rows, and PlaceRows lays them out. Update
 * feeds wheel and drag into the same layout through scroll. The refresh button's interactable flag
 * doubles as the mark that a request is running. Gamecontrol is the button elsewhere that creates
 * the panel.
 */
#include "ui/Leaderboard.h"

#include <algorithm>

#include "online/HeartControl.h"
#include "online/WebApi.h"
#include "online/WebJson.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Prefab.h"
#include "platform/Tween.h"
#include "platform/UILayout.h"
#include "platform/Widgets.h"
#include "sound/SoundBase.h"
#include "ui/ScoreItem.h"

namespace {

void Show(const pw::ObjectRef& ref, bool shown) {
    if (pw::GameObject* o = ref.get()) o->SetActive(shown);
}

// Builds a half-second scale animation; done, if given, runs when it completes, which GetData and
// Close use to put work after the motion.
pw::TweenSettings ScaleTo(float scale, pw::Ease ease, std::function<void()> done = {}) {
    pw::TweenSettings t;
    t.property = pw::TweenProperty::LocalScale;
    t.to = {scale, scale, scale};
    t.duration = 0.5f;
    t.ease = ease;
    // The panel opens over a paused level too.
    t.ignoreTimeScale = true;
    t.onComplete = std::move(done);
    return t;
}

}  // namespace

void Leaderboard::Configure(const nlohmann::json& f, pw::LoadContext& ctx) {
    auto ref = [&](const char* key, pw::ObjectRef& into) { ctx.ReferenceField(f, key, into); };
    ref("groupHome", groupHome);
    ref("groupGame", groupGame);
    ref("content", content);
    ref("popup", popup);
    ref("btn", btn);
    ref("reIcon", reIcon);
    rowTemplate = pw::Fields::String(f, "rowTemplate", rowTemplate);
    isHome = pw::Fields::Bool(f, "isHome", isHome);
    rowHeight = std::max(1.0f, pw::Fields::Float(f, "rowHeight", rowHeight));
    // Clamped to 0 before the cast, since a negative number would turn into a huge unsigned limit.
    maxRows = static_cast<size_t>(std::max(0, pw::Fields::Int(f, "maxRows", static_cast<int>(maxRows))));
    // Maps a button's path to an operation name; names are checked later, in Awake.
    if (f.contains("buttons") && f["buttons"].is_object())
        for (const auto& [path, action] : f["buttons"].items())
            if (action.is_string()) buttons.emplace_back(path, action.get<std::string>());
}

void Leaderboard::Awake() {
    using Action = void (Leaderboard::*)();
    static const std::pair<const char*, Action> actions[] = {
        {"RefreshScore", &Leaderboard::RefreshScore},
        {"Close", &Leaderboard::Close},
        {"GotoHome", &Leaderboard::GotoHome},
        {"Again", &Leaderboard::Again},
    };
    // A wrong path or name costs only that button: it is logged and the rest are still wired.
    for (const auto& [path, name] : buttons) {
        pw::GameObject* o = gameObject()->Find(path);
        auto* button = o ? o->GetComponent<pw::Button>() : nullptr;
        Action action = nullptr;
        for (const auto& [known, a] : actions)
            if (name == known) action = a;
        if (!button || !action) {
            pw::Log::Warning("Leaderboard: no button at " + path + " or no operation " + name);
            continue;
        }
        button->onClick.push_back([this, action] { (this->*action)(); });
    }
    GetData();
}

// On the home screen the request waits for the ribbon's animation to finish; with no ribbon, or in
// a game, it starts at once.
void Leaderboard::GetData() {
    Show(groupHome, isHome);
    Show(groupGame, !isHome);
    pw::Tweens& tweens = world().tweens();
    if (isHome) {
        if (pw::GameObject* body = popup.get()) tweens.Start(body, ScaleTo(0.8f, pw::Ease::OutBack));
        if (pw::GameObject* ribbon = btn.get()) {
            tweens.Start(ribbon, ScaleTo(0.6f, pw::Ease::OutBack, [this] { StartCoroutine(GetUserRanking()); }));
            return;
        }
        StartCoroutine(GetUserRanking());
        return;
    }
    if (pw::GameObject* body = popup.get()) tweens.Start(body, ScaleTo(1, pw::Ease::OutBack));
    StartCoroutine(GetUserRanking());
}

// Waits for the reply one frame at a time without blocking the game. Each way out must make the
// refresh button usable again: the two failures do it here, success does it in Createdata. Missing
// that would lock refreshing for the life of the panel.
pw::Task Leaderboard::GetUserRanking() {
    // Locked until this list is laid out or has failed: a second list would land in the same rows.
    SetRefreshUsable(false);
    std::unique_ptr<pw::HttpCall> call = online::SendGet(world().engine(), online::Paths::Ranking);
    while (!call->Done()) co_await NextFrame();
    const pw::HttpReply& reply = call->reply();
    if (!reply.ok) {
        online::LogFailure("ranking", reply);
        SetRefreshUsable(true);
        co_return;
    }
    try {
        std::optional<online::Ranking> decoded = online::Decode<online::Ranking>(reply.body);
        // An empty reply joins the decoding errors, so one handler deals with both. data is
        // replaced only after this test and keeps its former value on failure.
        if (!decoded) throw online::DecodeError("the reply is empty");
        data = std::move(decoded);
    } catch (const online::DecodeError& e) {
        pw::Log::Warning(std::string("ranking does not decode: ") + e.what());
        SetRefreshUsable(true);
        co_return;
    }
    Createdata();
}

void Leaderboard::Createdata() {
    pw::GameObject* list = content.get();
    // Gives the reference below something to bind to when the reply has no list, so a missing list
    // is laid out as an empty one.
    const std::vector<online::UserRanking> none;
    const std::vector<online::UserRanking>& entries = data && data->data ? *data->data : none;
    if (entries.size() > maxRows)
        pw::Log::Info("ranking: showing the first " + std::to_string(maxRows) + " of " + std::to_string(entries.size()) +
                      " rows");
    const size_t shown = std::min(entries.size(), maxRows);
    // Ranks follow the reply's order, counted from 1. With 80 entries and maxRows at 50, rows 1 to
    // 50 are made and the rest are only logged.
    for (size_t i = 0; i < shown && list; ++i) {
        pw::GameObject* row = world().Instantiate(rowTemplate, list);
        auto* item = row ? row->GetComponent<ScoreItem>() : nullptr;
        if (!item) {
            pw::Log::Error("ranking: the row template " + rowTemplate + " has no ScoreItem");
            break;
        }
        item->SetupRank(entries[i], static_cast<int>(i + 1));
    }
    scroll = 0;
    PlaceRows();
    SetRefreshUsable(true);
}

// Does nothing while a request runs, and nothing if the refresh button is missing, as
// RefreshUsable is then false. Old rows go before the new request starts, so a failed one leaves
// the list empty.
void Leaderboard::RefreshScore() {
    if (!RefreshUsable()) return;
    SetRefreshUsable(false);
    if (pw::GameObject* list = content.get()) world().DestroyChildren(list);
    StartCoroutine(GetUserRanking());
}

// The closing flag makes a second press or Back key harmless while the panel shrinks. In a game
// the panel is destroyed at once; at home it waits for the ribbon's animation, if there is a
// ribbon.
void Leaderboard::Close() {
    if (closing) return;
    closing = true;
    Show(content, false);
    pw::Tweens& tweens = world().tweens();
    if (pw::GameObject* body = popup.get()) tweens.Start(body, ScaleTo(0, pw::Ease::InBack));
    pw::GameObject* self = gameObject();
    if (!isHome) {
        world().Destroy(self);
        return;
    }
    if (pw::GameObject* ribbon = btn.get()) {
        // A reference that can be tested is captured, because the panel may be gone by the time
        // the animation ends.
        pw::ObjectRef panel(self);
        tweens.Start(ribbon, ScaleTo(0, pw::Ease::InBack, [this, panel] {
            if (pw::GameObject* o = panel.get()) world().Destroy(o);
        }));
        return;
    }
    world().Destroy(self);
}

void Leaderboard::GotoHome() {
    pw::Engine& engine = world().engine();
    // The clock belongs to the engine, not the scene, so a level paused at 0 would otherwise leave
    // the next scene standing still.
    engine.clock().timeScale = 1;
    if (SoundBase::Instance) SoundBase::Instance->PlayOneShot(SoundBase::Instance->click);
    engine.LoadScene("main");
}

void Leaderboard::Again() {
    pw::Engine& engine = world().engine();
    engine.clock().timeScale = 1;
    // A guest spends no heart and plays again; a signed-in player needs a heart the service
    // has counted, and without one (none left, or no count yet) goes to the start screen.
    const online::AccountStore accounts(engine);
    // Needs both an account record and no trial mark; a trial player goes on even when Available()
    // is 0.
    const bool spends = accounts.HasDatauser() && !accounts.Trial();
    if (spends && online::HeartControl::Available() < 1) {
        GotoHome();
        return;
    }
    engine.LoadScene("game");
}

bool Leaderboard::RefreshUsable() const {
    const pw::GameObject* o = reIcon.get();
    const auto* button = o ? o->GetComponent<pw::Button>() : nullptr;
    return button && button->interactable;
}

void Leaderboard::SetRefreshUsable(bool usable) {
    pw::GameObject* o = reIcon.get();
    if (auto* button = o ? o->GetComponent<pw::Button>() : nullptr) button->interactable = usable;
    // The icon dims while it waits.
    if (auto* image = o ? o->GetComponent<pw::Image>() : nullptr) image->color.a = usable ? 1.0f : 0.45f;
}

// Leaves out children already marked destroyed, so rows removed by a refresh take no place in the
// new layout.
std::vector<ScoreItem*> Leaderboard::Rows() const {
    std::vector<ScoreItem*> rows;
    if (const pw::GameObject* list = content.get())
        for (const auto& child : list->children())
            if (!child->destroyed())
                if (auto* item = child->GetComponent<ScoreItem>()) rows.push_back(item);
    return rows;
}

// Positions the rows from scroll, after clamping it to the list. With 10 rows of 60 in a height of
// 400, furthest is 200; scrolled there, row index 3 has its top at -20 and is hidden, while index
// 9 ends exactly at 400 and shows.
void Leaderboard::PlaceRows() {
    pw::GameObject* list = content.get();
    if (!list) return;
    const float height = list->rect.size.y;
    const std::vector<ScoreItem*> rows = Rows();
    const float furthest = std::max(0.0f, rows.size() * rowHeight - height);
    scroll = std::clamp(scroll, 0.0f, furthest);
    for (size_t i = 0; i < rows.size(); ++i) {
        pw::GameObject* row = rows[i]->gameObject();
        const float top = i * rowHeight - scroll;
        row->rect.anchor = {0.5f, 1};
        // Measured from the list's top edge to the row's centre, with down negative: the first
        // unscrolled row of height 60 sits at -30.
        row->rect.anchoredPosition.y = -(top + rowHeight / 2);
        // There is no clipping under a canvas: a row only partly inside the list does not show.
        const bool inside = top > -0.5f && top + rowHeight < height + 0.5f;
        // Hiding by scale leaves the row active and counted by Rows, so it can come back on the
        // next scroll.
        row->localScale = inside ? pw::Vec3{1, 1, 1} : pw::Vec3{0, 0, 0};
    }
}

// Any amount may be passed, since PlaceRows clamps the result.
void Leaderboard::ScrollBy(float amount) {
    scroll += amount;
    PlaceRows();
}

void Leaderboard::Update() {
    pw::Engine& engine = world().engine();
    pw::Input& input = engine.input();
    // The panel takes the key: the screen under it must not read it as its own back too.
    if (input.TakeKeyRelease(pw::Key::Back)) {
        Close();
        return;
    }
    pw::GameObject* list = content.get();
    if (!list || !list->activeInHierarchy() || closing) return;
    const pw::Vec2 screen = engine.ScreenSize();
    const float pixels = pw::UILayout::Scale(screen);
    const bool over = pw::UILayout::RectOf(*list, screen).Contains(input.pointer);
    // One wheel unit moves one row; a positive wheel value scrolls towards the top.
    if (input.wheel != 0 && over) ScrollBy(-input.wheel * rowHeight);
    // A drag has to begin over the list but may leave it, and goes on until the pointer is
    // released.
    if (input.pointerPressed && over) {
        dragging = true;
        dragFrom = input.pointer.y;
    }
    // Pixels become canvas units: at scale 2, a pointer going from y 300 to 260 adds 20 to scroll.
    // dragFrom is then moved up to the pointer, so the next frame adds only its own movement.
    if (dragging && pixels > 0) {
        // Screen pixels grow downward, the rows move with the pointer.
        ScrollBy((dragFrom - input.pointer.y) / pixels);
        dragFrom = input.pointer.y;
    }
    // Tested last, so movement in the frame of the release still counts.
    if (!input.pointerHeld) dragging = false;
}

void Gamecontrol::Configure(const nlohmann::json& f, pw::LoadContext& ctx) {
    leader = pw::Fields::String(f, "leader", leader);
    auto ref = [&](const char* key, pw::ObjectRef& into) { ctx.ReferenceField(f, key, into); };
    ref("button", button);
    ref("panelParent", panelParent);
}

void Gamecontrol::Start() {
    if (pw::GameObject* o = button.get())
        if (auto* b = o->GetComponent<pw::Button>()) b->onClick.push_back([this] { ShowLeaderBoard(); });
}

void Gamecontrol::ShowLeaderBoard() {
    // Without a configured parent the panel is created beside this object, under the same parent.
    pw::GameObject* parent = panelParent.get() ? panelParent.get() : gameObject()->parent();
    if (SoundBase::Instance) SoundBase::Instance->PlayOneShot(SoundBase::Instance->click);
    world().Instantiate(leader, parent);
}
