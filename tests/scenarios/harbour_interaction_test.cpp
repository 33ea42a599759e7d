// The demo harbour's door, shutter and narrow street, reached by placing the observer in them.
#include "engine/anim/animation.hpp"
#include "engine/assets/assets.hpp"
#include "engine/render/render_model.hpp"
#include "tests/support/world_fixture.hpp"
#include "town/interaction/doors.hpp"

namespace {

class HarbourInteraction : public testing_support::WorldTest {
 protected:
  void SetUp() override {
    load_demo_zone("harbour");
    frames(3);
  }
  // Puts the observer at the centre of a volume's box.
  void stand_in(const std::string& volume, engine::Vec3 offset = {0, 0, 0}) {
    engine::SceneObject& v = at(volume);
    at("/observer").set_position(v.position() + v.rotation() * offset + engine::Vec3(0, -0.2f, 0));
  }
  // On the quay before house_04, beyond its door opener's volume.
  void leave() { at("/observer").set_position({-9.5f, 0.95f, 18}); }
  float angle_of(const std::string& path) { return glm::degrees(glm::angle(at(path).local_rotation())); }
};

TEST_F(HarbourInteraction, TheQuayDoorOpensBeforeTheObserverAndClosesBehind) {
  const float closed = angle_of("/houses/house_04/door");
  stand_in("/house_04_door_opener", {0, 0, -1.6f});
  frames(60);
  EXPECT_GT(std::abs(angle_of("/houses/house_04/door") - closed), 60.0f);
  leave();
  frames(300);
  auto& door = comp<town::door_opener>("/house_04_door_opener");
  EXPECT_TRUE(door.is_closed());
  EXPECT_NEAR(angle_of("/houses/house_04/door"), closed, 0.5f);
  EXPECT_EQ(world->log.count("cannot be read"), 0u);
}

TEST_F(HarbourInteraction, TheShutterSwingsAsTheObserverPassesAndTheStreetNarrowsTheView) {
  stand_in("/house_03_shutter_trigger");
  frames(80);
  EXPECT_GT(angle_of("/house_03_shutter/leaf"), 90.0f);
  leave();
  frames(80);
  EXPECT_LT(angle_of("/house_03_shutter/leaf"), 1.0f);
  stand_in("/narrow_street");
  frames(200);
  EXPECT_NEAR(comp<engine::Camera>("/observer/cam").field_of_view, 42.0f, 0.1f);
  leave();
  frames(200);
  EXPECT_NEAR(comp<engine::Camera>("/observer/cam").field_of_view, 60.0f, 0.1f);  // the authored view
}

}  // namespace
