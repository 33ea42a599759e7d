/*
 * Finds, reads and caches assets by name. A name is first turned into a path inside the root, then
 * the file is read, and the result is stored in a map per kind that later calls answer from.
 * Meshes, textures and height maps that fail are remembered too, so they are logged once and not
 * tried again, while a failed curve is reported to the caller and retried on the next call. The
 * maps have no lock: worker threads decode images into jobs of their own, and only the calling
 * thread stores them.
 */
#include "engine/assets/assets.hpp"

#include "engine/assets/obj_loader.hpp"
#include "engine/core/files.hpp"
#include "engine/core/json.hpp"
#include "engine/core/log.hpp"
#include "engine/core/paths.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <system_error>
#include <thread>

namespace engine {
namespace fs = std::filesystem;

// Gives nothing on success and the reason on refusal; `file` is set only on success.
std::optional<std::string> Assets::locate(const std::string& name, fs::path& file) const {
  const fs::path p(name);
  // The root name is tested as well because on Windows "C:mesh.obj" has a drive but no root
  // directory.
  if (name.empty() || p.has_root_name() || p.has_root_directory()) {
    return "an asset name is a relative path inside the content folder";
  }
  // Compared part by part, so "a/../b" is refused while "a..b" is an ordinary name.
  if (std::any_of(p.begin(), p.end(), [](const fs::path& part) { return part == ".."; })) {
    return "an asset name may not contain \"..\"";
  }
  const std::optional<fs::path> full = resolve_inside(root_, p);
  if (!full) return "leads outside the content folder";
  file = *full;
  return {};
}

Mesh& Assets::add_mesh(const std::string& name, Mesh mesh) {
  mesh.name = name;
  auto& slot = meshes_[name];
  // Replacing a mesh releases the old one, so a pointer got earlier for this name must not be used
  // afterwards.
  slot = std::make_shared<Mesh>(std::move(mesh));
  return *slot;
}

const Mesh* Assets::mesh(const std::string& name) const {
  auto it = meshes_.find(name);
  return it == meshes_.end() ? nullptr : it->second.get();
}

const Mesh* Assets::load_mesh(const std::string& name, Log& log) {
  // Registered meshes come before the missing set, so one added after its file failed to load is
  // still found. An empty name gives nullptr without a log line.
  if (const Mesh* m = mesh(name)) return m;
  if (name.empty() || missing_meshes_.contains(name)) return nullptr;
  Mesh loaded;
  fs::path file;
  std::optional<std::string> refused = locate(name, file);
  std::string error;
  if (refused || !load_obj(loaded, file, error)) {
    missing_meshes_.insert(name);
    log.linef("mesh \"{}\" not loaded: {}", printable(name), refused ? *refused : error);
    return nullptr;
  }
  return &add_mesh(name, std::move(loaded));
}

// One image on its way from name to cache. A non-empty `error` means there is nothing to decode
// and keep_texture() stores the magenta image instead.
struct Assets::Decoding {
  std::string name;
  fs::path file;
  std::string error;
  Image image;
};

Assets::Decoding Assets::start_decoding(const std::string& name) const {
  Decoding d{name, {}, {}, {}};
  if (std::optional<std::string> refused = locate(name, d.file)) d.error = *refused;
  return d;
}

std::shared_ptr<Image> Assets::keep_texture(Decoding& d, Log& log) {
  if (!d.error.empty()) {
    log.linef("texture \"{}\" not loaded ({}): drawn magenta", printable(d.name), d.error);
    d.image = magenta_image(d.name);
  }
  auto img = std::make_shared<Image>(std::move(d.image));
  img->name = d.name;
  textures_[d.name] = img;
  return img;
}

std::shared_ptr<const Image> Assets::texture(const std::string& name, Log& log) {
  auto it = textures_.find(name);
  if (it != textures_.end()) return it->second;
  Decoding d = start_decoding(name);
  if (d.error.empty()) decode_image(d.image, d.file, d.error, max_texture_side_);
  return keep_texture(d, log);
}

void Assets::decode_textures(const std::vector<std::string>& names, Log& log) {
  std::vector<Decoding> jobs;
  std::set<std::string> named;
  for (const std::string& name : names) {
    // Repeated names get one job, so no image is decoded or logged twice.
    if (!textures_.contains(name) && named.insert(name).second) jobs.push_back(start_decoding(name));
  }
  std::atomic<std::size_t> next{0};
  const auto work = [&jobs, &next, side = max_texture_side_] {
    // Each `next++` hands out a different index, so a job is touched by one thread only and needs
    // no lock. `jobs` must not grow while workers run.
    for (std::size_t i; (i = next++) < jobs.size();) {
      if (jobs[i].error.empty()) decode_image(jobs[i].image, jobs[i].file, jobs[i].error, side);
    }
  };
  // hardware_concurrency() may return 0, hence the floor of 1. Three names on eight cores give
  // three threads: two workers and this one.
  const std::size_t threads = std::min<std::size_t>(jobs.size(), std::max(1u, std::thread::hardware_concurrency()));
  // Declared after `jobs`, `next` and `work`: if something throws, these futures are destroyed
  // first, and their destructors wait for threads still using the others.
  std::vector<std::future<void>> workers;
  try {
    // This thread is one of them.
    while (workers.size() + 1 < threads) workers.push_back(std::async(std::launch::async, work));
  } catch (const std::system_error&) {
    // No more threads to be had: this one decodes what the others do not take.
  }
  work();
  // Waits for each worker and rethrows what it threw; only then are the jobs complete.
  for (std::future<void>& w : workers) w.get();
  for (Decoding& d : jobs) keep_texture(d, log);
}

std::shared_ptr<Image> Assets::add_texture(const std::string& name, Image image) {
  auto& slot = textures_[name];
  // A replacement counts on from the image it replaces: 0 for a new name, then 1, 2 and so on.
  // Holders of the old pointer keep the old image.
  const std::uint32_t version = slot ? slot->version + 1 : 0;
  slot = std::make_shared<Image>(std::move(image));
  slot->name = name;
  slot->version = version;
  return slot;
}

const Curve* Assets::load_curve(const std::string& name, std::string& error) {
  auto it = curves_.find(name);
  if (it != curves_.end()) return &it->second;
  fs::path file;
  std::string text;
  if (std::optional<std::string> refused = locate("curves/" + name + ".json", file)) {
    error = "curve \"" + printable(name) + "\": " + *refused;
    return nullptr;
  }
  if (std::optional<std::string> unread = read_whole_file(file, max_asset_file_bytes, text)) {
    // Tells an unreadable file from an absent one; the error_code overload does not throw.
    std::error_code ec;
    error = fs::exists(file, ec) ? "curve \"" + printable(name) + "\": " + *unread
                                 : "no curve named \"" + printable(name) + "\"";
    return nullptr;
  }
  const Json j = Json::parse(text, nullptr, false);
  Curve c;
  if (j.is_discarded()) {
    error = "curve \"" + printable(name) + "\" is not valid JSON";
    return nullptr;
  }
  if (FieldError e = Curve::from_json(c, j)) {
    error = "curve \"" + printable(name) + "\": " + *e;
    return nullptr;
  }
  // Map nodes do not move, so the pointer stays valid as other curves are loaded.
  return &(curves_[name] = std::move(c));
}

std::shared_ptr<const HeightMap> Assets::height_map(const std::string& name, Log& log) {
  if (auto it = height_maps_.find(name); it != height_maps_.end()) return it->second;
  auto map = std::make_shared<HeightMap>();
  fs::path file;
  std::string error;
  std::optional<std::string> refused = locate(name, file);
  if (refused || !load_height_map(*map, file, error)) {
    log.linef("height map \"{}\" not loaded: {}", printable(name), refused ? *refused : error);
    // The null pointer is stored below like a map, which is what keeps a failed file from being
    // read again.
    map.reset();
  } else {
    map->name = name;
  }
  return height_maps_[name] = map;
}

void Assets::add_height_map(const std::string& name, HeightMap map) {
  map.name = name;
  height_maps_[name] = std::make_shared<const HeightMap>(std::move(map));
}

}  // namespace engine
