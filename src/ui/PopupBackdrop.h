#pragma once
// The shade behind the pop-up panels: while any panel of "CanvasGlobal" is open, a dark
// layer fades in under it, over the level screen or the map, and takes the taps that miss
// the panel, so nothing under a pop-up is pressed by accident. It sits on a canvas of its
// own, drawn between the screen and the panels; banners that are not pop-ups are named in
// `ignore`.

#include <string>
#include <vector>

#include "platform/GameObject.h"

class PopupBackdrop : public pw::Component {
public:
    std::vector<std::string> ignore;
    float fadeTime = 0.2f;

    void Configure(const nlohmann::json& fields, pw::LoadContext& ctx) override;
    void Start() override;
    void LateUpdate() override;

    bool shaded() const { return shading; }

private:
    pw::ObjectRef panels;  // the canvas whose children are the pop-ups
    pw::ObjectRef dim;     // the shade, with a CanvasGroup to fade
    bool shading = false;
    // The world's count of shown/hidden/destroyed objects when the panels were last looked
    // at: a frame in which nothing was shown or hidden cannot have opened or closed one.
    uint64_t seenChanges = 0;
    bool looked = false;
};
