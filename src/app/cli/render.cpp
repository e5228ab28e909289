#include <cerrno>
#include <cstring>
#include <ostream>
#include <unistd.h>

#include "app/animation.h"
#include "app/cli/commands.h"
#include "app/cli/report.h"
#include "app/headless.h"
#include "app/version.h"
#include "output/card_notes.h"
#include "output/image_file.h"

namespace gc::cli {

namespace {

// Writes bytes to standard output; empty or the system's reason.
std::string writeOut(const QByteArray& bytes) {
    const char* p = bytes.constData();
    for (qsizetype left = bytes.size(); left > 0;) {
        const ssize_t n = ::write(STDOUT_FILENO, p, static_cast<std::size_t>(left));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::strerror(errno);
        p += n;
        left -= n;
    }
    return {};
}

}  // namespace

int runRender(const Options& o, std::ostream& err) {
    const ImageFormat format = *formatForExtension(o.format);
    const bool toStandardOutput = *o.output == "-";
    HeadlessCard headless(o.name, o.settings, o.scale);
    headless.card().setGreeting(o.greeting);
    std::string problem;
    if (formatInfo(format).animated) {
        const Animation animation = paintAnimation(headless, o.seconds.value_or(defaultAnimationSeconds));
        if (animation.bytes.isEmpty())
            problem = animation.problem;
        else
            problem = toStandardOutput ? writeOut(animation.bytes) : writeFileAtomically(*o.output, animation.bytes);
    } else {
        headless.card().newpicture();
        headless.card().releasePassMemory();
        const CardNotes notes = cardNotes(headless.card().state(), version, o.greeting, o.scale);
        problem = toStandardOutput ? writeImageTo(STDOUT_FILENO, headless.image(), format, notes)
                                   : writeImageFile(headless.image(), *o.output, format, notes);
    }
    if (!problem.empty()) {
        report(err, (toStandardOutput ? std::string("cannot write the card to standard output")
                                      : "cannot write '" + *o.output + "'") +
                        ": " + problem);
        return 1;
    }
    return 0;
}

}  // namespace gc::cli
