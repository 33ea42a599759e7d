/*
 * Maps scene names to files and suggests a known name for a mistyped one. The map is ordered, so
 * listing and searching go by name.
 */
#include "engine/scene/scene_registry.hpp"

#include <algorithm>
#include <numeric>
#include <system_error>

namespace engine {
namespace {

// Levenshtein distance over bytes, one row at a time.
std::size_t edit_distance(const std::string& a, const std::string& b) {
  std::vector<std::size_t> row(b.size() + 1);
  std::iota(row.begin(), row.end(), std::size_t{0});
  for (std::size_t i = 1; i <= a.size(); ++i) {
    // The value up and to the left, saved before the row is overwritten. Turning "cat" into "cut"
    // costs 1: equal letters pass it on and the differing pair adds one.
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

// Adding a known name again replaces its file.
void SceneRegistry::add(const std::string& name, std::filesystem::path file) { scenes_[name] = std::move(file); }

std::size_t SceneRegistry::add_folder(const std::filesystem::path& folder) {
  std::error_code ec;
  std::size_t added = 0;
  // With the error code, a missing folder gives an empty walk and a count of 0 instead of an
  // exception.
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

std::optional<std::string> SceneRegistry::nearest(const std::string& name) const {
  // A name of 4 letters allows 2 edits, one of 12 allows 4.
  const std::size_t limit = std::max<std::size_t>(2, name.size() / 3);
  std::optional<std::string> best;
  std::size_t best_distance = limit + 1;
  for (const auto& [known, file] : scenes_) {
    const std::size_t d = edit_distance(name, known);
    // Strictly less, so the first name in order wins a tie.
    if (d < best_distance) {
      best = known;
      best_distance = d;
    }
  }
  return best;
}

}  // namespace engine
