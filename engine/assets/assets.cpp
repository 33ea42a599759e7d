#include "engine/assets/assets.hpp"

#include "engine/assets/obj_loader.hpp"
#include "engine/core/log.hpp"

#include <fstream>

namespace engine {

Mesh& Assets::add_mesh(const std::string& name, Mesh mesh) {
  mesh.name = name;
  auto& slot = meshes_[name];
  slot = std::make_shared<Mesh>(std::move(mesh));
  return *slot;
}

const Mesh* Assets::mesh(const std::string& name) const {
  auto it = meshes_.find(name);
  return it == meshes_.end() ? nullptr : it->second.get();
}

std::filesystem::path Assets::resolve(const std::string& name) const {
  const std::filesystem::path p(name);
  return p.is_absolute() || root_.empty() ? p : root_ / p;
}

const Mesh* Assets::load_mesh(const std::string& name, Log& log) {
  if (const Mesh* m = mesh(name)) return m;
  if (name.empty() || missing_meshes_.contains(name)) return nullptr;
  Mesh loaded;
  std::string error;
  if (!load_obj(loaded, resolve(name), error)) {
    missing_meshes_.insert(name);
    log.linef("mesh \"{}\" not loaded: {}", name, error);
    return nullptr;
  }
  return &add_mesh(name, std::move(loaded));
}

std::shared_ptr<const Image> Assets::texture(const std::string& name, Log& log) {
  auto it = textures_.find(name);
  if (it != textures_.end()) return it->second;
  auto img = std::make_shared<Image>();
  std::string error;
  if (!decode_image(*img, resolve(name), error)) {
    log.linef("texture \"{}\" not loaded ({}): drawn magenta", name, error);
    *img = magenta_image(name);
  }
  img->name = name;
  textures_[name] = img;
  return img;
}

std::shared_ptr<Image> Assets::add_texture(const std::string& name, Image image) {
  auto& slot = textures_[name];
  const std::uint32_t version = slot ? slot->version + 1 : 0;
  slot = std::make_shared<Image>(std::move(image));
  slot->name = name;
  slot->version = version;
  return slot;
}

const Curve* Assets::load_curve(const std::string& name, std::string& error) {
  auto it = curves_.find(name);
  if (it != curves_.end()) return &it->second;
  std::ifstream in(resolve("curves/" + name + ".json"));
  if (!in) {
    error = "no curve named \"" + name + "\"";
    return nullptr;
  }
  const Json j = Json::parse(in, nullptr, false);
  Curve c;
  if (j.is_discarded()) {
    error = "curve \"" + name + "\" is not valid JSON";
    return nullptr;
  }
  if (FieldError e = Curve::from_json(c, j)) {
    error = "curve \"" + name + "\": " + *e;
    return nullptr;
  }
  return &(curves_[name] = std::move(c));
}

const Curve* Assets::curve(const std::string& name, Log& log) {
  std::string error;
  const Curve* c = load_curve(name, error);
  if (!c) log.line(error);
  return c;
}

void Assets::add_curve(const std::string& name, Curve curve) { curves_[name] = std::move(curve); }

}  // namespace engine
