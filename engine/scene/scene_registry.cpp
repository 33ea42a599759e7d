#include "engine/scene/scene_registry.hpp"

#include <system_error>

namespace engine {

void SceneRegistry::add(const std::string& name, std::filesystem::path file) { scenes_[name] = std::move(file); }

std::size_t SceneRegistry::add_folder(const std::filesystem::path& folder) {
  std::error_code ec;
  std::size_t added = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (entry.is_regular_file() && entry.path().extension() == ".json") {
      add(entry.path().stem().string(), entry.path());
      ++added;
    }
  }
  return added;
}

bool SceneRegistry::can_load(const std::string& name) const { return scenes_.count(name) > 0; }

std::optional<std::filesystem::path> SceneRegistry::file_of(const std::string& name) const {
  auto it = scenes_.find(name);
  if (it == scenes_.end()) return std::nullopt;
  return it->second;
}

std::vector<std::string> SceneRegistry::names() const {
  std::vector<std::string> out;
  for (const auto& [name, file] : scenes_) out.push_back(name);
  return out;
}

}  // namespace engine
