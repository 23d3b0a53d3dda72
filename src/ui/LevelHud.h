#pragma once
// The heads-up texts of the level screen. A Counter_ sits on a Text and shows what its
// object's name asks for ("Score", "Limit", "Level", "BestScore", "Lifes", "Gems", the goal
// counts and "TargetDescription1"), always of the level in play. Texts are rewritten only when
// their value changes, so a still screen costs a few integer compares a frame.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/GameObject.h"

namespace pw {
class StoredSettings;
class Text;
}

class Counter_ : public pw::Component {
public:
    // What "TargetDescription1" says for a score, blocks, ingredient and collect level, in
    // that order; "%n" in the first stands for the first star's score.
    std::vector<std::string> targetDiscriptions;
    float lastTime = 0;  // when the clock's hurry sound last played, in game time
    bool alert = false;  // the limit shows its hurry colours

    void Configure(const nlohmann::json& fields, pw::LoadContext& ctx) override;
    void OnEnable() override;
    void LateUpdate() override;

private:
    // What the object's name asks for, read once: names do not change while a level plays.
    enum class Kind {
        Unread, None, Score, BestScore, Limit, TargetBlocks, TargetIngr1, TargetIngr2, Lifes, Gems,
        TargetScore, Level, TargetDescription1
    };
    void Read();
    void UpdateLimit(pw::Text& text);
    std::string Describe(int star1, int target) const;

    Kind kind = Kind::Unread;
    // The Text beside the counter on its object: components go only with their object, so
    // it lives as long as the counter and needs no checked reference every frame.
    pw::Text* txt = nullptr;
    int shown = 0, shownAux = 0;
    bool showing = false;
    bool soundPlayed = false;   // the hurry sound has played since the counter was enabled
    std::string bestScoreKey;   // the stored key of the level whose best is shown
    int bestScoreLevel = -1;
    // A stored value is read again only when the store has changed since it was read (or
    // the key did): the lookup takes the store's lock.
    int StoredInt(const pw::StoredSettings& store, std::string_view key);
    int storedValue = 0;
    uint64_t storedChanges = 0;
    bool storedRead = false;
};
