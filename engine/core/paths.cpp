#include "engine/core/paths.hpp"

#include <algorithm>
#include <iterator>
#include <system_error>

namespace engine {
namespace fs = std::filesystem;
namespace {

fs::path resolved(const fs::path& p, std::error_code& ec) {
  fs::path r = fs::weakly_canonical(p, ec);
  if (r.has_relative_path() && r.filename().empty()) r = r.parent_path();
  return r;
}

// Links still in a resolved path are those weakly_canonical could not follow: dangling, or in a loop.
bool passes_unresolved_link(const fs::path& base, const fs::path& full) {
  fs::path prefix = base;
  std::error_code ec;
  for (auto it = std::next(full.begin(), std::distance(base.begin(), base.end())); it != full.end(); ++it) {
    prefix /= *it;
    if (fs::is_symlink(fs::symlink_status(prefix, ec))) return true;
  }
  return false;
}

}  // namespace

std::optional<fs::path> resolve_inside(const fs::path& folder, const fs::path& path) {
  std::error_code ec;
  const fs::path base = resolved(fs::absolute(folder.empty() ? fs::path(".") : folder, ec), ec);
  if (ec) return std::nullopt;
  // Normal first, so that ".." never climbs out of a folder the resolution has not seen.
  const fs::path full = resolved(base / path.lexically_normal(), ec);
  if (ec) return std::nullopt;
  if (std::mismatch(base.begin(), base.end(), full.begin(), full.end()).first != base.end()) return std::nullopt;
  if (passes_unresolved_link(base, full)) return std::nullopt;
  return full;
}

}  // namespace engine
