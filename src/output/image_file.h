#pragma once
// Turning a picture into the bytes of an image file, and writing bytes to a
// file all or nothing: they go to a temporary file beside the target, which
// replaces the target only once it is complete.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "output/image_format.h"
#include "output/png_notes.h"
#include "runtime/pixel_image.h"

namespace gc {

// The file's bytes; the notes go in where the format keeps them (PNG text
// chunks). In an animated format this is a still of the one picture. Empty
// only if the image cannot be encoded at all.
std::string encodeImage(const PixelImage& image, ImageFormat format, const ImageNotes& notes = {});

// Empty on success, else why the file could not be written, in the system's
// words ("No space left on device"). Refuses to replace anything that is not
// a regular file (a folder, a device, a pipe), also behind a symbolic link,
// and a link that leads nowhere; a link to a regular file replaces that file
// and keeps the link. A replaced file keeps its permissions.
std::string writeFileAtomically(const std::string& path, std::string_view bytes);

// As encodeImage then writeFileAtomically, but the encoder writes straight
// into the temporary file, so a large image's bytes are never all held.
std::string writeImageFile(const PixelImage& image, const std::string& path, ImageFormat format,
                           const ImageNotes& notes = {});

// The notes with the wanted keywords of an image file, read exactly; none
// from an image that keeps no notes (a bitmap). Without notes, and with why,
// when the file is not a regular file, cannot be opened, is not an image or
// is a damaged PNG.
struct ReadImageNotes {
    std::optional<ImageNotes> notes;
    std::string problem;
};
ReadImageNotes readImageNotes(const std::string& path, std::span<const std::string_view> wanted);

}  // namespace gc
