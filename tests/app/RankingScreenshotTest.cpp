// The ranking panel in a real window against the real service, on the start screen and over
// the level's result; saved as PNGs in the build tree (tests/app/screenshots) to look at.
#include "../support/ServiceWindowGame.h"
#include "app/GameApp.h"

#include "../server/ServerFixture.h"
#include "core/GameState.h"
#include "level/LevelManager.h"
#include "online/WebApi.h"
#include "platform/InputField.h"
#include "platform/Widgets.h"
#include "server/Pictures.h"

#include <chrono>
#include <cstdlib>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace {

class RankingScreenshotTest : public pwtest::ServiceWindowGame {
protected:
    void SetUp() override {
        ServiceWindowGame::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The terms were agreed to on an earlier start: the shots show the screens behind them.
        engine().settings().SetString("term", "term");
    }
    void SignIn(const std::string& name) {
        engine().LoadScene("main");
        Frames(60);
        Press("Canvas/Login");
        Frames(60);
        Type("Canvas/AllGroup/LoginGroup/Username", name);
        Type("Canvas/AllGroup/LoginGroup/Password", kPassword);
        Press("Canvas/AllGroup/LoginGroup/Send");
        Frames(90);
    }
    // A round profile picture in one colour with a head and shoulders, as a player's own would be.
    static std::string Avatar(unsigned char r, unsigned char g, unsigned char b) {
        const int n = 96;
        std::string rgba(n * n * 4, '\0');
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const float dx = x - 47.5f, dy = y - 47.5f;
                if (dx * dx + dy * dy > 47.0f * 47.0f) continue;
                const bool head = dx * dx + (y - 38.0f) * (y - 38.0f) < 17.0f * 17.0f;
                const bool body = dx * dx / (30.0f * 30.0f) + (y - 92.0f) * (y - 92.0f) / (30.0f * 30.0f) < 1;
                const float shade = 1.0f - 0.35f * y / n;
                unsigned char* p = reinterpret_cast<unsigned char*>(&rgba[(y * n + x) * 4]);
                p[0] = head || body ? 255 : static_cast<unsigned char>(r * shade);
                p[1] = head || body ? 246 : static_cast<unsigned char>(g * shade);
                p[2] = head || body ? 232 : static_cast<unsigned char>(b * shade);
                p[3] = 255;
            }
        return pwserver::EncodePng(n, n, rgba);
    }
    // A few players with their best scores and their own pictures, two of the second account type.
    void SeedRanking() {
        const struct {
            const char* name;
            int score, type;
        } players[] = {{"marigold@example.com", 2450310, 2}, {"pip@example.com", 1987200, 1},
                       {"juniper@example.com", 1204455, 1}, {"ann@example.com", 865020, 2},
                       {"theodore.long.name@example.com", 310400, 1}, {"kit@example.com", 9850, 1}};
        const unsigned char colours[][3] = {{255, 122, 89}, {86, 180, 255}, {120, 210, 110}, {255, 96, 170}, {176, 120, 255}, {255, 196, 64}};
        std::filesystem::create_directories(dataDir + "/static");
        int i = 0;
        for (const auto& p : players) {
            const Player player = NewPlayer(p.name, {{"hearts", 5}, {"type", p.type}});
            const unsigned char* c = colours[i++];
            std::ofstream(dataDir + "/static/avatar-" + player.id + ".png", std::ios::binary) << Avatar(c[0], c[1], c[2]);
            ASSERT_EQ(Get(std::string(online::Paths::SaveScore) + player.Query() + "&score=" + std::to_string(p.score)).status, 200);
        }
    }
};

TEST_F(RankingScreenshotTest, TheRankingOnTheStartScreenAndOverTheLevelsResult) {
    SeedRanking();
    SignIn("ann@example.com");
    // The pop-ups a start brings (the terms, a version notice) have been read: the shot is of
    // the screen behind them.
    for (const auto& child : engine().world().FindPath("CanvasGlobal")->children()) child->SetActive(false);
    Frames(40);
    pw::test::SaveShot(engine(), "start-ranking-button.png");
    Press("Canvas/Ranking");
    Frames(60);
    pw::test::SaveShot(engine(), "ranking-home.png");

    Press("CanvasGlobal/Leaderboard/Popup/Close");
    Frames(60);
    Press("Canvas/PlayOnline");
    Frames(240);
    ASSERT_NE(LevelManager::THIS, nullptr);
    const std::string base = "https://127.0.0.1:" + std::to_string(port);
    ASSERT_EQ(PostJson("/__test/next", {{"ad", {{"image", base + "/static/ad.png"}, {"link", base + "/static/promo.html"}}}}).status,
              200);
    LevelManager::Score = 12840;
    LevelManager::THIS->gameStatus(GameState::Win);
    Frames(180);
    pw::test::SaveShot(engine(), "complete-advert.png");
    Press("CanvasGlobal/MenuComplete/PopupAdd/Close");
    Frames(30);
    pw::test::SaveShot(engine(), "complete-with-ranking.png");
    Press("CanvasGlobal/MenuComplete/Image/Ranking");
    Frames(60);
    pw::test::SaveShot(engine(), "ranking-level.png");
}

}  // namespace
