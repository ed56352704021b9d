#include "app/session/temporary_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace app {

int create_temporary_beside(const std::filesystem::path& target, std::filesystem::path& chosen) {
    const std::string base = target.string() + ".partial-" + std::to_string(::getpid());
    constexpr int kAttempts = 100;
    for (int n = 0; n < kAttempts; ++n) {
        chosen = n == 0 ? base : base + "-" + std::to_string(n);
        const int fd = ::open(chosen.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

std::string errno_text(int error) {
    return std::generic_category().message(error);
}

}  // namespace app
