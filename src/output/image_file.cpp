#include "output/image_file.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

std::string systemReason(int error) { return std::strerror(error); }

// The file a write to path replaces: path itself, or the regular file a
// symbolic link at path leads to (the link stays). Empty with why when it
// must not be replaced: anything but a regular file, also behind a link, and
// a link that leads nowhere (following it could create a file anywhere).
struct Target {
    std::string path;
    std::optional<mode_t> mode;  // of the file replaced; none for a new file
    std::string problem;
};

Target targetOf(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return {path, std::nullopt, {}};
        return {{}, std::nullopt, systemReason(errno)};
    }
    std::string real = path;
    if (S_ISLNK(st.st_mode)) {
        char* resolved = ::realpath(path.c_str(), nullptr);
        if (!resolved) return {{}, std::nullopt, errno == ENOENT ? "it is a link to nothing" : systemReason(errno)};
        real = resolved;
        std::free(resolved);
        if (::stat(real.c_str(), &st) != 0) return {{}, std::nullopt, systemReason(errno)};
    }
    if (S_ISDIR(st.st_mode)) return {{}, std::nullopt, "it is a folder"};
    if (!S_ISREG(st.st_mode)) return {{}, std::nullopt, "it is not a regular file"};
    return {real, st.st_mode & 07777, {}};
}

// A new, empty file beside target that no one else has opened; its
// permissions are what the user's umask gives a new file.
int createBeside(const std::string& target, std::string& temporary) {
    static std::atomic<unsigned> serial{0};
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = folder + '.' + base + '.' + std::to_string(::getpid()) + '-' + std::to_string(serial++) + ".part";
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

bool writeAll(int fd, const char* p, std::size_t n) {
    while (n > 0) {
        const ssize_t done = ::write(fd, p, n);
        if (done < 0 && errno == EINTR) continue;
        if (done < 0) return false;
        p += done;
        n -= static_cast<std::size_t>(done);
    }
    return true;
}

}  // namespace

std::string writeFileAtomically(const QString& path, const QByteArray& bytes) {
    const Target target = targetOf(QFile::encodeName(path).toStdString());
    if (!target.problem.empty()) return target.problem;
    std::string temporary;
    const int fd = createBeside(target.path, temporary);
    if (fd < 0) return systemReason(errno);
    // Every step keeps the system's own reason (a full disk, a file too
    // large); the temporary file goes, the target is untouched.
    bool ok = (!target.mode || ::fchmod(fd, *target.mode) == 0) &&
              writeAll(fd, bytes.constData(), static_cast<std::size_t>(bytes.size())) && ::fsync(fd) == 0;
    int error = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) ok = false, error = errno;
    if (ok && ::rename(temporary.c_str(), target.path.c_str()) != 0) ok = false, error = errno;
    if (ok) return {};
    ::unlink(temporary.c_str());
    return systemReason(error);
}

std::string writeImageFile(const QImage& image, const QString& path, ImageFormat format, const ImageNotes& notes) {
    const QByteArray bytes = encodeImage(image, format, notes);
    if (bytes.isEmpty()) return "the image could not be encoded";
    return writeFileAtomically(path, bytes);
}

ReadImageNotes readImageNotes(const QString& path, std::span<const std::string_view> wanted) {
    // Opening a pipe would wait for a writer, and a device can be endless.
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return {std::nullopt, std::strerror(errno)};
    if (!S_ISREG(st.st_mode)) return {std::nullopt, S_ISDIR(st.st_mode) ? "it is a folder" : "it is not a regular file"};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {std::nullopt, file.errorString().toStdString()};
    if (file.peek(8) == QByteArray(pngSignature, 8)) {
        PngNotes png = readPngNotes(file, wanted);
        if (!png.problem.empty()) return {std::nullopt, png.problem};
        return {std::move(png.notes), {}};
    }
    // Other formats keep no notes; they need only be images.
    QImageReader reader(&file);
    if (!reader.canRead()) return {std::nullopt, "it is not an image"};
    return {ImageNotes{}, {}};
}

}  // namespace gc
