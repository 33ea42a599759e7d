// The demo zones' smaller touches: each kind placed where a visitor meets it, and twenty seconds of each zone run
// headless with no line in the log but the ones these parts are known to write.
#include "tests/support/world_fixture.hpp"
#include "town/audio/curve_sound.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Showcase = testing_support::WorldTest;

bool holds(const engine::SceneObject& o, const std::string& type) {
  for (std::size_t i = 0; i < o.component_count(); ++i) {
    if (o.component(i)->type().name == type) return true;
  }
  return false;
}

TEST_F(Showcase, EachPartIsPlacedWhereTheVisitorMeetsIt) {
  const struct {
    const char* zone;
    const char* type;
    const char* holder;
  } cases[] = {
      {"harbour", "curve_sound", "/showcase/surf_line"},
      {"harbour", "AudioedAnimation", "/showcase/belfry_bell"},
      {"harbour", "obj_audio_handler", "/showcase/arrival_peal"},
      {"harbour", "timed_go_disable", "/showcase/arrival_peal"},
      {"harbour", "cart_puller", "/showcase/horse_lamp"},
      {"harbour", "pulsate", "/showcase/harbour_buoy"},
      {"harbour", "debug_messages", "/showcase/heartbeat"},
      {"town_gate", "change_mat_when_inside", "/showcase/hearth_glow"},
      {"town_gate", "toon_maker", "/showcase/tailors_dummy"},
      {"town_gate", "PerObjectProperty", "/showcase/tailors_dummy"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(fmt::format("{} {}", c.zone, c.type));
    reset();
    load_demo_zone(c.zone);
    const engine::SceneObject* holder = world->find_path(c.holder, true);
    ASSERT_NE(holder, nullptr);
    EXPECT_TRUE(holds(*holder, c.type));
  }
}

// The lines these zones write of themselves: the street's navigation mesh, the house interior's distance tests and
// the dummy's tint naming it.
bool expected_line(const std::string& line) {
  const std::string known[] = {"navigation mesh on \"/street_navigation\" built", "timed update", "viré tailors_dummy"};
  return std::any_of(std::begin(known), std::end(known), [&](const std::string& k) { return line.starts_with(k); });
}

TEST_F(Showcase, BothZonesRunTwentySecondsWithoutAnUnexpectedLine) {
  for (const char* zone : {"harbour", "town_gate"}) {
    SCOPED_TRACE(zone);
    reset();
    load_demo_zone(zone);
    frames(1200, 1.0f / 60.0f);
    for (const std::string& line : world->log.captured()) EXPECT_TRUE(expected_line(line)) << line;
  }
}

// The arrival's peal has died away by then, and the surf sounds from the quay's edge beside the visitor.
TEST_F(Showcase, ThePealDiesAwayAndTheSurfFollowsTheVisitorAlongTheEdge) {
  load_demo_zone("harbour");
  frames(1200, 1.0f / 60.0f);
  EXPECT_FALSE(at("/showcase/arrival_peal").active_self());
  const engine::SceneObject* surf = comp<town::curve_sound>("/showcase/surf_line").emitter();
  ASSERT_NE(surf, nullptr);
  EXPECT_NEAR(surf->position().x, at("/observer").position().x, 0.01f);
  EXPECT_NEAR(surf->position().z, 26.8f, 0.01f);
}

}  // namespace
