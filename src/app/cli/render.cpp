#include <ostream>

#include "app/animation.h"
#include "app/cli/commands.h"
#include "app/cli/report.h"
#include "app/headless.h"
#include "app/version.h"
#include "output/card_notes.h"
#include "output/image_file.h"

namespace gc::cli {

int runRender(const Options& o, std::ostream& err) {
    const QString path = QString::fromStdString(*o.output);
    const auto format = formatForPath(path);
    if (!format) {
        report(err, "cannot tell the format of '" + *o.output + "'; the file name must end in " + formatChoices("."));
        return 2;
    }
    HeadlessCard headless(o.name, o.settings, o.scale);
    headless.card().setGreeting(o.greeting);
    std::string problem;
    if (formatInfo(*format).animated) {
        const Animation animation = paintAnimation(headless, o.seconds.value_or(defaultAnimationSeconds));
        problem = animation.bytes.isEmpty() ? animation.problem : writeFileAtomically(path, animation.bytes);
    } else {
        headless.card().newpicture();
        headless.card().releasePassMemory();
        problem = writeImageFile(headless.image(), path, *format,
                                 cardNotes(headless.card().state(), version, o.greeting));
    }
    if (!problem.empty()) {
        report(err, "cannot write '" + *o.output + "': " + problem);
        return 1;
    }
    return 0;
}

}  // namespace gc::cli
