#pragma once
// The zones an application can load, each a scene file known by name.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class SceneRegistry {
 public:
  void add(const std::string& name, std::filesystem::path file);
  // Registers every "*.json" file of a folder under its file name without the extension.
  std::size_t add_folder(const std::filesystem::path& folder);
  bool can_load(const std::string& name) const;
  std::optional<std::filesystem::path> file_of(const std::string& name) const;
  std::vector<std::string> names() const;
  // The registered name closest to a mistyped one by edit distance, when it is close enough to be
  // what was meant (at most a third of its letters, and at least two, differ).
  std::optional<std::string> nearest(const std::string& name) const;

 private:
  std::map<std::string, std::filesystem::path> scenes_;
};

}  // namespace engine
