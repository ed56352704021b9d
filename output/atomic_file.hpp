#pragma once
// A file written beside its target under a name of its own and renamed onto
// the target only once every byte is written and the file closed cleanly:
// the target is either what it was or the whole new file, never a part.
// The temporary, "<name>.partial-<12 random letters>", is created with
// O_EXCL and O_NOFOLLOW in the target's folder, so a file or symlink planted
// there is never opened and concurrent runs never meet.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace output {

// Writes all of `bytes` to `fd` through short writes and interruptions.
// 0, or the errno of the failure (EIO for a write that wrote nothing).
int write_all(int fd, std::span<const std::uint8_t> bytes);

// Creates "<base>.partial-<random>", a name that did not exist, relative to
// the folder descriptor `folder` (AT_FDCWD when `base` is a path). Returns
// its close-on-exec descriptor (read and write), or -1 with errno set; `chosen` is the name
// tried last. A last name longer than 200 bytes is shortened in the
// temporary's name so that the suffix still fits.
int create_temporary(int folder, const std::string& base, std::string& chosen);

class AtomicFile {
public:
    AtomicFile() = default;
    ~AtomicFile();  // an uncommitted file is discarded
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary beside `target`; false with `problem` set.
    bool open(const std::filesystem::path& target, std::string& problem);
    // Appends `bytes`; false with `problem` set from the first failure on.
    bool write(std::span<const std::uint8_t> bytes, std::string& problem);
    // The temporary's descriptor, for a writer that fills it itself.
    int descriptor() const { return file_; }
    const std::filesystem::path& target() const { return target_; }
    // Closes the temporary and renames it onto the target; refuses a target
    // that has become something other than a regular file meanwhile. On any
    // failure the temporary is removed and `problem` says why.
    bool commit(std::string& problem);
    // Removes the temporary; the target stays as it was.
    void discard();

private:
    bool fail(int error, std::string& problem);

    std::filesystem::path target_;
    std::string name_, temporary_;  // the target's and the temporary's names in folder_
    std::string failure_;           // why an earlier write failed
    int folder_ = -1, file_ = -1;
};

// Writes `bytes` as the whole of `target` through an AtomicFile.
bool write_file(const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
                std::string& problem);

}  // namespace output
