#include <ostream>

#include "app/animation.h"
#include "app/card_order.h"
#include "app/cli/commands.h"
#include "app/cli/report.h"

namespace gc::cli {

int runRender(const Options& o, std::ostream& err) {
    const std::string& path = *o.output;
    const auto format = formatForPath(path);
    if (!format) {
        report(err, "cannot tell the format of '" + *o.output + "'; the file name must end in " + formatChoices("."));
        return 2;
    }
    const int seconds = o.seconds.value_or(defaultAnimationSeconds);
    const CardOrder order{o.name, o.greeting, o.settings, o.scale, *format, seconds, 0};
    if (const std::string problem = writeCard(order, path); !problem.empty()) {
        report(err, "cannot write '" + *o.output + "': " + problem);
        return 1;
    }
    return 0;
}

}  // namespace gc::cli
