/*
 * Reads sprite and collider settings from JSON fields and moves a falling body by one fixed time
 * step.
 */
#include "platform/Sprite.h"

#include <nlohmann/json.hpp>

#include "platform/Clock.h"
#include "platform/Prefab.h"

namespace pw {

static SortingLayer LayerByName(const std::string& name, LoadContext& ctx) {
    static const std::pair<const char*, SortingLayer> names[] = {
        {"Background", SortingLayer::Background}, {"Default", SortingLayer::Default}, {"Field", SortingLayer::Field},
        {"Items", SortingLayer::Items},           {"Effects", SortingLayer::Effects}, {"Foreground", SortingLayer::Foreground}};
    for (auto& [n, l] : names)
        if (name == n) return l;
    // Names match exactly, case included, so "items" is reported here and yields Default if Fail
    // returns.
    ctx.Fail("unknown sorting layer \"" + name + "\"");
    return SortingLayer::Default;
}

void SpriteRenderer::Configure(const nlohmann::json& f, LoadContext& ctx) {
    picture = Fields::String(f, "picture", picture);
    // Without the check, a prefab that leaves the layer out would have a missing name looked up.
    if (f.contains("layer")) layer = LayerByName(Fields::String(f, "layer"), ctx);
    order = Fields::Int(f, "order", order);
    color = Fields::Colour(f, "color", color);
    visible = Fields::Bool(f, "visible", visible);
}

void BoxCollider2D::Configure(const nlohmann::json& f, LoadContext&) { size = Fields::V2(f, "size", size); }

void Rigidbody2D::FixedUpdate() {
    constexpr float gravity = -9.81f;
    const float dt = Clock::fixedDeltaTime;
    // A force applied for one step, on a body of unit mass.
    velocity = velocity + pendingForce * dt;
    // Pushes added between two steps sum up and act once.
    pendingForce = {};
    // Velocity changes before position: from rest, at scale 1 and a step of 0.02, it becomes
    // -0.1962 and the body drops 0.003924.
    velocity.y += gravity * gravityScale * dt;
    GameObject* o = gameObject();
    o->localPosition.x += velocity.x * dt;
    o->localPosition.y += velocity.y * dt;
    o->localRotation += angularVelocity * dt;
}

}  // namespace pw
