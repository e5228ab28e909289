/*
 * Measures caption text with the toolkit's font metrics at the caption's 12-point size and, when a
 * greeting is too wide, says how many of its leading characters would fit. The greeting is
 * measured with the comma and space that follow the name, against the room from the caption's left
 * edge to the picture's right edge less one pixel for the white copy.
 */
#include "output/caption_fit.h"

#include <QFontMetrics>
#include <QString>

#include "app/card.h"
#include "output/greeting.h"
#include "runtime/image_surface.h"
#include "runtime/utf8.h"

namespace gc {

namespace {

constexpr int captionPoints = 12;
// The white copy lies one pixel right of the black.
constexpr int room = pictureWidth - captionLeft - 1;

std::string greetingAfterName(std::string_view greeting) { return ", " + std::string(greeting); }

}  // namespace

int captionTextWidth(std::string_view text) {
    const QFontMetrics metrics(captionFont(captionPoints));
    return metrics.horizontalAdvance(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

std::optional<std::string> greetingFitProblem(std::string_view greeting) {
    if (greeting.empty()) return std::nullopt;  // the caption is the name alone
    const int width = captionTextWidth(greetingAfterName(greeting));
    if (width <= room) return std::nullopt;
    // The longest start of the greeting that fits, in whole characters.
    const std::vector<char32_t> characters = decodeUtf8(greeting);
    // The first n code points are turned back into UTF-8 one character at a time.
    const auto prefix = [&](std::size_t n) {
        std::string text;
        for (std::size_t k = 0; k < n; ++k) text += QString::fromUcs4(&characters[k], 1).toStdString();
        return text;
    };
    // fits starts at 0, taken as fitting without being measured, and wide at the whole greeting,
    // already found too wide; halving the gap ends with them adjacent. With 10 characters the
    // first trial is 5, then 2 or 7.
    std::size_t fits = 0, wide = characters.size();
    while (wide - fits > 1) {
        const std::size_t middle = (fits + wide) / 2;
        (captionTextWidth(greetingAfterName(prefix(middle))) <= room ? fits : wide) = middle;
    }
    return "the greeting is " + std::to_string(width) +
           " pixels wide after the name's comma and the card has room for " + std::to_string(room) +
           ": only its first " + std::to_string(fits) + " of " + std::to_string(characters.size()) + " characters fit";
}

}  // namespace gc
