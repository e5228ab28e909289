#pragma once
// UTF-8, as the card keeps its texts, and UTF-16, as Windows takes them.
#include <string>
#include <string_view>

namespace gc::windows {

std::wstring wide(std::string_view utf8);
std::string utf8(std::wstring_view text);

}  // namespace gc::windows
