#pragma once
// A headless world with every component type registered, the log captured, and scripted input.
#include "engine/hud/hud.hpp"
#include "engine/input/input_script.hpp"
#include "engine/scene/scene_file.hpp"
#include "engine/scene/world.hpp"
#include "town/register.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace testing_support {

class WorldTest : public ::testing::Test {
 protected:
  WorldTest() { reset(); }

  // A fresh world, for table tests that need one per case.
  void reset() {
    town::register_all_types();
    world = std::make_unique<engine::World>();
    world->log.set_stderr(false);
    world->log.set_capture(true);
    input = &world->add_service<engine::ScriptedInput>();
    world->add_service<engine::Hud>();
  }

  // Loads scene text; a failure fails the test.
  void load(const std::string& text) {
    const engine::SceneLoadResult r = engine::load_scene_text(*world, text, "test scene");
    ASSERT_TRUE(r.ok) << r.error;
  }

  void frames(int n, float dt = 0.02f) {
    for (int i = 0; i < n; ++i) world->frame(dt);
  }

  void script(const std::string& text) {
    auto err = input->load_text(text);
    ASSERT_FALSE(err.has_value()) << *err;
  }

  engine::SceneObject& at(const std::string& path) {
    engine::SceneObject* o = world->find_path(path, true);
    if (!o) throw std::runtime_error("no object at " + path);
    return *o;
  }

  template <class T>
  T& comp(const std::string& path) {
    T* c = at(path).get_component<T>();
    if (!c) throw std::runtime_error("no such component at " + path);
    return *c;
  }

  std::unique_ptr<engine::World> world;
  engine::ScriptedInput* input = nullptr;
};

}  // namespace testing_support
