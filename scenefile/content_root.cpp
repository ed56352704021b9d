#include "scenefile/content_root.hpp"

#include <system_error>

namespace scenefile {

namespace fs = std::filesystem;

namespace {

fs::path canonical_or_self(const fs::path& p) {
    std::error_code ec;
    fs::path c = fs::weakly_canonical(p, ec);
    return ec ? p.lexically_normal() : c;
}

bool has_prefix(const fs::path& p, const fs::path& prefix) {
    // No folder contains anything: an unusable root must not admit every path.
    if (prefix.empty()) return false;
    auto pi = p.begin();
    for (auto qi = prefix.begin(); qi != prefix.end(); ++qi, ++pi) {
        // A trailing separator shows up as an empty last element.
        if (qi->empty() && std::next(qi) == prefix.end()) return true;
        if (pi == p.end() || *pi != *qi) return false;
    }
    return true;
}

}  // namespace

namespace {

// The folder made absolute; an empty path stays empty (the build then says
// so) rather than throwing.
fs::path absolute_or_empty(const fs::path& folder) {
    if (folder.empty()) return {};
    std::error_code ec;
    fs::path p = fs::absolute(folder, ec);
    return ec ? folder : canonical_or_self(p);
}

}  // namespace

ContentRoot::ContentRoot(const fs::path& folder) : root_(absolute_or_empty(folder)) {}

ContentRoot::Resolved ContentRoot::resolve(std::string_view relative) const {
    if (relative.empty()) return {std::nullopt, "the path is empty"};
    if (relative.find('\0') != std::string_view::npos)
        return {std::nullopt, "the path contains a NUL byte"};
    const fs::path rel{std::string(relative)};
    if (rel.is_absolute() || rel.has_root_name() || rel.has_root_directory()) {
        return {std::nullopt, "the path is absolute; paths are relative to the content folder"};
    }
    for (const fs::path& part : rel) {
        if (part == "..") return {std::nullopt, "the path contains \"..\""};
    }
    const fs::path full = canonical_or_self(root_ / rel);
    if (!has_prefix(full, root_))
        return {std::nullopt, "the path leads outside the content folder"};
    return {full, {}};
}

bool ContentRoot::contains(const fs::path& p) const {
    return has_prefix(canonical_or_self(p), root_);
}

std::string ContentRoot::relative_name(const fs::path& p) const {
    const fs::path rel = p.lexically_relative(root_);
    return rel.empty() ? p.generic_string() : rel.generic_string();
}

}  // namespace scenefile
