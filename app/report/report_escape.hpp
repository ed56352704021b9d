#pragma once
// Text from content (object names, log lines, links, failure texts) on the
// report page: escaped for where it lands, so it always shows as text.

#include <string>
#include <string_view>

#include "scenefile/json_text.hpp"

namespace app {

// For element text and quoted attribute values: & < > " ' become entities,
// and control characters become their visible pictures (U+2400…), since
// HTML has no way to write most of them.
void append_html_text(std::string& out, std::string_view text);
std::string html_text(std::string_view text);

// JSON for a <script type="application/json"> block: ASCII only, and no
// '<', '>' or '&' anywhere (written as \u003c and so on), so no text in it
// can close the block or open a comment.
std::string json_for_script(const scenefile::Json& value);

}  // namespace app
