#pragma once
// Parsing authored JSON with the limits every content file obeys: at most
// 64 MiB, valid UTF-8, nesting at most 256 deep.

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "scenefile/content_root.hpp"
#include "scenefile/diagnostics.hpp"
#include "scenefile/json_view.hpp"

namespace scenefile {

using Json = nlohmann::json;

inline constexpr std::size_t kMaxFileBytes = 64u * 1024u * 1024u;
inline constexpr int kMaxNesting = 256;

// Parses `text`; on failure adds a diagnostic for `file` and returns nothing.
// A key repeated within one object is a failure (one diagnostic per repeat).
std::optional<Json> parse_json_text(std::string_view text, const std::string& file,
                                    Diagnostics& diags);

// The same for a content file (scene, prefab, material, build), parsed into
// a document the loader reads: the same refusals, the same diagnostics.
std::optional<JsonDocument> parse_json_document(JsonSource text, const std::string& file,
                                                Diagnostics& diags, JsonParser& parser);
std::optional<JsonDocument> parse_json_document(JsonSource text, const std::string& file,
                                                Diagnostics& diags);

// `value` as a document, for a reader of documents.
JsonDocument json_document(const Json& value);

// Why `text` must not reach a JSON parser (too big, not UTF-8, nested too
// deep: a recursive parser would overflow the stack), or "" when it may.
std::string json_limits_refusal(std::string_view text);
// At least as many as the values the text holds (containers, members and
// elements), counted without parsing it.
std::size_t json_value_bound(std::string_view text);

// Adds a diagnostic at each key that repeats one before it in the same
// object; `text` must be valid JSON within the limits. True when none did.
bool report_duplicate_keys(std::string_view text, const std::string& file, Diagnostics& diags);

// Reads and parses a content file; `file` names it in diagnostics.
std::optional<JsonDocument> read_json_file(const std::filesystem::path& path,
                                           const std::string& file, Diagnostics& diags,
                                           JsonParser& parser);

// Reads a whole file of at most kMaxFileBytes, with room to parse it in
// place (kParsePadding); the refusal says why not.
struct FileText {
    std::optional<std::string> text;
    std::string refusal;
};
FileText read_text_file(const std::filesystem::path& path);

// The byte offset of the first invalid UTF-8 sequence, or npos.
std::size_t find_invalid_utf8(std::string_view text);

// "line 3, column 7" for a byte offset.
std::string line_and_column(std::string_view text, std::size_t offset);

}  // namespace scenefile
