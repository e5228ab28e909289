#pragma once
// The page, its styles and its script, compiled into the program.
#include <optional>
#include <string>
#include <string_view>

namespace gc::web {

struct PageContent {
    std::optional<std::string> name;      // the name in the field (its card is shown when there is no problem)
    std::string problem;                  // what is wrong with the name, shown under the field
    std::optional<std::string> greeting;  // one's own, nullopt for the default
    std::string greetingProblem;          // what is wrong with the greeting, shown under its field
};

std::string pageHtml(const PageContent& content);

// A file served as it is, under an address that names its content
// ("/style.0123abcd.css": the same address is the same bytes for good) and,
// for pages from before that, under its plain name ("/style.css").
struct Asset {
    std::string bytes;
    const char* mimeType;
    std::string address;  // the one that names the content
};
// The asset at path; *versioned says whether path was the content's address.
const Asset* assetForPath(std::string_view path, bool* versioned = nullptr);

std::string htmlEscape(std::string_view text);

}  // namespace gc::web
