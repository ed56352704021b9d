/*
 * Writes a file under a temporary name in the target's folder and renames it onto the target once
 * complete. The order is open, any number of writes, then commit; the first write error is
 * remembered and makes later writes and the commit fail with the same message. Commit and discard
 * both leave the object closed. Creation, renaming and removal go through one folder descriptor,
 * so they act in the same folder even if its path changes meanwhile.
 */
#include "output/atomic_file.hpp"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <utility>

#include "output/place.hpp"

namespace output {

namespace {

// With the 9 bytes of ".partial-" and the 12 of the suffix the name is at most 221 bytes, below
// the usual limit of 255.
constexpr std::size_t kLongestKeptName = 200;

// 12 letters and digits from the kernel's random source (the clock and
// the pid where that is unavailable): about 62 bits, never guessable.
std::string random_suffix() {
    std::uint64_t bits = 0;
    if (::getrandom(&bits, sizeof bits, 0) != static_cast<ssize_t>(sizeof bits)) {
        bits = static_cast<std::uint64_t>(
                   std::chrono::steady_clock::now().time_since_epoch().count()) ^
               (static_cast<std::uint64_t>(::getpid()) << 40);
    }
    constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string suffix(12, 'a');
    for (char& c : suffix) {
        // Base-36 digits, lowest first: 37 gives 'b', then 37 / 36 = 1 gives 'b' again, and ten
        // 'a' follow.
        c = kLetters[bits % 36];
        bits /= 36;
    }
    return suffix;
}

std::string shortened(const std::string& base) {
    const std::size_t slash = base.rfind('/');
    // Counts the last component alone and keeps the folders whole: "out/" plus a 250-byte name is
    // cut to 204 bytes.
    const std::size_t name_start = slash == std::string::npos ? 0 : slash + 1;
    if (base.size() - name_start <= kLongestKeptName) return base;
    return base.substr(0, name_start + kLongestKeptName);
}

}  // namespace

int write_all(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        // A write of 0 bytes sets no errno, and retrying it could loop forever, so it counts as
        // EIO.
        if (n <= 0) return n < 0 ? errno : EIO;
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return 0;
}

int create_temporary(int folder, const std::string& base, std::string& chosen) {
    const std::string stem = shortened(base) + ".partial-";
    constexpr int kAttempts = 16;
    for (int n = 0; n < kAttempts; ++n) {
        chosen = stem + random_suffix();
        const int fd = ::openat(folder, chosen.c_str(),
                                O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        // Another name is tried for a collision alone; an error such as a lacking permission would
        // meet the next name too.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

AtomicFile::~AtomicFile() {
    discard();
}

bool AtomicFile::open(const std::filesystem::path& target, std::string& problem) {
    discard();
    target_ = target;
    failure_.clear();
    name_ = target.filename().string();
    if (name_.empty() || name_ == "." || name_ == "..") {
        problem = target.string() + ": expected a file name, found a folder's path";
        return false;
    }
    const std::filesystem::path folder =
        target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
    folder_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_ < 0) {
        problem = target.string() + ": cannot create a file in " + folder.string() + " (" +
                  errno_text(errno) + ")";
        return false;
    }
    file_ = create_temporary(folder_, name_, temporary_);
    if (file_ < 0) {
        problem = target.string() + ": cannot create " + (folder / temporary_).string() + " (" +
                  errno_text(errno) + ")";
        // The name tried last may belong to another file; forgetting it first keeps discard from
        // unlinking that file.
        temporary_.clear();
        discard();
        return false;
    }
    return true;
}

bool AtomicFile::write(std::span<const std::uint8_t> bytes, std::string& problem) {
    if (!failure_.empty() || file_ < 0) {
        problem = failure_.empty() ? target_.string() + ": the file is not open" : failure_;
        return false;
    }
    if (const int error = write_all(file_, bytes); error != 0) return fail(error, problem);
    return true;
}

bool AtomicFile::fail(int error, std::string& problem) {
    failure_ = target_.string() + ": could not be written (" + errno_text(error) + ")";
    problem = failure_;
    return false;
}

bool AtomicFile::commit(std::string& problem) {
    if (file_ < 0 || !failure_.empty()) {
        problem = failure_.empty() ? target_.string() + ": the file is not open" : failure_;
        discard();
        return false;
    }
    // The exchange clears file_, so discard cannot close the same number twice. The result counts
    // because some file systems report a failed write only at close.
    const bool closed = ::close(std::exchange(file_, -1)) == 0;
    if (!closed) {
        fail(errno, problem);
        discard();
        return false;
    }
    // A FIFO or device put at the target since the run began is never replaced.
    if (std::string kind = kind_problem(target_, false); !kind.empty()) {
        problem = target_.string() + ": " + kind;
        discard();
        return false;
    }
    if (::renameat(folder_, temporary_.c_str(), folder_, name_.c_str()) != 0) {
        problem = target_.string() + ": could not be put in place (" + errno_text(errno) + ")";
        discard();
        return false;
    }
    // The temporary's name is gone after the rename; with it cleared, discard merely closes the
    // folder.
    temporary_.clear();
    discard();
    return true;
}

void AtomicFile::discard() {
    if (file_ >= 0) ::close(std::exchange(file_, -1));
    // Needs folder_ still open, so the folder is closed last. The members are reset, so a second
    // call does nothing.
    if (!temporary_.empty()) ::unlinkat(folder_, temporary_.c_str(), 0);
    temporary_.clear();
    if (folder_ >= 0) ::close(std::exchange(folder_, -1));
}

bool write_file(const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
                std::string& problem) {
    AtomicFile file;
    // Stops at the first failure; the temporary of a failed write goes when file is destroyed.
    return file.open(target, problem) && file.write(bytes, problem) && file.commit(problem);
}

}  // namespace output
