#include "output/caption_width.h"

#include "runtime/text_raster.h"

namespace gc {

int captionWidth(std::string_view text, int scale) { return textWidth(text, textPixelSize(captionPoints * scale)); }

std::optional<std::string> greetingFitProblem(const std::string& name, const std::string& greeting) {
    const int width = captionWidth(captionText(name, greeting));
    if (width <= captionRoom) return std::nullopt;
    return "the greeting is too wide for the card: with the name the caption is " + std::to_string(width) +
           " pixels wide, and the card has room for " + std::to_string(captionRoom);
}

}  // namespace gc
