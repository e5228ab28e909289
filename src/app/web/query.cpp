/*
 * Turns a route and its query string into a checked CardQuery or a Refusal before any painting.
 * The products table holds each route's path, extension, image format or text type, and whether it
 * needs a name and accepts scale. decodeQuery splits and decodes the string, parseQuery checks
 * each parameter in order, and entityTag and ifNoneMatchHits let a repeated GET be answered
 * without repainting.
 */
#include "app/web/query.h"

#include <algorithm>
#include <charconv>
#include <iterator>

#include "app/version.h"
#include "output/caption_width.h"
#include "output/greeting.h"
#include "runtime/sha256.h"
#include "runtime/utf8.h"
#include "seed/name.h"

namespace gc::web {

namespace {

// productInfo relies on every Product value having a row here.
constexpr ProductInfo products[] = {
    {Product::Page, "/", "html", std::nullopt, "text/html; charset=utf-8", false, false},
    {Product::Png, "/card.png", "png", ImageFormat::Png, nullptr, true, true},
    {Product::Bmp, "/card.bmp", "bmp", ImageFormat::Bmp, nullptr, true, false},
    {Product::Webp, "/card.webp", "webp", ImageFormat::Webp, nullptr, true, false},
    {Product::Info, "/info.json", "json", std::nullopt, "application/json", true, false},
};

// Removes spaces and tabs only, the whitespace allowed around list items in a header.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

}  // namespace

std::string percentDecode(std::string_view text, bool plusIsSpace) {
    const auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(text.size());
    for (std::size_t k = 0; k < text.size(); ++k) {
        const char c = text[k];
        // An incomplete or non-hex escape such as "%4" or "%zz" is copied as it is. A '+' decoded
        // from "%2B" stays '+', since only a raw '+' becomes a space.
        if (c == '%' && k + 2 < text.size() && hex(text[k + 1]) >= 0 && hex(text[k + 2]) >= 0) {
            out += static_cast<char>(hex(text[k + 1]) * 16 + hex(text[k + 2]));
            k += 2;
        } else {
            out += plusIsSpace && c == '+' ? ' ' : c;
        }
    }
    return out;
}

QueryParams decodeQuery(std::string_view query) {
    QueryParams params;
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view item = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
        // Empty items from "&&" or a trailing '&' are skipped, and a key without '=' gets an empty
        // value: "name=ana+novak&&scale" gives ("name", "ana novak") and ("scale", "").
        if (item.empty()) continue;
        const std::size_t eq = item.find('=');
        params.emplace_back(percentDecode(item.substr(0, eq), true),
                            eq == std::string_view::npos ? std::string() : percentDecode(item.substr(eq + 1), true));
    }
    return params;
}

const ProductInfo* productForPath(std::string_view path) {
    const auto it =
        std::find_if(std::begin(products), std::end(products), [path](const ProductInfo& p) { return path == p.path; });
    return it == std::end(products) ? nullptr : &*it;
}

const char* mimeType(const ProductInfo& product) {
    return product.image ? formatInfo(*product.image).mimeType : product.textType;
}

// Dereferenced without a check, which holds because each enum value has a row.
const ProductInfo& productInfo(Product product) {
    return *std::find_if(std::begin(products), std::end(products),
                         [product](const ProductInfo& p) { return p.product == product; });
}

std::variant<CardQuery, Refusal> parseQuery(Product product, const QueryParams& params) {
    const ProductInfo& info = productInfo(product);
    CardQuery q;
    q.product = product;
    bool scaleSeen = false;
    for (const auto& [key, value] : params) {
        if (key == "name") {
            if (q.name) return Refusal{"parameter 'name' is given more than once"};
            q.name = value;
        } else if (key == "greeting") {
            if (q.greeting) return Refusal{"parameter 'greeting' is given more than once"};
            // greetingFitProblem runs only when greetingProblem finds nothing; either result
            // refuses with badGreeting set.
            if (auto problem = greetingProblem(value); problem || (problem = greetingFitProblem(value)))
                return Refusal{"bad greeting: " + *problem, false, true};
            q.greeting = value;
        } else if (key == "scale" && info.scaled) {
            if (scaleSeen) return Refusal{"parameter 'scale' is given more than once"};
            scaleSeen = true;
            int n = 0;
            const char* end = value.data() + value.size();
            const auto r = std::from_chars(value.data(), end, n);
            // from_chars accepts "05" as 5, takes "-1" only to fail n < 1, and rejects "+2"; r.ptr
            // != end rejects trailing text such as "2x".
            if (value.empty() || r.ec != std::errc() || r.ptr != end || n < 1 || n > maxWebScale)
                return Refusal{"parameter 'scale' needs a whole number from 1 to " + std::to_string(maxWebScale) +
                               ", got '" + printableText(value.substr(0, 20)) + "'"};
            q.scale = n;
        } else {
            // Only the start of a long key, its control characters shown as
            // such: the answer is small and safe to print.
            return Refusal{"unknown parameter '" + printableText(key.substr(0, 40)) + "' for " + info.path};
        }
    }
    // The name is checked after the loop, so a duplicate or unknown parameter is reported before
    // any problem with the name.
    if (!q.name && info.nameRequired) return Refusal{"missing parameter 'name'"};
    if (q.name)
        if (const auto problem = nameProblem(*q.name)) return Refusal{"bad name: " + *problem, true};
    // On the page only, an empty greeting means the default.
    if (product == Product::Page && q.greeting && q.greeting->empty()) q.greeting.reset();
    return q;
}

std::string entityTag(const CardQuery& q) {
    // "x" stands for no name, which cannot clash with the "n-" prefix: a PNG at scale 2 for "ana
    // novak" gives "png-VERSION-s2-n-ana_novak" in quotes.
    std::string name = q.name ? "n-" + *q.name : "x";
    std::replace(name.begin(), name.end(), ' ', '_');
    std::string greeting;
    if (q.greeting) {
        Sha256 hash;
        hash.add(*q.greeting);
        greeting = "-g-" + hash.finishHex(32);
    }
    return '"' + std::string(productInfo(q.product).extension) + '-' + version + "-s" + std::to_string(q.scale) + '-' +
           name + greeting + '"';
}

// Items are split on commas and trimmed. "*" matches any tag, and a "W/" prefix is dropped, so
// weak tags compare as strong ones.
bool ifNoneMatchHits(std::string_view header, std::string_view tag) {
    while (!header.empty()) {
        const std::size_t comma = header.find(',');
        std::string_view item = trim(header.substr(0, comma));
        header = comma == std::string_view::npos ? std::string_view{} : header.substr(comma + 1);
        if (item == "*") return true;
        if (item.substr(0, 2) == "W/") item.remove_prefix(2);
        if (item == tag) return true;
    }
    return false;
}

}  // namespace gc::web
