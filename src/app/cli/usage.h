#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace gc::cli {

// What --help prints: every verb and option.
std::string usageText();
// What VERB --help prints: that verb's part; nullopt for no such verb.
std::optional<std::string> verbUsageText(std::string_view verb);

}  // namespace gc::cli
