#include "runtime/decimal_text.h"

#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace gc {

namespace {

// v's nearest decimal of `digits` significant digits: the digits as a whole
// number and the power of ten of the first one.
struct Decimal {
    std::uint64_t mantissa;
    int exponent;
};

Decimal rounded(double v, int digits) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.*e", digits - 1, std::fabs(v));
    std::uint64_t m = 0;
    const char* p = buf;
    for (; *p != 'e'; ++p)
        if (*p != '.') m = m * 10 + static_cast<std::uint64_t>(*p - '0');
    return {m, std::atoi(p + 1)};
}

template <typename T>
T parsed(const Decimal& d, int digits, bool negative) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%s%llue%d", negative ? "-" : "", static_cast<unsigned long long>(d.mantissa),
                  d.exponent - (digits - 1));
    if constexpr (sizeof(T) == sizeof(float))
        return std::strtof(buf, nullptr);
    else
        return std::strtod(buf, nullptr);
}

std::uint64_t power10(int n) {
    std::uint64_t p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

// The fewest significant digits that read back as v, and of those the
// decimal nearest v. Where the nearest one of some length does not read
// back, the next one on v's other side still may (just above a power of two
// the values that read back as v reach further up than down).
template <typename T>
Decimal shortestDigits(T v, int& digits) {
    const bool negative = std::signbit(v);
    for (digits = 1;; ++digits) {
        Decimal d = rounded(static_cast<double>(v), digits);
        if (parsed<T>(d, digits, negative) == v) return d;
        const bool above = std::fabs(parsed<double>(d, digits, false)) > std::fabs(static_cast<double>(v));
        Decimal other = d;
        if (above) {
            if (other.mantissa == power10(digits - 1)) {
                other.mantissa = power10(digits) - 1;
                --other.exponent;
            } else {
                --other.mantissa;
            }
        } else if (++other.mantissa == power10(digits)) {
            other.mantissa = power10(digits - 1);
            ++other.exponent;
        }
        if (parsed<T>(other, digits, negative) == v) return other;
    }
}

template <typename T>
std::string shortestByPrintf(T v) {
    if (std::isnan(v)) return std::signbit(v) ? "-nan" : "nan";
    if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
    const std::string sign = std::signbit(v) ? "-" : "";
    if (v == 0) return sign + "0";
    int digits = 0;
    Decimal d = shortestDigits(v, digits);
    std::string ds = std::to_string(d.mantissa);
    while (ds.size() > 1 && ds.back() == '0') ds.pop_back();
    const int n = static_cast<int>(ds.size());
    const int x = d.exponent;

    std::string scientific = sign + ds.substr(0, 1);
    if (n > 1) scientific += "." + ds.substr(1);
    char e[16];
    std::snprintf(e, sizeof e, "e%c%02d", x < 0 ? '-' : '+', std::abs(x));
    scientific += e;

    std::string fixed;
    if (x >= n - 1) {
        // A whole number: its exact digits, which are as short as any that
        // read back and nearest of all.
        char buf[400];
        std::snprintf(buf, sizeof buf, "%.0f", static_cast<double>(v));
        fixed = buf;
    } else if (x >= 0) {
        fixed = sign + ds.substr(0, static_cast<std::size_t>(x) + 1) + "." + ds.substr(static_cast<std::size_t>(x) + 1);
    } else {
        fixed = sign + "0." + std::string(static_cast<std::size_t>(-x - 1), '0') + ds;
    }
    return fixed.size() <= scientific.size() ? fixed : scientific;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// from_chars's grammar: strtod's without leading spaces, a plus sign or
// hexadecimal.
bool plainDecimal(std::string_view t) {
    std::size_t k = 0;
    if (k < t.size() && t[k] == '-') ++k;
    const std::string_view rest = t.substr(k);
    for (const char* word : {"inf", "infinity", "nan"}) {
        if (rest.size() == std::strlen(word) &&
            std::equal(rest.begin(), rest.end(), word, [](char a, char b) { return (a | 0x20) == b; }))
            return true;
    }
    std::size_t whole = 0, fraction = 0;
    while (k < t.size() && isDigit(t[k])) ++k, ++whole;
    if (k < t.size() && t[k] == '.') {
        ++k;
        while (k < t.size() && isDigit(t[k])) ++k, ++fraction;
    }
    if (whole + fraction == 0) return false;
    if (k < t.size() && (t[k] == 'e' || t[k] == 'E')) {
        ++k;
        if (k < t.size() && (t[k] == '+' || t[k] == '-')) ++k;
        std::size_t power = 0;
        while (k < t.size() && isDigit(t[k])) ++k, ++power;
        if (power == 0) return false;
    }
    return k == t.size();
}

}  // namespace

std::string shortestTextByPrintf(double v) { return shortestByPrintf(v); }
std::string shortestTextByPrintf(float v) { return shortestByPrintf(v); }

bool readDecimalByStrtod(std::string_view text, double& out) {
    if (!plainDecimal(text)) return false;
    const std::string copy(text);
    errno = 0;
    const double v = std::strtod(copy.c_str(), nullptr);
    // Beyond the range of a double, as from_chars has it: too large, or too
    // small for anything but zero. Subnormal numbers are read.
    if (errno == ERANGE && (v == 0 || std::isinf(v))) return false;
    out = v;
    return true;
}

#if defined(__cpp_lib_to_chars)
namespace {
template <typename T>
std::string shortestByLibrary(T v) {
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}
}  // namespace

std::string shortestText(double v) { return shortestByLibrary(v); }
std::string shortestText(float v) { return shortestByLibrary(v); }

bool readDecimal(std::string_view text, double& out) {
    const auto res = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && res.ec == std::errc() && res.ptr == text.data() + text.size();
}
#else
std::string shortestText(double v) { return shortestTextByPrintf(v); }
std::string shortestText(float v) { return shortestTextByPrintf(v); }
bool readDecimal(std::string_view text, double& out) { return readDecimalByStrtod(text, out); }
#endif

}  // namespace gc
