#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "app/report/report_file.hpp"
#include "app/session/temporary_file.hpp"

namespace app {

namespace fs = std::filesystem;

bool write_file_atomically(const fs::path& target, std::string_view bytes, std::string& problem) {
    std::error_code ec;
    if (fs::is_directory(target, ec)) {
        problem = target.string() + ": expected a file to write, found a directory";
        return false;
    }
    fs::path temporary;
    const int fd = create_temporary_beside(target, temporary);
    if (fd < 0) {
        problem = "cannot create " + temporary.string() + ": " + errno_text(errno);
        return false;
    }
    int error = 0;
    while (!bytes.empty() && error == 0) {
        const ::ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            error = n < 0 ? errno : EIO;
        else
            bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0) {
        fs::rename(temporary, target, ec);
        if (!ec) return true;
        problem = "cannot move the page into place at " + target.string() + ": " + ec.message();
    } else {
        problem = "writing " + temporary.string() + " failed: " + errno_text(error);
    }
    fs::remove(temporary, ec);
    return false;
}

}  // namespace app
