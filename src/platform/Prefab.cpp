/*
 * Builds live object trees from JSON records and supplies the field readers that components use on
 * the way. Instantiate and LoadScene fetch a document, build from its ready form, resolve the path
 * references collected in a LoadContext, log its errors and only then wake objects. Build works
 * straight from the JSON and serves records whose ready form was refused. The field readers take
 * no context: they report through a thread-local pointer set by ReportFieldsTo, which must be in
 * scope while components are configured. Nested loads share the count in world.loading, which
 * holds back waking in Instantiate until the outermost load is done.
 */
#include "platform/Prefab.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <optional>
#include <type_traits>
#include <unordered_map>

#include "platform/Animation.h"
#include "platform/Engine.h"
#include "platform/JsonText.h"
#include "platform/Log.h"
#include "platform/PrefabDetail.h"
#include "platform/PrefabReady.h"
#include "platform/Sprite.h"
#include "platform/Widgets.h"
#include "platform/World.h"

namespace pw {

void Component::Configure(const nlohmann::json&, LoadContext&) {}

void LoadContext::Reference(std::string path, std::function<void(GameObject*)> set) {
    pending.emplace_back(std::move(path), std::move(set));
}

void LoadContext::ReferenceField(const nlohmann::json& fields, const char* key, ObjectRef& into) {
    auto it = fields.find(key);
    if (it == fields.end() || !it->is_string()) return;
    // The lambda keeps a reference to the caller's ObjectRef, so the component holding it must
    // stay at the same address until ResolveAll has run. A copy made before then would be left
    // unset.
    Reference(it->get<std::string>(), [&into](GameObject* o) { into = ObjectRef(o); });
}

void LoadContext::ResolveAll() {
    // Setters run while this list is being walked, so a setter must not queue another reference:
    // growing the vector would invalidate the loop.
    for (auto& [path, set] : pending) {
        GameObject* found = nullptr;
        if (path.empty())
            found = root;
        else if (path[0] == '/')
            found = worldRef.FindPath(std::string_view(path).substr(1));
        else if (root)
            found = root->Find(path);
        // A relative path not found under the root gets a second look from the world, which lets a
        // template point at an object outside itself.
        if (!found) found = worldRef.FindPath(path);
        if (!found) {
            Fail("no object at \"" + path + "\"");
            continue;
        }
        set(found);
    }
    pending.clear();
}

// Being a local static, the map is built on first use, so a type can register from another file's
// static initialiser whatever order those run in.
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

namespace prefab_detail {

namespace {
thread_local const FieldReport* fieldReport = nullptr;
}  // namespace

const FieldReport* CurrentFieldReport() { return fieldReport; }

// Scopes nest as a stack: the earlier pointer is kept in outer and put back by the destructor, so
// a template built inside another tree hands reporting back to that tree. Since fieldReport points
// at this object's own member, the object must not move.
ReportFieldsTo::ReportFieldsTo(LoadContext& ctx, const JsonDocument* document)
    : report{&ctx, document}, outer(fieldReport) {
    fieldReport = &report;
}
ReportFieldsTo::~ReportFieldsTo() { fieldReport = outer; }

// Outside a reporting scope the problem goes straight to the log. Inside one it goes to the
// context, with its position when the document can place the record.
void Refuse(const nlohmann::json& record, std::string_view key, const std::string& what) {
    if (!fieldReport) {
        Log::Error("field " + JsonQuote(key) + ": " + what);
        return;
    }
    const JsonDocument* document = fieldReport->document;
    const auto path = document ? document->PathOf(record) : std::nullopt;
    const std::string field = key.empty() ? path.value_or("") : JsonMember(path.value_or(""), key);
    JsonProblem problem = path ? document->ProblemAt(field, what) : JsonProblem{0, 0, field, what};
    fieldReport->ctx->Fail(problem.Describe());
}

namespace {

// The library's message without its "[json.exception.type_error.302] " tag.
std::string Plain(const char* what) {
    const std::string_view text(what);
    const auto bracket = text.find("] ");
    return std::string(bracket == std::string_view::npos ? text : text.substr(bracket + 2));
}

template <class T>
Component* Ensure(GameObject* o) {
    // Reuses the component a template already added, so a record laid over that template changes
    // it instead of adding a second one.
    if (auto* c = o->GetComponent<T>()) return c;
    return o->AddComponent<T>();
}

}  // namespace

// An exception becomes an error in the context, which is also how Prepare learns that a trial
// component cannot serve as a prototype.
void Configure(Component& component, const nlohmann::json& fields, const nlohmann::json& record, std::string_view key,
               const std::string& type, LoadContext& ctx) {
    try {
        component.Configure(fields, ctx);
    } catch (const std::exception& failure) {
        Refuse(record, key, type + " could not read its fields: " + Plain(failure.what()));
    }
}

const nlohmann::json& NoFields() {
    static const nlohmann::json none = nlohmann::json::object();
    return none;
}

// unordered_map leaves its elements where they are when it grows, and nothing here erases one, so
// a ReadyPart can hold this pointer for later builds.
const ComponentRegistry::Factory* FactoryOf(const std::string& typeName) {
    const auto it = Factories().find(typeName);
    return it == Factories().end() ? nullptr : &it->second;
}

// Gives the template a context of its own, so its relative paths resolve from its own root and not
// from the record's tree. Each error is copied to the outer context with the template's name in
// front; with nested templates the names add up, as in "A: B: problem" for B used by A.
GameObject* BuildBase(World& world, const std::string& base, const nlohmann::json& record, GameObject* parent,
                      LoadContext& ctx) {
    const JsonDocument* document = world.engine().resources().Document(base);
    if (!document) {
        Refuse(record, "prefab", "missing template " + JsonQuote(base));
        return nullptr;
    }
    LoadContext inner(world, nullptr, base);
    GameObject* o = nullptr;
    {
        ReportFieldsTo reportInner(inner, document);
        o = BuildReady(world, ReadyTemplate(*document, world), parent, inner);
    }
    if (!o) {
        for (auto& e : inner.errors) ctx.Fail(base + ": " + e);
        return nullptr;
    }
    // The template's own references are taken from its root, as when it stands alone.
    inner.SetRoot(o);
    inner.ResolveAll();
    for (auto& e : inner.errors) ctx.Fail(base + ": " + e);
    return o;
}

namespace {

template <class T>
Component* Existing(GameObject* o) {
    return o->GetComponent<T>();
}
template <class T>
std::unique_ptr<Component> Make() {
    return std::make_unique<T>();
}
template <class T>
std::unique_ptr<Component> CopyOf(const Component& configured) {
    return std::make_unique<T>(static_cast<const T&>(configured));
}
// A kind whose configured fields are plain values, which a copy may take over.
template <class T>
constexpr Shorthand Copyable(const char* key, const char* type) {
    return {key, type, &Ensure<T>, false, &Existing<T>, &Make<T>, &CopyOf<T>};
}

}  // namespace

const Shorthand kShorthands[8] = {
    Copyable<SpriteRenderer>("sprite", "SpriteRenderer"),
    Copyable<Canvas>("canvas", "Canvas"),
    Copyable<CanvasGroup>("group", "CanvasGroup"),
    Copyable<Image>("image", "Image"),
    Copyable<Text>("text", "Text"),
    Copyable<Button>("button", "Button"),
    Copyable<BoxCollider2D>("collider", "BoxCollider2D"),
    // Reading its three fields costs little, and it holds a running state machine that a
    // copy is better not trusted with.
    {"animator", "Animator", &Ensure<Animator>, true, nullptr, nullptr, nullptr},
};

namespace {
// Each key in kShorthands has to be listed here as well. One left out would be refused as unknown,
// and its record would not count as ready.
constexpr std::string_view kRecordKeys[] = {"name", "tag", "active", "position", "rotation", "scale",
                                            "ui", "sprite", "image", "text", "button", "canvas",
                                            "group", "collider", "animator", "components", "prefab", "children"};
}  // namespace

void CheckRecordKeys(const nlohmann::json& r) {
    for (const auto& [key, value] : r.items()) {
        if (std::find(std::begin(kRecordKeys), std::end(kRecordKeys), key) == std::end(kRecordKeys))
            Refuse(r, key, "unknown field of an object record");
    }
}

const nlohmann::json* ListAt(const nlohmann::json& r, const char* key) {
    const auto found = r.find(key);
    if (found == r.end()) return nullptr;
    if (!found->is_array()) {
        Refuse(r, key, std::string("must be a list, not ") + found->type_name());
        return nullptr;
    }
    return &*found;
}

}  // namespace prefab_detail

namespace {

using namespace prefab_detail;

void ApplyShorthand(GameObject* o, const nlohmann::json& record, const Shorthand& kind, LoadContext& ctx) {
    const auto found = record.find(kind.key);
    if (found == record.end()) return;
    if (!found->is_object() && !(kind.acceptsName && found->is_string())) {
        Refuse(record, kind.key, std::string("must be an object, not ") + found->type_name());
        return;
    }
    Configure(*kind.ensure(o), *found, record, kind.key, kind.type, ctx);
}

// Each entry makes a new component, even when the object already has one of that type; only the
// shorthand keys reuse what a template added.
void ApplyComponents(GameObject* o, const nlohmann::json& list, LoadContext& ctx) {
    for (const auto& c : list) {
        if (!c.is_object()) {
            Refuse(c, "", std::string("a component must be an object, not ") + c.type_name());
            continue;
        }
        std::string type = Fields::String(c, "type");
        auto component = ComponentRegistry::Create(type);
        if (!component) {
            Refuse(c, "type", "unknown component type " + JsonQuote(type));
            continue;
        }
        const auto fields = c.find("fields");
        if (fields != c.end() && !fields->is_object()) Refuse(c, "fields", std::string("must be an object, not ") + fields->type_name());
        // Wrong fields do not cost the component itself: with "fields": 5 the problem is reported,
        // and the component is still attached after reading the empty object.
        const bool usable = fields != c.end() && fields->is_object();
        Configure(*component, usable ? *fields : NoFields(), c, usable ? "fields" : "", type, ctx);
        // Attached only after Configure, so the reader runs before the component belongs to an
        // object. The shorthand path is the other way round: ensure adds first.
        o->AttachComponent(std::move(component));
    }
}

// Lays the record over whatever the object already holds. Current values serve as fallbacks, so a
// record with a prefab and only "position" keeps the template's rotation and scale. BuildReady
// follows the same order of steps, and a change here needs its match there.
void ApplyRecord(GameObject* o, const nlohmann::json& r, LoadContext& ctx) {
    CheckRecordKeys(r);
    if (r.contains("name")) o->name = Fields::String(r, "name", o->name);
    if (r.contains("tag")) o->SetTag(Fields::String(r, "tag"));
    o->localPosition = Fields::V3(r, "position", o->localPosition);
    o->localRotation = Fields::Float(r, "rotation", o->localRotation);
    o->localScale = Fields::V3(r, "scale", o->localScale);
    if (const auto u = r.find("ui"); u != r.end()) {
        if (u->is_object()) {
            o->isUI = true;
            o->rect.anchor = Fields::V2(*u, "anchor", o->rect.anchor);
            o->rect.anchoredPosition = Fields::V2(*u, "position", o->rect.anchoredPosition);
            o->rect.size = Fields::V2(*u, "size", o->rect.size);
        } else {
            Refuse(r, "ui", std::string("must be an object, not ") + u->type_name());
        }
    }
    for (const Shorthand& kind : kShorthands) ApplyShorthand(o, r, kind, ctx);
    if (const nlohmann::json* components = ListAt(r, "components")) ApplyComponents(o, *components, ctx);
    // Children are added to those the template brought; nothing is matched or replaced by name.
    if (const nlohmann::json* children = ListAt(r, "children"))
        for (const auto& ch : *children) PrefabLoader::Build(o->world(), ch, o, ctx);
    if (r.contains("active")) o->SetActive(Fields::Bool(r, "active", true));
}

}  // namespace

namespace PrefabLoader {

GameObject* Build(World& world, const nlohmann::json& record, GameObject* parent, LoadContext& ctx) {
    // A caller building a record of its own still gets its field problems in `ctx`.
    std::optional<ReportFieldsTo> ownReport;
    // A scope already reporting to this context is kept, because it may carry the document that
    // gives problems their position; opening another with a null document would lose that.
    if (!CurrentFieldReport() || CurrentFieldReport()->ctx != &ctx) ownReport.emplace(ctx, nullptr);
    if (!record.is_object()) {
        Refuse(record, "", std::string("an object record must be a JSON object, not ") + record.type_name());
        return nullptr;
    }
    GameObject* o = nullptr;
    if (record.contains("prefab")) {
        o = BuildBase(world, Fields::String(record, "prefab"), record, parent, ctx);
        if (o) ApplyRecord(o, record, ctx);
        return o;
    }
    o = world.CreateObject(Fields::String(record, "name", "GameObject"), parent);
    ApplyRecord(o, record, ctx);
    return o;
}

GameObject* Instantiate(World& world, std::string_view path, GameObject* parent) {
    const JsonDocument* document = world.engine().resources().Document(path);
    if (!document) {
        Log::Error("template \"" + std::string(path) + "\" is missing or unreadable");
        return nullptr;
    }
    // Raised before anything is built, so an Instantiate made from inside a component's reader
    // sees a load under way and leaves its object unwoken.
    ++world.loading;
    LoadContext ctx(world, nullptr, std::string(path));
    GameObject* o = nullptr;
    {
        ReportFieldsTo report(ctx, document);
        o = BuildReady(world, ReadyTemplate(*document, world), parent, ctx);
    }
    // The root is known only now; until here paths were just queued. After a failed build it is
    // null, and paths are looked up from the world alone.
    ctx.SetRoot(o);
    ctx.ResolveAll();
    --world.loading;
    for (auto& e : ctx.errors) Log::Error(std::string(path) + ": " + e);
    // Errors do not hold back the object: it is returned with what could be read. Inside another
    // load the count goes, for example, from 1 to 2 and back to 1, so Wake is skipped here and
    // left to the outer load.
    if (o && world.loading == 0) world.Wake(o);
    return o;
}

bool LoadScene(World& world, const std::string& name) {
    const std::string path = "Scenes/" + name;
    const JsonDocument* document = world.engine().resources().Document(path);
    const nlohmann::json* objects = nullptr;
    if (document && document->value.is_object()) {
        const auto found = document->value.find("objects");
        if (found != document->value.end() && found->is_array()) objects = &*found;
    }
    if (!objects) {
        Log::Error("scene \"" + name + "\" is missing or has no list of \"objects\"");
        return false;
    }
    ++world.loading;
    LoadContext ctx(world, world.root(), path);
    std::vector<GameObject*> built;
    {
        ReportFieldsTo report(ctx, document);
        for (const auto& [key, value] : document->value.items())
            if (key != "objects") Refuse(document->value, key, "unknown field of a scene");
        for (const ReadyRecord& r : ReadyScene(*document, *objects, world))
            if (GameObject* o = BuildReady(world, r, world.root(), ctx)) built.push_back(o);
    }
    // Run after the whole list is built, so an object can refer to one that comes later in the
    // scene.
    ctx.ResolveAll();
    --world.loading;
    for (auto& e : ctx.errors) Log::Error(path + ": " + e);
    for (GameObject* o : built) world.Wake(o);
    return true;
}

}  // namespace PrefabLoader

namespace Fields {

namespace {

// The value at `key` when it is there and of the kind `is` accepts; a value of another kind
// is reported and read as absent.
template <class Accept>
const nlohmann::json* Present(const nlohmann::json& j, const char* key, Accept is, const char* wanted) {
    // A value that is no object, such as an animator given as a string, reads as having no fields,
    // without a report.
    if (!j.is_object()) return nullptr;
    const auto it = j.find(key);
    if (it == j.end()) return nullptr;
    if (!is(*it)) {
        Refuse(j, key, std::string("must be ") + wanted + ", not " + (it->is_number() ? it->dump() : it->type_name()));
        return nullptr;
    }
    return &*it;
}

bool IsFloat(const nlohmann::json& v) {
    if (!v.is_number()) return false;
    const double d = v.get<double>();
    return std::isfinite(d) && std::fabs(d) <= std::numeric_limits<float>::max();
}

bool IsInt(const nlohmann::json& v) {
    // Unsigned values come first because the library counts them as integers too. Read as int64_t,
    // 18446744073709551615 would turn into -1 and pass the range test below.
    if (v.is_number_unsigned()) return v.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int>::max());
    if (v.is_number_integer())
        return v.get<int64_t>() >= std::numeric_limits<int>::min() && v.get<int64_t>() <= std::numeric_limits<int>::max();
    // A float is cut to a whole number, as long as the whole number is an int.
    if (!v.is_number_float()) return false;
    const double d = v.get<double>();
    // The limits lie one beyond int's own because the fraction is cut off later: 2147483647.9
    // passes and becomes 2147483647, while 2147483648.0 is refused.
    return std::isfinite(d) && d > std::numeric_limits<int>::min() - 1.0 && d < std::numeric_limits<int>::max() + 1.0;
}

// [x, y] or [x, y, z...]: at least `n` numbers that fit a float.
auto FloatList(size_t n) {
    return [n](const nlohmann::json& a) {
        if (!a.is_array() || a.size() < n) return false;
        for (const auto& v : a)
            if (!IsFloat(v)) return false;
        return true;
    };
}

float F(const nlohmann::json& v) { return static_cast<float>(v.get<double>()); }

std::optional<Color> HexColour(const std::string& s) {
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return std::nullopt;
    float parts[4] = {0, 0, 0, 1};
    // Walks the digits in pairs after the '#'. In "#ff8000" the pairs start at 1, 3 and 5: ff is
    // 15 * 16 + 15 = 255 and gives 1.0, 80 is 128 and gives about 0.502, 00 gives 0. Alpha has no
    // pair and keeps the 1 set above.
    for (size_t i = 1, part = 0; i < s.size(); i += 2, ++part) {
        int value = 0;
        for (size_t k = i; k < i + 2; ++k) {
            const char c = s[k];
            const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (digit < 0) return std::nullopt;
            value = value * 16 + digit;
        }
        parts[part] = static_cast<float>(value) / 255.0f;
    }
    return Color{parts[0], parts[1], parts[2], parts[3]};
}

}  // namespace

float Float(const nlohmann::json& j, const char* key, float fallback) {
    const auto* v = Present(j, key, IsFloat, "a number that fits a float");
    return v ? F(*v) : fallback;
}
int Int(const nlohmann::json& j, const char* key, int fallback) {
    const auto* v = Present(j, key, IsInt, "a whole number that fits an int");
    if (!v) return fallback;
    return v->is_number_float() ? static_cast<int>(v->get<double>()) : static_cast<int>(v->get<int64_t>());
}
bool Bool(const nlohmann::json& j, const char* key, bool fallback) {
    const auto* v = Present(j, key, [](const nlohmann::json& x) { return x.is_boolean(); }, "true or false");
    return v ? v->get<bool>() : fallback;
}
std::string String(const nlohmann::json& j, const char* key, const std::string& fallback) {
    const auto* v = Present(j, key, [](const nlohmann::json& x) { return x.is_string(); }, "a string");
    return v ? v->get<std::string>() : fallback;
}
Vec2 V2(const nlohmann::json& j, const char* key, Vec2 fallback) {
    const auto* v = Present(j, key, FloatList(2), "a list of 2 numbers");
    return v ? Vec2{F((*v)[0]), F((*v)[1])} : fallback;
}
Vec3 V3(const nlohmann::json& j, const char* key, Vec3 fallback) {
    const auto* v = Present(j, key, FloatList(2), "a list of 2 or 3 numbers");
    // With two numbers z becomes 0 and does not come from the fallback: a "scale" of [2, 2] over
    // 1, 1, 1 gives 2, 2, 0.
    return v ? Vec3{F((*v)[0]), F((*v)[1]), v->size() > 2 ? F((*v)[2]) : 0.0f} : fallback;
}
Color Colour(const nlohmann::json& j, const char* key, Color fallback) {
    auto is = [](const nlohmann::json& x) { return (x.is_string() && HexColour(x.get<std::string>())) || FloatList(3)(x); };
    const auto* v = Present(j, key, is, "\"#rrggbb\", \"#rrggbbaa\" or a list of 3 or 4 numbers");
    if (!v) return fallback;
    if (v->is_string()) return *HexColour(v->get<std::string>());
    // List entries are used as they are, neither divided by 255 nor clamped. A missing alpha
    // becomes 1, whatever the fallback's alpha is.
    return {F((*v)[0]), F((*v)[1]), F((*v)[2]), v->size() > 3 ? F((*v)[3]) : 1.0f};
}

}  // namespace Fields

}  // namespace pw
