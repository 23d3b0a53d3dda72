#pragma once
// The recipes of the game's own sounds and music, by the names the game plays them under.
// The speaker renders them once at start-up; tests render them to check they are sound.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sdl/SoundSynth.h"

namespace pw::synth {

struct NamedRecipe {
    std::string name;
    Recipe recipe;
};

// Every effect the game plays ("click", "drop2", "star3", ...).
const std::vector<NamedRecipe>& GameSoundRecipes();

struct MusicRecipe {
    Recipe recipe;
    float seconds = 0;  // the loop length: a whole number of bars
};

// "music0" (menu) and "music1" (level); nullopt for any other name.
std::optional<MusicRecipe> GameMusicRecipe(std::string_view track);

// Equal-tempered pitch of a MIDI note number (69 = A4 = 440 Hz).
float NoteHz(int midiNote);

}  // namespace pw::synth
