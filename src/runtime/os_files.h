#pragma once
// Files as each operating system keeps them: what is at a path, a new file
// made beside another, made durable and put in its place. Paths are UTF-8
// (on Linux any bytes, taken as given); open files are the C runtime's
// descriptors on every system. Everything system-specific about files is
// here (os_files_posix.cpp, os_files_windows.cpp), so that the writers and
// the command-line tool build for every target unchanged. Every function
// that can fail gives the system's own reason, empty on success.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace gc::files {

// The characters that end a folder's part of a path ("/", on Windows "\"
// as well).
extern const std::string_view folderSeparators;

enum class Kind { Missing, Regular, Folder, Link, Other };

struct Look {
    Kind kind = Kind::Missing;
    unsigned permissions = 0;  // of a regular file, where the system keeps any
    std::string problem;       // the path could not be looked at
};

// What is at path, a link not followed (a symbolic link; on Windows any
// reparse point, a junction too). A device is Other.
Look lookAt(const std::string& path);
// What is at path, links followed.
Look lookThrough(const std::string& path);

// The path a link leads to, found through every link on the way; empty with
// why when it leads nowhere or, where links are not followed (Windows), at
// once.
struct LinkEnd {
    std::string path;
    std::string problem;
};
LinkEnd followLink(const std::string& path);
// Said of a link that leads nowhere.
inline constexpr const char* linkToNothing = "it is a link to nothing";

// A file made at path that did not exist before, open for writing only and
// not inherited by other programs; fd is -1 when it cannot be made, with
// exists set when something is at path already.
struct NewFile {
    int fd = -1;
    bool exists = false;
    std::string problem;
};
NewFile createNew(const std::string& path);

// The longest file name a folder ("" for the current one) takes.
std::size_t longestNameIn(const std::string& folder);
// Tells this process's temporary files from another's.
unsigned long processId();

// Gives an open file the permissions of the file it replaces (nothing where
// the system keeps none of its own).
std::string keepPermissions(int fd, unsigned permissions);
// What was written reaches the disk before the file is put in place.
std::string flushToDisk(int fd);
std::string closeFile(int fd);
// Puts the file at from in the place of to, replacing what is there (a link
// included, never written through), in one step.
std::string replaceFile(const std::string& from, const std::string& to);
void removeFile(const std::string& path);

// Writes all of it; EINTR is retried.
std::string writeAll(int fd, const void* data, std::size_t size);
// Opens an existing file for reading only; -1 with why.
int openForReading(const std::string& path, std::string& problem);

// The path the standard library's files and folders take for a UTF-8 path.
std::filesystem::path nativePath(const std::string& path);

// The program's arguments as UTF-8 (on Windows taken from the wide command
// line, since the narrow one loses what the code page cannot hold).
std::vector<std::string> programArguments(int argc, char** argv);

// At start-up: the standard streams carry bytes unchanged (Windows would
// turn "\n" into "\r\n" in a PNG written to standard output), and a stream
// the program was started without keeps its number, held by a descriptor
// that fails every read and write, so that a file opened later never takes
// its place.
void prepareStandardStreams();
bool isTerminal(int fd);

// Ends the program at once with status, without running destructors.
[[noreturn]] void exitNow(int status);

}  // namespace gc::files
