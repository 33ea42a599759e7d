// Author numbers at the edge of the float range in motions, walkers and particles: every transform and every
// particle stays finite, and a refused transform says so once.
#include "engine/render/particles.hpp"
#include "tests/support/world_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// The name becomes part of the test's name, so it keeps to letters, digits and underscores. The
// objects are pasted after the ground into a JSON array and therefore need commas between them but
// none at the end.
struct HugeCase {
  const char* name;
  const char* objects;
  const char* line;  // empty: nothing to refuse
};

class HugeNumbers : public testing_support::WorldTest, public ::testing::WithParamInterface<HugeCase> {};

// False for an infinity as well as for NaN, in any one component.
bool finite(engine::Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

TEST_P(HugeNumbers, TransformsAndParticlesStayFinite) {
  const HugeCase& c = GetParam();
  // The ground is 1 high and centred at y -0.5, which puts its top at y 0 for the walkers to stand
  // on.
  load(std::string(R"({"objects": [{"name": "ground", "position": [0, -0.5, 0],
    "components": [{"type": "BoxCollider", "size": [100, 1, 100]}]}, )") +
       c.objects + "]}");
  frames(20);
  world->for_each_object([&](const engine::SceneObject& o) {
    EXPECT_TRUE(finite(o.position())) << o.path();
    EXPECT_TRUE(finite(o.lossy_scale())) << o.path();
    const engine::Quat q = o.rotation();
    EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w)) << o.path();
  });
  // Does its work in the particle case only; objects without a particle system are passed over.
  world->for_each_object([&](const engine::SceneObject& o) {
    const auto* p = o.get_component<engine::ParticleSystem>();
    if (!p) return;
    // Without a live particle the loop below would check nothing and still pass.
    EXPECT_GT(p->live_count(), 0);
    for (int i = 0; i < p->live_count(); ++i) {
      const engine::Particle& q = p->particles()[static_cast<std::size_t>(i)];
      EXPECT_TRUE(finite(q.position)) << i;
      EXPECT_TRUE(std::isfinite(p->size_of(q))) << i;
    }
  });
  // The first character is the terminating zero when no line is expected. Counting the general
  // word as well as the exact line catches a refusal on some other object, and a count of one
  // after 20 frames shows that it is not repeated.
  EXPECT_EQ(world->log.count("non-finite"), *c.line ? 1u : 0u);
  if (*c.line) {
    EXPECT_EQ(world->log.count(c.line), 1u);
  }
}

// The numbers sit just under the largest float, about 3.403e38, so they load as finite and
// overflow only once combined. The flag at 3e38 passes the limit when its swing adds about 0.4e38,
// and two handles at -3e38 and 3e38 are 6e38 apart.
INSTANTIATE_TEST_SUITE_P(
    MotionsWalkersParticles, HugeNumbers,
    ::testing::Values(
        HugeCase{"swing_past_the_float_range",
                 R"({"name": "flag", "position": [3e38, 0, 0],
                 "components": [{"type": "oscille", "enable_translate_X": true, "amp_tx": 3.4e38, "vit_tx": 100}]})",
                 R"("/flag": a non-finite position refused)"},
        HugeCase{"swing_of_a_huge_angle",
                 R"({"name": "sign", "components": [{"type": "oscille", "enable_rotate_Y": true, "amp_ry": 3.4e38,
                 "vit_ry": 3.4e38}]})",
                 ""},
        HugeCase{
            "spin_of_a_huge_speed",
            R"({"name": "mill", "components": [{"type": "rotate", "rot_speed_x": 3.4e38, "rot_speed_y": -3.4e38}]})",
            ""},
        HugeCase{
            "walker_of_a_huge_speed",
            R"({"name": "walker"}, {"name": "path", "components": [{"type": "Spline_path", "path_user": ["/walker"],
                 "moving_speed": 3.4e38}]})",
            ""},
        HugeCase{
            "walker_on_huge_handles",
            R"({"name": "walker"}, {"name": "path", "components": [{"type": "Spline_path", "path_user": ["/walker"],
                 "keep_path_user_on_ground": false, "moving_speed": 1,
                 "handles": [{"handle": [-3e38, 0, 0]}, {"handle": [3e38, 0, 0]}, {"handle": [-3e38, 0, 3e38]},
                             {"handle": [3e38, 0, -3e38]}, {"handle": [-3e38, 0, 0]}]}]})",
            R"("/path/walker": a non-finite position refused)"},
        HugeCase{
            "particles_of_huge_speed_gravity_and_sizes",
            R"({"name": "forge", "components": [{"type": "ParticleSystem", "burst": 50, "rate": 3.4e38, "max_particles": 50,
                 "lifetime": 3.4e38, "lifetime_variation": 3.4e38, "speed": 3.4e38, "speed_variation": 3.4e38,
                 "spread": 3.4e38, "gravity": [3.4e38, -3.4e38, 0], "start_size": 3.4e38, "end_size": -3.4e38}]})",
            ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
