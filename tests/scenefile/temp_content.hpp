#pragma once
// A content folder written by a test into a fresh temporary directory.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace probe {

class TempContent {
public:
    TempContent() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "arprint-content-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        base_ = pattern;
        std::filesystem::create_directories(dir());
    }
    ~TempContent() {
        std::error_code ec;
        std::filesystem::remove_all(base_, ec);
    }
    TempContent(const TempContent&) = delete;
    TempContent& operator=(const TempContent&) = delete;

    // The content folder; `outside()` is a sibling folder for escape attempts.
    std::filesystem::path dir() const { return base_ / "content"; }
    std::filesystem::path outside() const { return base_; }

    void write(const std::string& relative, const std::string& text) const {
        const auto path = dir() / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    void remove(const std::string& relative) const { std::filesystem::remove(dir() / relative); }

private:
    std::filesystem::path base_;
};

}  // namespace probe
