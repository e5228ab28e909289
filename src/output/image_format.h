#pragma once
// The image formats a card can be written in: one row each, so that a new
// format is one more row and every front end (a file, a save button, an
// answer over the network) picks from the same list.
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace gc {

enum class ImageFormat { Bmp, Png, Webp };

struct ImageFormatInfo {
    ImageFormat format;
    const char* extension;  // lowercase, without the dot
    const char* mimeType;
    bool keepsNotes;  // whether the card's notes go into the file
    bool animated;    // a card in it is the picture pass, frame by frame
};

std::span<const ImageFormatInfo> imageFormats();
const ImageFormatInfo& formatInfo(ImageFormat format);

// By extension without the dot ("png", any case).
std::optional<ImageFormat> formatForExtension(std::string_view extension);
// By the ending of a file name (".bmp", ".png", ".webp", any case).
std::optional<ImageFormat> formatForPath(std::string_view path);

// "bmp, png or webp": the extensions for messages, in table order; with
// stillsOnly, only the formats of a single picture.
std::string formatChoices(const char* prefix = "", bool stillsOnly = false);

}  // namespace gc
