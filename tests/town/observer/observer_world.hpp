/*
 * Builds an engine world that tests drive frame by frame with scripted keys, mouse and touches.
 * Constructing an ObserverWorld registers the component types and installs the services; a test
 * then loads a scene, feeds input, advances time with run and looks up objects by path to check
 * them. Log lines are captured rather than printed, and load quotes the last one when a scene
 * gives warnings. An inside_listener placed in a scene keeps the whole sequence it was told, so
 * order and repeats can be checked too.
 */
#pragma once
// A headless world with scripted input, the HUD and physics, for scenes that hold an observer.
#include "engine/assets/assets.hpp"
#include "engine/hud/hud.hpp"
#include "engine/input/input_script.hpp"
#include "engine/physics/physics.hpp"
#include "engine/scene/scene_file.hpp"
#include "engine/scene/world.hpp"
#include "engine/services.hpp"
#include "town/frame/register.hpp"
#include "town/frame/zoning.hpp"
#include "town/observer/register.hpp"
#include "town/register.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace town::testing {

// Records every "say_we_are_inside" it hears, in order.
class inside_listener : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<inside_listener>& t) {
    t.handler<&inside_listener::say_we_are_inside>("say_we_are_inside");
  }
  void say_we_are_inside(bool inside) { told.push_back(inside); }
  std::vector<bool> told;
};

inline void register_listener_type() { engine::register_type<inside_listener>("inside_listener"); }

inline void register_observer_test_types() {
  register_all_types();
  register_observer_types();
  register_frame_types();
  register_listener_type();
}

struct ObserverWorld {
  engine::World world;
  // The comma operator registers the types before the services are installed. Member order matters
  // as well: world must exist first, and the two references below bind to what services holds.
  engine::InstalledServices services = (register_observer_test_types(), engine::install_services(world, {}));
  engine::ScriptedInput& input = *services.input;
  engine::PhysicsWorld& physics = *services.physics;

  ObserverWorld() {
    world.log.set_stderr(false);
    world.log.set_capture(true);
  }

  void load(const std::string& scene_text) {
    const engine::SceneLoadResult r = engine::load_scene_text(world, scene_text, "test scene");
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.warnings, 0) << (world.log.captured().empty() ? "" : world.log.captured().back());
  }

  // A zone of the bundled demo town, loaded by name with its content folder, as the player loads it.
  void load_demo_zone(const std::string& zone) {
    world.singleton<engine::Assets>().set_root(TOWN_CONTENT_DIR);
    world.scenes.add_folder(std::string(TOWN_CONTENT_DIR) + "/zones");
    ASSERT_TRUE(engine::load_zone(world, zone));
  }

  void run(int frames) {
    // A fixed step of 0.02 s makes 50 frames one second; expected values in the tests are worked
    // out from it.
    for (int i = 0; i < frames; ++i) world.frame(0.02f);
  }

  engine::SceneObject& object(const std::string& path) {
    engine::SceneObject* o = world.find_path(path, true);
    EXPECT_NE(o, nullptr) << path;
    return *o;
  }

  template <class T>
  T& component(const std::string& path) {
    T* c = object(path).get_component<T>();
    EXPECT_NE(c, nullptr) << path;
    return *c;
  }
};

}  // namespace town::testing
