#pragma once
// Whether a path lies inside a folder: a spelling proves nothing once a link on the way leads elsewhere,
// so both are resolved before they are compared.
#include <filesystem>
#include <optional>

namespace engine {

// `path`, taken from `folder` when relative, with every link resolved, when it lies inside `folder` (its
// links resolved too) or is that folder; nullopt when it leads out, cannot be resolved, or passes a link
// that leads nowhere (a write through it would land wherever the link points). An empty folder is the
// working folder.
std::optional<std::filesystem::path> resolve_inside(const std::filesystem::path& folder,
                                                    const std::filesystem::path& path);

}  // namespace engine
