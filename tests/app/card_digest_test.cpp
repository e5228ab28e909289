// The picture above the caption, byte for byte as the previous build painted
// it, for a table of names, greetings, settings and scales and for every
// formula variant (tests/data/card_digests.txt, written by
// scripts/card_digests.py from that build's bitmaps). Only the caption's own
// rows may change when the way text or buffers are made changes.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/headless.h"
#include "output/greeting.h"
#include "picture_digest.h"

namespace gc {
namespace {

struct Recorded {
    std::string name;
    std::optional<std::string> greeting;
    std::vector<std::string> settings;
    int scale = 1;
    std::string picture, card;
};

std::vector<Recorded> recordedCards() {
    std::ifstream in(GREETCARD_TEST_DATA "/card_digests.txt");
    std::vector<Recorded> out;
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields;
        std::stringstream split(line);
        for (std::string f; std::getline(split, f, '\t');) fields.push_back(f);
        if (fields.size() != 6) continue;
        Recorded r;
        r.name = fields[0];
        if (fields[1] != "\\N") r.greeting = fields[1];
        std::stringstream settings(fields[2]);
        for (std::string s; settings >> s;)
            if (s != "-") r.settings.push_back(s);
        r.scale = std::stoi(fields[3]);
        r.picture = fields[4];
        r.card = fields[5];
        out.push_back(std::move(r));
    }
    return out;
}

TEST(CardDigests, ThePictureAboveTheCaptionIsThePreviousBuilds) {
    const std::vector<Recorded> cards = recordedCards();
    ASSERT_EQ(cards.size(), 202u);
    for (const Recorded& r : cards) {
        std::vector<ParamSetting> settings;
        for (const std::string& s : r.settings) settings.push_back(*parseParamSetting(s).setting);
        HeadlessCard headless(r.name, settings, r.scale);
        headless.card().setGreeting(r.greeting);
        ASSERT_TRUE(headless.card().newpicture());
        EXPECT_EQ(test::pictureDigest(headless.image(), captionTop * r.scale), r.picture)
            << "'" << r.name << "' greeting " << r.greeting.value_or("(default)") << " settings "
            << ::testing::PrintToString(r.settings) << " scale " << r.scale;
    }
}

}  // namespace
}  // namespace gc
