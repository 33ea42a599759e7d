// A gamepad plugged in while the observer stands: the left stick walks, the right stick turns, A jumps, and
// pulling the pad out stops the walk, read through SDL's game-controller path from a virtual pad.
#include "town/observer/script_for_cntrlr.hpp"

#include "tests/support/virtual_gamepad.hpp"
#include "tests/town/observer/observer_world.hpp"

namespace town {
namespace {

using engine::Vec3;

constexpr const char* flat_floor = R"({"objects": [
  {"name": "floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [200, 1, 200]}]},
  {"name": "observer", "layer": 8, "position": [0, 0.95, 0],
    "components": [{"type": "CharacterController", "radius": 0.3, "height": 1.8},
                   {"type": "script_for_cntrlr", "speed": 3}],
    "children": [{"name": "cam", "position": [0, 0.7, 0], "components": [{"type": "Camera", "main": true}]}]}
]})";

struct PadWorld {
  engine::World world;
  engine::InstalledServices services = (testing::register_observer_test_types(), install());
  engine::SceneObject* observer = nullptr;

  engine::InstalledServices install() {
    world.log.set_stderr(false);
    world.log.set_capture(true);
    engine::ServiceOptions o;
    o.gamepad = true;
    return engine::install_services(world, o);
  }
  // A sixtieth of a second per frame.
  void run(int frames) {
    for (int i = 0; i < frames; ++i) world.frame(1.0f / 60.0f);
  }
  Vec3 position() const { return observer->position(); }
  float heading() const { return engine::euler_angles(observer->rotation()).y; }
};

TEST(Gamepad, TheLeftStickWalksFiveMetresTheRightOneTurnsAQuarterAndPullingItOutStops) {
  PadWorld w;
  ASSERT_TRUE(engine::load_scene_text(w.world, flat_floor, "flat floor").ok);
  w.observer = w.world.find_path("/observer", true);
  w.run(10);  // settles on the floor
  testing_support::VirtualGamepad pad;
  ASSERT_TRUE(pad.plugged_in()) << SDL_GetError();
  w.run(1);
  ASSERT_TRUE(w.services.input->pad_connected());

  const Vec3 start = w.position();
  pad.axis(SDL_CONTROLLER_AXIS_LEFTY, -32768);  // pushed away from the visitor
  w.run(100);                                   // 5/3 s at 3 m/s
  pad.axis(SDL_CONTROLLER_AXIS_LEFTY, 0);
  w.run(1);
  EXPECT_NEAR(w.position().z - start.z, 5.0f, 0.1f);
  EXPECT_NEAR(w.position().x, start.x, 1e-3f);

  pad.axis(SDL_CONTROLLER_AXIS_RIGHTX, 32767);
  w.run(45);  // 0.75 s at 120 degrees a second
  pad.axis(SDL_CONTROLLER_AXIS_RIGHTX, 0);
  w.run(1);
  EXPECT_NEAR(w.heading(), 90.0f, 0.5f);

  pad.button(SDL_CONTROLLER_BUTTON_A, true);
  w.run(1);
  EXPECT_GT(w.world.find_path("/observer", true)->get_component<script_for_cntrlr>()->move_dir.y, 0.0f);
  pad.button(SDL_CONTROLLER_BUTTON_A, false);
  w.run(60);

  pad.axis(SDL_CONTROLLER_AXIS_LEFTY, -32768);
  w.run(1);
  pad.pull_out();
  w.run(1);
  EXPECT_FALSE(w.services.input->pad_connected());
  const Vec3 stopped = w.position();
  w.run(30);
  EXPECT_NEAR(glm::length(w.position() - stopped), 0.0f, 1e-3f) << "a pulled pad leaves no stick pushed";
  pad.plug_in();
  w.run(2);
  EXPECT_TRUE(w.services.input->pad_connected());
}

TEST(Gamepad, AStickInsideItsDeadZoneStandsStill) {
  PadWorld w;
  ASSERT_TRUE(engine::load_scene_text(w.world, flat_floor, "flat floor").ok);
  w.observer = w.world.find_path("/observer", true);
  testing_support::VirtualGamepad pad;
  ASSERT_TRUE(pad.plugged_in()) << SDL_GetError();
  w.run(10);
  const Vec3 start = w.position();
  const float heading = w.heading();
  pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 4000);   // an eighth of the travel: a worn stick at rest
  pad.axis(SDL_CONTROLLER_AXIS_RIGHTY, -5000);
  w.run(60);
  EXPECT_NEAR(glm::length(w.position() - start), 0.0f, 1e-3f);
  EXPECT_EQ(w.heading(), heading);
}

}  // namespace
}  // namespace town
