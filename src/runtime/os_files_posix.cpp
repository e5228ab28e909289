// Files on Linux and other POSIX systems.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "runtime/os_files.h"

namespace gc::files {

namespace {

std::string reason(int error) { return std::strerror(error); }

// errno is read here, so this must come straight after stat or lstat. A path with nothing at it
// gives a plain Missing with no problem, and any other failure gives Missing with the error text.
// A regular file keeps the permission, set-id and sticky bits (07777).
Look looked(int result, const struct stat& st) {
    if (result != 0) {
        if (errno == ENOENT) return {};
        return {Kind::Missing, 0, reason(errno)};
    }
    if (S_ISLNK(st.st_mode)) return {Kind::Link, 0, {}};
    if (S_ISDIR(st.st_mode)) return {Kind::Folder, 0, {}};
    if (S_ISREG(st.st_mode)) return {Kind::Regular, static_cast<unsigned>(st.st_mode & 07777), {}};
    return {Kind::Other, 0, {}};
}

}  // namespace

const std::string_view folderSeparators = "/";

Look lookAt(const std::string& path) {
    struct stat st {};
    const int result = ::lstat(path.c_str(), &st);
    return looked(result, st);
}

Look lookThrough(const std::string& path) {
    struct stat st {};
    const int result = ::stat(path.c_str(), &st);
    return looked(result, st);
}

LinkEnd followLink(const std::string& path) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    // realpath resolves every link and relative part on the way, so a missing target, or any
    // missing folder before it, reads as a link to nothing.
    if (!resolved) return {{}, errno == ENOENT ? linkToNothing : reason(errno)};
    LinkEnd end{resolved, {}};
    std::free(resolved);
    return end;
}

NewFile createNew(const std::string& path) {
    // O_CREAT with O_EXCL fails with EEXIST when anything is at path, a dangling link included, so
    // an existing file is never opened. The umask narrows 0666.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return {fd, false, {}};
    return {-1, errno == EEXIST, reason(errno)};
}

std::size_t longestNameIn(const std::string& folder) {
    const long longest = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    // pathconf gives -1 when there is no limit or it cannot tell, and 255 is used then.
    return longest > 0 ? static_cast<std::size_t>(longest) : 255;
}

unsigned long processId() { return static_cast<unsigned long>(::getpid()); }

std::string keepPermissions(int fd, unsigned permissions) {
    return ::fchmod(fd, static_cast<mode_t>(permissions)) == 0 ? std::string() : reason(errno);
}

std::string flushToDisk(int fd) { return ::fsync(fd) == 0 ? std::string() : reason(errno); }

std::string closeFile(int fd) { return ::close(fd) == 0 ? std::string() : reason(errno); }

std::string replaceFile(const std::string& from, const std::string& to) {
    return ::rename(from.c_str(), to.c_str()) == 0 ? std::string() : reason(errno);
}

void removeFile(const std::string& path) { ::unlink(path.c_str()); }

std::string writeAll(int fd, const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t done = ::write(fd, p, size);
        if (done < 0 && errno == EINTR) continue;
        if (done < 0) return reason(errno);
        // A write of zero bytes would loop for ever, so it is reported as an I/O error.
        if (done == 0) return reason(EIO);
        p += done;
        size -= static_cast<std::size_t>(done);
    }
    return {};
}

int openForReading(const std::string& path, std::string& problem) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) problem = reason(errno);
    return fd;
}

std::filesystem::path nativePath(const std::string& path) { return path; }

std::vector<std::string> programArguments(int argc, char** argv) { return {argv + 1, argv + argc}; }

void prepareStandardStreams() {
    for (int fd = 0; fd <= 2; ++fd) {
        // Only a closed descriptor (EBADF) is filled in; an open one, or any other error, is left
        // alone.
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The open is in the opposite direction to the stream's use, so a read from stdin or a
        // write to stdout or stderr fails. Since open takes the lowest free number, held is
        // usually fd itself and needs no dup2.
        const int held = ::open("/dev/null", (fd == 0 ? O_WRONLY : O_RDONLY));
        if (held >= 0 && held != fd) {
            ::dup2(held, fd);
            ::close(held);
        }
    }
}

bool isTerminal(int fd) { return ::isatty(fd) != 0; }

void exitNow(int status) { ::_exit(status); }

}  // namespace gc::files
