#pragma once
// The level map's view of the stars earned per level. The map owns one (the stored settings
// one by default); tests may give it another.

namespace pw {
class StoredSettings;
}

class IMapProgressManager {
public:
    virtual ~IMapProgressManager() = default;
    virtual int LoadLevelStarsCount(int level) = 0;
    virtual void SaveLevelStarsCount(int level, int starsCount) = 0;
    virtual void ClearLevelProgress(int level) = 0;
};

// The stars under "Level.007.StarsCount" in the player's stored settings.
class StoredSettingsMapProgressManager : public IMapProgressManager {
public:
    explicit StoredSettingsMapProgressManager(pw::StoredSettings& settings) : store(settings) {}
    int LoadLevelStarsCount(int level) override;
    void SaveLevelStarsCount(int level, int starsCount) override;
    void ClearLevelProgress(int level) override;

private:
    pw::StoredSettings& store;
};
