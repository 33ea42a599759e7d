// Edge smoothing of the screen on software rasterisers. There a multisampled buffer shades every sample (four
// times the fragment work for any count above one), so the screen cameras draw into a single-sampled texture
// and one full-screen pass blends each pixel along the edge that crosses it, found from the luminance of its
// neighbours. Surfaces without a contrast edge are copied as they are, so textures keep their detail.
#include "engine/render/osg/renderer_impl.hpp"
#include "engine/scene/world.hpp"

#include <osg/GLExtensions>

#include <array>

namespace engine {
namespace {

const char* const smoothing_vertex = R"(#version 120
varying vec2 v_uv;
void main() {
  v_uv = gl_Vertex.xy * 0.5 + 0.5;
  gl_Position = vec4(gl_Vertex.xy, 0.0, 1.0);
}
)";

const char* const smoothing_fragment = R"(#version 120
uniform sampler2D u_frame;
uniform vec2 u_texel;
varying vec2 v_uv;
float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
vec3 at(vec2 uv) { return texture2D(u_frame, uv).rgb; }
void main() {
  vec3 m = at(v_uv);
  float l_nw = luma(at(v_uv + vec2(-1.0, -1.0) * u_texel));
  float l_ne = luma(at(v_uv + vec2(1.0, -1.0) * u_texel));
  float l_sw = luma(at(v_uv + vec2(-1.0, 1.0) * u_texel));
  float l_se = luma(at(v_uv + vec2(1.0, 1.0) * u_texel));
  float l_m = luma(m);
  float low = min(l_m, min(min(l_nw, l_ne), min(l_sw, l_se)));
  float high = max(l_m, max(max(l_nw, l_ne), max(l_sw, l_se)));
  if (high - low < max(0.0312, high * 0.125)) {
    gl_FragColor = vec4(m, 1.0);
    return;
  }
  vec2 dir = vec2(-((l_nw + l_ne) - (l_sw + l_se)), (l_nw + l_sw) - (l_ne + l_se));
  float reduce = max((l_nw + l_ne + l_sw + l_se) * (0.25 * 0.125), 1.0 / 128.0);
  float scale = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
  dir = clamp(dir * scale, vec2(-8.0), vec2(8.0)) * u_texel;
  vec3 a = 0.5 * (at(v_uv + dir * (1.0 / 3.0 - 0.5)) + at(v_uv + dir * (2.0 / 3.0 - 0.5)));
  vec3 b = a * 0.5 + 0.25 * (at(v_uv - dir * 0.5) + at(v_uv + dir * 0.5));
  float l_b = luma(b);
  gl_FragColor = vec4((l_b < low || l_b > high) ? a : b, 1.0);
}
)";

GLuint compile(osg::GLExtensions& gl, GLenum stage, const char* source) {
  const GLuint s = gl.glCreateShader(stage);
  gl.glShaderSource(s, 1, &source, nullptr);
  gl.glCompileShader(s);
  return s;
}

}  // namespace

const char* screen_smoothing_vertex() { return smoothing_vertex; }
const char* screen_smoothing_fragment() { return smoothing_fragment; }

// Built once per context; 0 (after one log line) when the device cannot build it: the screen is then
// multisampled as on any other device.
GLuint OsgRenderer::Impl::smoothing_program(World& world, osg::GLExtensions& gl) {
  if (smoothing_built) return smoothing;
  smoothing_built = true;
  const std::array<GLuint, 2> stages = {compile(gl, GL_VERTEX_SHADER, smoothing_vertex),
                                        compile(gl, GL_FRAGMENT_SHADER, smoothing_fragment)};
  const GLuint p = gl.glCreateProgram();
  for (GLuint s : stages) gl.glAttachShader(p, s);
  gl.glLinkProgram(p);
  for (GLuint s : stages) gl.glDeleteShader(s);
  GLint linked = GL_FALSE;
  gl.glGetProgramiv(p, GL_LINK_STATUS, &linked);
  if (linked != GL_TRUE) {
    gl.glDeleteProgram(p);
    world.log.linef("the screen's edge smoothing does not build here: multisampled instead");
    return 0;
  }
  gl.glUseProgram(p);
  gl.glUniform1i(gl.glGetUniformLocation(p, "u_frame"), 0);
  gl.glUseProgram(0);
  smoothing = p;
  smoothing_texel = gl.glGetUniformLocation(p, "u_texel");
  return p;
}

