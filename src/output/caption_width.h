#pragma once
// The caption's width, measured once for every front end, so that the
// command-line tool, the web service and the page refuse a greeting that
// does not fit with the same sentence. Measured with the caption font and
// its shaping, exactly as the caption is drawn (runtime/text_raster.h).
#include <optional>
#include <string>
#include <string_view>

#include "output/greeting.h"
#include "runtime/problem.h"

namespace gc {

// The caption's width in pixels on a card drawn `scale` times larger: the
// advance of the shaped text.
int captionWidth(std::string_view text, int scale = 1);

// The width the caption has on the card: from captionLeft to the right edge,
// less the pixel by which the white copy lies to the right.
inline constexpr int captionRoom = 700 - captionLeft - 1;

// Why a greeting does not fit on the card, saying how much of it would, or
// nullopt when it fits. A name may be up to 100 characters and run past the
// edge by design, so it is the greeting that is measured: its comma, space
// and text, drawn from the caption's left edge, must end within captionRoom.
// The greeting must be valid UTF-8 (greetingProblem is asked first).
Problem greetingFitProblem(std::string_view greeting);

}  // namespace gc
