#include "render/video_encoder.hpp"

#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

extern char** environ;

namespace render {

std::optional<std::filesystem::path> find_ffmpeg() {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return std::nullopt;
    std::string_view rest(path);
    while (!rest.empty()) {
        const auto colon = rest.find(':');
        const std::string_view dir = rest.substr(0, colon);
        rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
        if (dir.empty()) continue;  // the current folder is never searched
        const std::filesystem::path candidate = std::filesystem::path(dir) / "ffmpeg";
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::nullopt;
}

VideoEncoder::~VideoEncoder() {
    abandon();
}

bool VideoEncoder::start(const std::filesystem::path& ffmpeg, const std::filesystem::path& out,
                         int width, int height, int fps, std::string& problem) {
    out_ = out;
    partial_ = out;
    partial_ += ".partial";
    // A socket pair rather than a pipe: send() with MSG_NOSIGNAL reports a
    // dead ffmpeg as an error instead of killing this process with SIGPIPE.
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
        problem = std::string("cannot start ffmpeg: ") + std::strerror(errno);
        return false;
    }
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const std::string rate = std::to_string(fps);
    const std::vector<std::string> args = {
        ffmpeg.string(), "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "rawvideo",
        "-pix_fmt", "rgba", "-s", size, "-r", rate, "-i", "pipe:0",
        // yuv420p needs even sizes: pad odd ones by a pixel.
        "-vf", "pad=ceil(iw/2)*2:ceil(ih/2)*2", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-f",
        "mp4", partial_.string()};
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDIN_FILENO);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        problem = "cannot start " + ffmpeg.string() + ": " + std::strerror(rc);
        return false;
    }
    ::shutdown(fds[0], SHUT_RD);
    child_ = pid;
    input_ = fds[0];
    return true;
}

bool VideoEncoder::write_frame(std::span<const std::uint8_t> rgba, std::string& problem) {
    if (input_ < 0) {
        problem = "ffmpeg is not running";
        return false;
    }
    std::size_t done = 0;
    while (done < rgba.size()) {
        const ssize_t n = ::send(input_, rgba.data() + done, rgba.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            problem = std::string("ffmpeg stopped taking frames: ") + std::strerror(errno);
            abandon();
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool VideoEncoder::finish(std::string& problem) {
    if (child_ < 0) {
        problem = "ffmpeg is not running";
        return false;
    }
    ::close(input_);
    input_ = -1;
    int status = 0;
    while (::waitpid(child_, &status, 0) < 0 && errno == EINTR) {
    }
    child_ = -1;
    std::error_code ec;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::filesystem::remove(partial_, ec);
        problem = "ffmpeg failed (" +
                  (WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                                     : std::string("killed by a signal")) +
                  "); no video written";
        return false;
    }
    std::filesystem::rename(partial_, out_, ec);
    if (ec) {
        std::filesystem::remove(partial_, ec);
        problem = out_.string() + ": could not be written";
        return false;
    }
    return true;
}

void VideoEncoder::abandon() {
    if (input_ >= 0) {
        ::close(input_);
        input_ = -1;
    }
    if (child_ >= 0) {
        int status = 0;
        while (::waitpid(child_, &status, 0) < 0 && errno == EINTR) {
        }
        child_ = -1;
    }
    if (!partial_.empty()) {
        std::error_code ec;
        std::filesystem::remove(partial_, ec);
    }
}

}  // namespace render
