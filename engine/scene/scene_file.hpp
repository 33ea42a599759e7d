#pragma once
// Scene files: JSON descriptions of objects, their hierarchy and their components' fields.
#include "engine/core/json.hpp"
#include "engine/scene/type_info.hpp"

#include <filesystem>
#include <string>

namespace engine {

class World;

// Larger scene files are refused before they are read: a zone of the town is well under a megabyte.
inline constexpr std::uintmax_t max_scene_file_bytes = 16u << 20;

struct SceneLoadResult {
  bool ok = false;
  std::string error;  // set when nothing was loaded
  int warnings = 0;   // fields, types or references that were skipped, each logged
};

// Adds the scene's objects to the world; a file that is not valid JSON adds nothing.
SceneLoadResult load_scene_file(World& world, const std::filesystem::path& file);
SceneLoadResult load_scene_text(World& world, const std::string& text, const std::string& source_name);
// Replaces the current scene by the registered zone `name`, keeping persistent objects. A zone whose file,
// links followed, lies outside the folder it was registered in is refused with one line.
bool load_zone(World& world, const std::string& name);

// Every object with its path, flags, transforms and component fields, in creation order.
Json dump_state(const World& world);
bool write_state_dump(const World& world, const std::filesystem::path& file);

}  // namespace engine
