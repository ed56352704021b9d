#include "scenefile/json_path.hpp"

namespace scenefile {

std::string JsonPath::str() const {
    std::string out;
    append_to(out);
    return out;
}

void JsonPath::append_to(std::string& out) const {
    if (parent_ != nullptr) parent_->append_to(out);
    switch (kind_) {
        case Kind::Written:
            out += text_;
            return;
        case Kind::Key: {
            out += '/';
            // Runs without '~' or '/' go in whole; those two are escaped.
            std::string_view rest = text_;
            for (std::size_t at; (at = rest.find_first_of("~/")) != std::string_view::npos;) {
                out += rest.substr(0, at);
                out += rest[at] == '~' ? "~0" : "~1";
                rest.remove_prefix(at + 1);
            }
            out += rest;
            return;
        }
        case Kind::Index:
            out += '/';
            out += std::to_string(index_);
            return;
    }
}

}  // namespace scenefile
