// The real form of the device service: the graphics values of the GL context that the window made.
#include "engine/device/device.hpp"

#include <GL/gl.h>

#include <cstring>
#include <string>

namespace engine {
namespace {

constexpr GLenum max_draw_buffers = 0x8824;     // GL_MAX_DRAW_BUFFERS, GL 2.0
constexpr GLenum shading_language = 0x8B8C;     // GL_SHADING_LANGUAGE_VERSION, GL 2.0
constexpr GLenum nvx_total_memory_kb = 0x9048;  // GL_GPU_MEMORY_INFO_TOTAL_AVAILABLE_MEMORY_NVX

std::string gl_text(GLenum what) {
  const auto* s = reinterpret_cast<const char*>(glGetString(what));
  return s && *s ? std::string(s, strnlen(s, 512)) : std::string("unknown");
}

bool has_extension(const std::string& extensions, const char* name) {
  const std::size_t n = std::strlen(name);
  for (std::size_t at = extensions.find(name); at != std::string::npos; at = extensions.find(name, at + 1)) {
    const bool starts = at == 0 || extensions[at - 1] == ' ';
    const bool ends = at + n == extensions.size() || extensions[at + n] == ' ';
    if (starts && ends) return true;
  }
  return false;
}

}  // namespace

void Device::read_graphics_context() {
  GraphicsDevice& g = info_.graphics;
  g.vendor = gl_text(GL_VENDOR);
  g.name = gl_text(GL_RENDERER);
  const std::string version = gl_text(GL_VERSION);
  g.api_version = "OpenGL " + version;
  g.shader_level = shading_level(gl_text(shading_language));
  const auto* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  const std::string extensions = ext ? ext : "";
  // Shadows are drawn into a depth texture through a framebuffer object.
  g.shadows = gl_major_version(version) >= 3 || has_extension(extensions, "GL_EXT_framebuffer_object") ||
              has_extension(extensions, "GL_ARB_framebuffer_object");
  GLint targets = 0;
  glGetIntegerv(max_draw_buffers, &targets);
  g.render_targets = targets > 0 ? targets : 1;
  GLint kb = 0;
  if (has_extension(extensions, "GL_NVX_gpu_memory_info")) glGetIntegerv(nvx_total_memory_kb, &kb);
  g.memory_mb = kb > 0 ? kb / 1024 : 0;
  // A query this context refused leaves an error behind that the renderer would report as its own.
  for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
  }
}

}  // namespace engine
