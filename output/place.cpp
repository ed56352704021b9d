/*
 * Turns output paths into one comparable form and tells in words why a path cannot be used. The
 * problem checks answer with an empty string when nothing is wrong, so a caller tests for
 * emptiness and appends the text to its own message. Nothing is remembered between calls.
 */
#include "output/place.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace output {

namespace fs = std::filesystem;

fs::path place_of(const fs::path& path) {
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    // "/a/out/" has no filename, so its parent "/a/out" is taken. The root has no relative path,
    // which ends the loop.
    while (!absolute.has_filename() && absolute.has_relative_path())
        absolute = absolute.parent_path();
    const fs::path name = absolute.filename();
    // "." and ".." are not entry names, so here the whole path is resolved.
    if (name.empty() || name == "." || name == "..") return fs::weakly_canonical(absolute, ec);
    return fs::weakly_canonical(absolute.parent_path(), ec) / name;
}

std::string kind_problem(const fs::path& path, bool folder) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        // stat follows symlinks, so a dangling link also counts as a new name.
        if (errno == ENOENT) return {};
        return "expected a path that can be looked at, found " + errno_text(errno);
    }
    const auto type = st.st_mode & S_IFMT;
    if (type == (folder ? S_IFDIR : S_IFREG)) return {};
    const char* what = "something that is not a file";
    switch (type) {
        case S_IFREG:
            what = "a regular file";
            break;
        case S_IFDIR:
            what = "a folder";
            break;
        case S_IFIFO:
            what = "a FIFO";
            break;
        case S_IFCHR:
            what = "a character device";
            break;
        case S_IFBLK:
            what = "a block device";
            break;
        case S_IFSOCK:
            what = "a socket";
            break;
        default:
            break;
    }
    return std::string(folder ? "expected a folder" : "expected a regular file") +
           " or a new name, found " + what;
}

std::string folder_problem(const fs::path& folder) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        return "expected an existing folder, found none at " + folder.string();
    // Creating an entry takes search permission as well as write permission.
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return "expected a writable folder, found " + folder.string() + " (" + errno_text(errno) +
               ")";
    return {};
}

std::string errno_text(int error) {
    return std::generic_category().message(error);
}

}  // namespace output
