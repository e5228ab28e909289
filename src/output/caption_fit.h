#pragma once
// The one measure of the caption's width that every front end refuses a
// greeting by: the command-line tool, the web service and its page say the
// same sentence for the same text.
#include <optional>
#include <string>
#include <string_view>

namespace gc {

// The width in pixels, at scale 1, of text drawn in the caption's font.
// Needs the toolkit's application object (its font database).
int captionTextWidth(std::string_view text);

// Why a greeting does not fit on the card, saying how much of it would, or
// nullopt when it fits. A name may be up to 100 characters and run past the
// edge by design, so it is the greeting that is measured: its comma, space
// and text, drawn from the caption's left edge (the white copy, one pixel
// right of the black), must end within the picture.
std::optional<std::string> greetingFitProblem(std::string_view greeting);

}  // namespace gc
