#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "runtime/decimal_text.h"

// The C library's versions serve the builds whose C++ library has no
// floating-point to_chars/from_chars; here they must give what the C++
// library's give.
namespace gc {
namespace {

template <typename T>
std::string byLibrary(T v) {
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

template <typename T>
std::vector<T> edgeValues() {
    using L = std::numeric_limits<T>;
    std::vector<T> out = {T(0), -T(0), T(1), T(0.1), T(1) / 3, L::max(), L::lowest(), L::min(), L::denorm_min(),
                          L::epsilon(), T(100), T(1e4), T(1e-4), T(1e-5), T(123456.7), T(1e9), T(3e10), T(1e15),
                          T(1e16), T(1e17), T(1e21), T(1e22), T(1e23), T(9007199254740993.0), T(16777217.0),
                          T(123456789012345680000.0), T(58.333333333333336), T(4.062208111405373)};
    // Powers of two, where the values that read back as one reach further
    // up than down, and their neighbours.
    for (int e = L::min_exponent - L::digits; e < L::max_exponent; e += 7) {
        const T p = std::ldexp(T(1), e);
        out.insert(out.end(), {p, std::nextafter(p, T(0)), std::nextafter(p, L::infinity())});
    }
    // Whole numbers and powers of ten about where fixed and scientific
    // writing are the same length.
    for (int k = 0; k <= 30; ++k) {
        const T p = std::pow(T(10), T(k));
        out.insert(out.end(), {p, p * T(1.5), p + T(1), std::nextafter(p, T(0)), T(1) / p});
    }
    return out;
}

template <typename T, typename Bits>
void expectSameTextAsLibrary(std::uint64_t seed) {
    std::vector<T> values = edgeValues<T>();
    std::mt19937_64 random(seed);
    for (int k = 0; k < 40000; ++k) {
        const T v = std::bit_cast<T>(static_cast<Bits>(random()));
        if (std::isfinite(v)) values.push_back(v);
    }
    // Short decimals, as people type them and as the notes hold them.
    for (int k = 0; k < 20000; ++k) {
        const double m = static_cast<double>(random() % 100000) / 100.0;
        values.push_back(static_cast<T>(m * std::pow(10.0, static_cast<int>(random() % 40) - 20)));
    }
    int wrong = 0;
    for (const T v : values) {
        if (shortestTextByPrintf(v) == byLibrary(v)) continue;
        ADD_FAILURE() << byLibrary(v) << " written as " << shortestTextByPrintf(v);
        if (++wrong == 10) return;
    }
}

TEST(DecimalText, ShortestTextIsTheLibrarysForDoubles) { expectSameTextAsLibrary<double, std::uint64_t>(1); }
TEST(DecimalText, ShortestTextIsTheLibrarysForSingles) { expectSameTextAsLibrary<float, std::uint32_t>(2); }

TEST(DecimalText, ReadsWhatTheLibraryReadsAndRefusesTheRest) {
    const char* texts[] = {"3", "-0.5", "1e9", "1E9", "1e+9", "1e-9", ".5", "5.", "-.5", "0", "-0", "007",
                           "123456789012345678901234567890", "4.9e-324", "2.4703282292062328e-324", "1e-400",
                           "1e400", "-1e400", "1.7976931348623157e308", "1.7976931348623159e308",
                           "0.1000000000000000055511151231257827", "",
                           // Not whole numbers of this grammar.
                           "+1", " 1", "1 ", "0x10", "1e", "1e+", ".", "-", "--1", "1..2", "1e5.5", "abc", "1,5"};
    for (const char* t : texts) {
        const std::string_view text(t);
        double expected = 0;
        const auto res = std::from_chars(text.data(), text.data() + text.size(), expected);
        const bool libraryReads = !text.empty() && res.ec == std::errc() && res.ptr == text.data() + text.size();
        double got = 0;
        const bool reads = readDecimalByStrtod(text, got);
        EXPECT_EQ(reads, libraryReads) << "'" << t << "'";
        if (reads && libraryReads) {
            EXPECT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(expected)) << t;
        }
    }
}

}  // namespace
}  // namespace gc
