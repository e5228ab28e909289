#include "output/caption_width.h"

#include <vector>

#include "runtime/text_raster.h"

namespace gc {

namespace {

int widthAfterName(std::string_view greeting) { return captionWidth(", " + std::string(greeting)); }

}  // namespace

int captionWidth(std::string_view text, int scale) { return textWidth(text, textPixelSize(captionPoints * scale)); }

Problem greetingFitProblem(std::string_view greeting) {
    if (greeting.empty()) return std::nullopt;  // the caption is the name alone
    const int width = widthAfterName(greeting);
    if (width <= captionRoom) return std::nullopt;
    // Where each character ends, so that a start of the greeting is whole
    // characters.
    std::vector<std::size_t> ends;
    for (std::size_t k = 1; k <= greeting.size(); ++k)
        if (k == greeting.size() || (static_cast<unsigned char>(greeting[k]) & 0xC0) != 0x80) ends.push_back(k);
    const auto prefix = [&](std::size_t n) { return n == 0 ? std::string_view() : greeting.substr(0, ends[n - 1]); };
    // The longest start that fits.
    std::size_t fits = 0, wide = ends.size();
    while (wide - fits > 1) {
        const std::size_t middle = (fits + wide) / 2;
        (widthAfterName(prefix(middle)) <= captionRoom ? fits : wide) = middle;
    }
    return "the greeting is " + std::to_string(width) +
           " pixels wide after the name's comma and the card has room for " + std::to_string(captionRoom) +
           ": only its first " + std::to_string(fits) + " of " + std::to_string(ends.size()) + " characters fit";
}

}  // namespace gc
