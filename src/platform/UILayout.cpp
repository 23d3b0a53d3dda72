/*
 * Turns canvas units into pixel rectangles and finds the object under the pointer. RectOf climbs
 * to a canvas, then places each level inside its parent's rectangle on the way back. HitTest walks
 * down from the front canvas and asks RectOf about each candidate. Nothing is cached, so results
 * follow the current transforms.
 */
#include "platform/UILayout.h"

#include <algorithm>
#include <vector>

#include "platform/Widgets.h"

namespace pw {

namespace UILayout {

float Scale(Vec2 screen) {
    // The smaller ratio wins so that both dimensions fit: 1440 x 1280 gives min(2, 1) = 1.
    return std::min(screen.x / Canvas::referenceWidth, screen.y / Canvas::referenceHeight);
}

Canvas* CanvasOf(const GameObject& object) {
    for (const GameObject* at = &object; at; at = at->parent())
        if (auto* c = at->GetComponent<Canvas>()) return c;
    return nullptr;
}

ScreenRect RectOf(const GameObject& object, Vec2 screen) {
    // This ends the recursion, so a UI object under a non-UI parent is laid out against the whole
    // screen.
    if (object.GetComponent<Canvas>() || !object.parent() || !object.isUI) return {{screen.x / 2, screen.y / 2}, screen, 0};
    ScreenRect parent = RectOf(*object.parent(), screen);
    float k = Scale(screen);
    Vec2 s = object.LossyScale();
    // Anchors count from the parent's bottom-left; screen y grows downward.
    Vec2 anchorPoint{parent.centre.x - parent.size.x / 2 + object.rect.anchor.x * parent.size.x,
                     parent.centre.y + parent.size.y / 2 - object.rect.anchor.y * parent.size.y};
    // The offset shrinks with the parents' scale as the sizes do, so a scaled panel keeps its
    // children where they belong inside it.
    const Vec2 p = object.parent()->LossyScale();
    // With k = 1.5 and an unscaled parent, an anchored y of 100 moves the centre 150 pixels up,
    // hence the minus.
    Vec2 centre{anchorPoint.x + object.rect.anchoredPosition.x * k * p.x,
                anchorPoint.y - object.rect.anchoredPosition.y * k * p.y};
    // A mirrored object has negative scale; without abs its size would be negative and Contains
    // could not match.
    return {centre, {object.rect.size.x * k * std::abs(s.x), object.rect.size.y * k * std::abs(s.y)}, object.localRotation};
}

static GameObject* HitIn(GameObject& o, Vec2 pointer, Vec2 screen) {
    if (!o.activeInHierarchy() || o.destroyed()) return nullptr;
    // Later children draw on top, so they are asked first.
    for (size_t i = o.ChildCount(); i-- > 0;)
        if (GameObject* hit = HitIn(*o.Child(i), pointer, screen)) return hit;
    // Checked after the children, so a non-UI object can still hold UI objects that take hits.
    if (!o.isUI) return nullptr;
    auto* img = o.GetComponent<Image>();
    auto* btn = o.GetComponent<Button>();
    bool takesHits = (img && img->enabled && img->raycastTarget) || (btn && btn->enabled);
    if (takesHits && RectOf(o, screen).Contains(pointer)) return &o;
    return nullptr;
}

GameObject* HitTest(GameObject& worldRoot, Vec2 pointer, Vec2 screen) {
    std::vector<std::pair<int, GameObject*>> canvases;
    for (size_t i = 0; i < worldRoot.ChildCount(); ++i) {
        GameObject* top = worldRoot.Child(i);
        if (auto* c = top->GetComponent<Canvas>(); c && c->raycastEnabled && top->activeInHierarchy())
            canvases.emplace_back(c->sortingOrder, top);
    }
    // Highest sortingOrder first; equal ones keep their child order.
    std::stable_sort(canvases.begin(), canvases.end(), [](auto& a, auto& b) { return a.first > b.first; });
    for (auto& [order, canvas] : canvases)
        if (GameObject* hit = HitIn(*canvas, pointer, screen)) return hit;
    return nullptr;
}

}  // namespace UILayout

}  // namespace pw
