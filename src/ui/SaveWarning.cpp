/*
 * Mirrors the settings store's save problem into a text and shows the label while that problem is
 * not empty. Start applies the state once, then LateUpdate polls it and calls Show only on a
 * change.
 */
#include "ui/SaveWarning.h"

#include "platform/Engine.h"
#include "platform/Prefab.h"
#include "platform/Widgets.h"

void SaveWarning::Configure(const nlohmann::json& f, pw::LoadContext& ctx) {
    if (f.contains("label") && f["label"].is_string())
        ctx.Reference(f["label"].get<std::string>(), [this](pw::GameObject* o) { label = pw::ObjectRef(o); });
    if (f.contains("text") && f["text"].is_string())
        ctx.Reference(f["text"].get<std::string>(), [this](pw::GameObject* o) { text = o->GetComponent<pw::Text>(); });
}

void SaveWarning::Start() { Show(world().engine().settings().saveProblem()); }

void SaveWarning::LateUpdate() {
    std::string problem = world().engine().settings().saveProblem();
    if (problem != shown) Show(problem);
}

void SaveWarning::Show(const std::string& problem) {
    // Stored even when label or text is unset, so LateUpdate does not repeat the call for the same
    // problem.
    shown = problem;
    if (pw::Text* t = text.get()) t->text = problem;
    if (pw::GameObject* o = label.get()) o->SetActive(!problem.empty());
}
