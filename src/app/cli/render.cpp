/*
 * Runs render: builds a card order from the parsed options and writes it to the named file, or to
 * descriptor 1 for "-". Any failure is reported and gives exit status 1.
 */
#include <ostream>

#include "app/animation.h"
#include "app/card_order.h"
#include "app/cli/commands.h"
#include "app/cli/report.h"

namespace gc::cli {

int runRender(const Options& o, std::ostream& err) {
    // For render, parseOptions always sets o.format to a known format's extension.
    const ImageFormat format = *formatForExtension(o.format);
    const bool toStandardOutput = *o.output == "-";
    const int seconds = o.seconds.value_or(defaultAnimationSeconds);
    const CardOrder order{o.name, o.greeting, o.settings, o.scale, format, seconds, 0};
    const Problem problem = toStandardOutput ? writeCardTo(order, 1) : writeCard(order, *o.output);
    if (problem) {
        report(err, (toStandardOutput ? std::string("cannot write the card to standard output")
                                      : "cannot write '" + *o.output + "'") +
                        ": " + *problem);
        return 1;
    }
    return 0;
}

}  // namespace gc::cli
