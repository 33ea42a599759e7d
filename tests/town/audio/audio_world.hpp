#pragma once
// A headless world with the audio service over a generated content folder, a main camera, and the
// audio component types with the observer's.
#include "../../engine/audio/audio_fixture.hpp"
#include "engine/audio/register.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/register.hpp"
#include "engine/render/register.hpp"
#include "town/audio/register.hpp"
#include "town/observer/register.hpp"

namespace town::testing {

template <class S = engine::AudioService>
struct AudioWorld {
  audio_test::ContentFolder content;
  engine::World world;
  S& audio;
  engine::SceneObject* camera = nullptr;

  template <class... A>
  explicit AudioWorld(A&&... args) : audio(world.add_service<S, engine::AudioService>(std::forward<A>(args)...)) {
    engine::register_render_types();
    engine::register_physics_types();
    engine::register_audio_types();
    register_audio_types();
    register_observer_types();  // the observer's sound emitter
    world.log.set_stderr(false);
    world.log.set_capture(true);
    world.singleton<engine::Assets>().set_root(content.root());
    camera = &world.create_object("cam");
    camera->add_component<engine::Camera>().main = true;
  }
  void run(int frames, float dt = 0.02f) {
    for (int i = 0; i < frames; ++i) world.frame(dt);
  }
};

}  // namespace town::testing