// A single-sampled colour texture and depth buffer that the screen cameras draw into, at the render scale's size,
// and below scale 1 the buffer the smoothing pass writes at that size.
void OsgRenderer::Impl::make_smoothed_buffer(osg::GLExtensions& gl, int samples, int w, int h) {
  ScreenBuffer n{0, 0, 0, w, h, samples};
  glGenTextures(1, &n.texture);
  glBindTexture(GL_TEXTURE_2D, n.texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
  gl.glGenFramebuffers(1, &n.fbo);
  gl.glGenRenderbuffers(1, &n.depth);
  gl.glBindFramebuffer(GL_FRAMEBUFFER_EXT, n.fbo);
  gl.glBindRenderbuffer(GL_RENDERBUFFER_EXT, n.depth);
  gl.glRenderbufferStorage(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT24, w, h);
  gl.glFramebufferTexture2D(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, n.texture, 0);
  gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, n.depth);
  if (w != width || h != height) {
    gl.glGenFramebuffers(1, &n.smoothed_fbo);
    gl.glGenRenderbuffers(1, &n.smoothed_color);
    gl.glBindFramebuffer(GL_FRAMEBUFFER_EXT, n.smoothed_fbo);
    gl.glBindRenderbuffer(GL_RENDERBUFFER_EXT, n.smoothed_color);
    gl.glRenderbufferStorage(GL_RENDERBUFFER_EXT, GL_RGBA8, w, h);
    gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_RENDERBUFFER_EXT, n.smoothed_color);
    // The screen buffer is the one the cameras draw into, and the one checked next.
    gl.glBindFramebuffer(GL_FRAMEBUFFER_EXT, n.fbo);
  }
  finish_screen_buffer(gl, n);
}

// Draws the smoothed frame onto the window; OSG is told that its GL state is no longer what it applied.
void OsgRenderer::Impl::draw_smoothed(osg::State& state) {
  osg::GLExtensions* gl = state.get<osg::GLExtensions>();
  const ScreenBuffer& b = screen_buffer;
  gl->glBindFramebuffer(GL_FRAMEBUFFER_EXT, b.smoothed_fbo);
  glViewport(0, 0, b.width, b.height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  state.setActiveTextureUnit(0);
  glBindTexture(GL_TEXTURE_2D, screen_buffer.texture);
  gl->glUseProgram(smoothing);
  gl->glUniform2f(smoothing_texel, 1.0f / static_cast<float>(b.width), 1.0f / static_cast<float>(b.height));
  state.unbindVertexBufferObject();
  state.unbindElementBufferObject();
  state.disableAllVertexArrays();
  glBegin(GL_TRIANGLE_STRIP);
  glVertex2f(-1.0f, -1.0f);
  glVertex2f(1.0f, -1.0f);
  glVertex2f(-1.0f, 1.0f);
  glVertex2f(1.0f, 1.0f);
  glEnd();
  glBindTexture(GL_TEXTURE_2D, 0);
  if (b.smoothed_fbo) {
    gl->glBindFramebuffer(GL_READ_FRAMEBUFFER_EXT, b.smoothed_fbo);
    gl->glBindFramebuffer(GL_DRAW_FRAMEBUFFER_EXT, 0);
    gl->glBlitFramebuffer(0, 0, b.width, b.height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    gl->glBindFramebuffer(GL_FRAMEBUFFER_EXT, 0);
  }
  forget_gl_state(state);
}

void OsgRenderer::Impl::forget_gl_state(osg::State& state) {
  state.get<osg::GLExtensions>()->glUseProgram(0);
  state.setLastAppliedProgramObject(nullptr);
  state.haveAppliedTextureAttribute(0, osg::StateAttribute::TEXTURE);
  state.dirtyAllModes();
  state.dirtyAllAttributes();
  state.dirtyAllVertexArrays();
}

}  // namespace engine
