#pragma once
// A headless OpenGL ES 3.0 context: EGL's surfaceless platform (Mesa's
// software rasteriser where there is no GPU), no window system and no
// environment variables. Drawing goes to framebuffer objects.

#include <memory>
#include <string>

namespace render {

class GlContext {
public:
    // Makes the context current on this thread. Throws std::runtime_error
    // with the failing EGL call when no context can be made.
    GlContext();
    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    // "OpenGL ES 3.2 Mesa ..." and the like, for logs and reports.
    std::string describe() const;

private:
    void* display_ = nullptr;
    void* context_ = nullptr;
};

}  // namespace render
