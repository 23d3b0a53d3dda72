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

struct BadRecord {
    const char* name;
    const char* json;     // the template, on one line unless the case is about lines
    const char* logged;   // what the log must say after "Prefabs/Case: line L, column C: "
};

void PrintTo(const BadRecord& c, std::ostream* os) { *os << c.name; }

struct BadTemplate : PrefabTest, ::testing::WithParamInterface<BadRecord> {};

// A field of the wrong kind is named with its place and path; the template still builds.
TEST_P(BadTemplate, IsReportedWithItsPlaceAndTheRestBuilds) {
    Write("Prefabs/Case.json", GetParam().json);
    pw::GameObject* built = engine->world().Instantiate("Prefabs/Case");
    ASSERT_NE(built, nullptr);
    EXPECT_NE(built->Find("Kept"), nullptr);
    const std::string log = pw::Log::Recent(5);
    EXPECT_NE(log.find("Prefabs/Case: line "), std::string::npos) << log;
    EXPECT_NE(log.find(GetParam().logged), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(
    Prefab, BadTemplate,
    ::testing::Values(
        BadRecord{"FloatAsText",
                  R"({ "name": "P", "children": [ { "name": "Kept" } ],
  "components": [ { "type": "Spinner", "fields": { "speed": "fast" } } ] })",
                  "line 2, column 52: components[0].fields.speed: must be a number that fits a float, not string"},
        BadRecord{"FloatBeyondAFloat",
                  R"({ "name": "P", "children": [ { "name": "Kept" } ], "components": [ { "type": "Spinner", "fields": { "speed": 1e300 } } ] })",
                  "components[0].fields.speed: must be a number that fits a float, not 1e+300"},
        BadRecord{"IntBeyondAnInt",
                  R"({ "name": "P", "children": [ { "name": "Kept" } ], "sprite": { "order": 1e10 } })",
                  "sprite.order: must be a whole number that fits an int, not 10000000000.0"},
        BadRecord{"ThrowingReader",
                  R"({ "name": "P", "children": [ { "name": "Kept" } ], "components": [ { "type": "Spinner", "fields": { "target": 5 } } ] })",
                  "components[0].fields: Spinner could not read its fields: type must be string, but is number"},
        BadRecord{"ComponentsNotAList",
                  R"({ "name": "P", "children": [ { "name": "Kept" } ], "components": { "type": "Spinner" } })",
                  "components: must be a list, not object"},
        BadRecord{"FieldsNotAnObject",
                  R"({ "name": "P", "children": [ { "name": "Kept" } ], "components": [ { "type": "Spinner", "fields": [1] } ] })",
                  "components[0].fields: must be an object, not array"},
        BadRecord{"ChildNotAnObject", R"({ "name": "P", "children": [ { "name": "Kept" }, 3 ] })",
                  "children[1]: an object record must be a JSON object, not number"},
        BadRecord{"MisspeltField", R"({ "name": "P", "postion": [1, 2], "children": [ { "name": "Kept" } ] })",
                  "postion: unknown field of an object record"},
        BadRecord{"ShorthandNotAnObject", R"({ "name": "P", "text": "Hello", "children": [ { "name": "Kept" } ] })",
                  "text: must be an object, not string"},
        BadRecord{"BadHexColour", R"({ "name": "P", "image": { "color": "#12345z" }, "children": [ { "name": "Kept" } ] })",
                  "image.color: must be \"#rrggbb\", \"#rrggbbaa\" or a list of 3 or 4 numbers, not string"},
        BadRecord{"ShortPosition", R"({ "name": "P", "position": [1], "children": [ { "name": "Kept" } ] })",
                  "position: must be a list of 2 or 3 numbers, not array"}),
    [](const ::testing::TestParamInfo<BadRecord>& info) { return std::string(info.param.name); });

TEST_F(PrefabTest, ATemplateThatIsNoJsonOrTooLargeIsRefusedWithItsPlace) {
    Write("Prefabs/Huge.json", R"({ "name": "P", "scale": [1e400, 1, 1] })");
    EXPECT_EQ(engine->world().Instantiate("Prefabs/Huge"), nullptr);
    EXPECT_NE(pw::Log::Recent(3).find("Huge.json line 1, column 26: scale[0]: the number 1e400 is out of range"), std::string::npos)
        << pw::Log::Recent(3);

    Write("Scenes/listless.json", R"({ "objects": { "name": "A" } })");
    engine->LoadScene("listless");
    EXPECT_EQ(engine->world().FindPath("A"), nullptr);
    EXPECT_NE(pw::Log::Recent(3).find("no list of \"objects\""), std::string::npos) << pw::Log::Recent(3);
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
