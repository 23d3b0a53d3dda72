#pragma once
// One level's marker on the map: its stars, its lock, where the character stands for it and
// how it answers the pointer. The map refreshes it; it never reads the stored settings itself.
// Owned by the map's object tree (one child per level, named "Level" and its number).

#include <string>

#include "core/StarsType.h"
#include "platform/GameObject.h"

class MapLevel : public pw::Component {
public:
    int Number = 0;  // 0: taken from the object's name ("Level7")
    bool IsLocked = false;
    int StarsCount = 0;
    pw::ObjectRef Lock;
    pw::Vec3 PathPivot;  // a waypoint of the map's path; the marker's own place by default
    std::string SceneName;
    pw::ObjectRef StarsHoster, Star1, Star2, Star3;
    pw::ObjectRef SolidStarsHoster, SolidStars0, SolidStars1, SolidStars2, SolidStars3;
    float OverScale = 1.05f;
    float ClickScale = 0.95f;
    // The half size of the area the pointer hits, in the marker's own units.
    pw::Vec2 hitSize{0.9f, 0.9f};

    void Configure(const nlohmann::json& fields, pw::LoadContext& ctx) override;
    void Awake() override;
    void OnDisable() override;

    // Numbers the marker and stands it on its waypoint, for a map laying out its markers.
    void Place(int number, pw::Vec3 pivot);

    void UpdateState(int starsCount, bool isLocked);
    void UpdateStars(int starsCount);
    void UpdateStarsType(StarsType type);
    void ShowStars(bool shown);
    void Scale(float factor);
    void ResetScale();
    // Whether a world point falls on the marker.
    bool Contains(pw::Vec3 worldPoint) const;

    // The number in a name such as "Level12" (0 when the name holds none).
    static int NumberInName(const std::string& name);

private:
    // The marker's parts, found by their names unless the layout named them; a map that
    // refreshes a marker before it woke finds them then.
    void FindParts();
    pw::Vec3 _originalScale{1, 1, 1};
    bool _isScaled = false;
    bool pivotGiven = false;
};
