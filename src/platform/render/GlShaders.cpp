#include "platform/render/GlShaders.h"

#include <vector>

#include "platform/services/Log.h"

namespace ew::gl {

namespace {

GLuint compile(std::string_view name, GLenum type, std::string_view defines, const char* body) {
    const std::string header = "#version 330 core\n" + std::string(defines) + "\n";
    const char* parts[2] = {header.c_str(), body};
    GLuint s = glCreateShader(type);
    glShaderSource(s, 2, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (ok == 0) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> log(static_cast<std::size_t>(len > 0 ? len : 1));
        glGetShaderInfoLog(s, len, nullptr, log.data());
        Log::error("renderer: shader " + std::string(name) + " does not compile: " + log.data());
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

GLuint buildProgram(std::string_view name, std::string_view defines, const char* vertex,
                    const char* fragment) {
    const GLuint vs = compile(name, GL_VERTEX_SHADER, defines, vertex);
    const GLuint fs = compile(name, GL_FRAGMENT_SHADER, defines, fragment);
    if (vs == 0 || fs == 0) {
        if (vs != 0)
            glDeleteShader(vs);
        if (fs != 0)
            glDeleteShader(fs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (ok == 0) {
        GLint len = 0;
        glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> log(static_cast<std::size_t>(len > 0 ? len : 1));
        glGetProgramInfoLog(p, len, nullptr, log.data());
        Log::error("renderer: shader " + std::string(name) + " does not link: " + log.data());
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// Lighting, rim and fog are worked out per vertex: the software rasteriser pays for every
// fragment instruction, and the low-poly models read well with smooth vertex lighting. The
// lit path is one directional light, a sky/ground ambient (undersides darker, a cheap stand-in
// for ambient occlusion), a rim term for hit glows and distance fog.
// Without a texture (PER_VERTEX: most models and the ground) the whole colour is known per
// vertex, so a fragment only takes the one interpolated colour: the software rasteriser sets
// up and interpolates one varying instead of four, a third of its time in a frame.
const char* const kSurfaceVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMat;
uniform vec4 uColor;
uniform vec4 uMainST;  // xy scale, zw offset
uniform vec4 uRim;     // rgb colour, a power
uniform vec3 uEmission;
uniform float uTwoSided;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbSky;
uniform vec3 uAmbGround;
uniform vec3 uCamPos;
uniform vec3 uFog;  // start, 1 / (end - start), on
out vec4 vColor;
#ifdef PER_VERTEX
uniform vec3 uFogColor;
vec3 vLight;
vec3 vAdd;
float vFog;
#else
out vec3 vLight;
out vec3 vAdd;
out float vFog;
#endif
#ifdef TEX
out vec2 vUv;
#endif
#ifdef DISSOLVE
out vec2 vNoiseUv;
#endif
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vColor = aColor * uColor;
#ifdef LIT
    vec3 n = normalize(uNormalMat * aNormal);
    float d = dot(n, -uLightDir);
    float ndl = uTwoSided > 0.5 ? abs(d) : max(d, 0.0);
    vLight = mix(uAmbGround, uAmbSky, n.y * 0.5 + 0.5) + uLightColor * ndl;
    float rim = 1.0 - abs(dot(n, normalize(uCamPos - w.xyz)));
    vAdd = uRim.rgb * pow(rim, uRim.a) + uEmission;
#else
    vLight = vec3(1.0);
    vAdd = uEmission;
#endif
#ifdef FOG
    vFog = clamp((length(uCamPos - w.xyz) - uFog.x) * uFog.y, 0.0, 1.0) * uFog.z;
#else
    vFog = 0.0;
#endif
#ifdef TEX
    vUv = aUv * uMainST.xy + uMainST.zw;
#endif
#ifdef DISSOLVE
    // Object-space coordinates, so untextured primitives still break up.
    vNoiseUv = vec2(aPos.x + aPos.z * 0.71, aPos.y - aPos.z * 0.37) * 0.9 + aUv;
#endif
#ifdef PER_VERTEX
    vColor.rgb = mix(vColor.rgb * vLight + vAdd, uFogColor, vFog);
#endif
    gl_Position = uViewProj * w;
}
)";

const char* const kSurfaceFragment = R"(
in vec4 vColor;
#ifndef PER_VERTEX
in vec3 vLight;
in vec3 vAdd;
in float vFog;
#endif
#ifdef TEX
in vec2 vUv;
uniform sampler2D uMainTex;
#endif
#ifdef DISSOLVE
in vec2 vNoiseUv;
uniform sampler2D uNoise;
uniform float uSlice;
uniform vec4 uEdge;  // rgb colour, a width
#endif
uniform vec3 uFogColor;
out vec4 fragColor;
void main() {
#ifdef PER_VERTEX
    fragColor = vColor;
#else
#ifdef TEX
    vec4 albedo = vColor * texture(uMainTex, vUv);
#else
    vec4 albedo = vColor;
#endif
#ifdef DISSOLVE
    float cut = texture(uNoise, vNoiseUv).r - uSlice;
    if (cut < 0.0) discard;
#endif
    vec3 col = albedo.rgb * vLight + vAdd;
#ifdef DISSOLVE
    if (uSlice > 0.0 && cut < uEdge.a) col = mix(col, uEdge.rgb * 2.0, 1.0 - cut / uEdge.a);
#endif
    col = mix(col, uFogColor, vFog);
    fragColor = vec4(col, albedo.a);
#endif
}
)";

// Soft round shadows laid on the ground under casters.
const char* const kShadowVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aUvAlpha;  // xy from -1 to 1 over the disc, z darkness
uniform mat4 uViewProj;
out vec3 vUvAlpha;
void main() {
    vUvAlpha = aUvAlpha;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

const char* const kShadowFragment = R"(
in vec3 vUvAlpha;
out vec4 fragColor;
void main() {
    float r = length(vUvAlpha.xy);
    float a = vUvAlpha.z * (1.0 - smoothstep(0.35, 1.0, r));
    fragColor = vec4(0.0, 0.0, 0.0, a);
}
)";

const char* const kParticleVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
// A sprite has one colour at its four corners: taken as it is, not interpolated per pixel,
// which the software driver would do with a divide by w; the bytes drawn are the same.
flat out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// SOFT_DOT: the soft dot sprite worked out instead of sampled, for sprites drawn no smaller
// than the texture (its top mip level): in software a texture sample costs more than this
// arithmetic. The sum is the software driver's own bilinear filter: texel coordinates rounded
// to 8 fraction bits, 8-bit texels, each lerp rounded, so the result is the texture's to the bit.
const char* const kParticleFragment = R"(
in vec2 vUv;
flat in vec4 vColor;
out vec4 fragColor;
#ifdef SOFT_DOT
int lerp8(int a, int b, int w) {
    return a + (((b - a) * w + 128) >> 8);
}
void main() {
    ivec2 s = ivec2(roundEven(vUv * 16384.0)) - 128;  // 64 texels, 8 fraction bits, less half
    ivec2 w = s & 255;
    // The four texels in bytes, as the texture is built: from the centre, clear beyond the edge
    // as the texels that wrapping would reach.
    vec2 d0 = (vec2(s >> 8) + 0.5) / 32.0 - 1.0;
    vec2 d1 = d0 + 1.0 / 32.0;
    vec2 x2 = vec2(d0.x * d0.x, d1.x * d1.x);
    vec2 y2 = vec2(d0.y * d0.y, d1.y * d1.y);
    vec4 a = max(1.0 - sqrt(vec4(x2 + y2.x, x2 + y2.y)), 0.0);
    ivec4 t = ivec4(a * a * 255.0 + 0.5);
    int top = lerp8(t.x, t.y, w.x);
    int bottom = lerp8(t.z, t.w, w.x);
    fragColor = vec4(vColor.rgb, vColor.a * (float(lerp8(top, bottom, w.y)) / 255.0));
}
#else
uniform sampler2D uTex;
void main() {
    fragColor = vColor * texture(uTex, vUv);
}
#endif
)";

// Interface quads in canvas pixels; a texture (sprite atlas page or rendered text) times colour.
const char* const kUiVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;  // pixels
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

const char* const kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
    fragColor = vColor * texture(uTex, vUv);
}
)";

}  // namespace ew::gl
