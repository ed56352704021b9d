#include "scenefile/json_path.hpp"

#include "scenefile/diagnostics.hpp"

namespace scenefile {

std::string JsonPath::str() const {
    std::string out;
    append_to(out);
    return out;
}

void JsonPath::append_to(std::string& out) const {
    switch (kind_) {
        case Kind::Written:
            out += text_;
            return;
        case Kind::Key:
            parent_->append_to(out);
            out = child_pointer(out, text_);
            return;
        case Kind::Index:
            parent_->append_to(out);
            out = child_pointer(out, index_);
            return;
    }
}

}  // namespace scenefile
