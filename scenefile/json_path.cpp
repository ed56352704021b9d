/*
 * Spells out JSON pointers, either from a chain of paths still on the stack or from nodes that
 * outlast it. Both forms append the parent's text first and then their own step through one shared
 * function, so a kept pointer reads the same as a live one.
 */
#include "scenefile/json_path.hpp"

namespace scenefile {

std::string JsonPath::str() const {
    std::string out;
    append_to(out);
    return out;
}

namespace {

void append_step(std::string& out, JsonPath::Kind kind, std::string_view text, std::size_t index);

}  // namespace

void JsonPath::append_to(std::string& out) const {
    if (parent_ != nullptr) parent_->append_to(out);
    append_step(out, kind_, text_, index_);
}

KeptPaths::Id KeptPaths::keep(const JsonPath& path) {
    // Siblings share ancestors this way: keeping /objects/3/name and then /objects/3/tag under the
    // same parent path adds one node the second time.
    if (path.kept_in_ == this) return path.kept_as_;
    // The parent is stored first, so its id is lower than the child's and following parents always
    // ends.
    const Id parent = path.parent_ != nullptr ? keep(*path.parent_) : kNone;
    nodes_.push_back({parent, path.kind_, path.text_, path.index_});
    path.kept_in_ = this;
    path.kept_as_ = static_cast<Id>(nodes_.size() - 1);
    return path.kept_as_;
}

std::string KeptPaths::str(Id id) const {
    std::string out;
    append_to(id, out);
    return out;
}

void KeptPaths::append_to(Id id, std::string& out) const {
    const Node& node = nodes_[id];
    if (node.parent != kNone) append_to(node.parent, out);
    append_step(out, node.kind, node.text, node.index);
}

namespace {

void append_step(std::string& out, JsonPath::Kind kind, std::string_view text, std::size_t index) {
    switch (kind) {
        case JsonPath::Kind::Written:
            // A written pointer is already escaped, so it goes in unchanged.
            out += text;
            return;
        case JsonPath::Kind::Key: {
            out += '/';
            // Runs without '~' or '/' go in whole; those two are escaped.
            std::string_view rest = text;
            // One pass over the key, so the '~' of an escape is not escaped again: "a/b~c" becomes
            // "/a~1b~0c".
            for (std::size_t at; (at = rest.find_first_of("~/")) != std::string_view::npos;) {
                out += rest.substr(0, at);
                out += rest[at] == '~' ? "~0" : "~1";
                rest.remove_prefix(at + 1);
            }
            out += rest;
            return;
        }
        case JsonPath::Kind::Index:
            out += '/';
            out += std::to_string(index);
            return;
    }
}

}  // namespace

}  // namespace scenefile
