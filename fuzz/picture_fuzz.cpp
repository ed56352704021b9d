// Target pictures as the tracker reads them (PNG and JPEG through libpng and
// libjpeg): every input must give a grey picture or be refused with a
// TrackingError naming the file, never crash, hang or leak.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "tracking/error.hpp"
#include "tracking/target_picture.hpp"

namespace {

// One file for the whole run, per process.
const std::filesystem::path& picture_file() {
    static const std::filesystem::path file =
        std::filesystem::temp_directory_path() /
        ("arprint-picture-fuzz-" + std::to_string(::getpid()));
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        std::ofstream out(picture_file(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    try {
        (void)tracking::read_grey(picture_file());
    } catch (const tracking::TrackingError&) {
        // refused, naming the file: what bad input must get
    }
    return 0;
}
