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
#include "runtime/problem.h"

namespace gc {

// The file's bytes; the notes go in where the format keeps them (PNG text
// chunks). In an animated format this is a still of the one picture. Empty
// only if the image cannot be encoded at all.
std::string encodeImage(const PixelImage& image, ImageFormat format, const ImageNotes& notes = {});

// What a write does with a symbolic link where its file goes. A file the
// user named may be a link to the file meant; a file a program names inside
// a folder must stay in that folder, so a link there is refused.
enum class AtLink { Follow, Refuse };

// Why the file could not be written, if it was not, in the system's
// words ("No space left on device"). Refuses to replace anything that is not
// a regular file (a folder, a device, a pipe), also behind a symbolic link,
// and a link that leads nowhere; a link to a regular file replaces that file
// and keeps the link (with AtLink::Refuse, a link is refused). A replaced
// file keeps its permissions. The path is taken as bytes, whatever their
// encoding.
Problem writeFileAtomically(const std::string& path, std::string_view bytes, AtLink link = AtLink::Follow);

// As encodeImage then writeFileAtomically, but the encoder writes straight
// into the temporary file, so a large image's bytes are never all held.
Problem writeImageFile(const PixelImage& image, const std::string& path, ImageFormat format,
                       const ImageNotes& notes = {}, AtLink link = AtLink::Follow);

// The same onto an open descriptor (standard output): written as it is
// encoded, so a failure part-way leaves what was written.
Problem writeImageTo(int fd, const PixelImage& image, ImageFormat format, const ImageNotes& notes = {});
// Bytes onto an open descriptor; the system's reason when it fails.
Problem writeAllTo(int fd, std::string_view bytes);

// Removes every temporary file still being written and makes every later
// write fail: for the moment a signal ends the program, so that no part file
// is ever left behind. Not for a signal handler: it takes a lock.
void removePartFilesForGood();

// The reason told when memory runs out.
inline constexpr const char* noMemory = "not enough memory";

// The notes with the wanted keywords of an image file, read exactly; none
// from an image that keeps no notes (a bitmap). Without notes, and with why,
// when the file is not a regular file, cannot be opened, is not an image or
// is a damaged PNG.
struct ReadImageNotes {
    std::optional<ImageNotes> notes;
    Problem problem;
};
ReadImageNotes readImageNotes(const std::string& path, std::span<const std::string_view> wanted);

}  // namespace gc
