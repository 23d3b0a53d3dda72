/*
 * Fills the widgets' fields from template JSON and runs a button's click handlers. Apart from the
 * text alignment, each field is read with the member's current value as the fallback, so the class
 * defaults stand where a template says nothing.
 */
#include "platform/Widgets.h"

#include <nlohmann/json.hpp>

#include "platform/Prefab.h"

namespace pw {

void Canvas::Configure(const nlohmann::json& f, LoadContext&) {
    sortingOrder = Fields::Int(f, "order", sortingOrder);
    raycastEnabled = Fields::Bool(f, "raycast", raycastEnabled);
}

void CanvasGroup::Configure(const nlohmann::json& f, LoadContext&) { alpha = Fields::Float(f, "alpha", alpha); }

void Image::Configure(const nlohmann::json& f, LoadContext&) {
    picture = Fields::String(f, "picture", picture);
    color = Fields::Colour(f, "color", color);
    raycastTarget = Fields::Bool(f, "raycast", raycastTarget);
}

void Text::Configure(const nlohmann::json& f, LoadContext& ctx) {
    text = Fields::String(f, "text", text);
    fontSize = Fields::Float(f, "size", fontSize);
    color = Fields::Colour(f, "color", color);
    bold = Fields::Bool(f, "bold", bold);
    // A missing alignment means "center", not the current `align`; an unknown word goes to
    // ctx.Fail and leaves `align` as it was.
    std::string a = Fields::String(f, "align", "center");
    if (a == "left") align = TextAlign::Left;
    else if (a == "right") align = TextAlign::Right;
    else if (a == "center") align = TextAlign::Center;
    else ctx.Fail("unknown text alignment \"" + a + "\"");
}

void Button::Configure(const nlohmann::json& f, LoadContext&) { interactable = Fields::Bool(f, "interactable", interactable); }

void Button::Click() {
    if (!interactable || !gameObject()->activeInHierarchy()) return;
    // A handler may close the panel this button sits on; copy before calling.
    auto handlers = onClick;
    // A handler added during the click first runs on the next one; one removed during it still
    // runs now.
    for (auto& h : handlers) h();
}

}  // namespace pw
