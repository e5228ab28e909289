#pragma once
// What a request asks for, checked before any work is done: the route, the
// name and the scale, or the sentence that says what is wrong with them.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "output/image_format.h"

namespace gc::web {

// Each route that answers with something made from a name.
enum class Product { Page, Png, Bmp, Webp, Info };

struct ProductInfo {
    Product product;
    const char* path;
    const char* extension;             // for the ETag and the download name
    std::optional<ImageFormat> image;  // for a card: its format, which gives its type
    const char* textType;              // otherwise
    bool nameRequired;
    bool scaled;  // whether scale= is accepted
};

// The table of routes; nullptr for a path that is none of them.
const char* mimeType(const ProductInfo& product);
const ProductInfo* productForPath(std::string_view path);
const ProductInfo& productInfo(Product product);

inline constexpr int maxWebScale = 4;

struct CardQuery {
    Product product = Product::Page;
    std::optional<std::string> name;  // only the page may be asked for without one
    int scale = 1;
    // A greeting of one's own, nullopt for the default. On the page an empty
    // one is the default too: its form always sends the field.
    std::optional<std::string> greeting;
};

// The decoded query parameters, in the order they came.
using QueryParams = std::vector<std::pair<std::string, std::string>>;

// Why a query is refused: the text of a 400 answer.
struct Refusal {
    std::string message;
    bool badName = false;      // the name breaks the name rules (the page says so under its field)
    bool badGreeting = false;  // the greeting cannot be a caption (likewise under its field)
};

// The parameters of a query string ("name=ana+novak&scale=2"), '+' and
// %XX decoded: a value is everything after the first '=' ("name=ana=bob"
// is the name "ana=bob"); a malformed %XX is kept as it is.
QueryParams decodeQuery(std::string_view query);
// A path's %XX decoded.
std::string percentDecode(std::string_view text, bool plusIsSpace = false);

std::variant<CardQuery, Refusal> parseQuery(Product product, const QueryParams& params);

// A strong entity tag made of everything that decides the bytes of the
// answer: what it is, the program's version, the scale, the name and the
// greeting. Names hold only a-z and spaces, so writing a space as '_' keeps
// tags distinct; a greeting, which may hold anything, is there as a hash.
std::string entityTag(const CardQuery& q);

// Whether an If-None-Match header value names this tag ("*" and weak tags
// count, as for any GET).
bool ifNoneMatchHits(std::string_view header, std::string_view tag);

}  // namespace gc::web
