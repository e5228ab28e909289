#pragma once
// Numbers to and from decimal text exactly as std::to_chars and
// std::from_chars do (shortest round trip; the plain "C" grammar), on every
// target. Where the C++ library has the floating-point forms of those they
// are used; where it has not (the WebAssembly build's library) the same
// text is worked out from the C library's correctly rounded printf and
// strtod.
#include <string>
#include <string_view>

namespace gc {

std::string shortestText(double v);
std::string shortestText(float v);
// The whole text as one number; false when any of it is not.
bool readDecimal(std::string_view text, double& out);

// The versions over the C library, for every build: the tests compare them
// with the C++ library's where it has them.
std::string shortestTextByPrintf(double v);
std::string shortestTextByPrintf(float v);
bool readDecimalByStrtod(std::string_view text, double& out);

}  // namespace gc
