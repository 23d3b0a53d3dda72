#include "platform/Prefab.h"

#include <unordered_map>

#include "platform/Animation.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Sprite.h"
#include "platform/Widgets.h"
#include "platform/World.h"

namespace pw {

void Component::Configure(const nlohmann::json&, LoadContext&) {}

void LoadContext::Reference(std::string path, std::function<void(GameObject*)> set) {
    pending.emplace_back(std::move(path), std::move(set));
}

void LoadContext::ResolveAll() {
    for (auto& [path, set] : pending) {
        GameObject* found = nullptr;
        if (path.empty())
            found = root;
        else if (path[0] == '/')
            found = worldRef.FindPath(std::string_view(path).substr(1));
        else if (root)
            found = root->Find(path);
        if (!found) found = worldRef.FindPath(path);
        if (!found) {
            Fail("no object at \"" + path + "\"");
            continue;
        }
        set(found);
    }
    pending.clear();
}

static std::unordered_map<std::string, ComponentRegistry::Factory>& Factories() {
    static std::unordered_map<std::string, ComponentRegistry::Factory> factories;
    return factories;
}

void ComponentRegistry::Register(const std::string& typeName, Factory make) { Factories()[typeName] = std::move(make); }

std::unique_ptr<Component> ComponentRegistry::Create(const std::string& typeName) {
    auto it = Factories().find(typeName);
    return it == Factories().end() ? nullptr : it->second();
}

bool ComponentRegistry::Has(const std::string& typeName) { return Factories().count(typeName) > 0; }

namespace {

template <class T>
T* Ensure(GameObject* o) {
    if (auto* c = o->GetComponent<T>()) return c;
    return o->AddComponent<T>();
}

template <class T>
void Shorthand(GameObject* o, const nlohmann::json& record, const char* key, LoadContext& ctx) {
    if (record.contains(key)) Ensure<T>(o)->Configure(record[key], ctx);
}

void ApplyRecord(GameObject* o, const nlohmann::json& r, LoadContext& ctx) {
    if (r.contains("name")) o->name = Fields::String(r, "name", o->name);
    if (r.contains("tag")) o->SetTag(Fields::String(r, "tag"));
    o->localPosition = Fields::V3(r, "position", o->localPosition);
    o->localRotation = Fields::Float(r, "rotation", o->localRotation);
    o->localScale = Fields::V3(r, "scale", o->localScale);
    if (r.contains("ui")) {
        const auto& u = r["ui"];
        o->isUI = true;
        o->rect.anchor = Fields::V2(u, "anchor", o->rect.anchor);
        o->rect.anchoredPosition = Fields::V2(u, "position", o->rect.anchoredPosition);
        o->rect.size = Fields::V2(u, "size", o->rect.size);
    }
    Shorthand<SpriteRenderer>(o, r, "sprite", ctx);
    Shorthand<Canvas>(o, r, "canvas", ctx);
    Shorthand<CanvasGroup>(o, r, "group", ctx);
    Shorthand<Image>(o, r, "image", ctx);
    Shorthand<Text>(o, r, "text", ctx);
    Shorthand<Button>(o, r, "button", ctx);
    Shorthand<BoxCollider2D>(o, r, "collider", ctx);
    Shorthand<Animator>(o, r, "animator", ctx);
    if (r.contains("components")) {
        for (const auto& c : r["components"]) {
            std::string type = Fields::String(c, "type");
            auto component = ComponentRegistry::Create(type);
            if (!component) {
                ctx.Fail("unknown component type \"" + type + "\"");
                continue;
            }
            component->Configure(c.value("fields", nlohmann::json::object()), ctx);
            o->AttachComponent(std::move(component));
        }
    }
    if (r.contains("children"))
        for (const auto& ch : r["children"]) PrefabLoader::Build(o->world(), ch, o, ctx);
    if (r.contains("active")) o->SetActive(Fields::Bool(r, "active", true));
}

}  // namespace

namespace PrefabLoader {

GameObject* Build(World& world, const nlohmann::json& record, GameObject* parent, LoadContext& ctx) {
    if (!record.is_object()) {
        ctx.Fail("an object record must be a JSON object");
        return nullptr;
    }
    GameObject* o = nullptr;
    if (record.contains("prefab")) {
        std::string base = Fields::String(record, "prefab");
        const nlohmann::json* j = world.engine().resources().Json(base);
        if (!j) {
            ctx.Fail("missing template \"" + base + "\"");
            return nullptr;
        }
        LoadContext inner(world, nullptr, base);
        o = Build(world, *j, parent, inner);
        if (!o) return nullptr;
        // The template's own references are taken from its root, as when it stands alone.
        inner.SetRoot(o);
        inner.ResolveAll();
        for (auto& e : inner.errors) ctx.Fail(base + ": " + e);
        ApplyRecord(o, record, ctx);
        return o;
    }
    o = world.CreateObject(Fields::String(record, "name", "GameObject"), parent);
    ApplyRecord(o, record, ctx);
    return o;
}

GameObject* Instantiate(World& world, std::string_view path, GameObject* parent) {
    const nlohmann::json* j = world.engine().resources().Json(path);
    if (!j) {
        Log::Error("template \"" + std::string(path) + "\" is missing or unreadable");
        return nullptr;
    }
    ++world.loading;
    LoadContext ctx(world, nullptr, std::string(path));
    GameObject* o = Build(world, *j, parent, ctx);
    ctx.SetRoot(o);
    ctx.ResolveAll();
    --world.loading;
    for (auto& e : ctx.errors) Log::Error(std::string(path) + ": " + e);
    if (o && world.loading == 0) world.Wake(o);
    return o;
}

bool LoadScene(World& world, const std::string& name) {
    const nlohmann::json* j = world.engine().resources().Json("Scenes/" + name);
    if (!j || !j->contains("objects")) {
        Log::Error("scene \"" + name + "\" is missing or has no objects");
        return false;
    }
    ++world.loading;
    LoadContext ctx(world, world.root(), "Scenes/" + name);
    std::vector<GameObject*> built;
    for (const auto& r : (*j)["objects"])
        if (GameObject* o = Build(world, r, world.root(), ctx)) built.push_back(o);
    ctx.ResolveAll();
    --world.loading;
    for (auto& e : ctx.errors) Log::Error("Scenes/" + name + ": " + e);
    for (GameObject* o : built) world.Wake(o);
    return true;
}

}  // namespace PrefabLoader

namespace Fields {

float Float(const nlohmann::json& j, const char* key, float fallback) {
    auto it = j.find(key);
    return it != j.end() && it->is_number() ? it->get<float>() : fallback;
}
int Int(const nlohmann::json& j, const char* key, int fallback) {
    auto it = j.find(key);
    return it != j.end() && it->is_number() ? it->get<int>() : fallback;
}
bool Bool(const nlohmann::json& j, const char* key, bool fallback) {
    auto it = j.find(key);
    return it != j.end() && it->is_boolean() ? it->get<bool>() : fallback;
}
std::string String(const nlohmann::json& j, const char* key, const std::string& fallback) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : fallback;
}
static bool Numbers(const nlohmann::json& a, size_t n) {
    if (!a.is_array() || a.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (!a[i].is_number()) return false;
    return true;
}
Vec2 V2(const nlohmann::json& j, const char* key, Vec2 fallback) {
    auto it = j.find(key);
    if (it == j.end() || !Numbers(*it, 2)) return fallback;
    return {(*it)[0].get<float>(), (*it)[1].get<float>()};
}
Vec3 V3(const nlohmann::json& j, const char* key, Vec3 fallback) {
    auto it = j.find(key);
    if (it == j.end() || !Numbers(*it, 2)) return fallback;
    return {(*it)[0].get<float>(), (*it)[1].get<float>(), it->size() > 2 && (*it)[2].is_number() ? (*it)[2].get<float>() : 0.0f};
}
Color Colour(const nlohmann::json& j, const char* key, Color fallback) {
    auto it = j.find(key);
    if (it == j.end()) return fallback;
    if (it->is_string()) {
        // "#rrggbb" or "#rrggbbaa"
        std::string s = it->get<std::string>();
        if (s.size() >= 7 && s[0] == '#') {
            auto hex = [&](size_t i) { return std::stoi(s.substr(i, 2), nullptr, 16) / 255.0f; };
            try {
                return {hex(1), hex(3), hex(5), s.size() >= 9 ? hex(7) : 1.0f};
            } catch (...) {
                return fallback;
            }
        }
        return fallback;
    }
    if (!Numbers(*it, 3)) return fallback;
    return {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>(),
            it->size() > 3 && (*it)[3].is_number() ? (*it)[3].get<float>() : 1.0f};
}

}  // namespace Fields

}  // namespace pw
