#pragma once
// Turning a picture into the bytes of an image file, and writing bytes to a
// file all or nothing: they go to a temporary file beside the target, which
// replaces the target only once it is complete.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "output/image_format.h"

namespace gc {

using ImageNotes = std::vector<std::pair<std::string, std::string>>;

// The file's bytes; the notes go in where the format keeps them (PNG text
// chunks). In an animated format this is a still of the one picture. Empty
// only if the image cannot be encoded at all.
QByteArray encodeImage(const QImage& image, ImageFormat format, const ImageNotes& notes = {});

// Empty on success, else why the file could not be written, in the system's
// words. Refuses to replace anything that is not a regular file (a folder, a
// device, a pipe), also behind a symbolic link.
std::string writeFileAtomically(const QString& path, const QByteArray& bytes);

// encodeImage, then writeFileAtomically.
std::string writeImageFile(const QImage& image, const QString& path, ImageFormat format,
                           const ImageNotes& notes = {});

// The text notes of an image file; nullopt when it cannot be read as an image.
std::optional<ImageNotes> readImageNotes(const QString& path);

}  // namespace gc
