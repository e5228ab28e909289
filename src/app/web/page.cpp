#include "app/web/page.h"

#include <QCryptographicHash>
#include <QFile>
#include <QUrlQuery>
#include <array>
#include <stdexcept>
#include <utility>

#include "app/animation.h"
#include "app/cli/name_list.h"
#include "output/greeting.h"

namespace gc::web {

namespace {

std::string resource(const char* path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw std::logic_error(std::string("missing resource ") + path);
    return file.readAll().toStdString();
}

const std::string& pageTemplate() {
    static const std::string text = resource(":/web/index.html");
    return text;
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::string queryFor(const std::string& name, const std::optional<std::string>& greeting) {
    QUrlQuery q;
    q.addQueryItem("name", QString::fromStdString(name));
    if (greeting) q.addQueryItem("greeting", QString::fromStdString(*greeting));
    // A space as '+', as forms send it; every other special character escaped.
    return q.query(QUrl::FullyEncoded).replace("%20", "+").toStdString();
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
    const bool showCard = content.name && content.problem.empty();
    const std::string name = content.name.value_or("");
    const std::string q = queryFor(name, content.greeting);
    const std::pair<std::string, std::string> fields[] = {
        {"{{title}}", showCard ? htmlEscape(name.empty() ? "A New Year card" : "A New Year card for " + name)
                               : "A New Year card"},
        {"{{defaultGreeting}}", htmlEscape(defaultGreeting())},
        {"{{paintingMs}}", std::to_string(defaultAnimationSeconds * 1000)},
        {"{{name}}", htmlEscape(name)},
        {"{{greeting}}", htmlEscape(content.greeting.value_or(""))},
        {"{{invalid}}", content.problem.empty() ? "" : " aria-invalid=\"true\""},
        {"{{problem}}", htmlEscape(content.problem)},
        {"{{hidden}}", showCard ? "" : " hidden"},
        {"{{png}}", showCard ? htmlEscape("/card.png?" + q) : ""},
        {"{{webp}}", showCard ? htmlEscape("/card.webp?" + q) : ""},
        {"{{bmp}}", showCard ? htmlEscape("/card.bmp?" + q) : ""},
        {"{{alt}}", showCard ? htmlEscape(captionText(name, content.greeting)) : ""},
        {"{{pngFile}}", htmlEscape(cli::cardFileName(name, "png"))},
        {"{{bmpFile}}", htmlEscape(cli::cardFileName(name, "bmp"))},
        {"{{styleAddress}}", assetForPath("/style.css")->address},
        {"{{scriptAddress}}", assetForPath("/page.js")->address},
    };
    std::string html = pageTemplate();
    for (const auto& [key, value] : fields) html = replaceAll(std::move(html), key, value);
    return html;
}

namespace {

Asset asset(const char* stem, const char* extension, const char* mimeType) {
    std::string bytes = resource((std::string(":/web/") + stem + '.' + extension).c_str());
    const std::string hash = QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha256)
                                 .toHex()
                                 .left(12)
                                 .toStdString();
    return {std::move(bytes), mimeType, std::string("/") + stem + '.' + hash + '.' + extension};
}

const std::array<std::pair<std::string_view, Asset>, 2>& assets() {
    static const std::array<std::pair<std::string_view, Asset>, 2> all{{
        {"/style.css", asset("style", "css", "text/css; charset=utf-8")},
        {"/page.js", asset("page", "js", "text/javascript; charset=utf-8")},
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
