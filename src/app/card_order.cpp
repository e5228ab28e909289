/*
 * Checks an order, paints its card without a window and turns it into bytes, a file at a path or
 * output on a descriptor, each reporting a Problem for what went wrong. Every entry point runs
 * orderProblem first, so an order that breaks a rule is never painted. paint builds the
 * HeadlessCard with the order's threads and greeting, and guarded wraps painting and encoding so
 * that anything thrown comes back as a problem. Animated formats always go through makeCard and
 * are written from the bytes it holds, while still cards are encoded straight into their target.
 */
#include "app/card_order.h"

#include <algorithm>
#include <exception>
#include <new>
#include <system_error>

#include "app/animation.h"
#include "app/headless.h"
#include "app/version.h"
#include "output/card_notes.h"
#include "output/greeting.h"
#include "output/image_file.h"
#include "seed/name.h"

namespace gc {

namespace {

// Matches the 1 to 8 that CardOrder promises for scale.
inline constexpr int maxOrderScale = 8;

// Checks run in order (name, greeting, scale, seconds) and the first failure is returned; seconds
// matter only for an animated format, so a still card with seconds 0 passes.
Problem orderProblem(const CardOrder& o) {
    if (const auto problem = nameProblem(o.name)) return "bad name: " + *problem;
    if (o.greeting)
        if (const auto problem = greetingProblem(*o.greeting)) return "bad greeting: " + *problem;
    if (o.scale < 1 || o.scale > maxOrderScale)
        return "the scale must be a whole number from 1 to " + std::to_string(maxOrderScale);
    if (formatInfo(o.format).animated && (o.seconds < 1 || o.seconds > maxAnimationSeconds))
        return "an animated card lasts from 1 to " + std::to_string(maxAnimationSeconds) + " seconds";
    return std::nullopt;
}

// The card painted as ordered, ready to be encoded.
std::unique_ptr<HeadlessCard> paint(const CardOrder& o) {
    auto headless = std::make_unique<HeadlessCard>(o.name, o.settings, o.scale);
    // Zero or a negative count leaves the card's own default, which is every core.
    if (o.threads > 0) headless->card().setThreads(o.threads);
    headless->card().setGreeting(o.greeting);
    return headless;
}

// Runs `make`, turning what it throws into the problem.
template <typename Make>
Problem guarded(Make make) {
    try {
        return make();
    } catch (const std::bad_alloc&) {
        // noMemory is also what a thread that cannot start yields, so both ways of running out
        // read the same to the user.
        return noMemory;
    } catch (const std::system_error& e) {
        // A thread of the picture pass that cannot start for want of memory.
        return e.code() == std::errc::resource_unavailable_try_again ? Problem(noMemory) : Problem(e.what());
    } catch (const std::exception& e) {
        return e.what();
    }
}

}  // namespace

MadeCard makeCard(const CardOrder& o) {
    // A rejected order comes back with no bytes and its problem.
    if (Problem problem = orderProblem(o)) return {{}, std::move(problem)};
    MadeCard out;
    out.problem = guarded([&]() -> Problem {
        const auto headless = paint(o);
        if (formatInfo(o.format).animated) {
            Animation animation = paintAnimation(*headless, o.seconds);
            out.bytes = std::move(animation.bytes);
            // Success is judged by the bytes: if there are any, the card counts as made even when
            // the animation also carries a problem.
            return out.bytes.empty() ? animation.problem : Problem();
        }
        if (!headless->card().newpicture()) return "the picture pass did not finish";
        // Frees the strokes before encoding, so the encoder does not sit on top of them at print
        // scale.
        headless->card().releasePassMemory();
        out.bytes =
            encodeImage(headless->image(), o.format, cardNotes(headless->card().state(), version, o.greeting, o.scale));
        return out.bytes.empty() ? Problem("the image could not be encoded") : Problem();
    });
    // Bytes made before a failure are dropped, keeping bytes empty whenever there is a problem.
    if (out.problem) out.bytes.clear();
    return out;
}

Problem writeCard(const CardOrder& o, const std::string& path, AtLink link) {
    if (Problem problem = orderProblem(o)) return problem;
    if (formatInfo(o.format).animated) {
        const MadeCard made = makeCard(o);
        return made.problem ? made.problem : writeFileAtomically(path, made.bytes, link);
    }
    return guarded([&]() -> Problem {
        const auto headless = paint(o);
        if (!headless->card().newpicture()) return "the picture pass did not finish";
        headless->card().releasePassMemory();
        return writeImageFile(headless->image(), path, o.format,
                              cardNotes(headless->card().state(), version, o.greeting, o.scale), link);
    });
}

Problem writeCardTo(const CardOrder& o, int fd) {
    if (Problem problem = orderProblem(o)) return problem;
    if (formatInfo(o.format).animated) {
        const MadeCard made = makeCard(o);
        return made.problem ? made.problem : writeAllTo(fd, made.bytes);
    }
    return guarded([&]() -> Problem {
        const auto headless = paint(o);
        if (!headless->card().newpicture()) return "the picture pass did not finish";
        headless->card().releasePassMemory();
        return writeImageTo(fd, headless->image(), o.format,
                            cardNotes(headless->card().state(), version, o.greeting, o.scale));
    });
}

std::string cardFileName(std::string_view name, std::string_view extension) {
    std::string file = name.empty() ? "_empty" : std::string(name);
    // Every space is replaced, so "ana  novak" with "png" gives "ana--novak.png".
    std::replace(file.begin(), file.end(), ' ', '-');
    return file + '.' + std::string(extension);
}

}  // namespace gc
