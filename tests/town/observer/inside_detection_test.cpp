/*
 * Checks three components that react to where the observer is: one casts two slanted rays at the
 * floor and tells its listeners when inside changes, one lowers the camera under a low obstacle,
 * and one lights a torch from two reported flags. Scenes come from JSON text and are stepped frame
 * by frame. The detector's results are read from a listener that records each value it is told, so
 * both the values and the number of messages are checked.
 */
#include "town/observer/inside_detection.hpp"

#include "tests/town/observer/observer_world.hpp"

#include <fmt/format.h>

namespace town {
namespace {

using engine::Vec3;

constexpr int inside_layer = 9;

// A detector standing at (0, 3, 0) facing +z over two floors whose tops are at y = 0.5: one on
// `near_layer` under the steep ray (z < 1), one on the inside layer further ahead (z > 1).
// A `near_layer` of -1 leaves a hole under the steep ray.
std::string two_floor_scene(int near_layer) {
  // The near floor's text carries its own trailing comma, so leaving it out keeps the JSON valid.
  // The near box spans z from -9 to 1 and the far one from 1 to 11, so they meet without
  // overlapping.
  const std::string near_floor = near_layer < 0 ? std::string()
                                                : fmt::format(R"({{"name": "near", "layer": {}, "position": [0, 0, -4],
                                       "components": [{{"type": "BoxCollider", "size": [10, 1, 10]}}]}},)",
                                                              near_layer);
  // trig_layer takes a bit mask and not a layer number: layer 9 becomes 1 << 9 = 512.
  return fmt::format(R"({{"objects": [{}
    {{"name": "far", "layer": {}, "position": [0, 0, 6],
      "components": [{{"type": "BoxCollider", "size": [10, 1, 10]}}]}},
    {{"name": "listener", "components": [{{"type": "inside_listener"}}]}},
    {{"name": "detector", "position": [0, 3, 0],
      "components": [{{"type": "tofwifoo", "trig_layer": {}, "gos_to_call": ["/listener"]}}]}}
  ]}})",
                     near_floor, inside_layer, 1u << inside_layer);
}

struct FloorCase {
  int near_layer;
  bool inside;
};

TEST(Tofwifoo, DecidesFromTheFirstRayThatHits) {
  const FloorCase cases[] = {
      {-1, false},           // nothing under the steep ray: the shallow one is not cast
      {0, true},             // a street under the steep ray, an inside floor ahead
      {inside_layer, true},  // standing on the inside floor
  };
  // A fresh world per case keeps the detector's last answer from carrying over.
  for (const FloorCase& c : cases) {
    testing::ObserverWorld w;
    w.load(two_floor_scene(c.near_layer));
    w.run(3);
    const auto& told = w.component<testing::inside_listener>("/listener").told;
    // The listener is always told false first, so an outside detector yields one entry and an
    // inside one yields false, then true. Three frames are enough for both.
    std::vector<bool> expected{false};
    if (c.inside) expected.push_back(true);
    EXPECT_EQ(told, expected) << "near layer " << c.near_layer;
  }
}

TEST(Tofwifoo, RaysPointFourteenAndThirtyFourDegreesForwardOfDown) {
  testing::ObserverWorld w;
  w.load(two_floor_scene(0));
  w.run(1);
  const auto& d = w.component<tofwifoo>("/detector");
  // The angles have tangents of 1/4 and 2/3. From y = 3 to the floor tops at 0.5 is a drop of 2.5,
  // so the rays land at z = 0.625 and z = 1.667, one on each side of the seam at z = 1.
  EXPECT_NEAR(engine::angle_between(d.V1, Vec3(0, -1, 0)), 14.036f, 1e-2f);
  EXPECT_NEAR(engine::angle_between(d.V2, Vec3(0, -1, 0)), 33.690f, 1e-2f);
  EXPECT_GT(d.V1.z, 0.0f);
}

