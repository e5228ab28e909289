#pragma once
// One way to make a card, for every front end: an order (the name, its
// greeting and settings, the scale, the file format, the animation's length)
// becomes the file's bytes or the reason there are none, and one way to
// write a card to a path, all or nothing. The command-line tool's render and
// batch, the web service and the desktop program's save all go through
// here, so a card's bytes do not depend on who asked for it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "generator/param_slots.h"
#include "output/image_file.h"
#include "output/image_format.h"
#include "runtime/problem.h"

namespace gc {

struct CardOrder {
    std::string name;                     // must pass the name rules
    std::optional<std::string> greeting;  // nullopt for the default one
    std::vector<ParamSetting> settings;   // parameters set by hand
    int scale = 1;                        // 1 to 8: a print is that many times larger
    ImageFormat format = ImageFormat::Png;
    int seconds = 3;  // the length of an animated card, 1 to 20
    int threads = 0;  // for the picture pass; 0 for every core
};

// Everything the order's card needs is checked first: the name, the
// greeting, the scale and the seconds; a problem then says which, in words
// for the user.
struct MadeCard {
    std::string bytes;    // the file; empty when there is a problem
    Problem problem;
};
MadeCard makeCard(const CardOrder& order);

// Makes the card and writes it to path through a temporary file beside it,
// synced and renamed into place, so the path holds the whole card or what it
// held before. A still card is encoded straight into the temporary file, so
// a large print's bytes are never all held. With
// AtLink::Refuse a symbolic link at path is refused rather than followed.
Problem writeCard(const CardOrder& order, const std::string& path, AtLink link = AtLink::Follow);

// Makes the card and writes it onto an open descriptor (standard output) as
// it is encoded; a failure part-way leaves what was written.
Problem writeCardTo(const CardOrder& order, int fd);

// A card's file name: the name with its spaces as '-' and the format's
// extension ("ana-novak.png"). The empty name becomes "_empty", which no name
// can give, since names hold only a-z and spaces.
std::string cardFileName(std::string_view name, std::string_view extension);

}  // namespace gc
