#include "render/video_encoder.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "output/place.hpp"

extern char** environ;

namespace render {

namespace {

constexpr int kVideoDescriptor = 3;   // where ffmpeg finds the output file
constexpr int kFramesDescriptor = 4;  // the MP4 without sound, when adding it
constexpr int kSoundDescriptor = 5;   // the raw sound track
constexpr std::size_t kLongestMessage = 600;
constexpr std::size_t kPage = 4096;
constexpr std::size_t kLargestPipe = 1 << 20;  // what an unprivileged process may ask for

// The pipe's capacity asked for: the largest power of two of pages up to a
// frame, so that a frame is spliced (no smaller than the pipe) and moves in
// few wake-ups of ffmpeg.
int pipe_size_for(std::size_t frame_bytes) {
    std::size_t size = kPage;
    while (size * 2 <= std::min(frame_bytes, kLargestPipe))
        size *= 2;
    return static_cast<int>(size);
}

// SIGPIPE held back on this thread while it writes to ffmpeg, so a dead
// ffmpeg shows as EPIPE instead of ending this process; the signal that
// came with it is taken away, unless one was pending before.
class SigpipeHeld {
public:
    SigpipeHeld() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        was_pending_ = pending();
        pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
    }
    SigpipeHeld(const SigpipeHeld&) = delete;
    SigpipeHeld& operator=(const SigpipeHeld&) = delete;
    ~SigpipeHeld() {
        if (!was_pending_ && pending()) {
            const timespec now{};
            while (sigtimedwait(&pipe_, nullptr, &now) < 0 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }

private:
    static bool pending() {
        sigset_t set;
        sigemptyset(&set);
        sigpending(&set);
        return sigismember(&set, SIGPIPE) == 1;
    }
    sigset_t pipe_{}, old_{};
    bool was_pending_ = false;
};

std::uint64_t big_endian(const std::uint8_t* at, int bytes) {
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = v << 8 | at[i];
    return v;
}

// An MP4 is playable only once its moov box (the index of the frames) is
// written, which ffmpeg does last; after "Error writing trailer" it exits 0
// without one. Walks the top-level boxes looking for it.
bool has_movie_box(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    const auto size = static_cast<std::uint64_t>(st.st_size);
    std::uint64_t at = 0;
    while (at + 8 <= size) {
        std::array<std::uint8_t, 16> head{};
        if (::pread(fd, head.data(), head.size(), static_cast<off_t>(at)) < 8) return false;
        std::uint64_t box = big_endian(head.data(), 4);
        if (box == 1) box = at + 16 <= size ? big_endian(head.data() + 8, 8) : 0;
        if (box == 0 && big_endian(head.data(), 4) == 0) box = size - at;  // runs to the end
        if (box < 8 || box > size - at) return false;
        if (std::memcmp(head.data() + 4, "moov", 4) == 0) return true;
        at += box;
    }
    return false;
}

std::vector<std::string> ffmpeg_arguments(const std::filesystem::path& ffmpeg, int width,
                                          int height, int fps, const EncoderSettings& settings) {
    std::vector<std::string> args = {ffmpeg.string(),
                                     "-hide_banner",
                                     "-loglevel",
                                     "error",
                                     "-nostdin",
                                     "-f",
                                     "rawvideo",
                                     "-pix_fmt",
                                     "rgba",
                                     "-s",
                                     std::to_string(width) + "x" + std::to_string(height),
                                     "-r",
                                     std::to_string(fps),
                                     "-i",
                                     "pipe:0"};
    // yuv420p needs even sizes: pad odd ones by a pixel.
    if (width % 2 != 0 || height % 2 != 0)
        args.insert(args.end(), {"-vf", "pad=ceil(iw/2)*2:ceil(ih/2)*2"});
    args.insert(args.end(),
                {"-c:v", "libx264", "-preset", settings.video_quality ? "medium" : "veryfast",
                 "-pix_fmt", "yuv420p", "-f", "mp4",
                 // the temporary this process made; -y only lets ffmpeg reuse it
                 "-y", "/dev/fd/" + std::to_string(kVideoDescriptor)});
    return args;
}

// Copies the encoded frames and adds the sound as AAC; frames and their
// timestamps are copied unchanged.
std::vector<std::string> mux_arguments(const std::filesystem::path& ffmpeg, int rate) {
    return {ffmpeg.string(),
            "-hide_banner",
            "-loglevel",
            "error",
            "-nostdin",
            "-i",
            "/dev/fd/" + std::to_string(kFramesDescriptor),
            "-f",
            "s16le",
            "-ar",
            std::to_string(rate),
            "-ac",
            "2",
            "-i",
            "/dev/fd/" + std::to_string(kSoundDescriptor),
            "-map",
            "0:v",
            "-map",
            "1:a",
            "-c:v",
            "copy",
            "-c:a",
            "aac",
            "-b:a",
            "128k",
            "-f",
            "mp4",
            "-y",
            "/dev/fd/" + std::to_string(kVideoDescriptor)};
}

// Writes all of `bytes` at the start of `fd`.
bool write_all(int fd, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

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
                         int width, int height, int fps, std::string& problem,
                         const EncoderSettings& settings) {
    abandon();
    if (!file_.open(out, problem)) return false;
    said_ = ::memfd_create("ffmpeg-stderr", MFD_CLOEXEC);
    if (settings.sound) frames_only_ = ::memfd_create("frames-only", MFD_CLOEXEC);
    if (said_ < 0 || (settings.sound && frames_only_ < 0)) {
        problem = "cannot start ffmpeg: " + output::errno_text(errno);
        abandon();
        return false;
    }
    ffmpeg_ = ffmpeg;
    frame_bytes_ = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    const int written = settings.sound ? frames_only_ : file_.descriptor();
    if (!spawn(ffmpeg, ffmpeg_arguments(ffmpeg, width, height, fps, settings),
               {{written, kVideoDescriptor}}, true, problem)) {
        abandon();
        return false;
    }
    return true;
}

bool VideoEncoder::spawn(const std::filesystem::path& ffmpeg, const std::vector<std::string>& args,
                         const std::vector<Handover>& handed, bool feed, std::string& problem) {
    // A pipe, so frames can be spliced into it; SigpipeHeld covers writes to
    // a dead ffmpeg. Asking for its size may be refused (a user's pipe
    // quota): it then keeps the size it has.
    int fds[2] = {-1, -1};
    if (feed && ::pipe2(fds, O_CLOEXEC) != 0) {
        problem = "cannot start ffmpeg: " + output::errno_text(errno);
        return false;
    }
    if (feed) {
        ::fcntl(fds[1], F_SETPIPE_SZ, pipe_size_for(frame_bytes_));
        pipe_bytes_ = static_cast<std::size_t>(std::max(0, ::fcntl(fds[1], F_GETPIPE_SZ)));
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (feed) {
        posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    posix_spawn_file_actions_adddup2(&actions, said_, STDERR_FILENO);
    // Above the descriptors the child's dup2s write, so none is overwritten
    // before it is handed on and none is already in its place (where dup2
    // would keep its close-on-exec flag).
    std::vector<int> copies;
    int rc = 0;
    for (const Handover& h : handed) {
        const int copy = ::fcntl(h.from, F_DUPFD_CLOEXEC, kSoundDescriptor + 1);
        if (copy < 0) rc = errno;
        copies.push_back(copy);
        posix_spawn_file_actions_adddup2(&actions, copy, h.to);
    }
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (rc == 0) rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (feed) ::close(fds[0]);
    for (const int copy : copies)
        if (copy >= 0) ::close(copy);
    if (rc != 0) {
        if (feed) ::close(fds[1]);
        problem = "cannot start " + ffmpeg.string() + ": " + output::errno_text(rc);
        return false;
    }
    if (feed) input_ = fds[1];
    child_ = pid;
    return true;
}

bool VideoEncoder::write_frame(std::span<const std::uint8_t> rgba, std::string& problem) {
    return send(rgba, false, problem);
}

// Spliced only when the picture is no smaller than the pipe: once all of
// it is in, the pipe holds at most its bytes, so every picture before it
// has been read and is let go of here.
bool VideoEncoder::write_frame(std::shared_ptr<const Picture> picture, std::string& problem) {
    const std::span<const std::uint8_t> bytes = picture->rgba;
    const bool splice = pipe_bytes_ > 0 && bytes.size() >= pipe_bytes_;
    if (!send(bytes, splice, problem)) return false;
    if (splice) spliced_.push_back({std::move(picture), sent_});
    release_read();
    return true;
}

void VideoEncoder::release_read() {
    int unread = 0;
    if (::ioctl(input_, FIONREAD, &unread) != 0) return;  // nothing known: keep them all
    const std::uint64_t read = sent_ - static_cast<std::uint64_t>(std::max(0, unread));
    while (!spliced_.empty() && spliced_.front().end <= read)
        spliced_.pop_front();
}

bool VideoEncoder::send(std::span<const std::uint8_t> bytes, bool splice, std::string& problem) {
    if (input_ < 0) {
        problem = "ffmpeg is not running";
        return false;
    }
    const SigpipeHeld held;
    std::size_t done = 0;
    while (done < bytes.size()) {
        // vmsplice only reads the pages; the cast is its interface's.
        iovec rest{const_cast<std::uint8_t*>(bytes.data() + done), bytes.size() - done};
        const ssize_t n =
            splice ? ::vmsplice(input_, &rest, 1, 0) : ::write(input_, rest.iov_base, rest.iov_len);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : EIO;
            ::close(std::exchange(input_, -1));
            while (::waitpid(child_, nullptr, 0) < 0 && errno == EINTR) {
            }
            child_ = -1;
            problem = "ffmpeg stopped taking frames (" + output::errno_text(error) + ")" +
                      what_ffmpeg_said() + "; no video written";
            abandon();
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    sent_ += bytes.size();
    return true;
}

bool VideoEncoder::finish(std::string& problem, const SoundTrack& sound) {
    if (child_ < 0) {
        problem = "ffmpeg is not running";
        return false;
    }
    if (!sound.stereo.empty() && frames_only_ < 0) {
        problem = "a sound track for an encoder started without one; no video written";
        abandon();
        return false;
    }
    bool ok = wait_for_ffmpeg(frames_only_ >= 0 ? frames_only_ : file_.descriptor(), problem);
    if (ok && frames_only_ >= 0) ok = add_sound(sound, problem);
    if (ok && file_.commit(problem)) {
        abandon();
        return true;
    }
    abandon();
    return false;
}

bool VideoEncoder::wait_for_ffmpeg(int written, std::string& problem) {
    if (input_ >= 0) ::close(std::exchange(input_, -1));
    int status = 0;
    while (::waitpid(child_, &status, 0) < 0 && errno == EINTR) {
    }
    child_ = -1;
    spliced_.clear();  // both ends of the pipe are closed: it points at no page
    const std::string said = what_ffmpeg_said();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        problem = "ffmpeg failed (" +
                  (WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                                     : std::string("killed by a signal")) +
                  ")" + said + "; no video written";
    } else if (!said.empty()) {
        problem = "ffmpeg reported an error" + said + "; no video written";
    } else if (!has_movie_box(written)) {
        problem = file_.target().string() +
                  ": ffmpeg left no complete MP4 (no moov box); no video written";
    } else {
        return true;
    }
    return false;
}

bool VideoEncoder::add_sound(const SoundTrack& sound, std::string& problem) {
    const int pcm = ::memfd_create("sound-track", MFD_CLOEXEC);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(sound.stereo.data());
    if (pcm < 0 || !write_all(pcm, {bytes, sound.stereo.size_bytes()})) {
        problem =
            "cannot keep the sound track: " + output::errno_text(errno) + "; no video written";
        if (pcm >= 0) ::close(pcm);
        return false;
    }
    const bool started = spawn(ffmpeg_, mux_arguments(ffmpeg_, sound.rate),
                               {{file_.descriptor(), kVideoDescriptor},
                                {frames_only_, kFramesDescriptor},
                                {pcm, kSoundDescriptor}},
                               false, problem);
    ::close(pcm);
    return started && wait_for_ffmpeg(file_.descriptor(), problem);
}

// ": <what ffmpeg printed>", its lines joined and shortened, or "".
std::string VideoEncoder::what_ffmpeg_said() const {
    std::string text(kLongestMessage, '\0');
    const ssize_t n = said_ < 0 ? 0 : ::pread(said_, text.data(), text.size(), 0);
    text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    std::replace(text.begin(), text.end(), '\n', ' ');
    while (!text.empty() && (text.back() == ' ' || text.back() == '\r'))
        text.pop_back();
    return text.empty() ? text : ": " + text;
}

void VideoEncoder::abandon() {
    if (input_ >= 0) ::close(std::exchange(input_, -1));
    if (child_ >= 0) {
        ::kill(child_, SIGKILL);
        while (::waitpid(child_, nullptr, 0) < 0 && errno == EINTR) {
        }
        child_ = -1;
    }
    spliced_.clear();  // after both ends of the pipe are closed
    sent_ = 0;
    if (said_ >= 0) ::close(std::exchange(said_, -1));
    if (frames_only_ >= 0) ::close(std::exchange(frames_only_, -1));
    file_.discard();
}

}  // namespace render
