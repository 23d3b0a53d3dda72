/*
 * Writes small JSON templates and scenes into a temporary directory, has an engine build object
 * trees from them, and checks the trees, the order of waking and the log. The fixture gives each
 * test fresh files and a fresh engine, and Spinner plays the part of a game component that reads a
 * number and a reference. Describe turns a built tree into text, so two trees can be compared as
 * strings. BadTemplate runs one test body over a table of faulty records. A test that needs
 * further files writes them before it asks the engine for them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/Animation.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Prefab.h"
#include "platform/Sprite.h"
#include "platform/Widgets.h"

namespace {

// A component with a number field and a reference, as a game component would have.
struct Spinner : pw::Component {
    // Stays 0 when a record gives no "speed", because Configure passes the current value as the
    // fallback.
    float speed = 0;
    pw::ObjectRef target;
    // Taken once, in Awake, so a target that is filled in after waking cannot turn it true.
    bool awakeSawTarget = false;
    void Configure(const nlohmann::json& f, pw::LoadContext& ctx) override {
        speed = pw::Fields::Float(f, "speed", speed);
        // The named object may not be built yet, so only its path is handed over here, and the
        // callback stores the target when the context resolves its references. The callback
        // captures this, so the component must still be alive then. A "target" that is not a
        // string makes get throw, which the ThrowingReader record relies on.
        if (f.contains("target")) ctx.Reference(f["target"].get<std::string>(), [this](pw::GameObject* o) { target = o; });
    }
    void Awake() override { awakeSawTarget = static_cast<bool>(target); }
};

struct PrefabTest : ::testing::Test {
    // The process id keeps test programs running at the same time out of each other's files. Tests
    // within one process reuse the path one after another, which works because TearDown removes
    // it.
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("pw-prefab-" + std::to_string(::getpid()));
    std::unique_ptr<pw::Engine> engine;

    // Replaces a file that is already there. The parent directories are made first because an
    // ofstream does not create them and would fail silently.
    void Write(const std::string& rel, const std::string& text) {
        std::filesystem::create_directories((dir / rel).parent_path());
        std::ofstream(dir / rel) << text;
    }
    void SetUp() override {
        // The type name has to be registered before a template that names "Spinner" is built, or
        // the component would be reported as unknown and left out.
        pw::ComponentRegistry::Register<Spinner>("Spinner");
        Write("Prefabs/Piece.json", R"({ "name": "Piece", "tag": "Item", "scale": [0.6, 0.6, 1],
            "components": [ { "type": "Spinner", "fields": { "speed": 2.5, "target": "Sprite" } } ],
            "children": [ { "name": "Sprite", "sprite": { "picture": "item_red", "layer": "Items", "order": 2 } } ] })");
        // The unknown component type should cost only that component, while Bad.json below breaks
        // off in the middle of its JSON and should cost the whole template.
        Write("Prefabs/Broken.json", R"({ "name": "Broken", "components": [ { "type": "NoSuchThing" } ],
            "children": [ { "name": "Kept" } ] })");
        Write("Prefabs/Bad.json", R"({ "name": )");
        // Board gets one Spinner from the template and a second from the scene. The second one's
        // path starts with a slash and leads out of Board's own tree to an object elsewhere in the
        // scene.
        Write("Scenes/tiny.json", R"({ "objects": [
            { "name": "Canvas", "canvas": { "order": 3 }, "children": [
              { "name": "Panel", "active": false, "ui": { "anchor": [0.5, 1], "position": [0, -80], "size": [300, 90] },
                "text": { "text": "Hello", "size": 40, "align": "left" } } ] },
            { "name": "Board", "prefab": "Prefabs/Piece", "position": [1, 2, 0],
              "components": [ { "type": "Spinner", "fields": { "target": "/Canvas/Panel" } } ] } ] })");
        // The engine reads its resources from dir, so the name "Prefabs/Piece" means
        // dir/Prefabs/Piece.json.
        engine = std::make_unique<pw::Engine>(pw::EngineOptions{true, "", dir.string()});
    }
    void TearDown() override {
        // The engine goes first, so it is no longer there when its resource directory is deleted.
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
    // The template names its own child, so the reference must lead to the Sprite of this copy.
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
    // The log has to name the missing type, so that whoever wrote the template can find the
    // mistake.
    EXPECT_NE(pw::Log::Recent().find("NoSuchThing"), std::string::npos);
    EXPECT_EQ(engine->world().Instantiate("Prefabs/Bad"), nullptr);
    EXPECT_EQ(engine->world().Instantiate("Prefabs/Missing"), nullptr);
}

// What a player or a component could see of a built tree, one line an object.
std::string Describe(const pw::GameObject& o, int depth = 0) {
    // Writes the object's own line, then its children's lines two spaces further in, by calling
    // itself with depth + 1. Components and children are written in stored order, so a changed
    // order counts as a difference too.
    std::ostringstream out;
    out << std::string(depth * 2, ' ') << o.name << " tag=" << o.tag() << " active=" << o.activeSelf() << " at "
        << o.localPosition.x << "," << o.localPosition.y << "," << o.localPosition.z << " rot=" << o.localRotation
        << " scale=" << o.localScale.x << "," << o.localScale.y << "," << o.localScale.z;
    if (o.isUI)
        out << " ui " << o.rect.anchor.x << "," << o.rect.anchor.y << " " << o.rect.anchoredPosition.x << ","
            << o.rect.anchoredPosition.y << " " << o.rect.size.x << "x" << o.rect.size.y;
    for (const auto& c : o.components()) {
        if (auto* s = dynamic_cast<const pw::SpriteRenderer*>(c.get()))
            out << " [sprite " << s->picture << " " << static_cast<int>(s->layer) << " " << s->order << " " << s->visible << "]";
        else if (auto* t = dynamic_cast<const pw::Text*>(c.get()))
            out << " [text " << t->text << " " << t->fontSize << " " << static_cast<int>(t->align) << "]";
        else if (auto* g = dynamic_cast<const pw::CanvasGroup*>(c.get()))
            out << " [group " << g->alpha << "]";
        else if (auto* b = dynamic_cast<const pw::BoxCollider2D*>(c.get()))
            out << " [collider " << b->size.x << "x" << b->size.y << "]";
        else if (auto* a = dynamic_cast<const pw::Animator*>(c.get()))
            out << " [animator " << a->controller << "]";
        else if (auto* sp = dynamic_cast<const Spinner*>(c.get()))
            out << " [spinner " << sp->speed << " " << (sp->target.get() ? sp->target->name : "-") << "]";
        else
            out << " [other]";
    }
    out << "\n";
    for (const auto& child : o.children()) out << Describe(*child, depth + 1);
    return out.str();
}

// A template is read into typed values on its first build; a copy made from them must be the
// copy its JSON gives, every key of an object record, a template it starts from and an
// override of that template's own component included.
TEST_F(PrefabTest, ACopyFromTheReadyTemplateIsTheCopyItsJsonBuilds) {
    Write("Prefabs/Base.json", R"({ "name": "Base", "tag": "Item", "sprite": { "picture": "item_red", "layer": "Items", "order": 2 },
        "components": [ { "type": "Spinner", "fields": { "speed": 1, "target": "Glow" } } ],
        "children": [ { "name": "Glow", "scale": [2, 2] } ] })");
    // Shown starts from Base and overrides only part of its sprite, so the picture must come
    // through from Base while order and visibility change. Label puts several shorthand keys and a
    // component list on one record.
    Write("Prefabs/Full.json", R"({ "name": "Full", "rotation": 30, "position": [1, 2, 3], "children": [
        { "name": "Shown", "prefab": "Prefabs/Base", "tag": "Other", "sprite": { "order": 5, "visible": false },
          "scale": [0.5, 0.5, 1], "active": false },
        { "name": "Label", "ui": { "anchor": [0, 1], "size": [200, 40] }, "text": { "text": "Hi", "align": "right" },
          "group": { "alpha": 0.5 }, "animator": "Animators/None", "components": [ { "type": "Spinner" } ],
          "children": [ { "name": "Deep", "collider": { "size": [3, 4] } } ] } ] })");
    pw::World& w = engine->world();
    pw::GameObject* first = w.Instantiate("Prefabs/Full");
    pw::GameObject* second = w.Instantiate("Prefabs/Full");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // This tree is built straight from the parsed JSON, so the test does by hand what follows a
    // build: it sets the root that paths start from, then resolves the references. Resolving first
    // would leave no root to search from.
    pw::LoadContext ctx(w, nullptr, "Prefabs/Full");
    pw::GameObject* fromJson = pw::PrefabLoader::Build(w, *engine->resources().Json("Prefabs/Full"), nullptr, ctx);
    ASSERT_NE(fromJson, nullptr);
    ctx.SetRoot(fromJson);
    ctx.ResolveAll();
    EXPECT_TRUE(ctx.errors.empty());
    const std::string expected = Describe(*fromJson);
    EXPECT_EQ(Describe(*first), expected);
    EXPECT_EQ(Describe(*second), expected);
    // Copies share nothing with each other or with what they were copied from.
    pw::GameObject* label = second->Find("Label");
    ASSERT_NE(label, nullptr);
    pw::Text* text = label->GetComponent<pw::Text>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->gameObject(), label);
    // A text changed in one copy must reach neither the copy made before the change nor one made
    // after it.
    first->Find("Label")->GetComponent<pw::Text>()->text = "changed";
    EXPECT_EQ(text->text, "Hi");
    EXPECT_EQ(w.Instantiate("Prefabs/Full")->Find("Label")->GetComponent<pw::Text>()->text, "Hi");
    // The description must show what the overrides did, or the comparison proves little.
    EXPECT_NE(expected.find("Shown tag=Other active=0"), std::string::npos) << expected;
    // The sprite reads as picture, layer, order and visible: item_red and layer 3 (Items) come
    // from Base, 5 and 0 from the override. Base's Spinner keeps its speed of 1 and its target
    // Glow.
    EXPECT_NE(expected.find("[sprite item_red 3 5 0] [spinner 1 Glow]"), std::string::npos) << expected;
    // Values the record leaves out show their defaults: position 0,0, font size 36, and a Spinner
    // with speed 0 and no target. The 2 after the font size is the right alignment.
    EXPECT_NE(expected.find("ui 0,1 0,0 200x40 [group 0.5] [text Hi 36 2] [animator Animators/None] [spinner 0 -]"),
              std::string::npos)
        << expected;
}

// A scene loaded again (the next level) is the same scene.
TEST_F(PrefabTest, ASceneLoadedAgainIsTheSameScene) {
    engine->LoadScene("tiny");
    // The description is kept as text because it has to outlast the objects of the first load.
    const std::string first = Describe(*engine->world().root());
    engine->LoadScene("tiny");
    EXPECT_EQ(Describe(*engine->world().root()), first);
    // Makes sure the scene really was built, since two empty trees would compare equal as well.
    EXPECT_NE(first.find("Panel tag= active=0"), std::string::npos) << first;
}

struct BadRecord {
    const char* name;
    const char* json;     // the template, on one line unless the case is about lines
    const char* logged;   // what the log must say after "Prefabs/Case: line L, column C: "
};

// GoogleTest finds this function by its name and argument type and prints the case's name in
// failures instead of the struct's raw bytes.
void PrintTo(const BadRecord& c, std::ostream* os) { *os << c.name; }

// The fixture already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
struct BadTemplate : PrefabTest, ::testing::WithParamInterface<BadRecord> {};

// A field of the wrong kind is named with its place and path; the template still builds.
// Built twice, because the second copy of a template is made from what the first one read.
TEST_P(BadTemplate, IsReportedWithItsPlaceAndTheRestBuilds) {
    Write("Prefabs/Case.json", GetParam().json);
    for (int build = 1; build <= 2; ++build) {
        // Marks where this build's messages begin. The log is cut at the last marker below, so the
        // second build cannot pass on what the first one logged. Were the marker missing from the
        // recent messages, substr would throw and fail the test.
        pw::Log::Warning("building the case again");
        pw::GameObject* built = engine->world().Instantiate("Prefabs/Case");
        ASSERT_NE(built, nullptr);
        EXPECT_NE(built->Find("Kept"), nullptr);
        std::string log = pw::Log::Recent(5);
        log = log.substr(log.rfind("building the case again"));
        // The place and the message are looked for separately, so a record may leave out the line
        // and column, as all but the first do.
        EXPECT_NE(log.find("Prefabs/Case: line "), std::string::npos) << "build " << build << ": " << log;
        EXPECT_NE(log.find(GetParam().logged), std::string::npos) << "build " << build << ": " << log;
    }
}

// Columns count from 1 and point at the key of a faulty field: in FloatAsText the second line has
// 51 characters before "speed", hence column 52. The last argument names each test after its
// record, so record names must be unique and made of letters, digits or underscores.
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
    // 1e400 is beyond even a double, so parsing fails and no template comes of it, whereas the
    // 1e300 above parses and costs only its field. Column 26 is where the number itself starts.
    Write("Prefabs/Huge.json", R"({ "name": "P", "scale": [1e400, 1, 1] })");
    EXPECT_EQ(engine->world().Instantiate("Prefabs/Huge"), nullptr);
    EXPECT_NE(pw::Log::Recent(3).find("Huge.json line 1, column 26: scale[0]: the number 1e400 is out of range"), std::string::npos)
        << pw::Log::Recent(3);

    // "objects" is itself an object here, so its record must not be taken for a list entry and A
    // must not appear.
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
    // The scene's position [1, 2, 0] applies to the object that the template built.
    EXPECT_FLOAT_EQ(board->localPosition.y, 2);
    EXPECT_NE(board->Find("Sprite"), nullptr);
    pw::GameObject* panel = w.FindPath("Canvas/Panel");
    // An inactive object must still be found by its path, or the reference to it could not
    // resolve.
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_TRUE(panel->isUI);
    EXPECT_EQ(panel->GetComponent<pw::Text>()->align, pw::TextAlign::Left);
    // The scene's own Spinner points at the panel; the template's one at its sprite.
    std::vector<pw::GameObject*> targets;
    // Collected in component order: the template's Spinner comes before the one the scene adds.
    for (auto& c : board->components())
        if (auto* s = dynamic_cast<Spinner*>(c.get())) targets.push_back(s->target.get());
    EXPECT_EQ(targets, (std::vector<pw::GameObject*>{board->Find("Sprite"), panel}));
}

}  // namespace
