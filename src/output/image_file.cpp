#include "output/image_file.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include "output/webp_file.h"

namespace gc {

QByteArray encodeImage(const QImage& image, ImageFormat format, const ImageNotes& notes) {
    const ImageFormatInfo& info = formatInfo(format);
    if (!info.encoder) return encodeWebpStill(image);
    QImage annotated = image;  // shares the pixels; only the notes are added
    if (info.keepsNotes)
        for (const auto& [key, value] : notes) annotated.setText(QString::fromStdString(key), QString::fromStdString(value));
    // Encoding into memory keeps the encoder away from the disk: a failing
    // write is then the file's own error, told in the system's words.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!annotated.save(&buffer, info.encoder)) return {};
    return bytes;
}

namespace {

// Why path must not be replaced, or empty when it is missing or a regular
// file (directly or behind links).
std::string notReplaceable(const QString& path) {
    struct stat st {};
    const QByteArray native = QFile::encodeName(path);
    if (::stat(native.constData(), &st) != 0) {
        if (errno == ENOENT) return {};
        return std::strerror(errno);
    }
    if (!S_ISREG(st.st_mode)) return S_ISDIR(st.st_mode) ? "it is a folder" : "it is not a regular file";
    return {};
}

}  // namespace

std::string writeFileAtomically(const QString& path, const QByteArray& bytes) {
    if (std::string why = notReplaceable(path); !why.empty()) return why;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return file.errorString().toStdString();
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const std::string why = file.errorString().toStdString();
        file.cancelWriting();
        return why;
    }
    if (!file.commit()) return file.errorString().toStdString();
    return {};
}

std::string writeImageFile(const QImage& image, const QString& path, ImageFormat format, const ImageNotes& notes) {
    const QByteArray bytes = encodeImage(image, format, notes);
    if (bytes.isEmpty()) return "the image could not be encoded";
    return writeFileAtomically(path, bytes);
}

std::optional<ImageNotes> readImageNotes(const QString& path) {
    QImageReader reader(path);
    if (!reader.canRead()) return std::nullopt;
    ImageNotes notes;
    for (const QString& key : reader.textKeys()) notes.emplace_back(key.toStdString(), reader.text(key).toStdString());
    return notes;
}

}  // namespace gc
