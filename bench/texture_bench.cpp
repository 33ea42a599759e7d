// The first frame that shows a textured box, offscreen at 320 x 180, with a small texture and one of
// the largest an image may be (8192 x 8192), each scene loaded fresh: "load_ms" is the scene's load,
// where the textures are decoded, the timed figure its first frame, finished, which still uploads them to GL.
#include "engine/assets/assets.hpp"
#include "engine/assets/primitives.hpp"
#include "engine/scene/scene_file.hpp"
#include "engine/scene/world.hpp"
#include "engine/services.hpp"
#include "town/register.hpp"

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <osg/GL>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Folder {
  fs::path root = fs::temp_directory_path() / ("texture_bench_" + std::to_string(::getpid()));
  ~Folder() { fs::remove_all(root); }
};

// A content folder with a material per texture side, its picture written once per run.
fs::path content(int side) {
  static const Folder folder;
  const fs::path& root = folder.root;
  const std::string name = fmt::format("t{}", side);
  if (fs::exists(root / (name + ".png"))) return root;
  fs::create_directories(root / "materials");
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(side) * side * 4);
  for (std::size_t y = 0, i = 0; y < static_cast<std::size_t>(side); ++y) {
    for (std::size_t x = 0; x < static_cast<std::size_t>(side); ++x, i += 4) {
      rgba[i] = static_cast<std::uint8_t>(x);
      rgba[i + 1] = static_cast<std::uint8_t>(y);
      rgba[i + 2] = static_cast<std::uint8_t>((x * y) >> 4);
      rgba[i + 3] = 255;
    }
  }
  engine::write_png(root / (name + ".png"), side, side, rgba.data());
  std::ofstream(root / "materials" / (name + ".json"))
      << R"({"shader": "standard", "textures": {"_MainTex": ")" << name << R"(.png"}})";
  return root;
}

std::string scene(int side) {
  return R"({"objects": [{"name": "eye", "position": [0, 0, -3], "components": [{"type": "Camera"}]},
    {"name": "box", "components": [{"type": "MeshRenderer", "mesh": "box", "material_name": "t)" +
         std::to_string(side) + R"("}]}]})";
}

void BM_FirstFrameShowingTexture(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  const fs::path root = content(side);
  town::register_all_types();
  double load_seconds = 0.0;
  for (auto _ : state) {
    auto world = std::make_unique<engine::World>();
    world->log.set_stderr(false);
    engine::Assets& assets = world->singleton<engine::Assets>();
    assets.set_root(root);
    assets.add_mesh("box", engine::make_cube(1.0f));
    engine::ServiceOptions o;
    o.picture = engine::Picture::offscreen;
    o.width = 320;
    o.height = 180;
    if (!engine::install_services(*world, o).picture) return state.SkipWithError("no GL context");
    const auto loading = Clock::now();
    if (!engine::load_scene_text(*world, scene(side), "bench scene").ok) return state.SkipWithError("scene not loaded");
    const auto first = Clock::now();
    world->frame(1.0f / 60.0f);
    // An offscreen swap does not wait for the frame: it is shown once drawn.
    glFinish();
    const auto shown = Clock::now();
    load_seconds += std::chrono::duration<double>(first - loading).count();
    state.SetIterationTime(std::chrono::duration<double>(shown - first).count());
  }
  state.counters["load_ms"] = load_seconds / static_cast<double>(state.iterations()) * 1e3;
}
BENCHMARK(BM_FirstFrameShowingTexture)
    ->ArgName("side")
    ->Arg(64)
    ->Arg(8192)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
