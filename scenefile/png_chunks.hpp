#pragma once
// What the PNG decoder must not be given. stb reads a file whose first IDAT
// chunk is empty through a null pointer (undefined behaviour), so every PNG
// read through stb is checked here first.

#include <string>
#include <string_view>

namespace scenefile {

// Why `bytes` must not reach stb's PNG decoder ("the first IDAT chunk is
// empty"), or "" when they may; the decoder reports every other fault itself.
std::string png_decoder_refusal(std::string_view bytes);

}  // namespace scenefile
