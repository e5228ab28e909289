/*
 * Builds the tool's help text from fixed pieces: a header, one block per verb, and a footer with
 * the option forms, name rules, greeting, parameters, clock and exit status. usageText joins them
 * all in table order for --help. verbUsageText finds one verb's block and wraps it in a heading
 * and a pointer to the full help, so each verb's wording is kept in one place and both answers
 * stay in step.
 */
#include "app/cli/usage.h"

#include <algorithm>
#include <iterator>

namespace gc::cli {

namespace {

// Pairs a verb, as typed on the command line, with its block of the usage; the table is searched
// by verb and printed in its own order.
struct VerbUsage {
    // Compared by its text with the argument of verbUsageText, so it must match exactly what the
    // user types.
    const char* verb;
    const char* text;  // its lines in the usage, synopsis first
};

// The order here is the order of --help. Each text starts with its synopsis indented two spaces
// and ends in a newline, so the blocks join with no separator; a verb added here shows in both
// help answers.
const VerbUsage verbs[] = {
    {"info", R"(  greetcard-cli info NAME [--greeting TEXT] [--set SLOT=VALUE]...
  greetcard-cli info --from CARD [--set SLOT=VALUE]...
      Prints, as one JSON object, what the name gives before painting: its
      length and seed, the 20 generator numbers drawn for it, the palette
      (rows 0..601 as [red, green, blue]), the picture parameters, the
      picture name and the greeting of the caption. With --from, the name,
      parameters, greeting and scale are read from the notes of a PNG card
      that render or batch wrote ("scale" in the answer).
)"},
    {"render", R"(  greetcard-cli render NAME -o FILE [--format bmp|png|webp] [--scale N] [--seconds S]
                       [--greeting TEXT] [--set SLOT=VALUE]...
      Paints the whole card and writes it to FILE: a Windows bitmap when
      FILE ends in .bmp, PNG when it ends in .png, and when it ends in .webp
      an animated WebP of the painting: the picture growing row by row as
      the window paints it, ending on the finished card, which stays. It
      plays once, in S seconds (--seconds, 1 to 20, default 3). --format
      chooses the format whatever FILE ends in. "-o -" writes the card to
      standard output (PNG unless --format says otherwise). A PNG card
      carries notes with its name, seed, parameters, scale and the program's
      version. --scale N (1 to 8, default 1) paints the same card N times
      larger for printing, with strokes N pixels wide: 4 gives 2800 x 2100,
      about 24 x 18 cm at 300 dpi. A PNG records N x 96 dots per inch, so
      every scale prints at the size of the 1x card. An animation is painted
      at scale 1 to 3 only: every frame is a whole picture, and at larger
      scales their memory and time grow past what a card should take.
)"},
    {"trace", R"(  greetcard-cli trace NAME --rows A-B [--cols C-D] [--set SLOT=VALUE]...
      Paints the card and prints, as CSV, every value of the chosen pixel
      positions (rows 0..525, columns 0..700, inclusive ranges).
)"},
    {"batch", R"(  greetcard-cli batch FILE -o DIR [--format bmp|png|webp] [--seconds S] [--jobs N]
                     [--quiet] [--greeting TEXT] [--set SLOT=VALUE]...
      Paints one card for every line of FILE ("-" reads the names from
      standard input) and writes each to DIR/NAME.png (.bmp, .webp), with the
      name's spaces written as '-'; the empty name's card is DIR/_empty.png.
      DIR is made when it is missing; files already there are replaced, but
      a symbolic link there is refused: nothing is written outside DIR.
      An empty line is the empty name; a final newline ends the last line
      and starts no new one; a line may end in CR LF, and a byte order mark
      at the start is dropped. A line that breaks the name rules is reported
      with its number and skipped; a name that appears again is painted
      once (the first 10 of each are told, the rest counted). A FILE with a
      line longer than 4096 bytes, or larger than 100 MB, is refused whole.
      N worker threads each paint whole cards (1 to 64, default and at most
      one a processor core: more would paint no faster and only take
      memory). On a terminal a progress bar is shown (not when TERM=dumb),
      otherwise one line a card; both on standard error. --quiet shows
      neither, nor the summary when all went well: only problems. Ctrl-C,
      SIGTERM or SIGHUP lets the cards being painted be written whole and
      starts no more (exit status 130); a second one stops at once. No
      temporary file is ever left in DIR.
)"},
};

// Ends in "Usage:\n", so the verb blocks that follow read as its list.
constexpr const char* header = "greetcard-cli: makes the New Year card of a name without opening a window.\n\nUsage:\n";

// Starts with the synopses of the help and version forms, carrying on the Usage list after the
// last verb, then gives the rules every verb shares.
constexpr const char* footer = R"(  greetcard-cli --help
  greetcard-cli VERB --help
  greetcard-cli --version

Options take their value as the next argument or after '=' (--scale=4); -o
also takes it joined, with no space. They may stand before or after NAME or
FILE, and "--" ends them, for a FILE whose name starts with a dash. -o has
the long name --output. Each option is given at most once, --set as often as
needed.

NAME is at most 100 characters, only lowercase letters a-z and spaces; it may
be empty (""). The same name always gives the same card.

--greeting TEXT writes TEXT after the name and a comma instead of the New
Year wish and the maker's address: --greeting "happy 2027" gives the caption
"ana novak, happy 2027". TEXT is UTF-8, at most 200 characters, one line
without control characters, and it must fit on the card: drawn after a name's
comma from the caption's left edge, it must end within the picture (a long
name may still run past the edge). Only the caption changes.

--set SLOT=VALUE overrides a picture parameter after it has been drawn:
tip1, tip2, tip3, pozic0, fi0, r0, korakfi1, fak1, fak2, fak3. Any number is
accepted; a selector outside its variants runs variant 1.

The picture name comes from the local clock, or from SOURCE_DATE_EPOCH
(whole seconds since 1970, read as UTC, up to the year 9999) when that is
set and not empty.

Exit status: 0 done, 1 a file or folder or standard output could not be
written, or memory ran out (batch: also a line of FILE was skipped, or what
it says could not be written), 2 a mistake in the command line or in
SOURCE_DATE_EPOCH, an unreadable FILE, or a card --from cannot read,
130 a batch stopped by a signal.
)";

}  // namespace

// Example: --help prints the header, then the info, render, trace and batch blocks, then the
// footer; each piece already ends in a newline, so nothing is added between them.
std::string usageText() {
    std::string text = header;
    for (const VerbUsage& v : verbs) text += v.text;
    return text + footer;
}

// A straight search over the table; an unknown verb gives nullopt, and the caller decides what to
// say.
std::optional<std::string> verbUsageText(std::string_view verb) {
    // u.verb == verb compares text, because the const char* converts to a string_view; a prefix
    // such as "ren" finds nothing.
    const auto* v =
        std::find_if(std::begin(verbs), std::end(verbs), [&](const VerbUsage& u) { return u.verb == verb; });
    if (v == std::end(verbs)) return std::nullopt;
    // Only the verb's block is shown; the shared rules live in the footer, so the last line sends
    // the reader to --help for them.
    return std::string("Usage:\n") + v->text +
           "\nNAME, --greeting, --set, the option forms and the exit status: greetcard-cli --help\n";
}

}  // namespace gc::cli
