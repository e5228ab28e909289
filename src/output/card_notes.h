#pragma once
// What a saved card says about how it was made: the name, the seed, the
// picture parameters, the program's version and a greeting of its own, as
// text notes that go into a PNG file and can be read back to make the same
// card again.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/state.h"
#include "generator/param_slots.h"
#include "runtime/problem.h"

namespace gc {

using CardNotes = std::vector<std::pair<std::string, std::string>>;

inline constexpr const char* noteName = "greetcard-name";
inline constexpr const char* noteSeed = "greetcard-seed";
inline constexpr const char* noteParams = "greetcard-params";
inline constexpr const char* noteVersion = "greetcard-version";
inline constexpr const char* noteGreeting = "greetcard-greeting";
inline constexpr const char* noteScale = "greetcard-scale";
// The largest print scale a card's notes may name.
inline constexpr int maxNotedScale = 8;

// The notes of a finished picture. The parameters are written as the
// SLOT=VALUE settings that make them again, each number exact. The greeting
// note is written only for a greeting of one's own, and the scale note only
// for a print (scale above 1), so a card with the default caption at its own
// size carries the same notes as before either existed.
CardNotes cardNotes(const PictureState& s, const std::string& version,
                    const std::optional<std::string>& greeting = std::nullopt, int scale = 1);

// What the notes of a card say.
struct ReadNotes {
    std::string name;
    std::int32_t seed = 0;
    std::vector<ParamSetting> settings;
    std::string version;  // empty when the card does not say
    std::optional<std::string> greeting;  // nullopt for the default greeting
    int scale = 1;                        // the print scale it was painted at
};

// The keywords of every note a card may carry, for a reader that looks only
// for them.
std::vector<std::string_view> cardNoteKeys();

// Reads notes back; on failure says what is missing or wrong. Every note is
// checked on its own and against the others: a card whose seed note is not
// the seed of its name note was not written by this program.
struct NotesResult {
    std::optional<ReadNotes> notes;
    Problem problem;
};
NotesResult readCardNotes(const CardNotes& notes);

}  // namespace gc
