#pragma once
// The caption's width, measured once for every front end, so that the
// command-line tool, the web service and the page refuse a greeting that
// does not fit with the same sentence. Measured with the caption font and
// its shaping, exactly as the caption is drawn (runtime/text_raster.h).
#include <optional>
#include <string>
#include <string_view>

#include "output/greeting.h"

namespace gc {

// The caption's width in pixels on a card drawn `scale` times larger: the
// advance of the shaped text.
int captionWidth(std::string_view text, int scale = 1);

// The width the caption has on the card: from captionLeft to the right edge,
// less the pixel by which the white copy lies to the right.
inline constexpr int captionRoom = 700 - captionLeft - 1;

// Why a greeting of one's own does not fit on the card after this name, or
// nullopt when it does. (A long name with the default greeting is not
// refused: its caption runs off the right edge, as it always has.)
std::optional<std::string> greetingFitProblem(const std::string& name, const std::string& greeting);

}  // namespace gc
