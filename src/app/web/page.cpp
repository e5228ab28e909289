/*
 * Fills the page template's {{key}} placeholders, and builds once, on first use, the list of
 * assets that the page, the service and greetcard-page-files share. Each asset is made from bytes
 * compiled into the program and gets an address with a Sha256 hex digest of its bytes in it, plus
 * a gzip copy unless it is a picture. The manifest and the service worker are made from that list
 * while it is being filled, so they must be added after the entries they name. Because pageHtml
 * reads asset addresses through assetForPath, the first page rendered also builds every asset.
 */
#include "app/web/page.h"

#include <libdeflate.h>

#include <array>
#include <cctype>
#include <memory>
#include <stdexcept>
#include <utility>

#include "app/animation.h"
#include "app/card_order.h"
#include "output/greeting.h"
#include "runtime/sha256.h"

// The page's files, compiled in from app/web/page by cmake/embed_file.cmake,
// its icons painted by greetcard-icon, and the module from the WebAssembly
// build when there was one.
namespace gc {
extern const unsigned char webIndexHtml[], webStyleCss[], webPageJs[], webPainterJs[], webServiceWorkerJs[],
    webIcon32[], webIcon180[], webIcon192[], webIcon512[];
extern const std::size_t webIndexHtml_size, webStyleCss_size, webPageJs_size, webPainterJs_size,
    webServiceWorkerJs_size, webIcon32_size, webIcon180_size, webIcon192_size, webIcon512_size;
#ifdef GC_PAGE_MODULE
extern const unsigned char webModuleJs[], webModuleWasmGz[];
extern const std::size_t webModuleJs_size, webModuleWasmGz_size;
#endif
}  // namespace gc

