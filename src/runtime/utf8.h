#pragma once
// Decoding UTF-8 strictly, and showing any text safely in a message.
#include "runtime/problem.h"
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gc {

inline constexpr char32_t replacementCharacter = 0xFFFD;

// The code points of a text. Every ill-formed sequence (a stray or missing
// continuation byte, an overlong form, a surrogate, a value past U+10FFFF, a
// byte that can never start a character) becomes one U+FFFD per byte it
// spans, so nothing ill-formed can pass for an ordinary character.
std::vector<char32_t> decodeUtf8(std::string_view utf8);

bool isValidUtf8(std::string_view text);

// "not valid UTF-8 (byte 0xFF at position 4)": the first byte that is not part
// of well-formed UTF-8 and its position in characters; nullopt for a valid
// text. A message names the byte the user typed, not a character in its place.
Problem utf8Problem(std::string_view text);

// "U+001B": how a character that cannot be shown as itself is written in
// messages.
std::string codePointText(char32_t c);

// The text with every control character (C0, DEL, C1) written as <U+XXXX> and
// every byte that is not part of well-formed UTF-8 as \xNN (file names may
// hold any bytes), so that echoing what a user typed can never move the
// cursor or play an escape sequence on a terminal.
std::string printableText(std::string_view text);

}  // namespace gc
