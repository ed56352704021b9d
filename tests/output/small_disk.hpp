#pragma once
// A tmpfs of a few kilobytes mounted on a fresh folder, for full-disk cases
// without filling a real disk. Mounting needs root (or a namespace that
// allows it); where it is refused, mounted() is false and the test skips.

#include <sys/mount.h>

#include <filesystem>
#include <string>

#include "tests/scenefile/temp_content.hpp"

namespace output_testing {

class SmallDisk {
public:
    explicit SmallDisk(std::size_t kilobytes) : folder_(scratch_.outside() / "disk") {
        std::filesystem::create_directories(folder_);
        const std::string size = "size=" + std::to_string(kilobytes) + "k";
        mounted_ =
            ::mount("tmpfs", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, size.c_str()) == 0;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    const std::filesystem::path& folder() const { return folder_; }
    // A folder beside the disk, on the ordinary file system.
    std::filesystem::path beside() const { return scratch_.outside(); }

private:
    probe::TempContent scratch_;
    std::filesystem::path folder_;
    bool mounted_ = false;
};

}  // namespace output_testing
