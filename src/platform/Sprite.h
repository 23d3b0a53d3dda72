#pragma once
// Pictures on display objects. A SpriteRenderer draws a picture from resources/art in world
// space, ordered by sorting layer, then order, then depth. Pictures are named without
// ".svg" ("item_red"); one world unit is 100 picture pixels.

#include <string>

#include "platform/GameObject.h"

namespace pw {

// Sorting layers, back to front.
enum class SortingLayer { Background, Default, Field, Items, Effects, Foreground };

class SpriteRenderer : public Component {
public:
    std::string picture;
    SortingLayer layer = SortingLayer::Default;
    int order = 0;
    Color color;
    bool visible = true;  // the picture can hide while the object stays

    void Configure(const nlohmann::json& fields, LoadContext& ctx) override;
};

// A box the pointer can hit, centred on the object, in the object's local units.
class BoxCollider2D : public Component {
public:
    Vec2 size{1, 1};
    void Configure(const nlohmann::json& fields, LoadContext& ctx) override;
};

// The least physics the field needs: a body that falls under gravity after one push.
class Rigidbody2D : public Component {
public:
    Vec2 velocity;
    float gravityScale = 1;
    float angularVelocity = 0;
    void AddRelativeForce(Vec2 force) { pendingForce = pendingForce + force; }
    void FixedUpdate() override;

private:
    Vec2 pendingForce;
};

}  // namespace pw
