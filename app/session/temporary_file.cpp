/*
 * Passes the target on with AT_FDCWD, so a relative path is taken from the working directory, and
 * returns the created name.
 */
#include "app/session/temporary_file.hpp"

#include <fcntl.h>

#include "output/atomic_file.hpp"

namespace app {

int create_temporary_beside(const std::filesystem::path& target, std::filesystem::path& chosen) {
    std::string name;
    const int fd = output::create_temporary(AT_FDCWD, target.string(), name);
    chosen = name;
    return fd;
}

}  // namespace app