TEST(Tofwifoo, TellsOncePerChangeInListOrder) {
  testing::ObserverWorld w;
  w.load(two_floor_scene(inside_layer));
  w.run(2);
  engine::SceneObject& detector = w.object("/detector");
  // Held by reference so that it shows the entries added by later frames.
  auto& told = w.component<testing::inside_listener>("/listener").told;
  ASSERT_EQ(told, (std::vector<bool>{false, true}));
  // At a height of 30 the floor no longer counts as found, which gives one false; coming back
  // gives one true. The five frames at each height add no repeats.
  detector.set_position(Vec3(0.0f, 30.0f, 0.0f));
  w.run(5);
  detector.set_position(Vec3(0.0f, 3.0f, 0.0f));
  w.run(5);
  EXPECT_EQ(told, (std::vector<bool>{false, true, false, true}));
}

TEST(Tofwifoo, WithTheDefaultMaskOfAllLayersTheObserverIsNeverInside) {
  testing::ObserverWorld w;
  std::string scene = two_floor_scene(inside_layer);
  // The 19 characters are the exact length of the mask entry with its comma and space. If the
  // scene text is formatted differently, find returns npos and replace throws.
  scene.replace(scene.find(R"("trig_layer": 512, )"), 19, "");
  w.load(scene);
  w.run(3);
  EXPECT_EQ(w.component<testing::inside_listener>("/listener").told, std::vector<bool>{false});
}

// An observer with its camera 0.7 above it and a beam that the rising sphere meets after 0.1.
constexpr const char* beam_scene = R"({"objects": [
  {"name": "beam", "position": [0, 1.75, 0], "components": [{"type": "BoxCollider", "size": [4, 0.5, 4]}]},
  {"name": "observer", "components": [{"type": "baisse_la_tete"}],
   "children": [{"name": "cam", "position": [0.1, 0.7, 0.2], "components": [{"type": "Camera", "main": true}]}]}
]})";

// The beam's underside is at 1.75 - 0.25 = 1.5. Subtracting the sphere's radius of 0.15 and a free
// path of 0.1 puts the observer at 1.25. The resulting delta of 0.2 takes the camera from 0.7 down
// to 0.5, less than 0.01 of it in the first frame.
TEST(BaisseLaTete, LowersTheCameraUnderABeamAndRaisesItBackExactly) {
  testing::ObserverWorld w;
  w.load(beam_scene);
  engine::SceneObject& observer = w.object("/observer");
  observer.set_position(Vec3(0.0f, 1.5f - 0.15f - 0.1f, 0.0f));
  engine::SceneObject& cam = w.object("/observer/cam");
  w.run(1);
  EXPECT_NEAR(w.component<baisse_la_tete>("/observer").delta, 0.2f, 1e-3f);
  EXPECT_LT(cam.local_position().y, 0.7f);
  EXPECT_GT(cam.local_position().y, 0.69f) << "the camera eases, it does not jump";
  w.run(200);
  EXPECT_NEAR(cam.local_position().y, 0.5f, 1e-3f);
  w.object("/beam").set_active(false);
  w.run(300);
  // Compared exactly, so the easing has to end on the authored height and not just near it; x and
  // z must not have moved at all.
  EXPECT_EQ(cam.local_position(), Vec3(0.1f, 0.7f, 0.2f));
  EXPECT_EQ(w.component<baisse_la_tete>("/observer").delta, 0.0f);
}

TEST(TorchHandler, ShowsTheTorchInsideOrAtNight) {
  struct Case {
    bool inside;
    bool daytime;
    bool lit;
  };
  // The torch is lit when inside or when it is not daytime. The cases share one world, so each has
  // to override both flags left by the one before.
  const Case cases[] = {{false, true, false}, {true, true, true}, {false, false, true}, {true, false, true}};
  testing::ObserverWorld w;
  w.load(R"({"objects": [
    {"name": "torch"},
    {"name": "observer", "components": [{"type": "torch_handler", "go_to_set": "/torch"}]}]})");
  engine::SceneObject& observer = w.object("/observer");
  for (const Case& c : cases) {
    w.world.send(observer, "say_we_are_inside", c.inside, engine::Require::yes);
    // Despite the message's name, its argument is true by day: {false, true} leaves the torch
    // dark.
    w.world.send(observer, "say_we_are_at_night", c.daytime, engine::Require::yes);
    w.run(1);
    EXPECT_EQ(w.object("/torch").active_self(), c.lit) << c.inside << c.daytime;
  }
}

}  // namespace
}  // namespace town
