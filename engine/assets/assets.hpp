#pragma once
// Assets named by scene files: meshes now; textures, curves and sounds join as their services land.
#include "engine/assets/curve.hpp"
#include "engine/assets/image.hpp"
#include "engine/assets/mesh.hpp"

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace engine {

class Log;

class Assets {
 public:
  void set_root(std::filesystem::path root) { root_ = std::move(root); }
  const std::filesystem::path& root() const { return root_; }

  Mesh& add_mesh(const std::string& name, Mesh mesh);
  // A registered mesh, or nullptr.
  const Mesh* mesh(const std::string& name) const;
  // A registered mesh, else the OBJ file of that name under the root, loaded once; a mesh that
  // cannot be read logs one line and gives nullptr from then on.
  const Mesh* load_mesh(const std::string& name, Log& log);

  // The image file of that name under the root, decoded once; a missing or broken file logs one
  // line and gives a magenta image.
  std::shared_ptr<const Image> texture(const std::string& name, Log& log);
  // An image made at run time (a downloaded picture) under a name renderers can use.
  std::shared_ptr<Image> add_texture(const std::string& name, Image image);

  // "name" reads curves/name.json under the root, once.
  const Curve* load_curve(const std::string& name, std::string& error);
  const Curve* curve(const std::string& name, Log& log);
  void add_curve(const std::string& name, Curve curve);

 private:
  std::filesystem::path resolve(const std::string& name) const;

  std::filesystem::path root_;
  std::map<std::string, std::shared_ptr<Mesh>> meshes_;
  std::set<std::string> missing_meshes_;
  std::map<std::string, std::shared_ptr<Image>> textures_;
  std::map<std::string, Curve> curves_;
};

}  // namespace engine
