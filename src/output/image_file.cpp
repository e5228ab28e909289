#include "output/image_file.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <new>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "output/png_encoder.h"
#include "output/webp_file.h"

namespace gc {

namespace {

// Encodes into any device. The toolkit writes bitmaps; PNG and WebP are the
// program's own.
bool encodeInto(QIODevice& device, const QImage& image, ImageFormat format, const ImageNotes& notes) {
    const ImageFormatInfo& info = formatInfo(format);
    if (format == ImageFormat::Png) return writePng(device, image, info.keepsNotes ? notes : ImageNotes{});
    if (!info.encoder) {
        const QByteArray still = encodeWebpStill(image);
        return !still.isEmpty() && device.write(still) == still.size();
    }
    QImageWriter writer(&device, info.encoder);
    return writer.write(image);
}

}  // namespace

QByteArray encodeImage(const QImage& image, ImageFormat format, const ImageNotes& notes) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!encodeInto(buffer, image, format, notes)) return {};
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

Target targetOf(const std::string& path, AtLink link) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return {path, std::nullopt, {}};
        return {{}, std::nullopt, systemReason(errno)};
    }
    std::string real = path;
    if (S_ISLNK(st.st_mode)) {
        if (link == AtLink::Refuse)
            return {{}, std::nullopt, "it is a symbolic link, and only files in the folder are written"};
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

// The temporary files being written, so that a signal can remove them; once
// removed for good no new one is made.
struct PartFiles {
    std::mutex mutex;
    std::set<std::string> paths;
    bool closed = false;
};

PartFiles& partFiles() {
    static PartFiles files;
    return files;
}

void forgetPartFile(const std::string& path) {
    PartFiles& files = partFiles();
    const std::lock_guard lock(files.mutex);
    files.paths.erase(path);
}

// A new, empty file beside target that no one else has opened; its
// permissions are what the user's umask gives a new file. Its name is the
// target's, shortened where needed so that it is never longer than the
// longest file name the folder allows, as the target's may be.
int createBeside(const std::string& target, std::string& temporary) {
    static std::atomic<unsigned> serial{0};
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    const long longest = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    const std::size_t nameMax = longest > 0 ? static_cast<std::size_t>(longest) : 255;
    PartFiles& files = partFiles();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string suffix = '.' + std::to_string(::getpid()) + '-' + std::to_string(serial++) + ".part";
        const std::size_t room = nameMax > suffix.size() + 1 ? nameMax - suffix.size() - 1 : 1;
        temporary = folder + '.' + base.substr(0, room) + suffix;
        // Made and recorded under the lock, so a signal never finds a part
        // file it does not know of.
        const std::lock_guard lock(files.mutex);
        if (files.closed) {
            errno = EINTR;
            return -1;
        }
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) files.paths.insert(temporary);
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

// Writes straight to a file and keeps the system's reason when a write fails,
// so that an encoder writing a large image never holds all its bytes.
class FileDevice final : public QIODevice {
public:
    explicit FileDevice(int fd) : fd_(fd) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    bool isSequential() const override { return true; }
    int error() const { return error_; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    // After a failed write the rest is dropped, yet taken as written: the
    // encoder finishes quietly and the caller tells the system's reason.
    qint64 writeData(const char* data, qint64 size) override {
        if (!error_ && !writeAll(fd_, data, static_cast<std::size_t>(size))) error_ = errno;
        return size;
    }

private:
    int fd_;
    int error_ = 0;
};

// Fills a new temporary file beside the target, then puts it in the target's
// place. `fill` returns empty or why it failed.
std::string replaceAtomically(const std::string& path, AtLink link, const std::function<std::string(int fd)>& fill) {
    const Target target = targetOf(path, link);
    if (!target.problem.empty()) return target.problem;
    std::string temporary;
    const int fd = createBeside(target.path, temporary);
    if (fd < 0) return systemReason(errno);
    // Every step keeps the system's own reason (a full disk, a file too
    // large); the temporary file goes, the target is untouched.
    std::string problem;
    if (target.mode && ::fchmod(fd, *target.mode) != 0) problem = systemReason(errno);
    try {
        if (problem.empty()) problem = fill(fd);
    } catch (const std::bad_alloc&) {
        problem = noMemory;
    }
    if (problem.empty() && ::fsync(fd) != 0) problem = systemReason(errno);
    if (::close(fd) != 0 && problem.empty()) problem = systemReason(errno);
    // rename replaces whatever is at the target by then, a link included,
    // and never writes through it.
    if (problem.empty() && ::rename(temporary.c_str(), target.path.c_str()) != 0) problem = systemReason(errno);
    if (!problem.empty()) ::unlink(temporary.c_str());
    forgetPartFile(temporary);
    return problem;
}

std::string encodeOnto(int fd, const QImage& image, ImageFormat format, const ImageNotes& notes) {
    if (image.isNull()) return noMemory;  // the toolkit gives an empty image when it has none
    FileDevice device(fd);
    const bool encoded = encodeInto(device, image, format, notes);
    // An encoder may not notice that a write failed.
    if (device.error()) return systemReason(device.error());
    return encoded ? std::string() : std::string("the image could not be encoded");
}

}  // namespace

void removePartFilesForGood() {
    PartFiles& files = partFiles();
    const std::lock_guard lock(files.mutex);
    files.closed = true;
    for (const std::string& path : files.paths) ::unlink(path.c_str());
    files.paths.clear();
}

std::string writeFileAtomically(const std::string& path, const QByteArray& bytes, AtLink link) {
    return replaceAtomically(path, link, [&bytes](int fd) {
        return writeAll(fd, bytes.constData(), static_cast<std::size_t>(bytes.size())) ? std::string()
                                                                                       : systemReason(errno);
    });
}

std::string writeImageFile(const QImage& image, const std::string& path, ImageFormat format, const ImageNotes& notes,
                           AtLink link) {
    return replaceAtomically(path, link, [&](int fd) { return encodeOnto(fd, image, format, notes); });
}

std::string writeImageFile(const QImage& image, const QString& path, ImageFormat format, const ImageNotes& notes) {
    return writeImageFile(image, QFile::encodeName(path).toStdString(), format, notes);
}

std::string writeImageTo(int fd, const QImage& image, ImageFormat format, const ImageNotes& notes) {
    try {
        return encodeOnto(fd, image, format, notes);
    } catch (const std::bad_alloc&) {
        return noMemory;
    }
}

ReadImageNotes readImageNotes(const std::string& path, std::span<const std::string_view> wanted) {
    // Opening a pipe would wait for a writer, and a device can be endless:
    // only a regular file is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {std::nullopt, std::strerror(errno)};
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return {std::nullopt, S_ISDIR(st.st_mode) ? "it is a folder" : "it is not a regular file"};
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {std::nullopt, file.errorString().toStdString()};
    }
    const QByteArray head = file.peek(12);
    if (head.startsWith(QByteArray(pngSignature, 8))) {
        PngNotes png = readPngNotes(file, wanted);
        if (!png.problem.empty()) return {std::nullopt, png.problem};
        return {std::move(png.notes), {}};
    }
    // Other formats keep no notes; they need only be images. The program's
    // own are known by their first bytes, whatever image readers are there.
    const bool bitmap = head.startsWith("BM");
    const bool webp = head.startsWith("RIFF") && head.mid(8, 4) == "WEBP";
    if (bitmap || webp) return {ImageNotes{}, {}};
    QImageReader reader(&file);
    if (!reader.canRead()) return {std::nullopt, "it is not an image"};
    return {ImageNotes{}, {}};
}

ReadImageNotes readImageNotes(const QString& path, std::span<const std::string_view> wanted) {
    return readImageNotes(QFile::encodeName(path).toStdString(), wanted);
}

}  // namespace gc
