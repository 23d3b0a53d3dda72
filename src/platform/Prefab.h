#pragma once
// Templates and scenes as data. resources/Prefabs/**.json and resources/Scenes/*.json
// describe object trees; a component type registers its name once and reads its own
// fields. References to other objects are paths resolved once the whole tree exists.
//
// An object record:
//   { "name": "Item", "tag": "Item", "active": true,
//     "position": [x, y, z], "rotation": deg, "scale": [x, y, z],
//     "ui": { "anchor": [0.5, 1], "position": [0, -80], "size": [300, 90] },
//     "sprite": {...}, "image": {...}, "text": {...}, "button": {...},
//     "canvas": {...}, "group": {...}, "collider": {...}, "animator": "Animators/Piece",
//     "components": [ { "type": "Item", "fields": { ... } } ],
//     "prefab": "Prefabs/Other"   (starts from that template, then applies this record),
//     "children": [ ... ] }
// A scene file is { "objects": [ ... ] }.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/GameObject.h"

namespace pw {

class World;

// What a component's Configure may ask while its tree is being built.
class LoadContext {
public:
    LoadContext(World& world, GameObject* treeRoot, std::string source)
        : worldRef(world), root(treeRoot), sourceName(std::move(source)) {}
    World& world() const { return worldRef; }
    const std::string& source() const { return sourceName; }
    // Calls `set` with the object at `path` once the tree is complete. A path starting with
    // "/" is taken from the scene's top-level objects, any other from the template's root.
    void Reference(std::string path, std::function<void(GameObject*)> set);
    // The same for the path held by the text field `key` of a component's fields, pointing
    // `into` at its object; a missing or non-text field leaves `into` as it is.
    void ReferenceField(const nlohmann::json& fields, const char* key, ObjectRef& into);
    void Fail(const std::string& why) { errors.push_back(why); }
    void SetRoot(GameObject* treeRoot) { root = treeRoot; }
    bool HasPendingReferences() const { return !pending.empty(); }

    // Used by the loader.
    void ResolveAll();
    std::vector<std::string> errors;

private:
    World& worldRef;
    GameObject* root;
    std::string sourceName;
    std::vector<std::pair<std::string, std::function<void(GameObject*)>>> pending;
};

class ComponentRegistry {
public:
    using Factory = std::function<std::unique_ptr<Component>()>;
    static void Register(const std::string& typeName, Factory make);
    template <class T>
    static void Register(const std::string& typeName) {
        Register(typeName, [] { return std::make_unique<T>(); });
    }
    static std::unique_ptr<Component> Create(const std::string& typeName);
    static bool Has(const std::string& typeName);
};

namespace PrefabLoader {
// Builds the template at `path` under `parent` and wakes it; nullptr (logged) on error.
GameObject* Instantiate(World& world, std::string_view path, GameObject* parent);
// Builds one object record (used for scene files and nested templates).
GameObject* Build(World& world, const nlohmann::json& record, GameObject* parent, LoadContext& ctx);
// Builds every object of "Scenes/NAME" in `world`; false (logged) when the scene is missing.
bool LoadScene(World& world, const std::string& name);
}  // namespace PrefabLoader

// Small readers for component fields, tolerant of absent keys.
namespace Fields {
float Float(const nlohmann::json& j, const char* key, float fallback);
int Int(const nlohmann::json& j, const char* key, int fallback);
bool Bool(const nlohmann::json& j, const char* key, bool fallback);
std::string String(const nlohmann::json& j, const char* key, const std::string& fallback = {});
Vec2 V2(const nlohmann::json& j, const char* key, Vec2 fallback);
Vec3 V3(const nlohmann::json& j, const char* key, Vec3 fallback);
Color Colour(const nlohmann::json& j, const char* key, Color fallback);
}  // namespace Fields

}  // namespace pw
