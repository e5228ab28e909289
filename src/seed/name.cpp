/*
 * Checks a name and derives a seed from it. examine fills `kode` from index 1 with one code per
 * character and decides acceptance; seedOf folds those codes and the length into the seed. askname
 * repeats the dialog until a name is accepted, then stores the name, its length and the seed in
 * the state and reseeds the generator. nameProblem applies the same rules but reports the first
 * failure as a message.
 */
#include "seed/name.h"

#include "runtime/generator.h"
#include "runtime/utf8.h"

namespace gc {

std::vector<char32_t> nameCharacters(std::string_view s) { return decodeUtf8(s); }

std::int16_t characterCode(char32_t c) { return c < 0x80 ? static_cast<std::int16_t>(c) : 63; }

namespace {

// Non-ASCII characters get code 63 and so fail here like any other symbol.
bool passes(char32_t c, std::int16_t code) { return c == U' ' || (code >= 97 && code <= 122); }

// The dialog loop's examination of one attempt: writes kode(1..L) for every
// position (also after a bad one) and says whether the name is accepted.
struct Examined {
    std::int32_t length;
    bool accepted;
};

Examined examine(std::string_view name, std::array<std::int16_t, PictureState::kodeLast + 1>& kode) {
    const auto chars = nameCharacters(name);
    const auto length = static_cast<std::int32_t>(chars.size());
    // A name that is too long writes nothing, so `kode` keeps the previous attempt's codes.
    if (length > maxNameLength) return {length, false};
    bool rejected = false;
    for (std::int32_t p = 1; p <= length; ++p) {
        const char32_t c = chars[static_cast<std::size_t>(p - 1)];
        kode[static_cast<std::size_t>(p)] = characterCode(c);
        // The loop does not stop at a bad character, so `kode` ends up holding every position of
        // the attempt.
        if (!passes(c, kode[static_cast<std::size_t>(p)])) rejected = true;
    }
    return {length, !rejected};
}

std::int32_t seedOf(const std::array<std::int16_t, PictureState::kodeLast + 1>& kode, std::int32_t length) {
    std::int32_t sum = 0;
    // Each step adds the code plus the length, giving S + L*L. For "ab": (0+97+2)=99, then
    // 99+98+2=199, so the seed is 234567+199*2=234965.
    for (std::int32_t p = 1; p <= length; ++p) sum = (sum + kode[static_cast<std::size_t>(p)]) + length;
    return baseSeed + sum * length;
}

std::string describe(char32_t c) {
    if (c >= 0x20 && c < 0x7F) return std::string("'") + static_cast<char>(c) + "'";
    return codePointText(c);
}

}  // namespace

Problem nameProblem(std::string_view name) {
    const auto chars = nameCharacters(name);
    if (chars.size() > static_cast<std::size_t>(maxNameLength))
        return "the name has " + std::to_string(chars.size()) + " characters; at most " +
               std::to_string(maxNameLength) + " are allowed";
    // The length is checked first, so an overlong name reports its length even when it also holds
    // bad bytes. Bad bytes come before the character check, so the message names the byte itself
    // rather than U+FFFD.
    if (const auto problem = utf8Problem(name)) return "the name is " + *problem;
    for (std::size_t p = 0; p < chars.size(); ++p) {
        if (!passes(chars[p], characterCode(chars[p])))
            return "the name has " + describe(chars[p]) + " at position " + std::to_string(p + 1) +
                   "; only lowercase letters a-z and spaces are allowed";
    }
    return std::nullopt;
}

std::int32_t nameSeed(std::string_view name) {
    std::array<std::int16_t, PictureState::kodeLast + 1> kode{};
    const auto e = examine(name, kode);
    return seedOf(kode, e.length);
}

void askname(PictureState& s, NameDialog& dialog, Generator& gen) {
    Examined e{};
    do {
        // A cancelled dialog returns an empty text, which has length 0 and nothing to reject; the
        // loop then ends with seed 234567.
        s.t = dialog.ask(s.t1 + '\r' + s.t2);
        e = examine(s.t, s.kode);
        s.dolz = Value::i32(e.length);
    } while (!e.accepted);
    const std::int32_t seed = seedOf(s.kode, e.length);
    s.seed = Value::i32(seed);
    // The generator is restarted before it is reseeded.
    gen.restart();
    gen.reseed(static_cast<std::uint32_t>(seed));
}

}  // namespace gc
