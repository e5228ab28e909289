// greetcard-digest: paints cards with the engine alone, on plain pixels in
// memory, and prints a digest of each picture and of its notes. The same
// program built for Linux, Windows and WebAssembly must print the same lines:
// that is how the targets are shown to paint the same cards.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/card.h"
#include "app/digest/fnv.h"
#include "app/digest/raster_surface.h"
#include "app/headless_platform.h"
#include "output/card_notes.h"

namespace gc {
namespace {

// One card to paint: the name the dialog answers with, and parameter settings as text such as
// "tip1=3".
struct Case {
    std::string name;
    std::vector<std::string> set;
};

// Names of every length and letter mix, and settings that make positions
// fail (NaN, division by zero, palette rows out of range) so that the
// skip-on-error paths are painted too.
std::vector<Case> nameCases() {
    // Among them the empty name and one of 100 characters: 20 letters, a space and 79 more.
    return {
        {"ana novak", {}},
        {"", {}},
        {std::string(20, 'z') + " " + std::string(79, 'z'), {}},
        {"janez", {}},
        {"zoe", {}},
        {"a", {}},
        {"ab", {}},
        {"ba", {}},
        {"a b c", {}},
        {"happy new year", {}},
        {"marija kovac", {}},
        {"zzzzzzzzzz", {"pozic0=1e9"}},
        {"ana", {"tip3=3", "fi0=0", "korakfi1=0"}},
        {"ana", {"tip3=3", "korakfi1=1", "fi0=-45566"}},
        {"ana", {"r0=0", "tip1=2"}},
        {"ana novak", {"fak1=0", "fak2=-3.5", "fak3=1e30"}},
    };
}

// Every base formula with every channel formula and colour index.
std::vector<Case> variantCases() {
    // 15 base formulas by 3 channel formulas by 4 colour indexes: the 180 variants the usage text
    // counts, all for one name.
    std::vector<Case> out;
    for (int tip1 = 1; tip1 <= 15; ++tip1)
        for (int tip2 = 1; tip2 <= 3; ++tip2)
            for (int tip3 = 1; tip3 <= 4; ++tip3)
                out.push_back({"ana novak",
                               {"tip1=" + std::to_string(tip1), "tip2=" + std::to_string(tip2),
                                "tip3=" + std::to_string(tip3)}});
    return out;
}

// Set by run from the command line; the defaults paint both tables, one picture per card, with the
// fast pass.
struct Options {
    bool plain = false;
    int threads = 0;  // 0: every core
    int pictures = 1;
    bool names = true;
    bool variants = true;
};

std::string digestOfNotes(const PictureState& s) {
    Fnv1a h;
    for (const auto& [key, value] : cardNotes(s, "digest")) {
        h.add(key);
        // A zero byte after each key and value keeps the pair "ab", "c" apart from "a", "bc".
        h.add(std::string_view("\0", 1));
        h.add(value);
        h.add(std::string_view("\0", 1));
    }
    return h.hex();
}

std::string label(const Case& c) {
    // Name "ana" with settings tip3=3 and fi0=0 gives name="ana" tip3=3 fi0=0.
    std::string out = "name=\"" + c.name + "\"";
    for (const auto& s : c.set) out += " " + s;
    return out;
}

bool paint(const Case& c, const Options& o) {
    std::vector<ParamSetting> settings;
    // Every setting is parsed before anything is painted; the first that fails is reported, and
    // this case, and with it the run, stops.
    for (const auto& text : c.set) {
        const ParsedSetting parsed = parseParamSetting(text);
        if (!parsed.setting) {
            std::fprintf(stderr, "greetcard-digest: %s\n", parsed.problem->c_str());
            return false;
        }
        settings.push_back(*parsed.setting);
    }
    RasterSurface fast(pictureWidth, pictureHeight);
    PlainRasterSurface plain(pictureWidth, pictureHeight);
    Surface& picture = o.plain ? static_cast<Surface&>(plain) : fast;
    // The plain surface's inner raster is a RasterSurface too, so both passes are digested from
    // the same kind of pixels.
    const RasterSurface& pixels = o.plain ? plain.inner : fast;
    NoCopy copy;
    NoWindow window;
    NoYield host;
    GivenName dialog(c.name);
    // A fixed clock, so nothing the card takes from the time differs between runs or targets.
    FixedClock clock("01-03-2010", "14:05:09");
    Card card(Platform{picture, copy, window, host, dialog, clock});
    if (o.threads > 0) card.setThreads(o.threads);
    card.setOverrides(std::move(settings));
    card.setup();
    card.askname();
    card.makepalette();
    // Each picture after the first goes on from where the one before ended, so its line also
    // checks the state carried over.
    for (int k = 1; k <= o.pictures; ++k) {
        card.newpicture();
        Fnv1a h;
        for (const std::uint32_t p : pixels.pixels()) h.add(p);
        // Tab-separated: the case with the picture number, then the pixel digest, then the notes
        // digest.
        std::printf("%s picture=%d\t%s\t%s\n", label(c).c_str(), k, h.hex().c_str(),
                    digestOfNotes(card.state()).c_str());
    }
    return true;
}

const char usage[] =
    "usage: greetcard-digest [--plain] [--threads N] [--pictures N] [--names | --variants]\n"
    "Paints cards on plain pixels and prints, for each, the FNV-1a digests of\n"
    "its 700x525 pixels and of its notes. --names: the table of names only;\n"
    "--variants: the 180 formula variants only (both by default). --plain takes\n"
    "the plain scan instead of the fast pass; --pictures paints that many\n"
    "pictures in a row for each card, each from where the one before ended.\n";

int run(int argc, char** argv) {
    Options o;
    for (int k = 1; k < argc; ++k) {
        const std::string a = argv[k];
        // Without a following argument, --threads or --pictures falls through to the usage error.
        const bool hasValue = k + 1 < argc;
        if (a == "--plain") {
            o.plain = true;
        } else if (a == "--names") {
            o.variants = false;
        } else if (a == "--variants") {
            o.names = false;
        } else if ((a == "--threads" || a == "--pictures") && hasValue) {
            // atoi gives 0 for text that is no number, which the range check turns away.
            const int n = std::atoi(argv[++k]);
            if (n < 1 || n > 64) {
                std::fprintf(stderr, "greetcard-digest: %s takes a number from 1 to 64\n", a.c_str());
                return 2;
            }
            (a == "--threads" ? o.threads : o.pictures) = n;
        } else {
            // --help prints the usage and succeeds; any other unknown argument prints it as an
            // error with exit status 2.
            std::fputs(usage, a == "--help" ? stdout : stderr);
            return a == "--help" ? 0 : 2;
        }
    }
    // Names first, then variants, in a fixed order, so the outputs of different targets compare
    // line by line.
    std::vector<Case> cases;
    if (o.names) cases = nameCases();
    if (o.variants)
        for (auto& c : variantCases()) cases.push_back(std::move(c));
    for (const Case& c : cases)
        if (!paint(c, o)) return 1;
    // A failed write to standard output makes the run fail too.
    return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace
}  // namespace gc

int main(int argc, char** argv) { return gc::run(argc, argv); }
