/*
 * Tests the name rules, the seed drawn from a name, and askname's dialog loop. nameProblem gives a
 * reason for a refused name, or nothing for an accepted one. askname keeps asking through a
 * NameDialog until a name passes, then stores the name, its length and its seed in PictureState
 * and seeds the generator from that seed alone.
 */
#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "runtime/generator.h"
#include "seed/name.h"

namespace gc {
namespace {

// Every expected seed fits 234567 + n × (sum of character codes) + n³ for n characters; for "ab",
// 2 × (97 + 98) + 8, so letter order does not matter.
TEST(Seed, TableOfNames) {
    const struct {
        std::string name;
        std::int32_t seed;
    } rows[] = {
        {"", 234567},
        {" ", 234567 + 32 + 1},
        {"  ", 234567 + 128 + 8},
        {"ab", 234567 + 390 + 8},
        {"ba", 234567 + 390 + 8},
        {std::string(100, 'z'), 234567 + 100 * (100 * 122) + 100 * 100 * 100},
        {"ana novak", 234567 + 9 * 879 + 729},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE("'" + r.name + "'");
        EXPECT_TRUE(isAcceptableName(r.name));
        EXPECT_EQ(nameSeed(r.name), r.seed);
    }
}

// Positions count from 1; for ill-formed UTF-8 the message names the first byte of the bad
// sequence and its byte position.
TEST(NameRules, WhatIsAcceptedAndWhy) {
    const struct {
        std::string name;
        bool accepted;
        const char* problemContains;
    } rows[] = {
        {"ana novak", true, ""},
        {"   ", true, ""},
        {std::string(100, 'a'), true, ""},
        {std::string(101, 'a'), false, "101 characters"},
        {"Ana", false, "'A' at position 1"},
        {"ana2", false, "'2' at position 4"},
        {"ana-novak", false, "'-'"},
        {"ana.", false, "'.'"},
        {"ana\tnovak", false, "U+0009"},
        {"\xC4\x8D" "ana", false, "U+010D"},  // c with caron
        {std::string(105, ' '), false, "105 characters"},
        {"ana\xff", false, "the name is not valid UTF-8 (byte 0xFF at position 4)"},
        // Ill-formed UTF-8 never passes for the letter it imitates.
        {"\xC1\xA1", false, "(byte 0xC1 at position 1)"},      // overlong 'a'
        {"\xE0\x81\xA1", false, "(byte 0xE0 at position 1)"},  // overlong 'a', three bytes
        {"ab\xED\xA0\x80", false, "(byte 0xED at position 3)"},
        {"\xF4\x90\x80\x80", false, "(byte 0xF4 at position 1)"},
        {"ana\xE2\x82", false, "(byte 0xE2 at position 4)"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE("'" + r.name + "'");
        const auto problem = nameProblem(r.name);
        // An empty result means the name was accepted.
        EXPECT_EQ(!problem, r.accepted);
        if (problem) {
            EXPECT_NE(problem->find(r.problemContains), std::string::npos) << *problem;
        }
    }
}

TEST(NameRules, CharactersAreCountedNotBytes) {
    // 50 two-byte letters are 100 characters: too long only past 100.
    std::string caron;
    for (int k = 0; k < 50; ++k) caron += "\xC5\xA1";
    // nameCharacters yields one entry per decoded character, not per byte.
    EXPECT_EQ(nameCharacters(caron).size(), 50u);
    EXPECT_EQ(nameProblem(caron)->find("characters"), std::string::npos);  // rejected for the letter
}

// Replays answers in order and records every prompt; a test must supply at least as many answers
// as askname asks for.
class ScriptedDialog final : public NameDialog {
public:
    explicit ScriptedDialog(std::deque<std::string> answers) : answers_(std::move(answers)) {}
    std::string ask(const std::string& prompt) override {
        prompts.push_back(prompt);
        std::string a = answers_.front();
        answers_.pop_front();
        return a;
    }
    std::vector<std::string> prompts;

private:
    std::deque<std::string> answers_;
};

TEST(Askname, AsksAgainUntilANameIsAccepted) {
    PictureState s;
    s.t1 = "enter your name and surname";
    s.t2 = "small letters";
    // Rejected for a capital, for 101 characters and for a digit, then accepted, so there are four
    // prompts.
    ScriptedDialog dialog({"Ana", std::string(101, 'a'), "ana 9", "ba"});
    MersenneGenerator gen;
    askname(s, dialog, gen);
    EXPECT_EQ(dialog.prompts.size(), 4u);
    // The two prompt texts are joined by a carriage return.
    EXPECT_EQ(dialog.prompts[0], "enter your name and surname\rsmall letters");
    EXPECT_EQ(s.t, "ba");
    EXPECT_EQ(s.dolz, Value::i32(2));
    // Same seed as "ab": 234567 + 2 × 195 + 8.
    EXPECT_EQ(s.seed, Value::i32(234567 + 390 + 8));
    // Codes of the rejected "ana 9" beyond the accepted name stay behind.
    EXPECT_EQ(s.kode[1], 'b');
    EXPECT_EQ(s.kode[2], 'a');
    EXPECT_EQ(s.kode[3], 'a');
    EXPECT_EQ(s.kode[5], '9');
}

// Cancel answers with the empty string, which is accepted and gives the bare base seed.
TEST(Askname, CancelIsTheEmptyNameAndTheGeneratorDependsOnlyOnTheSeed) {
    PictureState s;
    ScriptedDialog dialog({"", "ab"});
    MersenneGenerator a, b;
    // Only b is advanced, to show that askname's reseeding erases earlier draws.
    for (int k = 0; k < 37; ++k) b.next();  // whatever came before
    askname(s, dialog, a);
    EXPECT_EQ(s.t, "");
    EXPECT_EQ(s.dolz, Value::i32(0));
    EXPECT_EQ(s.seed, Value::i32(234567));

    PictureState s2;
    ScriptedDialog again({"ba"});
    askname(s, dialog, a);   // "ab"
    askname(s2, again, b);  // "ba": the same seed
    // Both generators were reseeded from equal seeds, so their sequences match from here on.
    for (int k = 0; k < 20; ++k) ASSERT_EQ(a.next(), b.next());
}

}  // namespace
}  // namespace gc
