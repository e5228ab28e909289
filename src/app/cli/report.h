#pragma once
#include <iosfwd>
#include <string>

namespace gc::cli {

// Writes "greetcard-cli: " and the message as one line on err. Whatever the
// message echoes of the command line or of a file is shown with its control
// characters escaped, so it cannot act on a terminal.
void report(std::ostream& err, const std::string& message);

}  // namespace gc::cli
