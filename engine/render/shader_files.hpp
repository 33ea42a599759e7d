#pragma once
// Shaders as assets: shaders/shaders.json under the content root names each shader, its properties, its
// blending and the GLSL 1.20 files of its two stages (joined in order, so shared parts are written once).
// The headless model answers lookups from this list; the OpenSceneGraph backend builds programs from it.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace engine {

class World;

inline constexpr const char* fallback_shader = "fallback";
// The shader list, and each stage's files joined, are no larger: a link to a device or a huge file is refused.
inline constexpr std::uintmax_t max_shader_bytes = 1u << 20;

struct ShaderInfo {
  std::string name;
  std::vector<std::string> properties;
  bool additive = false;  // "blend": "additive": adds light (glare); else opaque, or blended by "_Color" alpha
  bool alpha = false;     // "blend": "alpha": always blended by its alpha, vertex colours' included (smoke)
  std::string vertex;     // the stage's files joined; empty for the built-in fallback
  std::string fragment;
  bool readable = true;  // every file was read
  bool builds = true;    // cleared by the backend when the GLSL does not build on this device
};

// The world's shader list, read from its file on first use. A list or a shader file that cannot be read, or
// that leads out of its folder once links are followed, logs one line; its shaders draw with the fallback.
// "fallback" is built in and always known.
class ShaderList {
 public:
  ShaderInfo* find(World& world, const std::string& name);

 private:
  void load(World& world);

  bool loaded_ = false;
  std::map<std::string, ShaderInfo, std::less<>> shaders_;
};

}  // namespace engine
