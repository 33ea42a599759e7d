#pragma once
// What the glTF importer checks in a file's JSON before Assimp reads it. Each check gives the reason
// the file is refused, or empty.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <filesystem>
#include <string>

namespace engine::gltf_checks {

using Json = nlohmann::json;

// The string `name` of an object, or empty when it is missing or of another type (reading it as a string
// would throw).
std::string string_field(const Json& j, const char* name);
// The JSON part of a .gltf text or a .glb container, or empty.
std::string json_part(const std::string& bytes);
// Why the file's JSON text is refused before it is parsed into a document: it does not parse, it holds
// more than `max_objects` objects, it nests arrays and objects deeper than 128 levels, or an object of it
// holds a key twice (Assimp's reader takes the first of the two and ours the last, so the checks would
// look at what Assimp does not read). In one pass, linear in the text's size.
std::string json_pitfall(const std::string& text, std::size_t max_objects);
// A buffer or image named outside `folder`.
std::string outside_reference(const Json& doc, const std::filesystem::path& folder);
// Shapes of glTF that Assimp 5.2 reads through a null pointer, past an array or into memory it never frees.
std::string assimp_pitfall(const Json& doc);
// Nodes that do not form trees (a node reached twice, or its own ancestor), more than `max_nodes`
// nodes, or nodes nested deeper than `max_depth` (a scene's limit on nesting): Assimp makes one object per path to a
// node and recurses down them.
std::string node_graph_pitfall(const Json& doc, std::size_t max_nodes, int max_depth);
// How many top nodes the file's scene has: Assimp gathers several under a root of its own.
std::size_t top_node_count(const Json& doc);

}  // namespace engine::gltf_checks