namespace gc::web {

namespace {

// The size is passed explicitly, so embedded zero bytes are kept rather than ending the string.
std::string resource(const unsigned char* bytes, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(bytes), size);
}

// Copied once on first call and kept for the program's life; the initialisation of a
// function-local static runs once even with several threads.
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
        // The c < 0x80 test keeps each byte of a multibyte UTF-8 character escaped, whatever the
        // locale calls a letter: "é" becomes "%C3%A9".
        if (std::isalnum(c) && c < 0x80) {
            out += ch;
        } else if (ch == '-' || ch == '.' || ch == '_' || ch == '~') {
            out += ch;
        } else if (ch == ' ') {
            out += '+';
        } else {
            // High nibble, then low nibble: '&' (0x26) becomes "%26".
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Searching resumes after the text just inserted, so a replacement that itself contains `from` is
// not replaced again.
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The name always comes first and the greeting only when one is given, so one card always gets one
// query string; decodeQuery turns '+' back into a space.
std::string queryFor(const std::string& name, const std::optional<std::string>& greeting) {
    std::string q = "name=" + formEncoded(name);
    if (greeting) q += "&greeting=" + formEncoded(*greeting);
    return q;
}

}  // namespace

// Each of & < > " ' becomes its entity and every other byte, UTF-8 included, is copied as it is;
// reserve is only a lower bound, because entities lengthen the text.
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

namespace {

// The result is dereferenced without a check: the plain name must be in the asset list, and the
// module's names only when pageHasModule() is true, which is the only case in which pageHtml asks
// for them.
const std::string& addressOf(const char* plain) { return assetForPath(plain)->address; }

// The link previews of chat programs and social sites: they read these tags
// and fetch the picture, which must be named by its absolute address.
std::string previewTags(const std::string& base, const std::string& title, const std::string& description,
                        const std::string& q, const std::string& alt) {
    // q has no scale, so the picture the preview fetches is the one at the default scale.
    const std::pair<const char*, std::string> tags[] = {
        {"og:type", "website"},
        {"og:title", title},
        {"og:description", description},
        {"og:url", base + "/?" + q},
        {"og:image", base + "/card.png?" + q},
        {"og:image:type", "image/png"},
        {"og:image:width", "700"},
        {"og:image:height", "525"},
        {"og:image:alt", alt},
    };
    std::string out;
    for (const auto& [property, value] : tags)
        out += "<meta property=\"" + std::string(property) + "\" content=\"" + htmlEscape(value) + "\">\n";
    // This tag uses name= rather than property=, so it is written outside the loop.
    out += "<meta name=\"twitter:card\" content=\"summary_large_image\">\n";
    return out;
}

}  // namespace

// Three cases: no name shows the example's card with an example status; a name with no problem
// shows its own card and greeting; a name or greeting with a problem hides the card and drops the
// preview, but the fields keep what was typed.
std::string pageHtml(const PageContent& content) {
    const bool nameShown = content.name && content.problem.empty() && content.greetingProblem.empty();
    const bool showCard = !content.name || nameShown;
    // An empty page shows what a name gives: the example's card.
    const std::string name = content.name.value_or("");
    // When the typed name is not shown, the example is pictured without any greeting.
    const std::string pictured = nameShown ? name : exampleName;
    const std::optional<std::string> greeting = nameShown ? content.greeting : std::nullopt;
    const std::string q = queryFor(pictured, greeting);
    const std::string title =
        nameShown ? (name.empty() ? "A New Year card" : "A New Year card for " + name) : "A New Year card";
    const std::string description =
        nameShown ? "The New Year card painted from the name \"" + name + "\": every name gives a picture of its own."
                  : "A New Year card painted from your name: every name gives a picture of its own.";
    const std::string alt = captionText(pictured, greeting);
    const std::pair<std::string, std::string> fields[] = {
        {"{{title}}", htmlEscape(title)},
        {"{{description}}", htmlEscape(description)},
        {"{{preview}}", content.publicBase.empty() || !showCard
                            ? std::string()
                            : previewTags(content.publicBase, title, description, q, alt)},
        {"{{defaultGreeting}}", htmlEscape(defaultGreeting())},
        {"{{paintingMs}}", std::to_string(defaultAnimationSeconds * 1000)},
        {"{{painterAddress}}", pageHasModule() ? addressOf("/painter.js") : ""},
        {"{{moduleAddress}}", pageHasModule() ? addressOf("/greetcard-page.js") : ""},
        {"{{wasmAddress}}", pageHasModule() ? addressOf("/greetcard-page.wasm") : ""},
        {"{{example}}", htmlEscape(exampleName)},
        {"{{icon32}}", addressOf("/icon-32.png")},
        {"{{icon180}}", addressOf("/icon-180.png")},
        {"{{manifest}}", addressOf("/manifest.webmanifest")},
        {"{{name}}", htmlEscape(name)},
        {"{{greeting}}", htmlEscape(content.greeting.value_or(""))},
        {"{{invalid}}", content.problem.empty() ? "" : " aria-invalid=\"true\""},
        {"{{problem}}", htmlEscape(content.problem)},
        {"{{greetingInvalid}}", content.greetingProblem.empty() ? "" : " aria-invalid=\"true\""},
        {"{{greetingProblem}}", htmlEscape(content.greetingProblem)},
        {"{{hidden}}", showCard ? "" : " hidden"},
        {"{{status}}", nameShown ? "" : htmlEscape("an example: the card for \"" + pictured + "\"")},
        {"{{png}}", showCard ? htmlEscape("/card.png?" + q) : ""},
        {"{{bmp}}", showCard ? htmlEscape("/card.bmp?" + q) : ""},
        {"{{alt}}", showCard ? htmlEscape(alt) : ""},
        {"{{pngFile}}", htmlEscape(cardFileName(pictured, "png"))},
        {"{{bmpFile}}", htmlEscape(cardFileName(pictured, "bmp"))},
        {"{{styleAddress}}", addressOf("/style.css")},
        {"{{scriptAddress}}", addressOf("/page.js")},
    };
    // The keys are replaced in the order of the array, each pass moving the text rather than
    // copying it.
    std::string html = pageTemplate();
    for (const auto& [key, value] : fields) html = replaceAll(std::move(html), key, value);
    return html;
}

namespace {

// Everything except image/ types is compressed, the wasm module and the manifest included.
bool compressible(std::string_view mimeType) { return mimeType.substr(0, 6) != "image/"; }

// gzip at libdeflate's best (level 12, some 5 % smaller than zlib's 9): the
// assets are compressed once, when first asked for, and the module is most
// of what a first visit transfers.
std::string gzipped(std::string_view bytes) {
    const std::unique_ptr<libdeflate_compressor, void (*)(libdeflate_compressor*)> packer(
        libdeflate_alloc_compressor(12), libdeflate_free_compressor);
    // A failed allocation yields an empty string, which reads as no compressed copy, just as for
    // pictures.
    if (!packer) return {};
    // The buffer is sized to libdeflate's bound, so the data always fits and the returned count is
    // the compressed length.
    std::string out(libdeflate_gzip_compress_bound(packer.get(), bytes.size()), '\0');
    out.resize(libdeflate_gzip_compress(packer.get(), bytes.data(), bytes.size(), out.data(), out.size()));
    return out;
}

#ifdef GC_PAGE_MODULE
// The bytes of a gzip file (the module, compressed at build time).
std::string gunzipped(const unsigned char* data, std::size_t size) {
    // A gzip file has at least a 10-byte header and an 8-byte trailer.
    if (size < 18) throw std::logic_error("not a gzip file");
    // The trailer's last four bytes: the size unpacked (below 4 GiB), little-endian.
    const std::size_t unpacked =
        data[size - 4] | data[size - 3] << 8 | data[size - 2] << 16 | static_cast<std::size_t>(data[size - 1]) << 24;
    std::string out(unpacked, '\0');
    const std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor*)> unpacker(
        libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
    // With no place to return the length, libdeflate succeeds only when the output exactly fills
    // the buffer, so a trailer whose size is wrong also throws.
    if (!unpacker ||
        libdeflate_gzip_decompress(unpacker.get(), data, size, out.data(), out.size(), nullptr) != LIBDEFLATE_SUCCESS)
        throw std::logic_error("the module compiled in cannot be unpacked");
    return out;
}
#endif

// "/style.css" becomes "/style.HASH.css". Bytes are hashed and compressed before being moved into
// the Asset.
Asset asset(std::string bytes, const std::string& stem, const std::string& extension, const char* mimeType) {
    Sha256 digest;
    digest.add(bytes);
    const std::string hash = digest.finishHex(12);
    std::string gzip = compressible(mimeType) ? gzipped(bytes) : std::string();
    return {std::move(bytes), mimeType, "/" + stem + '.' + hash + '.' + extension, std::move(gzip)};
}

using AssetList = std::vector<std::pair<std::string, Asset>>;

void add(AssetList& list, std::string plain, std::string bytes, const char* mimeType) {
    // plain must begin with '/' and contain a dot: for "/icon-32.png" the dot is at 8, the stem is
    // "icon-32" and the extension is "png".
    const std::size_t dot = plain.rfind('.');
    Asset a = asset(std::move(bytes), plain.substr(1, dot - 1), plain.substr(dot + 1), mimeType);
    list.emplace_back(std::move(plain), std::move(a));
}

// Only entries already added are searched, so the manifest must come after the 192 and 512 icons,
// or it throws.
std::string iconEntry(const AssetList& list, const char* plain, int size) {
    for (const auto& [p, a] : list)
        if (p == plain)
            return "{\"src\": \"" + a.address + "\", \"sizes\": \"" + std::to_string(size) + 'x' +
                   std::to_string(size) + "\", \"type\": \"image/png\"}";
    throw std::logic_error("no icon");
}

// What a home screen needs of the page.
std::string manifest(const AssetList& list) {
    return "{\n  \"name\": \"New Year card\",\n  \"short_name\": \"greetcard\",\n"
           "  \"description\": \"A New Year card painted from your name\",\n"
           "  \"start_url\": \"/\",\n  \"scope\": \"/\",\n  \"display\": \"standalone\",\n"
           "  \"background_color\": \"#101018\",\n  \"theme_color\": \"#101018\",\n  \"icons\": [\n    " +
           iconEntry(list, "/icon-192.png", 192) + ",\n    " + iconEntry(list, "/icon-512.png", 512) + "\n  ]\n}\n";
}

// The service worker keeps the page and every asset named by its content,
// so that the page opened once paints cards without the service. Its own
// bytes name them, so a new version is a new worker.
std::string serviceWorker(const AssetList& list) {
    // The page itself is listed under "/", its only address.
    std::string files = "  '/',\n";
    // The home-screen icons are the browser's to fetch when it needs them:
    // a visit that never installs the page does not pay for them.
    const auto homeScreen = [](const std::string& plain) {
        return plain == "/icon-180.png" || plain == "/icon-192.png" || plain == "/icon-512.png";
    };
    // Files are listed in the order the assets were added. sw.js is not listed, since it is not in
    // the list yet when this runs.
    for (const auto& [plain, a] : list)
        if (!homeScreen(plain)) files += "  '" + a.address + "',\n";
    std::string version;
    {
        // The version is derived from the address list, so changing any listed asset's bytes
        // changes its address, the version and so the worker's own bytes.
        Sha256 digest;
        digest.add(files);
        version = digest.finishHex(12);
    }
    std::string text = resource(webServiceWorkerJs, webServiceWorkerJs_size);
    text = replaceAll(std::move(text), "/*{{files}}*/", files);
    return replaceAll(std::move(text), "{{version}}", version);
}

const AssetList& assets() {
    // Built once, on first use; the order matters, since the manifest and the worker read the
    // entries added before them.
    static const AssetList all = [] {
        AssetList list;
        add(list, "/style.css", resource(webStyleCss, webStyleCss_size), "text/css; charset=utf-8");
        add(list, "/page.js", resource(webPageJs, webPageJs_size), "text/javascript; charset=utf-8");
        add(list, "/painter.js", resource(webPainterJs, webPainterJs_size), "text/javascript; charset=utf-8");
#ifdef GC_PAGE_MODULE
        add(list, "/greetcard-page.js", resource(webModuleJs, webModuleJs_size), "text/javascript; charset=utf-8");
        add(list, "/greetcard-page.wasm", gunzipped(webModuleWasmGz, webModuleWasmGz_size), "application/wasm");
#endif
        add(list, "/icon-32.png", resource(webIcon32, webIcon32_size), "image/png");
        add(list, "/icon-180.png", resource(webIcon180, webIcon180_size), "image/png");
        add(list, "/icon-192.png", resource(webIcon192, webIcon192_size), "image/png");
        add(list, "/icon-512.png", resource(webIcon512, webIcon512_size), "image/png");
        add(list, "/manifest.webmanifest", manifest(list), "application/manifest+json");
        std::string worker = serviceWorker(list);
        // The worker's address is its plain name, so it never counts as versioned; it is gzipped
        // without the compressible test because its type is text.
        Asset sw{worker, "text/javascript; charset=utf-8", "/sw.js", gzipped(worker)};
        list.emplace_back("/sw.js", std::move(sw));
        return list;
    }();
    return all;
}

}  // namespace

const std::vector<std::pair<std::string, Asset>>& allAssets() { return assets(); }

bool pageHasModule() {
#ifdef GC_PAGE_MODULE
    return true;
#else
    return false;
#endif
}

// Matches either the content address or the plain name. versioned is set only on a match and is
// true only for the content address when it differs from the plain name, so "/sw.js" always gives
// false; any other path gives nullptr.
const Asset* assetForPath(std::string_view path, bool* versioned) {
    for (const auto& [plain, asset] : assets()) {
        if (path == asset.address || path == plain) {
            // The service worker is looked for again at its one address.
            if (versioned) *versioned = path == asset.address && asset.address != plain;
            return &asset;
        }
    }
    return nullptr;
}

}  // namespace gc::web
