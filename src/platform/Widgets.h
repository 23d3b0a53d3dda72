#pragma once
// UI widgets under a canvas: images, texts, buttons and groups that fade together.
// Canvases lay their children out on a 720 x 1280 reference rectangle scaled to the screen.

#include <functional>
#include <string>
#include <vector>

#include "platform/GameObject.h"

namespace pw {

class Canvas : public Component {
public:
    static constexpr float referenceWidth = 720, referenceHeight = 1280;
    int sortingOrder = 0;
    bool raycastEnabled = true;  // pointer hit-testing of everything under it
    void Configure(const nlohmann::json& fields, LoadContext& ctx) override;
};

class CanvasGroup : public Component {
public:
    float alpha = 1;
    void Configure(const nlohmann::json& fields, LoadContext& ctx) override;
};

class Image : public Component {
public:
    std::string picture;  // empty: a plain rectangle of `color`
    Color color;
    bool raycastTarget = true;
    void Configure(const nlohmann::json& fields, LoadContext& ctx) override;
};

enum class TextAlign { Left, Center, Right };

class Text : public Component {
public:
    std::string text;
    float fontSize = 36;  // canvas units
    Color color;
    TextAlign align = TextAlign::Center;
    bool bold = false;
    void Configure(const nlohmann::json& fields, LoadContext& ctx) override;
};

class Button : public Component {
public:
    bool interactable = true;
    // Called in the order they were added, on release over the button after a press on it.
    std::vector<std::function<void()>> onClick;
    void Click();  // what a press and release does
    void Configure(const nlohmann::json& fields, LoadContext& ctx) override;
};

}  // namespace pw
