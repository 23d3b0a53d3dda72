#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Prefab.h"
#include "platform/Sprite.h"
#include "platform/Widgets.h"

namespace {

// A component with a number field and a reference, as a game component would have.
struct Spinner : pw::Component {
    float speed = 0;
    pw::ObjectRef target;
    bool awakeSawTarget = false;
    void Configure(const nlohmann::json& f, pw::LoadContext& ctx) override {
        speed = pw::Fields::Float(f, "speed", speed);
        if (f.contains("target")) ctx.Reference(f["target"].get<std::string>(), [this](pw::GameObject* o) { target = o; });
    }
    void Awake() override { awakeSawTarget = static_cast<bool>(target); }
};

struct PrefabTest : ::testing::Test {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("pw-prefab-" + std::to_string(::getpid()));
    std::unique_ptr<pw::Engine> engine;

    void Write(const std::string& rel, const std::string& text) {
        std::filesystem::create_directories((dir / rel).parent_path());
        std::ofstream(dir / rel) << text;
    }
    void SetUp() override {
        pw::ComponentRegistry::Register<Spinner>("Spinner");
        Write("Prefabs/Piece.json", R"({ "name": "Piece", "tag": "Item", "scale": [0.6, 0.6, 1],
            "components": [ { "type": "Spinner", "fields": { "speed": 2.5, "target": "Sprite" } } ],
            "children": [ { "name": "Sprite", "sprite": { "picture": "item_red", "layer": "Items", "order": 2 } } ] })");
        Write("Prefabs/Broken.json", R"({ "name": "Broken", "components": [ { "type": "NoSuchThing" } ],
            "children": [ { "name": "Kept" } ] })");
        Write("Prefabs/Bad.json", R"({ "name": )");
        Write("Scenes/tiny.json", R"({ "objects": [
            { "name": "Canvas", "canvas": { "order": 3 }, "children": [
              { "name": "Panel", "active": false, "ui": { "anchor": [0.5, 1], "position": [0, -80], "size": [300, 90] },
                "text": { "text": "Hello", "size": 40, "align": "left" } } ] },
            { "name": "Board", "prefab": "Prefabs/Piece", "position": [1, 2, 0],
              "components": [ { "type": "Spinner", "fields": { "target": "/Canvas/Panel" } } ] } ] })");
        engine = std::make_unique<pw::Engine>(pw::EngineOptions{true, "", dir.string()});
    }
    void TearDown() override {
        engine.reset();
        std::filesystem::remove_all(dir);
    }
};

TEST_F(PrefabTest, ATemplateBuildsItsTreeWithFieldsAndReferencesBeforeWaking) {
    pw::GameObject* piece = engine->world().Instantiate("Prefabs/Piece");
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->tag(), "Item");
    EXPECT_FLOAT_EQ(piece->localScale.x, 0.6f);
    auto* spinner = piece->GetComponent<Spinner>();
    ASSERT_NE(spinner, nullptr);
    EXPECT_FLOAT_EQ(spinner->speed, 2.5f);
    EXPECT_EQ(spinner->target.get(), piece->Find("Sprite"));
    EXPECT_TRUE(spinner->awakeSawTarget);
    auto* sprite = piece->Find("Sprite")->GetComponent<pw::SpriteRenderer>();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->picture, "item_red");
    EXPECT_EQ(sprite->layer, pw::SortingLayer::Items);
}

TEST_F(PrefabTest, ABrokenTemplateIsLoggedAndTheRestStillBuilds) {
    pw::GameObject* broken = engine->world().Instantiate("Prefabs/Broken");
    ASSERT_NE(broken, nullptr);
    EXPECT_NE(broken->Find("Kept"), nullptr);
    EXPECT_NE(pw::Log::Recent().find("NoSuchThing"), std::string::npos);
    EXPECT_EQ(engine->world().Instantiate("Prefabs/Bad"), nullptr);
    EXPECT_EQ(engine->world().Instantiate("Prefabs/Missing"), nullptr);
}

TEST_F(PrefabTest, AScenePlacesTemplatesAndResolvesScenePaths) {
    engine->LoadScene("tiny");
    pw::World& w = engine->world();
    pw::GameObject* board = w.FindPath("Board");
    ASSERT_NE(board, nullptr);
    EXPECT_FLOAT_EQ(board->localPosition.y, 2);
    EXPECT_NE(board->Find("Sprite"), nullptr);
    pw::GameObject* panel = w.FindPath("Canvas/Panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_TRUE(panel->isUI);
    EXPECT_EQ(panel->GetComponent<pw::Text>()->align, pw::TextAlign::Left);
    // The scene's own Spinner points at the panel; the template's one at its sprite.
    std::vector<pw::GameObject*> targets;
    for (auto& c : board->components())
        if (auto* s = dynamic_cast<Spinner*>(c.get())) targets.push_back(s->target.get());
    EXPECT_EQ(targets, (std::vector<pw::GameObject*>{board->Find("Sprite"), panel}));
}

}  // namespace
