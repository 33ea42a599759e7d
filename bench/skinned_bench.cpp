// 100 walking toons of 40 bones each: a headless frame with the bone matrices the renderer uploads
// computed for every skinned renderer, against the same frame without them (the animation alone), and
// offscreen frames with the skinning drawn on the GPU, and the same with eight blend shapes per toon whose
// weights change every frame (the four heaviest drawn, changing which they are as the weights turn).
#include "engine/anim/animation.hpp"
#include "engine/assets/assets.hpp"
#include "engine/assets/primitives.hpp"
#include "engine/render/skinned.hpp"
#include "engine/scene/world.hpp"
#include "engine/services.hpp"
#include "town/register.hpp"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using engine::Vec3;

constexpr int toon_count = 100;
constexpr int bone_count = 40;

std::shared_ptr<const engine::AnimationClip> sway() {
  auto clip = std::make_shared<engine::AnimationClip>();
  clip->name = "walk";
  clip->length = 1.0f;
  clip->loop = true;
  std::string path;
  for (int b = 0; b < bone_count; ++b) {
    // The path grows by one bone each turn: "b0", then "b0/b1", then "b0/b1/b2". It must match the
    // nesting and the names that toon() gives its bones, or the curves would find nothing to turn.
    path += (b ? "/b" : "b") + std::to_string(b);
    clip->curves.push_back(
        {path,
         {},
         {{0.0f, engine::euler(0, 0, 0)}, {0.5f, engine::euler(4, 0, 2)}, {1.0f, engine::euler(0, 0, 0)}},
         {}});
  }
  return clip;
}

// A chain of 40 bones with a box around each, skinned to it.
void toon(engine::World& world, Vec3 at, const std::shared_ptr<const engine::AnimationClip>& clip,
          const std::shared_ptr<engine::Mesh>& mesh) {
  engine::SceneObject& root = world.create_object("toon");
  root.set_position(at);
  engine::SceneObject* parent = &root;
  std::vector<engine::ObjectRef> bones;
  for (int b = 0; b < bone_count; ++b) {
    // Each bone becomes the parent of the next, 0.05 above it, so bone b rests at 0.05 x (b + 1)
    // over the root: bone 0 at 0.05, bone 39 at 2.0. skin_mesh() uses the same heights.
    parent = &world.create_object(fmt::format("b{}", b), parent);
    parent->set_local_position({0, 0.05f, 0});
    bones.push_back(parent->ref());
  }
  auto& r = world.create_object("skin", &root).add_component<engine::SkinnedMeshRenderer>();
  // The mesh and the clip are shared by all toons, while each toon gets a material of its own.
  r.own_mesh = mesh;
  // The order matters: the mesh's bone weights and bind poses refer to bones by their index in
  // this list.
  r.bones = bones;
  r.material = std::make_shared<engine::Material>("standard");
  auto& a = root.add_component<engine::Animation>();
  // The animation sits on the root because the clip's paths begin at the root's child "b0".
  a.clip = {"walk", clip};
}

constexpr int shape_count = 8;

std::shared_ptr<engine::Mesh> skin_mesh(bool shapes) {
  auto m = std::make_shared<engine::Mesh>();
  for (int b = 0; b < bone_count; ++b) {
    engine::Mesh cube = engine::make_cube(0.1f);
    // Taken before this cube's vertices are appended. The cube's triangles count from 0, so each
    // index is shifted by the vertices already in the mesh.
    const auto base = static_cast<std::uint32_t>(m->vertices.size());
    for (std::size_t i = 0; i < cube.vertices.size(); ++i) {
      m->vertices.push_back(cube.vertices[i] + Vec3(0, 0.05f * float(b + 1), 0));
      m->normals.push_back(cube.normals[i]);
      // The whole weight goes to bone b, so each box follows one bone rigidly; the other three
      // influences are zero.
      m->bone_weights.push_back({{b, 0, 0, 0}, {1, 0, 0, 0}});
    }
    for (std::uint32_t t : cube.triangles) m->triangles.push_back(base + t);
    // The inverse of the bone's rest position, pushed once per bone so that its index equals the
    // bone's. For bone 0 it moves down by 0.05, for bone 39 by 2.0, which cancels the rest pose.
    m->bind_poses.push_back(glm::translate(engine::Mat4(1.0f), Vec3(0, -0.05f * float(b + 1), 0)));
  }
  for (int k = 0; shapes && k < shape_count; ++k) {
    std::vector<Vec3> d(m->vertices.size());
    // The offsets differ by shape and by vertex: shape 7 moves vertex 2 by (0.014, 0.02, 0), and
    // shape 0 leaves x alone.
    for (std::size_t i = 0; i < d.size(); ++i) d[i] = Vec3(0.002f * float(k), 0.01f * float(i % 3), 0);
    m->add_blend_shape_frame("shape" + std::to_string(k), 1.0f, std::move(d), {}, {});
  }
  m->recalculate_bounds();
  return m;
}

