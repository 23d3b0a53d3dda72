/*
 * Keeps one marker's look and hit area in step with what the map tells it. Awake settles the
 * number, pivot and resting scale, and Scale and ResetScale work from that resting scale. The
 * update methods look up parts still unset before switching them on or off, and a part that is not
 * there is skipped.
 */
#include "map/MapLevel.h"

#include <charconv>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/Prefab.h"

namespace {
void Show(const pw::ObjectRef& o, bool shown) {
    if (pw::GameObject* g = o.get()) g->SetActive(shown);
}
}  // namespace

// The digits must run to the end of the name: "Level12" gives 12, while "Level7b", "Level0" and a
// number too big for an int give 0.
int MapLevel::NumberInName(const std::string& name) {
    constexpr std::string_view prefix = "Level";
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return 0;
    int n = 0;
    const char* first = name.data() + prefix.size();
    const char* last = name.data() + name.size();
    auto [end, ec] = std::from_chars(first, last, n);
    return ec == std::errc() && end == last && n > 0 ? n : 0;
}

void MapLevel::Configure(const nlohmann::json& f, pw::LoadContext&) {
    Number = pw::Fields::Int(f, "Number", Number);
    SceneName = pw::Fields::String(f, "SceneName", SceneName);
    OverScale = pw::Fields::Float(f, "OverScale", OverScale);
    ClickScale = pw::Fields::Float(f, "ClickScale", ClickScale);
    hitSize = pw::Fields::V2(f, "hitSize", hitSize);
    if (f.contains("PathPivot")) {
        PathPivot = pw::Fields::V3(f, "PathPivot", PathPivot);
        pivotGiven = true;
    }
}

void MapLevel::Awake() {
    pw::GameObject* self = gameObject();
    if (Number == 0) Number = NumberInName(self->name);
    // A pivot from the layout or from Place outranks the marker's own position, so Place may come
    // before or after this.
    if (!pivotGiven) PathPivot = self->localPosition;
    _originalScale = self->localScale;
    FindParts();
}

void MapLevel::Place(int number, pw::Vec3 pivot) {
    Number = number;
    PathPivot = pivot;
    pivotGiven = true;
}

void MapLevel::FindParts() {
    pw::GameObject* self = gameObject();
    auto find = [self](pw::ObjectRef& into, const char* path) {
        if (!into.get()) into = pw::ObjectRef(self->Find(path));
    };
    find(Lock, "Lock");
    find(StarsHoster, "Stars");
    find(Star1, "Stars/Star1");
    find(Star2, "Stars/Star2");
    find(Star3, "Stars/Star3");
    find(SolidStarsHoster, "SolidStars");
    find(SolidStars0, "SolidStars/SolidStars0");
    find(SolidStars1, "SolidStars/SolidStars1");
    find(SolidStars2, "SolidStars/SolidStars2");
    find(SolidStars3, "SolidStars/SolidStars3");
}

void MapLevel::OnDisable() { ResetScale(); }

void MapLevel::UpdateState(int starsCount, bool isLocked) {
    FindParts();
    StarsCount = starsCount;
    IsLocked = isLocked;
    UpdateStars(starsCount);
    Show(Lock, isLocked);
}

// The separate stars add up while the solid pictures exclude each other: 2 turns on Star1, Star2
// and SolidStars2. Both styles are set whichever is on view, so changing the style needs no new
// count.
void MapLevel::UpdateStars(int n) {
    FindParts();
    Show(Star1, n > 0);
    Show(Star2, n > 1);
    Show(Star3, n > 2);
    Show(SolidStars0, n == 0);
    Show(SolidStars1, n == 1);
    Show(SolidStars2, n == 2);
    Show(SolidStars3, n == 3);
}

void MapLevel::UpdateStarsType(StarsType type) {
    FindParts();
    Show(StarsHoster, type == StarsType::Separated);
    Show(SolidStarsHoster, type == StarsType::Solid);
}

void MapLevel::ShowStars(bool shown) {
    FindParts();
    Show(StarsHoster, shown);
    Show(SolidStarsHoster, shown);
}

void MapLevel::Scale(float factor) {
    // Measured from the resting scale, so 1.05 followed by 0.95 ends at 0.95 and not at their
    // product.
    gameObject()->localScale = _originalScale * factor;
    _isScaled = true;
}

void MapLevel::ResetScale() {
    if (_isScaled) gameObject()->localScale = _originalScale;
}

// Ignores z and counts the edge as inside. A hitSize of 0.9 at world scale 2 reaches 1.8 from the
// centre; abs keeps a mirrored marker clickable.
bool MapLevel::Contains(pw::Vec3 p) const {
    const pw::Vec3 c = gameObject()->Position();
    const pw::Vec2 s = gameObject()->LossyScale();
    return std::abs(p.x - c.x) <= hitSize.x * std::abs(s.x) && std::abs(p.y - c.y) <= hitSize.y * std::abs(s.y);
}
