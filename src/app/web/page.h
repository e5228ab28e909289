#pragma once
// The page, its styles and its script, compiled into the program.
#include <optional>
#include <string>
#include <string_view>

namespace gc::web {

struct PageContent {
    std::optional<std::string> name;  // the name in the field (its card is shown when there is no problem)
    std::string problem;              // what is wrong with the name, shown under the field
    std::optional<std::string> greeting;  // one's own, nullopt for the default
};

std::string pageHtml(const PageContent& content);

// A file served as it is: "/style.css", "/page.js".
struct Asset {
    std::string bytes;
    const char* mimeType;
};
const Asset* assetForPath(std::string_view path);

std::string htmlEscape(std::string_view text);

}  // namespace gc::web
