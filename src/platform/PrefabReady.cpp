/*
 * Reads a document's records once into checked, typed ReadyRecords and builds objects from those
 * on each later load. ReadyTemplate and ReadyScene prepare a form on first request and store it
 * with the document; BuildReady turns it into objects. Prepare reports to a scratch context whose
 * messages are dropped, so a refused record goes back through PrefabLoader::Build, which reads the
 * JSON again and reports to the real context. Ready records point into the document's JSON, which
 * must therefore outlive them unchanged.
 */
#include "platform/PrefabReady.h"

#include <mutex>

#include "platform/JsonText.h"
#include "platform/PrefabDetail.h"
#include "platform/World.h"

namespace pw::prefab_detail {

namespace {

// Reads `r` with the readers the JSON path uses, while they report to a scratch context:
// any refusal of the record's own keys leaves it not ready. Its children are judged each
// on their own, so one bad child does not slow its parent and siblings down.
ReadyRecord Prepare(const nlohmann::json& r, LoadContext& scratch) {
    ReadyRecord out;
    out.source = &r;
    if (!r.is_object()) return out;
    // The scratch context is shared by the whole document, so earlier siblings may have left
    // errors in it. Comparing counts, rather than testing for none, keeps those from spoiling this
    // record.
    const size_t refusedBefore = scratch.errors.size();
    CheckRecordKeys(r);
    if (r.contains("prefab")) out.prefab = Fields::String(r, "prefab");
    if (r.contains("name")) out.name = Fields::String(r, "name");
    if (r.contains("tag")) out.tag = Fields::String(r, "tag");
    // An absent key leaves the optional empty, and BuildReady then keeps the template's value. The
    // empty fallback is not used in a build, since a refused value makes the record not ready.
    if (r.contains("position")) out.position = Fields::V3(r, "position", {});
    if (r.contains("rotation")) out.rotation = Fields::Float(r, "rotation", 0);
    if (r.contains("scale")) out.scale = Fields::V3(r, "scale", {});
    if (const auto u = r.find("ui"); u != r.end()) {
        if (u->is_object()) {
            out.ui = true;
            if (u->contains("anchor")) out.anchor = Fields::V2(*u, "anchor", {});
            if (u->contains("position")) out.anchoredPosition = Fields::V2(*u, "position", {});
            if (u->contains("size")) out.size = Fields::V2(*u, "size", {});
        } else {
            Refuse(r, "ui", "");
        }
    }
    for (const Shorthand& kind : kShorthands) {
        const auto found = r.find(kind.key);
        if (found == r.end()) continue;
        if (!found->is_object() && !(kind.acceptsName && found->is_string())) {
            Refuse(r, kind.key, "");
            continue;
        }
        ReadyPart part;
        part.ensure = kind.ensure;
        part.fields = &*found;
        part.record = &r;
        part.key = kind.key;
        part.type = kind.type;
        if (kind.copy) {
            // Its refusals are the component's own, left to be reported when it is built.
            LoadContext trial(scratch.world(), nullptr, {});
            ReportFieldsTo report(trial, nullptr);
            std::unique_ptr<Component> prototype = kind.make();
            Configure(*prototype, *found, r, kind.key, kind.type, trial);
            // A prototype must have read its fields without trouble and queued no references. A
            // queued setter points into the prototype, so copies would be left unset; and a
            // refused field has to be read again at each build to be reported. In both cases the
            // part stays without a prototype and is configured from its JSON.
            if (trial.errors.empty() && !trial.HasPendingReferences()) {
                part.prototype = std::move(prototype);
                part.existing = kind.existing;
                part.copy = kind.copy;
            }
        }
        out.parts.push_back(std::move(part));
    }
    if (const nlohmann::json* components = ListAt(r, "components")) {
        for (const auto& c : *components) {
            if (!c.is_object()) {
                Refuse(c, "", "");
                continue;
            }
            std::string type = Fields::String(c, "type");
            const ComponentRegistry::Factory* make = FactoryOf(type);
            const auto fields = c.find("fields");
            if (!make || (fields != c.end() && !fields->is_object())) {
                Refuse(c, "type", "");
                continue;
            }
            const bool given = fields != c.end();
            ReadyPart part;
            part.make = make;
            part.fields = given ? &*fields : &NoFields();
            part.record = &c;
            part.key = given ? "fields" : "";
            part.type = std::move(type);
            out.parts.push_back(std::move(part));
        }
    }
    const nlohmann::json* children = ListAt(r, "children");
    if (r.contains("active")) out.active = Fields::Bool(r, "active", true);
    // Decided before the children are prepared, so their refusals do not count against this
    // record. When it is not ready they are skipped, because Build takes them from the JSON
    // itself.
    out.ready = scratch.errors.size() == refusedBefore;
    if (out.ready && children)
        for (const auto& child : *children) out.children.push_back(Prepare(child, scratch));
    return out;
}

struct ReadyForms {
    std::optional<ReadyRecord> asTemplate;
    std::optional<std::vector<ReadyRecord>> asScene;
};

// Documents are shared by every game of the process; two threads may build from one.
std::mutex preparing;

ReadyForms& FormsOf(const JsonDocument& document) {
    // The caller must hold the mutex. The cast below is right only as long as nothing else stores
    // another type in this slot.
    if (!document.prepared.form) document.prepared.form = std::make_shared<ReadyForms>();
    return *static_cast<ReadyForms*>(document.prepared.form.get());
}

}  // namespace

const ReadyRecord& ReadyTemplate(const JsonDocument& document, World& world) {
    // Held while preparing and released before the form is used: the optional is filled once and
    // not replaced, so the returned reference stays valid while the document keeps its form. The
    // mutex is not recursive, so nothing that Prepare runs, a component's Configure included, may
    // ask for a ready form.
    std::lock_guard<std::mutex> lock(preparing);
    ReadyForms& forms = FormsOf(document);
    if (!forms.asTemplate) {
        LoadContext scratch(world, nullptr, {});
        ReportFieldsTo report(scratch, nullptr);
        forms.asTemplate = Prepare(document.value, scratch);
    }
    return *forms.asTemplate;
}

const std::vector<ReadyRecord>& ReadyScene(const JsonDocument& document, const nlohmann::json& objects, World& world) {
    std::lock_guard<std::mutex> lock(preparing);
    ReadyForms& forms = FormsOf(document);
    if (!forms.asScene) {
        LoadContext scratch(world, nullptr, {});
        ReportFieldsTo report(scratch, nullptr);
        std::vector<ReadyRecord> records;
        // Only the first call reads the list; later calls get the stored records, so each must
        // pass the same document's objects.
        for (const auto& r : objects) records.push_back(Prepare(r, scratch));
        forms.asScene = std::move(records);
    }
    return *forms.asScene;
}

GameObject* BuildReady(World& world, const ReadyRecord& r, GameObject* parent, LoadContext& ctx) {
    if (!r.ready) return PrefabLoader::Build(world, *r.source, parent, ctx);
    GameObject* o = nullptr;
    // Only an object that starts from a template can have a component of a shorthand's kind
    // before its parts are added: each kind has one key, and the shorthands come first.
    bool fresh = true;
    if (r.prefab) {
        o = BuildBase(world, *r.prefab, *r.source, parent, ctx);
        if (!o) return nullptr;
        if (r.name) o->name = *r.name;
        fresh = false;
    } else {
        o = world.CreateObject(r.name ? *r.name : std::string("GameObject"), parent);
    }
    o->Reserve(r.parts.size(), r.children.size());
    if (r.tag) o->SetTag(*r.tag);
    if (r.position) o->localPosition = *r.position;
    if (r.rotation) o->localRotation = *r.rotation;
    if (r.scale) o->localScale = *r.scale;
    if (r.ui) {
        o->isUI = true;
        if (r.anchor) o->rect.anchor = *r.anchor;
        if (r.anchoredPosition) o->rect.anchoredPosition = *r.anchoredPosition;
        if (r.size) o->rect.size = *r.size;
    }
    for (const ReadyPart& part : r.parts) {
        // A copy carries only the prototype's values, so it is used where the object has no such
        // component yet. When the template brought one, the JSON is read onto that component
        // instead, which lets it keep what the record leaves out.
        if (part.prototype && (fresh || !part.existing(o))) {
            o->AttachComponent(part.copy(*part.prototype));
            continue;
        }
        if (part.ensure) {
            Configure(*part.ensure(o), *part.fields, *part.record, part.key, part.type, ctx);
            continue;
        }
        std::unique_ptr<Component> component = (*part.make)();
        Configure(*component, *part.fields, *part.record, part.key, part.type, ctx);
        o->AttachComponent(std::move(component));
    }
    // A child that cannot be built has its problem in the context already, so the result is
    // ignored and its siblings go on.
    for (const ReadyRecord& child : r.children) BuildReady(world, child, o, ctx);
    if (r.active) o->SetActive(*r.active);
    return o;
}

}  // namespace pw::prefab_detail
