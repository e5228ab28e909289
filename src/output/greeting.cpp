#include "output/greeting.h"

#include <cstdint>

namespace gc {

std::string defaultGreeting() { return std::string("zelim ti veliko srece v letu 2010") + "      " + makerHost; }

namespace {

// The code point starting at text[at], or -1 when the bytes there are not
// well-formed UTF-8: no overlong forms, no surrogates, nothing above
// U+10FFFF. `length` receives the number of bytes read.
std::int32_t decodeUtf8(std::string_view text, std::size_t at, std::size_t& length) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) {
        length = 1;
        return lead;
    }
    struct Form {
        unsigned char leadMin, leadMax;
        std::size_t length;
        std::int32_t lowest;
    };
    static constexpr Form forms[] = {{0xC2, 0xDF, 2, 0x80}, {0xE0, 0xEF, 3, 0x800}, {0xF0, 0xF4, 4, 0x10000}};
    for (const Form& f : forms) {
        if (lead < f.leadMin || lead > f.leadMax) continue;
        if (at + f.length > text.size()) return -1;
        std::int32_t code = lead & (0x7F >> f.length);
        for (std::size_t k = 1; k < f.length; ++k) {
            if ((byte(at + k) & 0xC0) != 0x80) return -1;
            code = (code << 6) | (byte(at + k) & 0x3F);
        }
        if (code < f.lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return -1;
        length = f.length;
        return code;
    }
    return -1;
}

bool breaksTheLine(std::int32_t code) {
    return code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0x2028 || code == 0x2029;
}

}  // namespace

std::optional<std::string> greetingProblem(std::string_view text) {
    int characters = 0;
    for (std::size_t at = 0, length = 0; at < text.size(); at += length) {
        const std::int32_t code = decodeUtf8(text, at, length);
        ++characters;
        if (code < 0) return "the greeting is not valid UTF-8 (at byte " + std::to_string(at + 1) + ")";
        if (breaksTheLine(code))
            return "the greeting has a control character at position " + std::to_string(characters) +
                   "; it must be one line of text";
        if (characters > maxGreetingCharacters)
            return "the greeting has more than " + std::to_string(maxGreetingCharacters) + " characters";
    }
    return std::nullopt;
}

std::string captionText(const std::string& name, const std::optional<std::string>& greeting) {
    const std::string text = greeting ? *greeting : defaultGreeting();
    return text.empty() ? name : name + ", " + text;
}

void writegreeting(const PictureState& s, Surface& picture, Window& window, const std::optional<std::string>& greeting) {
    constexpr int points = 12;
    const std::string text = captionText(s.t, greeting);
    picture.print(10, 490, points, black, text);
    picture.print(11, 491, points, brightWhite, text);
    window.print(1, 1, "*");
}

}  // namespace gc
