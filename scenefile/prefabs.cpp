/*
 * Gathers the prefab paths written in parsed documents and reads the files they name, following
 * the paths found inside those files until none are left. The result is a library keyed by
 * authored path, where an entry leads either to a file or to the reason it was refused. Refusals
 * are only stored here, while problems in a file's JSON go to the diagnostics as it is parsed.
 */
#include "scenefile/prefabs.hpp"

#include <system_error>

namespace scenefile {

namespace {

// Goes through the children at every level. Repeated paths are kept, and a "prefab" that is not a
// string is passed over.
void collect(JsonView objects, std::vector<std::string>& out) {
    for (const JsonView o : objects.elements()) {
        if (const JsonView prefab = o.find("prefab"); prefab.is_string())
            out.emplace_back(prefab.string());
        collect(o.find("children"), out);
    }
}

}  // namespace

PrefabLibrary::Found PrefabLibrary::find(std::string_view authored) const {
    const auto it = by_path_.find(authored);
    if (it == by_path_.end()) return {nullptr, "no such file"};
    return it->second;
}

bool PrefabLibrary::knows(std::string_view authored) const {
    return by_path_.find(authored) != by_path_.end();
}

const PrefabFile& PrefabLibrary::add(const std::string& authored, std::string file,
                                     std::string text, Diagnostics& diags, JsonParser& parser) {
    // Two spellings of one file share one parse, so its problems show once.
    for (const auto& f : files_) {
        if (f->file == file) {
            by_path_[authored] = {f.get(), {}};
            return *f;
        }
    }
    // Held by pointer so that the addresses stored in `by_path_` stay valid when `files_` grows or
    // the library is moved.
    auto prefab = std::make_unique<PrefabFile>();
    prefab->file = std::move(file);
    prefab->text = std::move(text);
    prefab->doc = parse_json_document(prefab->text, prefab->file, diags, parser);
    files_.push_back(std::move(prefab));
    by_path_[authored] = {files_.back().get(), {}};
    return *files_.back();
}

// A refused path counts as known, so it is not tried again.
void PrefabLibrary::refuse(const std::string& authored, std::string refusal) {
    by_path_[authored] = {nullptr, std::move(refusal)};
}

std::vector<std::string> prefab_paths(JsonView doc) {
    std::vector<std::string> out;
    collect(doc.find("objects"), out);
    return out;
}

PrefabLibrary read_prefabs(const ContentRoot& root, const std::vector<JsonView>& docs,
                           Diagnostics& diags, JsonParser& parser) {
    PrefabLibrary library;
    std::vector<std::string> todo;
    for (const JsonView doc : docs) {
        for (std::string& p : prefab_paths(doc))
            todo.push_back(std::move(p));
    }
    while (!todo.empty()) {
        const std::string authored = std::move(todo.back());
        todo.pop_back();
        // This ends the loop for prefabs that name each other: if a names b and b names a, the
        // second a is already known and is dropped. The cycle itself is reported when an instance
        // is built.
        if (library.knows(authored)) continue;
        const ContentRoot::Resolved resolved = root.resolve(authored);
        if (!resolved.path) {
            library.refuse(authored, resolved.refusal);
            continue;
        }
        FileText f = read_text_file(*resolved.path);
        if (!f.text) {
            library.refuse(authored, f.refusal);
            continue;
        }
        const PrefabFile& prefab = library.add(authored, root.relative_name(*resolved.path),
                                               std::move(*f.text), diags, parser);
        if (prefab.doc) {
            for (std::string& p : prefab_paths(prefab.doc->root()))
                todo.push_back(std::move(p));
        }
    }
    return library;
}

}  // namespace scenefile
