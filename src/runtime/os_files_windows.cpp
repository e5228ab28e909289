// Files on Windows, through the wide-character calls: a UTF-8 path becomes
// UTF-16 here and nowhere else, so every name the user can type reaches the
// file system as typed.
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <stdlib.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include "runtime/os_files.h"

namespace gc::files {

namespace {

// The system's own words for its last error, as one line of UTF-8.
std::string lastError() {
    // The code is taken before any other call can change it.
    const DWORD code = GetLastError();
    wchar_t* text = nullptr;
    // FormatMessageW allocates the buffer itself, so the address of text is passed. n is its
    // length in wide characters, without a terminator.
    const DWORD n =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string out;
    if (n > 0) {
        const int size = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(n), nullptr, 0, nullptr, nullptr);
        out.resize(static_cast<std::size_t>(size));
        WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(n), out.data(), size, nullptr, nullptr);
    }
    LocalFree(text);
    // Trailing line breaks, spaces and full stops are trimmed so that the text reads inside a
    // longer sentence. A message that trims to nothing falls back to the numeric code.
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' ' || out.back() == '.'))
        out.pop_back();
    return out.empty() ? "system error " + std::to_string(code) : out;
}

std::string reason(int error) { return std::strerror(error); }

std::string utf8(const wchar_t* text, int length) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0) WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), size, nullptr, nullptr);
    return out;
}

// The UTF-16 form of a UTF-8 path; empty when it is not UTF-8 (such a
// name cannot be on a Windows file system).
std::wstring wide(const std::string& path, DWORD flags = MB_ERR_INVALID_CHARS) {
    // An empty path gives the same empty result as a failed conversion, which is why
    // openForReading checks path.empty() itself.
    if (path.empty()) return {};
    const int n = static_cast<int>(path.size());
    // With MB_ERR_INVALID_CHARS any invalid byte makes the size 0, so a bad name is refused whole.
    // nativePath passes flags 0 instead.
    const int size = MultiByteToWideChar(CP_UTF8, flags, path.data(), n, nullptr, 0);
    if (size <= 0) return {};
    std::wstring out(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, flags, path.data(), n, out.data(), size);
    return out;
}

constexpr const char* notUtf8 = "the file name is not UTF-8";

