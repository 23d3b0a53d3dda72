#pragma once
// Shared by the template loader's two ways of building an object: from its JSON record, and
// from the ready form of that record (PrefabReady.h). Both must refuse, report and configure
// alike, so the pieces they share live here. Not for use outside the loader.

#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/Prefab.h"

namespace pw {

class JsonDocument;

namespace prefab_detail {

// The field readers are called from every component's Configure with only the JSON in
// hand. While a tree is built the loader lets them reach its context this way, so a field
// of the wrong type is reported with its file, place and path instead of passing unseen.
struct FieldReport {
    LoadContext* ctx;
    const JsonDocument* document;  // null when the record is no cached resource
};
const FieldReport* CurrentFieldReport();

class ReportFieldsTo {
public:
    ReportFieldsTo(LoadContext& ctx, const JsonDocument* document);
    ~ReportFieldsTo();
    ReportFieldsTo(const ReportFieldsTo&) = delete;
    ReportFieldsTo& operator=(const ReportFieldsTo&) = delete;

private:
    FieldReport report;
    const FieldReport* outer;
};

// `key` of `record` ("" for the record itself) is refused for `what`.
void Refuse(const nlohmann::json& record, std::string_view key, const std::string& what);

// Runs the component's own reader; an exception from it costs that component its remaining
// fields, never the load.
void Configure(Component& component, const nlohmann::json& fields, const nlohmann::json& record, std::string_view key,
               const std::string& type, LoadContext& ctx);

// What a component without "fields" reads.
const nlohmann::json& NoFields();
// The registered maker of a component type, or null. It stays valid (a type registered
// again keeps its place with the new maker).
const ComponentRegistry::Factory* FactoryOf(const std::string& typeName);

// Builds the template `base` under `parent` for `record`, which starts from it (its
// "prefab"), with the template's own references resolved from its root. Its problems go to
// `ctx` under the template's name; null when it is missing or its root cannot be built.
GameObject* BuildBase(World& world, const std::string& base, const nlohmann::json& record, GameObject* parent,
                      LoadContext& ctx);

// The components an object record may give by a key of its own ("sprite": {...}), in the
// order they are built.
struct Shorthand {
    const char* key;
    const char* type;
    // The object's component of that kind, added when it has none.
    Component* (*ensure)(GameObject*);
    bool acceptsName;  // may be a string alone (an animator named by its controller)
    // For a kind whose fields are plain values: whether the object has one, a new one, and
    // a copy of a configured one (null for the other kinds).
    Component* (*existing)(GameObject*);
    std::unique_ptr<Component> (*make)();
    std::unique_ptr<Component> (*copy)(const Component&);
};
extern const Shorthand kShorthands[8];

// Unknown keys are refused so a misspelt "postion" is noticed rather than ignored.
void CheckRecordKeys(const nlohmann::json& r);
// The array at `key`, or null (reported when present but no array).
const nlohmann::json* ListAt(const nlohmann::json& r, const char* key);

}  // namespace prefab_detail
}  // namespace pw
