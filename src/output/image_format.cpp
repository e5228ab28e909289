/*
 * A fixed table of formats gives each format's extension, MIME type, whether it keeps notes and
 * whether it is animated. Lookups by enum, extension or path and the message text listing the
 * choices are all read from that table.
 */
#include "output/image_format.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace gc {

namespace {

// A 32-bit RGB picture is written as a 24-bit Windows bitmap. A WebP card is
// the animation of its painting; a single picture in it is a lossless still.
constexpr ImageFormatInfo table[] = {
    {ImageFormat::Bmp, "bmp", "image/bmp", false, false},
    {ImageFormat::Png, "png", "image/png", true, false},
    {ImageFormat::Webp, "webp", "image/webp", false, true},
};

bool sameLetters(std::string_view a, std::string_view b) {
    // The four-iterator std::equal returns false when the lengths differ, and lowering through
    // unsigned char keeps negative chars valid for std::tolower.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

}  // namespace

std::span<const ImageFormatInfo> imageFormats() { return table; }

const ImageFormatInfo& formatInfo(ImageFormat format) {
    // The found row is dereferenced without a check, so every ImageFormat value needs a row in the
    // table.
    return *std::find_if(std::begin(table), std::end(table), [format](const auto& f) { return f.format == format; });
}

std::optional<ImageFormat> formatForExtension(std::string_view extension) {
    for (const ImageFormatInfo& f : table)
        if (sameLetters(extension, f.extension)) return f.format;
    return std::nullopt;
}

std::optional<ImageFormat> formatForPath(std::string_view path) {
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    // The dot must come after the last '/', so "v1.2/card" has no format; "card.PNG" yields Png,
    // and "card." yields an empty extension that matches nothing.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return std::nullopt;
    return formatForExtension(path.substr(dot + 1));
}

std::string formatChoices(const char* prefix, bool stillsOnly) {
    std::vector<const char*> names;
    for (const ImageFormatInfo& f : table)
        if (!stillsOnly || !f.animated) names.push_back(f.extension);
    std::string out;
    for (std::size_t k = 0; k < names.size(); ++k)
        out += (k == 0 ? "" : k + 1 == names.size() ? " or " : ", ") + std::string(prefix) + names[k];
    return out;
}

}  // namespace gc
