/*
 * Keeps one integer per level in the stored settings; clearing deletes the key, so a cleared level
 * loads as 0, like one never saved.
 */
#include "progress/IMapProgressManager.h"

#include "core/SaveKeys.h"
#include "platform/StoredSettings.h"

int StoredSettingsMapProgressManager::LoadLevelStarsCount(int level) { return store.GetInt(SaveKeys::StarsCount(level), 0); }

void StoredSettingsMapProgressManager::SaveLevelStarsCount(int level, int starsCount) {
    store.SetInt(SaveKeys::StarsCount(level), starsCount);
}

void StoredSettingsMapProgressManager::ClearLevelProgress(int level) { store.DeleteKey(SaveKeys::StarsCount(level)); }
