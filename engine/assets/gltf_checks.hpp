#pragma once
// What the glTF importer checks in a file's JSON before Assimp reads it. Each check gives the reason
// the file is refused, or empty.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <filesystem>
#include <string>

namespace engine::gltf_checks {

using Json = nlohmann::json;

// The JSON part of a .gltf text or a .glb container, or empty.
std::string json_part(const std::string& bytes);
// The file's JSON, and whether an object of it holds a key twice: Assimp's reader takes the first of
// the two and ours the last, so the checks would look at what Assimp does not read.
Json parse_once(const std::string& text, bool& twice);
// A buffer or image named outside `folder`.
std::string outside_reference(const Json& doc, const std::filesystem::path& folder);
// Shapes of glTF that Assimp 5.2 reads through a null pointer, past an array or into memory it never frees.
std::string assimp_pitfall(const Json& doc);
// How many top nodes the file's scene has: Assimp gathers several under a root of its own.
std::size_t top_node_count(const Json& doc);

}  // namespace engine::gltf_checks
