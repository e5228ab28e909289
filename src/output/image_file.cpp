#include "output/image_file.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <mutex>
#include <new>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "output/bmp_encoder.h"
#include "output/png_encoder.h"
#include "output/webp_file.h"

namespace gc {

namespace {

bool encodeInto(ByteSink& out, const PixelImage& image, ImageFormat format, const ImageNotes& notes) {
    switch (format) {
    case ImageFormat::Bmp: return writeBmp(out, image);
    case ImageFormat::Png: return writePng(out, image, formatInfo(format).keepsNotes ? notes : ImageNotes{});
    case ImageFormat::Webp: {
        const std::string still = encodeWebpStill(image);
        return !still.empty() && out.write(still);
    }
    }
    return false;
}

}  // namespace

std::string encodeImage(const PixelImage& image, ImageFormat format, const ImageNotes& notes) {
    std::string bytes;
    StringSink sink(bytes);
    if (!encodeInto(sink, image, format, notes)) return {};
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
    Problem problem;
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
class FileSink final : public ByteSink {
public:
    explicit FileSink(int fd) : fd_(fd) {}
    int error() const { return error_; }
    bool write(const void* data, std::size_t size) override {
        if (!error_ && !writeAll(fd_, static_cast<const char*>(data), size)) error_ = errno;
        return !error_;
    }

private:
    int fd_;
    int error_ = 0;
};

// Fills a new temporary file beside the target, then puts it in the target's
// place. `fill` says why it failed, if it did.
Problem replaceAtomically(const std::string& path, AtLink link, const std::function<Problem(int fd)>& fill) {
    const Target target = targetOf(path, link);
    if (target.problem) return target.problem;
    std::string temporary;
    const int fd = createBeside(target.path, temporary);
    if (fd < 0) return systemReason(errno);
    // Every step keeps the system's own reason (a full disk, a file too
    // large); the temporary file goes, the target is untouched.
    Problem problem;
    if (target.mode && ::fchmod(fd, *target.mode) != 0) problem = systemReason(errno);
    try {
        if (!problem) problem = fill(fd);
    } catch (const std::bad_alloc&) {
        problem = noMemory;
    }
    if (!problem && ::fsync(fd) != 0) problem = systemReason(errno);
    if (::close(fd) != 0 && !problem) problem = systemReason(errno);
    // rename replaces whatever is at the target by then, a link included,
    // and never writes through it.
    if (!problem && ::rename(temporary.c_str(), target.path.c_str()) != 0) problem = systemReason(errno);
    if (problem) ::unlink(temporary.c_str());
    forgetPartFile(temporary);
    return problem;
}

Problem encodeOnto(int fd, const PixelImage& image, ImageFormat format, const ImageNotes& notes) {
    FileSink sink(fd);
    const bool encoded = encodeInto(sink, image, format, notes);
    // An encoder may not notice that a write failed.
    if (sink.error()) return systemReason(sink.error());
    return encoded ? Problem() : Problem("the image could not be encoded");
}

}  // namespace

void removePartFilesForGood() {
    PartFiles& files = partFiles();
    const std::lock_guard lock(files.mutex);
    files.closed = true;
    for (const std::string& path : files.paths) ::unlink(path.c_str());
    files.paths.clear();
}

Problem writeFileAtomically(const std::string& path, std::string_view bytes, AtLink link) {
    return replaceAtomically(path, link, [&bytes](int fd) {
        return writeAll(fd, bytes.data(), bytes.size()) ? Problem() : Problem(systemReason(errno));
    });
}

Problem writeImageFile(const PixelImage& image, const std::string& path, ImageFormat format, const ImageNotes& notes,
                       AtLink link) {
    return replaceAtomically(path, link, [&](int fd) { return encodeOnto(fd, image, format, notes); });
}

Problem writeAllTo(int fd, std::string_view bytes) {
    return writeAll(fd, bytes.data(), bytes.size()) ? Problem() : Problem(systemReason(errno));
}

Problem writeImageTo(int fd, const PixelImage& image, ImageFormat format, const ImageNotes& notes) {
    try {
        return encodeOnto(fd, image, format, notes);
    } catch (const std::bad_alloc&) {
        return noMemory;
    }
}

ReadImageNotes readImageNotes(const std::string& path, std::span<const std::string_view> wanted) {
    // Opening a pipe would wait for a writer, and a device can be endless.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {std::nullopt, std::strerror(errno)};
    if (!S_ISREG(st.st_mode))
        return {std::nullopt, S_ISDIR(st.st_mode) ? "it is a folder" : "it is not a regular file"};
    std::ifstream file(path, std::ios::binary);
    if (!file) return {std::nullopt, std::strerror(errno)};
    char head[12] = {};
    file.read(head, sizeof head);
    const std::string_view start(head, static_cast<std::size_t>(file.gcount()));
    file.clear();
    file.seekg(0);
    if (start.substr(0, 8) == std::string_view(pngSignature, 8)) {
        PngNotes png = readPngNotes(file, wanted);
        if (png.problem) return {std::nullopt, png.problem};
        return {std::move(png.notes), {}};
    }
    // Other images keep no notes a card reads; the file need only be one,
    // which its first bytes tell.
    const bool bitmap = start.substr(0, 2) == "BM";
    const bool webp = start.size() == 12 && start.substr(0, 4) == "RIFF" && start.substr(8, 4) == "WEBP";
    const bool jpeg = start.substr(0, 3) == "\xFF\xD8\xFF";
    const bool gif = start.substr(0, 4) == "GIF8";
    if (!bitmap && !webp && !jpeg && !gif) return {std::nullopt, "it is not an image"};
    return {ImageNotes{}, {}};
}

}  // namespace gc