bool missing(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

// Owns one HANDLE and closes it on leaving scope, and copying is deleted so it is closed once.
// Only INVALID_HANDLE_VALUE, what CreateFileW returns on failure, counts as empty.
class Handle {
public:
    explicit Handle(HANDLE h) : h_(h) {}
    ~Handle() {
        if (*this) CloseHandle(h_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    explicit operator bool() const { return h_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return h_; }

private:
    HANDLE h_;
};

// Opened only to be looked at: no access to its data, shared with everyone.
HANDLE openToLook(const std::wstring& path, DWORD flags) {
    // FILE_FLAG_BACKUP_SEMANTICS lets CreateFileW open a folder as well as a file.
    return CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
}

Look lookOpened(const std::wstring& path, DWORD flags) {
    const Handle h(openToLook(path, flags));
    if (!h) {
        if (missing(GetLastError())) return {};
        return {Kind::Missing, 0, lastError()};
    }
    // A device (NUL, CON, a port) is no file on a disk.
    if (GetFileType(h.get()) != FILE_TYPE_DISK) return {Kind::Other, 0, {}};
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(h.get(), &info)) return {Kind::Missing, 0, lastError()};
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return {Kind::Folder, 0, {}};
    if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return {Kind::Link, 0, {}};
    return {Kind::Regular, 0, {}};
}

}  // namespace

const std::string_view folderSeparators = "/\\";

Look lookAt(const std::string& path) {
    const std::wstring w = wide(path);
    if (w.empty()) return {Kind::Missing, 0, notUtf8};
    return lookOpened(w, FILE_FLAG_OPEN_REPARSE_POINT);
}

Look lookThrough(const std::string& path) {
    const std::wstring w = wide(path);
    if (w.empty()) return {Kind::Missing, 0, notUtf8};
    return lookOpened(w, 0);
}

LinkEnd followLink(const std::string& path) {
    const Handle h(openToLook(wide(path), 0));
    if (!h) return {{}, missing(GetLastError()) ? linkToNothing : lastError()};
    std::wstring end(MAX_PATH, L'\0');
    for (;;) {
        // The call returns the length written, without the terminator, when the buffer fits, and
        // the size needed, terminator included, when it does not. With 260 characters and a
        // 300-character path, the first call returns 301, the buffer grows and the second returns
        // 300.
        const DWORD n = GetFinalPathNameByHandleW(h.get(), end.data(), static_cast<DWORD>(end.size()),
                                                  FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (n == 0) return {{}, lastError()};
        if (n < end.size()) {
            end.resize(n);
            return {utf8(end.data(), static_cast<int>(end.size())), {}};
        }
        end.resize(n);
    }
}

NewFile createNew(const std::string& path) {
    const std::wstring w = wide(path);
    if (w.empty()) return {-1, false, notUtf8};
    // Not inheritable (no security attributes): no program started meanwhile
    // holds it open.
    const HANDLE h =
        CreateFileW(w.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        // Either code means something is already at path. lastError below reads the same last
        // error again.
        const bool exists = GetLastError() == ERROR_FILE_EXISTS || GetLastError() == ERROR_ALREADY_EXISTS;
        return {-1, exists, lastError()};
    }
    // The C runtime descriptor takes over the handle, so closing fd later closes it too.
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_BINARY);
    // On failure the handle is still owned here, so it is closed and the empty file just made is
    // deleted, leaving nothing at path.
    if (fd < 0) {
        const std::string why = reason(errno);
        CloseHandle(h);
        DeleteFileW(w.c_str());
        return {-1, false, why};
    }
    return {fd, false, {}};
}

std::size_t longestNameIn(const std::string&) { return 255; }

unsigned long processId() { return GetCurrentProcessId(); }

// No Unix-style permission bits are kept, so nothing is set and nothing fails.
std::string keepPermissions(int, unsigned) { return {}; }

std::string flushToDisk(int fd) {
    const HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    return FlushFileBuffers(h) ? std::string() : lastError();
}

std::string closeFile(int fd) { return _close(fd) == 0 ? std::string() : reason(errno); }

std::string replaceFile(const std::string& from, const std::string& to) {
    const std::wstring a = wide(from), b = wide(to);
    if (a.empty() || b.empty()) return notUtf8;
    // MOVEFILE_WRITE_THROUGH returns only once the move is on disk, and REPLACE_EXISTING lets the
    // destination be overwritten.
    return MoveFileExW(a.c_str(), b.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ? std::string()
                                                                                                 : lastError();
}

void removeFile(const std::string& path) {
    const std::wstring w = wide(path);
    if (!w.empty()) DeleteFileW(w.c_str());
}

std::string writeAll(int fd, const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        // _write takes an unsigned count and returns an int, so each call writes at most 2^30
        // bytes: 3 GiB takes three calls.
        const unsigned chunk = static_cast<unsigned>(size < (1u << 30) ? size : (1u << 30));
        const int done = _write(fd, p, chunk);
        if (done < 0 && errno == EINTR) continue;
        if (done < 0) return reason(errno);
        if (done == 0) return reason(EIO);
        p += done;
        size -= static_cast<std::size_t>(done);
    }
    return {};
}

int openForReading(const std::string& path, std::string& problem) {
    const std::wstring w = wide(path);
    if (w.empty()) {
        // wide() is empty for both cases, so an empty path is told apart here and reported as not
        // found.
        problem = path.empty() ? reason(ENOENT) : notUtf8;
        return -1;
    }
    const int fd = _wopen(w.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (fd < 0) problem = reason(errno);
    return fd;
}

std::filesystem::path nativePath(const std::string& path) { return wide(path, 0); }

std::vector<std::string> programArguments(int argc, char** argv) {
    int n = 0;
    // k starts at 1 to skip the program name, as argv + 1 does. If parsing fails, the narrow argv
    // is used as given.
    wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &n);
    if (!args) return {argv + 1, argv + argc};
    std::vector<std::string> out;
    for (int k = 1; k < n; ++k) out.push_back(utf8(args[k], static_cast<int>(std::wcslen(args[k]))));
    LocalFree(args);
    return out;
}

void prepareStandardStreams() {
    // Binary mode keeps bytes unchanged on standard input and output; standard error (2) keeps its
    // mode.
    _setmode(0, _O_BINARY);
    _setmode(1, _O_BINARY);
}

bool isTerminal(int fd) { return _isatty(fd) != 0; }

void exitNow(int status) { _exit(status); }

}  // namespace gc::files
