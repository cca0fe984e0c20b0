#pragma once
// Internal to the OpenGL backend: shader sources and a small program wrapper.
#include <epoxy/gl.h>

#include <string>
#include <string_view>

namespace ew::gl {

// Compiles and links; on failure logs the driver's message and returns 0.
GLuint buildProgram(std::string_view name, std::string_view defines, const char* vertex,
                    const char* fragment);

// Surface shaders (lit, unlit, dissolve, sky) share one source with defines.
extern const char* const kSurfaceVertex;
extern const char* const kSurfaceFragment;
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;

}  // namespace ew::gl
