#pragma once
// Assets named by scene files: meshes now; textures, curves and sounds join as their services land.
#include "engine/assets/curve.hpp"
#include "engine/assets/image.hpp"
#include "engine/assets/mesh.hpp"
#include "engine/assets/terrain.hpp"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace engine {

class Log;

// No asset file read by name is larger than this: a name of a device or a huge file cannot exhaust memory.
inline constexpr std::uintmax_t max_asset_file_bytes = 64u << 20;

// Models whose JSON holds more objects, or more nodes, are refused before they are read: checking and
// building one takes time and memory by their number, which a small file can make large.
inline constexpr std::size_t default_max_model_objects = std::size_t{1} << 20;
inline constexpr std::size_t default_max_model_nodes = std::size_t{1} << 16;
// A model's nodes become scene objects, which nest no deeper than this.
inline constexpr int default_max_model_depth = 256;

struct ModelLimits {
  std::size_t objects = default_max_model_objects;  // JSON objects of the file
  std::size_t nodes = default_max_model_nodes;
  int depth = default_max_model_depth;
};

class Assets {
 public:
  void set_root(std::filesystem::path root) { root_ = std::move(root); }
  const std::filesystem::path& root() const { return root_; }
  // Textures whose header claims a larger width or height are refused before they are decoded.
  void set_max_texture_side(int pixels) { max_texture_side_ = pixels; }
  int max_texture_side() const { return max_texture_side_; }
  // The bounds glTF models are read within (`Models`); a file beyond them is refused.
  void set_model_limits(ModelLimits limits) { model_limits_ = limits; }
  const ModelLimits& model_limits() const { return model_limits_; }
  // The file of an asset name: relative, without "..", and still inside the root once links are followed.
  std::optional<std::string> locate(const std::string& name, std::filesystem::path& file) const;

  Mesh& add_mesh(const std::string& name, Mesh mesh);
  // A registered mesh, or nullptr.
  const Mesh* mesh(const std::string& name) const;
  // A registered mesh, else the OBJ file of that name under the root, loaded once; a mesh that
  // cannot be read logs one line and gives nullptr from then on.
  const Mesh* load_mesh(const std::string& name, Log& log);

  // The image file of that name under the root, decoded once; a missing or broken file logs one
  // line and gives a magenta image.
  std::shared_ptr<const Image> texture(const std::string& name, Log& log);
  // Decodes those of the named image files not read yet, on worker threads, and keeps them as `texture`
  // would, in the order named: what is kept and logged does not depend on which thread finished first.
  void decode_textures(const std::vector<std::string>& names, Log& log);
  // An image made at run time (a downloaded picture) under a name renderers can use.
  std::shared_ptr<Image> add_texture(const std::string& name, Image image);

  // "name" reads curves/name.json under the root, once.
  const Curve* load_curve(const std::string& name, std::string& error);

  // The height map file of that name under the root, read once; one that cannot be read logs one
  // line and gives nullptr from then on.
  std::shared_ptr<const HeightMap> height_map(const std::string& name, Log& log);
  void add_height_map(const std::string& name, HeightMap map);

 private:
  std::filesystem::path root_;
  int max_texture_side_ = default_max_image_side;
  ModelLimits model_limits_;
  struct Decoding;
  Decoding start_decoding(const std::string& name) const;
  std::shared_ptr<Image> keep_texture(Decoding& d, Log& log);

  std::map<std::string, std::shared_ptr<Mesh>> meshes_;
  std::set<std::string> missing_meshes_;
  std::map<std::string, std::shared_ptr<Image>> textures_;
  std::map<std::string, Curve> curves_;
  std::map<std::string, std::shared_ptr<const HeightMap>> height_maps_;
};

}  // namespace engine
