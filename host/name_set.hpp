#pragma once
// A small set of names (keys held, targets in view): a handful of entries,
// so a flat vector beats any tree or hash.

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace host {

class NameSet {
public:
    void set(std::string_view name, bool present) {
        auto it = std::find(names_.begin(), names_.end(), name);
        if (present && it == names_.end()) names_.emplace_back(name);
        if (!present && it != names_.end()) names_.erase(it);
    }
    bool contains(std::string_view name) const {
        return std::find(names_.begin(), names_.end(), name) != names_.end();
    }
    void clear() { names_.clear(); }

private:
    std::vector<std::string> names_;
};

}  // namespace host
