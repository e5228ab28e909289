#include "output/image_file.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <new>
#include <set>

#include "output/bmp_encoder.h"
#include "output/png_encoder.h"
#include "output/webp_file.h"
#include "runtime/os_files.h"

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

// The platform's file calls say why in words, empty when all went well.
Problem problemOf(std::string why) { return why.empty() ? Problem() : Problem(std::move(why)); }

// The file a write to path replaces: path itself, or the regular file a
// symbolic link at path leads to (the link stays). Empty with why when it
// must not be replaced: anything but a regular file, also behind a link, and
// a link that leads nowhere (following it could create a file anywhere).
struct Target {
    std::string path;
    std::optional<unsigned> permissions;  // of the file replaced; none for a new file
    Problem problem;
};

Target targetOf(const std::string& path, AtLink link) {
    files::Look look = files::lookAt(path);
    if (!look.problem.empty()) return {{}, std::nullopt, look.problem};
    if (look.kind == files::Kind::Missing) return {path, std::nullopt, {}};
    std::string real = path;
    if (look.kind == files::Kind::Link) {
        if (link == AtLink::Refuse)
            return {{}, std::nullopt, "it is a symbolic link, and only files in the folder are written"};
        files::LinkEnd end = files::followLink(path);
        if (!end.problem.empty()) return {{}, std::nullopt, end.problem};
        real = std::move(end.path);
        look = files::lookThrough(real);
        if (!look.problem.empty()) return {{}, std::nullopt, look.problem};
    }
    if (look.kind == files::Kind::Folder) return {{}, std::nullopt, "it is a folder"};
    if (look.kind == files::Kind::Missing) return {{}, std::nullopt, files::linkToNothing};
    if (look.kind != files::Kind::Regular) return {{}, std::nullopt, "it is not a regular file"};
    return {real, look.permissions, {}};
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
files::NewFile createBeside(const std::string& target, std::string& temporary) {
    static std::atomic<unsigned> serial{0};
    const std::size_t slash = target.find_last_of(files::folderSeparators);
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    const std::size_t nameMax = files::longestNameIn(folder);
    PartFiles& partial = partFiles();
    files::NewFile made;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string suffix = '.' + std::to_string(files::processId()) + '-' + std::to_string(serial++) + ".part";
        const std::size_t room = nameMax > suffix.size() + 1 ? nameMax - suffix.size() - 1 : 1;
        temporary = folder + '.' + base.substr(0, room) + suffix;
        // Made and recorded under the lock, so a signal never finds a part
        // file it does not know of.
        const std::lock_guard lock(partial.mutex);
        if (partial.closed) return {-1, false, "the program is ending"};
        made = files::createNew(temporary);
        if (made.fd >= 0) partial.paths.insert(temporary);
        if (!made.exists) return made;
    }
    return made;
}

// Writes straight to a file and keeps the system's reason when a write fails,
// so that an encoder writing a large image never holds all its bytes.
class FileSink final : public ByteSink {
public:
    explicit FileSink(int fd) : fd_(fd) {}
    const std::string& error() const { return error_; }
    bool write(const void* data, std::size_t size) override {
        if (error_.empty()) error_ = files::writeAll(fd_, data, size);
        return error_.empty();
    }

private:
    int fd_;
    std::string error_;
};

// Fills a new temporary file beside the target, then puts it in the target's
// place. `fill` returns empty or why it failed.
Problem replaceAtomically(const std::string& path, AtLink link, const std::function<Problem(int fd)>& fill) {
    const Target target = targetOf(path, link);
    if (target.problem) return target.problem;
    std::string temporary;
    const files::NewFile made = createBeside(target.path, temporary);
    if (made.fd < 0) return made.problem;
    // Every step keeps the system's own reason (a full disk, a file too
    // large); the temporary file goes, the target is untouched.
    Problem problem;
    if (target.permissions) problem = problemOf(files::keepPermissions(made.fd, *target.permissions));
    try {
        if (!problem) problem = fill(made.fd);
    } catch (const std::bad_alloc&) {
        problem = noMemory;
    }
    if (!problem) problem = problemOf(files::flushToDisk(made.fd));
    if (Problem closing = problemOf(files::closeFile(made.fd)); !problem) problem = std::move(closing);
    // The replacement takes the place of whatever is at the target by then,
    // a link included, and never writes through it.
    if (!problem) problem = problemOf(files::replaceFile(temporary, target.path));
    if (problem) files::removeFile(temporary);
    forgetPartFile(temporary);
    return problem;
}

Problem encodeOnto(int fd, const PixelImage& image, ImageFormat format, const ImageNotes& notes) {
    FileSink sink(fd);
    const bool encoded = encodeInto(sink, image, format, notes);
    // An encoder may not notice that a write failed.
    if (!sink.error().empty()) return sink.error();
    return encoded ? Problem() : Problem("the image could not be encoded");
}

}  // namespace

void removePartFilesForGood() {
    PartFiles& files = partFiles();
    const std::lock_guard lock(files.mutex);
    files.closed = true;
    for (const std::string& path : files.paths) files::removeFile(path);
    files.paths.clear();
}

Problem writeFileAtomically(const std::string& path, std::string_view bytes, AtLink link) {
    return replaceAtomically(path, link,
                             [&bytes](int fd) { return problemOf(files::writeAll(fd, bytes.data(), bytes.size())); });
}

Problem writeImageFile(const PixelImage& image, const std::string& path, ImageFormat format, const ImageNotes& notes,
                       AtLink link) {
    return replaceAtomically(path, link, [&](int fd) { return encodeOnto(fd, image, format, notes); });
}

Problem writeAllTo(int fd, std::string_view bytes) { return problemOf(files::writeAll(fd, bytes.data(), bytes.size())); }

Problem writeImageTo(int fd, const PixelImage& image, ImageFormat format, const ImageNotes& notes) {
    try {
        return encodeOnto(fd, image, format, notes);
    } catch (const std::bad_alloc&) {
        return noMemory;
    }
}

ReadImageNotes readImageNotes(const std::string& path, std::span<const std::string_view> wanted) {
    // Opening a pipe would wait for a writer, and a device can be endless.
    const files::Look look = files::lookThrough(path);
    if (!look.problem.empty()) return {std::nullopt, look.problem};
    if (look.kind == files::Kind::Missing) return {std::nullopt, std::strerror(ENOENT)};
    if (look.kind != files::Kind::Regular)
        return {std::nullopt, look.kind == files::Kind::Folder ? "it is a folder" : "it is not a regular file"};
    std::ifstream file(files::nativePath(path), std::ios::binary);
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
