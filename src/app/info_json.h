#pragma once
// What a name gives before painting, as one JSON object: its length and
// seed, the generator numbers drawn for it, the palette, the picture
// parameters, the picture name and the greeting. The command-line tool prints
// it and the web service answers with it, so both give the same bytes (the
// service less the picture name).
#include <optional>
#include <string>

namespace gc {

class Card;

// Whether the object carries the picture name. It is the time the
// parameters were drawn, not something the name gives: an answer that is
// cached as the name's for good leaves it out.
enum class PictureName { Included, Left };

// The card must have been set up, named and given its palette; this draws
// its parameters. The greeting is one's own, or nullopt for the default.
// Ends with a newline.
std::string infoJson(Card& card, const std::optional<std::string>& greeting = std::nullopt,
                     PictureName pictureName = PictureName::Included);

}  // namespace gc
