#pragma once
// A world with every component type registered, the log captured, and scripted input: headless,
// or with an offscreen picture for the tests that read pixels.
#include "engine/assets/assets.hpp"
#include "engine/hud/hud.hpp"
#include "engine/input/input_script.hpp"
#include "engine/scene/scene_file.hpp"
#include "engine/scene/world.hpp"
#include "engine/services.hpp"
#include "town/register.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace testing_support {

// The text of a bundled demo zone's scene file.
inline std::string demo_zone_text(const std::string& zone) {
  std::ifstream f(std::string(TOWN_CONTENT_DIR) + "/zones/" + zone + ".json");
  std::stringstream text;
  text << f.rdbuf();
  return text.str();
}

class WorldTest : public ::testing::Test {
 protected:
  WorldTest() { reset(); }

  // A fresh world, for table tests that need one per case; false when a picture was asked for
  // and no GL context can be made.
  bool reset(const engine::ServiceOptions& options = {}) {
    town::register_all_types();
    world = std::make_unique<engine::World>();
    world->log.set_stderr(false);
    world->log.set_capture(true);
    const engine::InstalledServices s = engine::install_services(*world, options);
    input = s.input;
    return s.picture || options.picture == engine::Picture::none;
  }

  // An offscreen world of the given size, for tests that read pixels; false when no GL context
  // can be made here.
  bool reset_offscreen(int width, int height) {
    engine::ServiceOptions o;
    o.picture = engine::Picture::offscreen;
    o.width = width;
    o.height = height;
    return reset(o);
  }

  // Loads scene text; a failure fails the test.
  void load(const std::string& text) {
    const engine::SceneLoadResult r = engine::load_scene_text(*world, text, "test scene");
    ASSERT_TRUE(r.ok) << r.error;
  }

  // Loads a bundled demo zone with its content folder.
  void load_demo_zone(const std::string& zone) {
    world->singleton<engine::Assets>().set_root(TOWN_CONTENT_DIR);
    load(demo_zone_text(zone));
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
