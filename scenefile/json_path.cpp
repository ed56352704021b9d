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
        case Kind::Key:
            out += '/';
            for (const char c : text_) {
                if (c == '~') {
                    out += "~0";
                } else if (c == '/') {
                    out += "~1";
                } else {
                    out += c;
                }
            }
            return;
        case Kind::Index:
            out += '/';
            out += std::to_string(index_);
            return;
    }
}

}  // namespace scenefile
