#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "app/state.h"
#include "runtime/platform.h"
#include "runtime/problem.h"

namespace gc {

// The maker's address that ends every caption. A reserved example domain:
// it points at no one.
inline constexpr const char* makerHost = "www.greetcard.example";

// Where the caption's black copy starts, in picture pixels; the white copy
// lies one pixel right of and below it. Rows from captionTop down belong to
// the caption, so whatever shows only the picture stays above it.
inline constexpr int captionLeft = 10;
inline constexpr int captionTop = 490;

// What follows the name and its comma when no greeting of one's own is
// given: the New Year wish, six spaces and the maker's host.
std::string defaultGreeting();

// A greeting of one's own: well-formed UTF-8, at most this many characters,
// none of them a control character or a line or paragraph separator, so
// that the caption stays one line.
inline constexpr int maxGreetingCharacters = 200;
// Why text cannot be a greeting, or nullopt when it can.
Problem greetingProblem(std::string_view text);

// The caption: the name, a comma and a space, then the greeting (the default
// one when none is given). An empty greeting leaves the name alone.
std::string captionText(const std::string& name, const std::optional<std::string>& greeting = std::nullopt);

// The caption's size in points (its width: caption_width.h).
inline constexpr int captionPoints = 12;

// Writes the caption across the bottom of the picture, black at
// (captionLeft, captionTop) and bright white one pixel right and down, then
// "*" at the window's corner.
void writegreeting(const PictureState& s, Surface& picture, Window& window,
                   const std::optional<std::string>& greeting = std::nullopt);

}  // namespace gc
