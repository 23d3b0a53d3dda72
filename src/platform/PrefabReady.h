#pragma once
// Templates and scenes made ready once. A piece, an effect or a score pop-up is built from
// the same few templates thousands of times a game; walking their JSON for every copy (key
// lookups, string compares, number checks) was a fifth of a headless game's time. The first
// build of a document reads each of its object records into typed values with the very same
// readers, and later builds copy those values. A record whose own keys earn any refusal is
// kept as JSON and built the old way every time, so its problems are still reported on each
// build, with their places, exactly as before. Not for use outside the loader.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Prefab.h"

namespace pw {

class JsonDocument;

namespace prefab_detail {

// A component of the record: a shorthand key ("sprite": {...}) or an entry of "components".
struct ReadyPart {
    Component* (*ensure)(GameObject*) = nullptr;       // a shorthand's kind
    const ComponentRegistry::Factory* make = nullptr;  // an entry's type
    const nlohmann::json* fields = nullptr;            // what its Configure reads
    const nlohmann::json* record = nullptr;            // where a failed reader is reported
    const char* key = "";
    std::string type;
    // A shorthand's component configured once, when its reader refused nothing and asked
    // for no reference: an object without one of that kind gets a copy.
    std::unique_ptr<const Component> prototype;
    Component* (*existing)(GameObject*) = nullptr;
    std::unique_ptr<Component> (*copy)(const Component&) = nullptr;
};

struct ReadyRecord {
    const nlohmann::json* source = nullptr;
    bool ready = false;  // false: built from `source` as JSON
    std::optional<std::string> prefab, name, tag;
    std::optional<Vec3> position, scale;
    std::optional<float> rotation;
    bool ui = false;
    std::optional<Vec2> anchor, anchoredPosition, size;
    std::vector<ReadyPart> parts;  // in building order: shorthands, then "components"
    std::vector<ReadyRecord> children;
    std::optional<bool> active;
};

// The ready form of a template's root record, or of each of a scene's `objects`; made on
// first use and kept with the document.
const ReadyRecord& ReadyTemplate(const JsonDocument& document, World& world);
const std::vector<ReadyRecord>& ReadyScene(const JsonDocument& document, const nlohmann::json& objects, World& world);

// What PrefabLoader::Build does for the record's JSON.
GameObject* BuildReady(World& world, const ReadyRecord& record, GameObject* parent, LoadContext& ctx);

}  // namespace prefab_detail
}  // namespace pw
