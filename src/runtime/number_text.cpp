/*
 * Turns numbers into text: integer kinds through std::to_string and floating kinds through
 * shortestText. A Single is narrowed to float first so that its own shortest digits print, and
 * Empty gives "0".
 */
#include "runtime/number_text.h"

#include "runtime/decimal_text.h"

namespace gc {

namespace {
template <typename T>
std::string shortest(T v) {
    return shortestText(v);
}
}  // namespace

std::string numberText(double v) { return shortest(v); }
std::string numberText(float v) { return shortest(v); }

std::string numberText(const Value& v) {
    switch (v.kind()) {
    case Kind::Empty: return "0";
    case Kind::I16:
    case Kind::I32: return std::to_string(static_cast<long long>(v.num()));
    case Kind::Single: return shortest(static_cast<float>(v.num()));
    case Kind::Double: return shortest(v.num());
    }
    return "0";
}

}  // namespace gc
