#include "app/web/page.h"

#include <array>
#include <cctype>
#include <stdexcept>
#include <utility>

#include "app/animation.h"
#include "app/card_order.h"
#include "output/greeting.h"
#include "runtime/sha256.h"

// The page's files, compiled in from app/web/page by cmake/embed_file.cmake.
namespace gc {
extern const unsigned char webIndexHtml[], webStyleCss[], webPageJs[];
extern const std::size_t webIndexHtml_size, webStyleCss_size, webPageJs_size;
}  // namespace gc

namespace gc::web {

namespace {

std::string resource(const unsigned char* bytes, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(bytes), size);
}

const std::string& pageTemplate() {
    static const std::string text = resource(webIndexHtml, webIndexHtml_size);
    return text;
}

// A query value as forms send it: a space as '+', every byte but letters,
// digits and "-._~" as %XX.
std::string formEncoded(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) && c < 0x80) {
            out += ch;
        } else if (ch == '-' || ch == '.' || ch == '_' || ch == '~') {
            out += ch;
        } else if (ch == ' ') {
            out += '+';
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::string queryFor(const std::string& name, const std::optional<std::string>& greeting) {
    std::string q = "name=" + formEncoded(name);
    if (greeting) q += "&greeting=" + formEncoded(*greeting);
    return q;
}

}  // namespace

std::string htmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string pageHtml(const PageContent& content) {
    const bool showCard = content.name && content.problem.empty() && content.greetingProblem.empty();
    const std::string name = content.name.value_or("");
    const std::string q = queryFor(name, content.greeting);
    const std::pair<std::string, std::string> fields[] = {
        {"{{title}}",
         showCard ? htmlEscape(name.empty() ? "A New Year card" : "A New Year card for " + name) : "A New Year card"},
        {"{{defaultGreeting}}", htmlEscape(defaultGreeting())},
        {"{{paintingMs}}", std::to_string(defaultAnimationSeconds * 1000)},
        {"{{name}}", htmlEscape(name)},
        {"{{greeting}}", htmlEscape(content.greeting.value_or(""))},
        {"{{invalid}}", content.problem.empty() ? "" : " aria-invalid=\"true\""},
        {"{{problem}}", htmlEscape(content.problem)},
        {"{{greetingInvalid}}", content.greetingProblem.empty() ? "" : " aria-invalid=\"true\""},
        {"{{greetingProblem}}", htmlEscape(content.greetingProblem)},
        {"{{hidden}}", showCard ? "" : " hidden"},
        {"{{png}}", showCard ? htmlEscape("/card.png?" + q) : ""},
        {"{{webp}}", showCard ? htmlEscape("/card.webp?" + q) : ""},
        {"{{bmp}}", showCard ? htmlEscape("/card.bmp?" + q) : ""},
        {"{{alt}}", showCard ? htmlEscape(captionText(name, content.greeting)) : ""},
        {"{{pngFile}}", htmlEscape(cardFileName(name, "png"))},
        {"{{bmpFile}}", htmlEscape(cardFileName(name, "bmp"))},
        {"{{styleAddress}}", assetForPath("/style.css")->address},
        {"{{scriptAddress}}", assetForPath("/page.js")->address},
    };
    std::string html = pageTemplate();
    for (const auto& [key, value] : fields) html = replaceAll(std::move(html), key, value);
    return html;
}

namespace {

Asset asset(const unsigned char* data, std::size_t size, const char* stem, const char* extension,
            const char* mimeType) {
    std::string bytes = resource(data, size);
    Sha256 digest;
    digest.add(bytes);
    const std::string hash = digest.finishHex(12);
    return {std::move(bytes), mimeType, std::string("/") + stem + '.' + hash + '.' + extension};
}

const std::array<std::pair<std::string_view, Asset>, 2>& assets() {
    static const std::array<std::pair<std::string_view, Asset>, 2> all{{
        {"/style.css", asset(webStyleCss, webStyleCss_size, "style", "css", "text/css; charset=utf-8")},
        {"/page.js", asset(webPageJs, webPageJs_size, "page", "js", "text/javascript; charset=utf-8")},
    }};
    return all;
}

}  // namespace

const Asset* assetForPath(std::string_view path, bool* versioned) {
    for (const auto& [plain, asset] : assets()) {
        if (path == asset.address || path == plain) {
            if (versioned) *versioned = path == asset.address;
            return &asset;
        }
    }
    return nullptr;
}

}  // namespace gc::web
