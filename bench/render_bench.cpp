// Frame time of a simple lit scene rendered offscreen at 1280 x 720, alone, with a mirror camera
// rendering into a 512 x 512 texture, and with a 2 x 2 occlusion camera.
#include "engine/assets/primitives.hpp"
#include "engine/render/render_model.hpp"
#include "engine/scene/world.hpp"
#include "engine/window/window.hpp"

#include <benchmark/benchmark.h>

#include <glm/gtc/matrix_transform.hpp>

namespace {

using namespace engine;

std::shared_ptr<Material> lit(Vec4 color) {
  auto m = std::make_shared<Material>("standard");
  m->set_color("_Color", color);
  return m;
}

void add_renderer(World& world, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> m, Vec3 at) {
  SceneObject& o = world.create_object("thing");
  o.set_position(at);
  auto& r = o.add_component<MeshRenderer>();
  r.own_mesh = std::move(mesh);
  r.material = std::move(m);
}

void build_scene(World& world) {
  SceneObject& eye = world.create_object("eye");
  eye.set_position(Vec3(0.0f, 3.0f, -20.0f));
  eye.set_rotation(euler(10.0f, 0.0f, 0.0f));
  Camera& main = eye.add_component<Camera>();
  main.main = true;
  SceneObject& sun = world.create_object("sun");
  sun.set_rotation(euler(50.0f, 30.0f, 0.0f));
  Light& light = sun.add_component<Light>();
  light.shadows = ShadowMode::hard;
  add_renderer(world, std::make_shared<Mesh>(make_plane(100.0f, 10)), lit(Vec4(0.5f, 0.6f, 0.4f, 1.0f)), Vec3(0.0f));
  auto cube = std::make_shared<Mesh>(make_cube(1.5f));
  auto stone = lit(Vec4(0.8f, 0.7f, 0.6f, 1.0f));
  for (int i = 0; i < 64; ++i) {
    add_renderer(world, cube, stone, Vec3(static_cast<float>(i % 8) * 4.0f - 14.0f, 0.75f,
                                          static_cast<float>(i / 8) * 4.0f - 6.0f));
  }
}

void add_mirror(World& world) {
  const Camera& main = *Camera::main_camera(world);
  SceneObject& o = world.create_object("Mirror_cam");
  Camera& c = o.add_component<Camera>();
  auto rt = std::make_shared<RenderTexture>();
  rt->width = rt->height = 512;
  rt->create();
  c.target_texture = rt;
  c.depth = -1.0f;
  c.invert_culling = true;
  c.use_explicit_view = true;
  c.explicit_view = main.view_matrix() * glm::scale(Mat4(1.0f), Vec3(1.0f, -1.0f, 1.0f));
  const Vec3 n = glm::normalize(Vec3(c.explicit_view * Vec4(vec_up, 0.0f)));
  const Vec3 p = Vec3(c.explicit_view * Vec4(0.0f, 0.0f, 0.0f, 1.0f));
  c.use_explicit_projection = true;
  c.explicit_projection = main.oblique_projection(Vec4(n, -glm::dot(p, n)));
}

void add_occlusion(World& world) {
  SceneObject& o = world.create_object("flare");
  o.set_position(Vec3(0.0f, 3.0f, -20.0f));
  o.set_rotation(euler(-40.0f, 20.0f, 0.0f));
  Camera& c = o.add_component<Camera>();
  auto rt = std::make_shared<RenderTexture>();
  rt->width = rt->height = 2;
  rt->create();
  c.target_texture = rt;
  c.orthographic = true;
  c.orthographic_size = 0.0005f;
  c.aspect = 1.0f;
  c.depth = -10.0f;
  c.clear_flags = CameraClear::solid_color;
  c.background_color = Vec4(1.0f, 0.0f, 0.0f, 1.0f);
}

void BM_RenderFrame(benchmark::State& state) {
  register_render_types();
  World world;
  world.log.set_stderr(false);
  if (!open_window(world, WindowOptions{1280, 720, true, "bench"})) {
    state.SkipWithError("no GL context");
    return;
  }
  build_scene(world);
  if (state.range(0)) add_mirror(world);
  if (state.range(1)) add_occlusion(world);
  world.frame(0.02f);
  for (auto _ : state) world.frame(0.02f);
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderFrame)
    ->ArgNames({"mirror", "occlusion"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

}  // namespace
