#pragma once
// The real photographs of Debian's opencv-doc. Some releases ship the data
// files gzip-compressed (`box.png.gz`); those are unpacked once into a
// temporary folder, so a test always gets a plain file.

#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace tracking_test {

inline const std::filesystem::path kDocData = "/usr/share/doc/opencv-doc/examples/data";

// The plain file, unpacked if need be; nothing when the package lacks it.
inline std::optional<std::filesystem::path> doc_file(const std::string& name) {
    const auto plain = kDocData / name;
    if (std::filesystem::is_regular_file(plain)) return plain;
    const auto packed = kDocData / (name + ".gz");
    if (!std::filesystem::is_regular_file(packed)) return std::nullopt;
    const auto dir =
        std::filesystem::temp_directory_path() / ("arprint-docdata-" + std::to_string(::getuid()));
    std::filesystem::create_directories(dir);
    const auto out_path = dir / name;
    if (std::filesystem::is_regular_file(out_path)) return out_path;
    gzFile in = gzopen(packed.c_str(), "rb");
    if (in == nullptr) return std::nullopt;
    const auto partial = dir / (name + ".part" + std::to_string(::getpid()));
    {
        std::ofstream out(partial, std::ios::binary);
        char buf[1 << 15];
        int n = 0;
        while ((n = gzread(in, buf, sizeof buf)) > 0)
            out.write(buf, n);
    }
    gzclose(in);
    std::filesystem::rename(partial, out_path);  // atomic: parallel tests never see half a file
    return out_path;
}

}  // namespace tracking_test

// Skips the test when the photographs are not installed.
#define REQUIRE_DOC_FILE(var, name)                                  \
    const auto var##_found = tracking_test::doc_file(name);          \
    if (!var##_found) GTEST_SKIP() << "opencv-doc lacks " << (name); \
    const std::filesystem::path var = *var##_found
