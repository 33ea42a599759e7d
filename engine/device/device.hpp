#pragma once
// What the application runs on: the operating system, the processor, the memory, the graphics
// device and the screen. The system's files are read once, on first use, and defensively: a file
// that is missing, unreadable or malformed leaves "unknown" or 0 for its values. The graphics
// values come from the GL context of the player's window; headless they read "none".
#include "engine/scene/service.hpp"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct GraphicsDevice {
  std::string vendor = "none";
  std::string name = "none";
  std::string api_version = "none";
  int memory_mb = 0;       // 0 when the driver does not tell
  int shader_level = 0;    // the shading language version times ten: GLSL 4.50 gives 45
  bool shadows = false;    // depth textures can be rendered into
  int render_targets = 0;  // colour buffers one pass can draw into at once
};

struct DeviceInfo {
  std::string operating_system = "unknown";
  std::string processor = "unknown";
  int processor_count = 0;
  int memory_mb = 0;
  GraphicsDevice graphics;
  int screen_width = 0;
  int screen_height = 0;
};

// Parsers of the system files' texts, so that any text gives a sound answer.
// /etc/os-release: PRETTY_NAME, else NAME and VERSION; empty when neither is there.
std::string os_release_name(std::string_view text);
// /proc/cpuinfo: the first "model name" (or "Hardware", "Processor", "cpu model"); empty when none.
std::string cpu_model(std::string_view text);
// /proc/cpuinfo: the number of "processor" entries.
int cpu_entries(std::string_view text);
// /proc/meminfo: MemTotal in megabytes; empty when absent or unreadable.
std::optional<int> mem_total_mb(std::string_view text);
// GL_SHADING_LANGUAGE_VERSION ("4.50 ..."): the version times ten, 0 when it reads as none.
int shading_level(std::string_view text);
// GL_VERSION ("4.5 (Compatibility Profile) Mesa ..."): the major version, 0 when it reads as none.
int gl_major_version(std::string_view text);

class Device : public Service {
 public:
  explicit Device(World& world) : world_(world) {}

  // Read on first use; the screen size is the current one.
  const DeviceInfo& info();
  // The real form: the values of the GL context current on this thread (the window's).
  void read_graphics_context();

  // Where the system files are looked for: tests point it at a folder of their own.
  std::filesystem::path root = "/";

 private:
  void read_system();

  World& world_;
  DeviceInfo info_;
  bool read_ = false;
};

}  // namespace engine
