/*
 * Checks a greeting of one's own, joins it to the name to form the caption, and draws the caption
 * twice, black and then bright white, to give it a shadow.
 */
#include "output/greeting.h"

#include "runtime/utf8.h"

namespace gc {

std::string defaultGreeting() { return std::string("zelim ti veliko srece v letu 2010") + "      " + makerHost; }

namespace {

// The check covers C0 controls (tab and newline included), DEL, the C1 range and the Unicode line
// and paragraph separators.
bool breaksTheLine(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029; }

}  // namespace

Problem greetingProblem(std::string_view text) {
    const std::string tooLong = "the greeting has more than " + std::to_string(maxGreetingCharacters) + " characters";
    // No character takes more than four bytes: a longer text is not decoded.
    if (text.size() > 4 * std::size_t{maxGreetingCharacters}) return tooLong;
    if (const auto problem = utf8Problem(text)) return "the greeting is " + *problem;
    const std::vector<char32_t> characters = decodeUtf8(text);
    // Control characters are checked before the count, so a 300-character text with a newline
    // reports the newline; the position counts characters from 1, not bytes.
    for (std::size_t k = 0; k < characters.size(); ++k)
        if (breaksTheLine(characters[k]))
            return "the greeting has a control character (" + codePointText(characters[k]) + ") at position " +
                   std::to_string(k + 1) + "; it must be one line of text";
    if (characters.size() > maxGreetingCharacters) return tooLong;
    return std::nullopt;
}

std::string captionText(const std::string& name, const std::optional<std::string>& greeting) {
    const std::string text = greeting ? *greeting : defaultGreeting();
    // The greeting is tested after the default is chosen, so only an explicit empty greeting gives
    // the bare name, without a comma.
    return text.empty() ? name : name + ", " + text;
}

void writegreeting(const PictureState& s, Surface& picture, Window& window, const std::optional<std::string>& greeting) {
    const std::string text = captionText(s.t, greeting);
    picture.print(captionLeft, captionTop, captionPoints, black, text);
    // The white copy is drawn second, so it lies over the black one, which shows only at its lower
    // right.
    picture.print(captionLeft + 1, captionTop + 1, captionPoints, brightWhite, text);
    window.print(1, 1, "*");
}

}  // namespace gc