bool open(engine::World& world, engine::Picture picture, bool shapes = false) {
  town::register_all_types();
  world.log.set_stderr(false);
  world.singleton<engine::Assets>().set_root(TOWN_CONTENT_DIR);
  engine::ServiceOptions o;
  o.picture = picture;
  o.width = 640;
  o.height = 360;
  // A missing picture is a failure only if one was asked for; the headless case goes on without
  // it.
  if (!engine::install_services(world, o).picture && picture != engine::Picture::none) return false;
  engine::SceneObject& eye = world.create_object("eye");
  eye.set_position({0, 2, -14});
  eye.add_component<engine::Camera>();
  const auto clip = sway();
  const auto mesh = skin_mesh(shapes);
  // A grid of 10 by 10: x runs from -4.5 to 4.5 and the integer division i / 10 gives rows at z 0
  // to 9. Toon 37 stands at (2.5, 0, 3).
  for (int i = 0; i < toon_count; ++i) toon(world, {float(i % 10) - 4.5f, 0, float(i / 10)}, clip, mesh);
  // A few frames run here, before any timed loop, to keep the work of the first ones out of the
  // results.
  for (int i = 0; i < 3; ++i) world.frame(1.0f / 60.0f);
  return true;
}

void headless_frames(benchmark::State& state, bool skinning) {
  engine::World world;
  // The result can be ignored, as open() does not return false for Picture::none.
  open(world, engine::Picture::none);
  std::vector<engine::SkinnedMeshRenderer*> renderers;
  world.for_each_object([&](engine::SceneObject& o) {
    if (auto* r = o.get_component<engine::SkinnedMeshRenderer>()) renderers.push_back(r);
  });
  // One buffer serves every renderer and frame, so the loop does not construct a new vector for
  // each toon.
  std::vector<engine::Mat4> matrices;
  for (auto _ : state) {
    world.frame(1.0f / 60.0f);
    if (!skinning) continue;
    for (const engine::SkinnedMeshRenderer* r : renderers) {
      r->bone_matrices(matrices);
      benchmark::DoNotOptimize(matrices.data());
    }
  }
}

void BM_SkinnedToons100(benchmark::State& state) { headless_frames(state, true); }
BENCHMARK(BM_SkinnedToons100)->Unit(benchmark::kMillisecond);

void BM_AnimatedToons100WithoutSkinning(benchmark::State& state) { headless_frames(state, false); }
BENCHMARK(BM_AnimatedToons100WithoutSkinning)->Unit(benchmark::kMillisecond);

void offscreen_frames(benchmark::State& state, bool shapes) {
  engine::World world;
  if (!open(world, engine::Picture::offscreen, shapes)) return state.SkipWithError("no GL context");
  std::vector<engine::SkinnedMeshRenderer*> renderers;
  world.for_each_object([&](engine::SceneObject& o) {
    if (auto* r = o.get_component<engine::SkinnedMeshRenderer>()) renderers.push_back(r);
  });
  float t = 0.0f;
  for (auto _ : state) {
    t += 1.0f / 60.0f;
    for (std::size_t i = 0; shapes && i < renderers.size(); ++i) {
      for (int k = 0; k < shape_count; ++k) {
        // The weight swings between 0 and 100. Shapes are 0.7 apart in phase, so their ranking
        // keeps changing, and toons 0.1 apart, so neighbours differ. At t = 0 toon 0 has 50 for
        // shape 0 and about 99 for shape 2.
        renderers[i]->set_blend_shape_weight(k, 50.0f + 50.0f * std::sin(t + 0.7f * float(k) + 0.1f * float(i)));
      }
    }
    world.frame(1.0f / 60.0f);
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_SkinnedToons100Offscreen(benchmark::State& state) { offscreen_frames(state, false); }
BENCHMARK(BM_SkinnedToons100Offscreen)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_SkinnedToons100OffscreenBlendShapes(benchmark::State& state) { offscreen_frames(state, true); }
BENCHMARK(BM_SkinnedToons100OffscreenBlendShapes)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace
