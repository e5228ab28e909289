/*
 * Writes one stderr line, prefixed with the program name, its control characters escaped.
 */
#include "app/cli/report.h"

#include <ostream>

#include "runtime/utf8.h"

namespace gc::cli {

void report(std::ostream& err, const std::string& message) {
    err << "greetcard-cli: " << printableText(message) << '\n' << std::flush;
}

}  // namespace gc::cli
