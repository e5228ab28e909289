/*
 * Builds the JSON description of a card that is set up, named and given its palette, writing it by
 * hand. A local generator reseeded from the name's seed gives the 20 draws, and drawParams fills
 * the parameters. Palette rows, every parameter slot, the optional picture name and the greeting
 * follow in a fixed order.
 */
#include "app/info_json.h"

#include <cstdio>
#include <sstream>

#include "app/card.h"
#include "generator/palette.h"
#include "output/greeting.h"
#include "runtime/number_text.h"

namespace gc {

namespace {

std::string jsonString(const std::string& s) {
    std::string out = "\"";
    for (const char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        if (static_cast<unsigned char>(c) < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

}  // namespace

std::string infoJson(Card& card, const std::optional<std::string>& greeting, PictureName pictureName) {
    const PictureState& s = card.state();

    // The numbers the name's seed gives, as palette and parameters draw them.
    MersenneGenerator replay;
    replay.restart();
    // The seed is cut to 32 bits before reseeding.
    replay.reseed(static_cast<std::uint32_t>(s.seed.num()));

    card.drawParams();

    std::ostringstream out;
    out << "{\"name\": " << jsonString(s.t) << ", \"length\": " << numberText(s.dolz)
        << ", \"seed\": " << numberText(s.seed) << ", \"draws\": [";
    for (int k = 0; k < 20; ++k) out << (k ? ", " : "") << numberText(replay.next());
    out << "], \"palette\": [";
    // Rows 0 to paletteRowLast inclusive, each written as its entries 1 to 3.
    for (int k = 0; k <= paletteRowLast; ++k) {
        const auto& row = s.pal[static_cast<std::size_t>(k)];
        out << (k ? ", " : "") << '[' << numberText(row[1]) << ", " << numberText(row[2]) << ", "
            << numberText(row[3]) << ']';
    }
    out << "], \"params\": {";
    bool first = true;
    for (const ParamSlot& p : paramSlots) {
        out << (first ? "" : ", ") << '"' << p.name << "\": " << numberText(s.*(p.slot));
        first = false;
    }
    out << '}';
    if (pictureName == PictureName::Included) out << ", \"imeslike\": " << jsonString(s.imeslike);
    out << ", \"greeting\": " << jsonString(greeting.value_or(defaultGreeting())) << "}\n";
    return out.str();
}

}  // namespace gc
