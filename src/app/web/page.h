#pragma once
// The page, its styles, its script, its module and icons, compiled into the
// program.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gc::web {

struct PageContent {
    std::optional<std::string> name;      // the name in the field (its card is shown when there is no problem)
    std::string problem;                  // what is wrong with the name, shown under the field
    std::optional<std::string> greeting;  // one's own, nullopt for the default
    std::string greetingProblem;          // what is wrong with the greeting, shown under its field
    // Where the page is seen from ("https://cards.example"), for the link
    // previews' absolute addresses; empty for none.
    std::string publicBase;
};

std::string pageHtml(const PageContent& content);

// The name the page shows as an example while none is asked for.
inline constexpr const char* exampleName = "ana novak";

// A file served as it is, under an address that names its content
// ("/style.0123abcd.css": the same address is the same bytes for good) and,
// for pages from before that, under its plain name ("/style.css"). The
// service worker has its plain name alone: a browser looks for a new one
// there.
struct Asset {
    std::string bytes;
    const char* mimeType;
    std::string address;  // the one that names the content
    std::string gzip;     // the bytes compressed, for text and the module; empty for pictures
};
// The asset at path; *versioned says whether path was the content's address.
const Asset* assetForPath(std::string_view path, bool* versioned = nullptr);
// Every asset, with the plain name it is also served under.
const std::vector<std::pair<std::string, Asset>>& allAssets();
// Whether the page has the module to paint cards with (the WebAssembly build
// was there when this program was built).
bool pageHasModule();

std::string htmlEscape(std::string_view text);

}  // namespace gc::web
