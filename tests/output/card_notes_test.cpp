/*
 * Checks that cardNotes output reads back through readCardNotes to the same name, seed, version,
 * settings and greeting, and that a greeting note appears only when one is passed. A table of
 * altered note sets then checks which ones readCardNotes accepts, and for the rest, which text its
 * problem contains.
 */
#include <gtest/gtest.h>

#include "app/headless.h"
#include "output/card_notes.h"
#include "seed/name.h"

namespace gc {
namespace {

TEST(CardNotes, WhatIsWrittenReadsBackToTheSameCard) {
    // Doubled, surrounding and empty spaces must survive unchanged.
    for (const char* name : {"a  b", " ana ", "", "ana novak"}) {
        SCOPED_TRACE(name);
        HeadlessCard headless(name, {{findParamSlot("tip1"), Value::single(3)}});
        headless.card().drawParams();
        const PictureState& s = headless.card().state();
        const NotesResult read = readCardNotes(cardNotes(s, "9.9.9"));
        ASSERT_TRUE(read.notes) << read.problem;
        EXPECT_EQ(read.notes->name, name);
        EXPECT_EQ(read.notes->seed, nameSeed(name));
        EXPECT_EQ(read.notes->version, "9.9.9");
        ASSERT_EQ(read.notes->settings.size(), paramSlots.size());
        // Each setting read back is compared with the state field its slot's member pointer names.
        for (const ParamSetting& p : read.notes->settings) EXPECT_EQ(p.value.num(), (s.*(p.slot->slot)).num()) << p.slot->name;
        EXPECT_FALSE(read.notes->greeting);
    }
}

TEST(CardNotes, AGreetingOfOnesOwnIsANoteOnlyWhenGiven) {
    HeadlessCard headless("ana");
    headless.card().drawParams();
    const PictureState& s = headless.card().state();
    const auto hasGreetingNote = [](const CardNotes& notes) {
        for (const auto& [key, value] : notes)
            if (key == noteGreeting) return true;
        return false;
    };
    // Without a greeting argument no greeting note is written. An empty greeting is still written
    // and read back as empty, unlike no greeting at all.
    EXPECT_FALSE(hasGreetingNote(cardNotes(s, "1")));
    for (const std::string greeting : {"sre\u010dno 2027 \u00df", ""}) {
        const CardNotes notes = cardNotes(s, "1", greeting);
        EXPECT_TRUE(hasGreetingNote(notes));
        const NotesResult read = readCardNotes(notes);
        ASSERT_TRUE(read.notes) << read.problem;
        EXPECT_EQ(read.notes->greeting, greeting);
    }
}

TEST(CardNotes, NotesAreCheckedAloneAndAgainstEachOther) {
    const std::string seed = std::to_string(nameSeed("ana"));
    // The version note is left out, so the first row shows that it is optional.
    const CardNotes good = {{noteName, "ana"}, {noteSeed, seed}, {noteParams, "tip1=3 r0=1.5"}};
    // Copies good without any note of that key, then appends the value unless it is nullopt, which
    // leaves the note removed.
    const auto with = [&](const char* key, std::optional<std::string> value) {
        CardNotes notes;
        for (const auto& [k, v] : good)
            if (k != key) notes.emplace_back(k, v);
        if (value) notes.emplace_back(key, *value);
        return notes;
    };
    const struct {
        const char* why;
        CardNotes notes;
        const char* says;  // empty when the notes are sound
    } rows[] = {
        {"all there; the version is optional", good, ""},
        {"no notes at all", {{"Software", "x"}}, "carries no card notes"},
        {"no seed", with(noteSeed, std::nullopt), "its seed note is missing"},
        {"no parameters", with(noteParams, std::nullopt), "its parameter note is missing"},
        {"the seed of another name", with(noteSeed, std::to_string(nameSeed("anb"))), "but its name gives the seed"},
        {"a seed that is no number", with(noteSeed, seed + "x"), "is not a whole number"},
        {"an empty seed", with(noteSeed, ""), "is not a whole number"},
        {"a seed past 32 bits", with(noteSeed, "99999999999"), "is not a whole number"},
        {"a name that breaks the rules", with(noteName, "Ana"), "its name note is not a name"},
        {"a zero inside the name", with(noteName, std::string("an\0a", 4)), "U+0000"},
        {"a damaged parameter", with(noteParams, "tip1=abc"), "its parameter note is damaged"},
        {"a parameter twice", with(noteParams, "tip1=3 r0=1 tip1=4"), "sets tip1 twice"},
        {"two name notes", [&] { auto n = good; n.emplace_back(noteName, "ana"); return n; }(), "two name notes"},
        {"a greeting", with(noteGreeting, "happy 2027"), ""},
        {"a greeting of two lines", with(noteGreeting, "happy\n2027"), "its greeting note is not a greeting"},
        {"a greeting too long", with(noteGreeting, std::string(201, 'x')), "more than 200 characters"},
        {"two greetings", [&] { auto n = with(noteGreeting, "a"); n.emplace_back(noteGreeting, "b"); return n; }(),
         "two greeting notes"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        const NotesResult read = readCardNotes(r.notes);
        // An empty says means the notes must be accepted.
        if (!*r.says) {
            EXPECT_TRUE(read.notes) << read.problem;
            continue;
        }
        EXPECT_FALSE(read.notes);
        // The expected fragment is matched as a substring, so the wording around it can change.
        EXPECT_TRUE(read.problem && read.problem->find(r.says) != std::string::npos) << read.problem;
    }
}

}  // namespace
}  // namespace gc
