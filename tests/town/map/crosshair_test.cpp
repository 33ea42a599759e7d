/*
 * Checks that the crosshair takes its authored scale as its target and that each later activation
 * restarts at scale 1 and eases back to it.
 */
#include "town/map/crosshair.hpp"

#include "tests/support/world_fixture.hpp"

namespace town {
namespace {

class Crosshair : public testing_support::WorldTest {
 protected:
  void SetUp() override {
    load(R"({"objects": [{"name": "c", "scale": [0.5, 0.5, 0.5], "components": [{"type": "crosshair_handler"}]}]})");
    frames(1);
  }
  engine::SceneObject& c() { return at("/c"); }
};

TEST_F(Crosshair, TheFirstShowKeepsTheAuthoredSize) {
  EXPECT_EQ(comp<crosshair_handler>("/c").target_scale(), 0.5f);
  EXPECT_EQ(c().local_scale(), engine::Vec3(0.5f));
}

TEST_F(Crosshair, EachLaterShowEasesFromUnitScaleToTheAuthoredSize) {
  // The second round shows that reactivation does not replace the target with the scale it finds.
  for (int round = 0; round < 2; ++round) {
    c().set_active(false);
    c().set_active(true);
    EXPECT_EQ(c().local_scale(), engine::Vec3(1.0f));
    frames(1);
    // 1 + (0.5 - 1) x 0.02 s x 2 per second, on all three axes.
    EXPECT_NEAR(c().local_scale().x, 0.98f, 1e-6f);
    EXPECT_EQ(c().local_scale().y, c().local_scale().x);
    EXPECT_EQ(c().local_scale().z, c().local_scale().x);
    // The gap shrinks by 4 % a frame, so 300 frames leave far less than the tolerance.
    frames(300);
    EXPECT_NEAR(c().local_scale().x, 0.5f, 1e-4f);
  }
}

}  // namespace
}  // namespace town
