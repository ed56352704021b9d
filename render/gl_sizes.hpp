#pragma once
// Sizes cross into GL as GLsizei (element counts) and GLsizeiptr (byte
// sizes), both signed; our containers count in std::size_t. Each crossing
// converts here, once, and refuses a value GL cannot hold instead of letting
// it wrap to a negative count (which GL would reject, or worse, read short).

#include <GLES3/gl3.h>

#include <cstddef>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace render {

// Throws std::length_error naming `what` when `n` does not fit in `To`.
template <class To>
To checked_gl_size(std::size_t n, const char* what) {
    static_assert(std::numeric_limits<To>::is_signed, "GL sizes are signed");
    if (n > static_cast<std::size_t>(std::numeric_limits<To>::max()))
        throw std::length_error(std::string(what) + " of " + std::to_string(n) +
                                " is more than GL can take");
    return static_cast<To>(n);
}

inline GLsizei gl_count(std::size_t n) {
    return checked_gl_size<GLsizei>(n, "a count");
}

inline GLsizeiptr gl_bytes(std::size_t n) {
    return checked_gl_size<GLsizeiptr>(n, "a size");
}

// The byte size of a vector's contents, for glBufferData.
template <class T>
GLsizeiptr gl_bytes_of(const std::vector<T>& v) {
    return gl_bytes(v.size() * sizeof(T));
}

}  // namespace render
