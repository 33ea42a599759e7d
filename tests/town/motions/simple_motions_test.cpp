/*
 * Checks three time-driven components: one that swings position or rotation on a sine, one that
 * spins at a constant rate, and one that steps a sprite sheet by moving the texture offset of a
 * material. Scenes are built from JSON text and advanced by a fixed number of frames, so each
 * expected pose can be worked out by hand. The default frame lasts 0.02 s, which the motion tests
 * rely on; the sprite tests pass 0.05 s instead.
 */
#include "town/motions/simple_motions.hpp"
#include "engine/render/render_model.hpp"
#include "tests/support/world_fixture.hpp"

#include <fmt/format.h>

#include <numbers>

namespace {

using engine::Vec2;
using engine::Vec3;

class SimpleMotionsTest : public testing_support::WorldTest {};

// A speed of pi radians a second gives a period of 2 s, and 25 frames are 0.5 s, a quarter of it.
// The height is 2 + 0.5 * sin(pi * t), so the samples fall on crest, start, trough, start and
// crest again. The counts add up across the loop, as the world is not reset between samples.
TEST_F(SimpleMotionsTest, OscilleBobsAroundItsStartPosition) {
  load(fmt::format(R"({{"objects": [{{"name": "buoy", "position": [1, 2, 3], "components": [
    {{"type": "oscille", "enable_translate_Y": true, "amp_ty": 0.5, "vit_ty": {}}}]}}]}})",
                   std::numbers::pi_v<float>));
  const struct {
    int frames;
    float y;
  } samples[] = {{25, 2.5f}, {25, 2.0f}, {25, 1.5f}, {25, 2.0f}, {25, 2.5f}};
  for (const auto& s : samples) {
    frames(s.frames);
    SCOPED_TRACE(world->time.time);
    EXPECT_NEAR(at("/buoy").position().y, s.y, 1e-3f);
    EXPECT_FLOAT_EQ(at("/buoy").position().x, 1.0f);
    EXPECT_FLOAT_EQ(at("/buoy").position().z, 3.0f);
  }
}

TEST_F(SimpleMotionsTest, OscilleSwingsAboutItsStartRotationAndRandomStartsDiffer) {
  // The scripted draws are used in scene order: 0.1 goes to sign_a and 0.6 to sign_b.
  world->random.script({0.1f, 0.6f});
  load(R"({"objects": [
    {"name": "sign_a", "rotation": [0, 90, 0], "components": [{"type": "oscille", "enable_rotate_Z": true, "amp_rz": 10,
      "vit_rz": 2, "enable_rnd_start_rotz": true}]},
    {"name": "sign_b", "rotation": [0, 90, 0], "components": [{"type": "oscille", "enable_rotate_Z": true, "amp_rz": 10,
      "vit_rz": 2, "enable_rnd_start_rotz": true}]}]})");
  frames(1);
  // A draw is scaled by 360, giving 36 and 216, and one frame adds vit_rz * 0.02 = 0.04. The sum
  // goes into the sine as radians, while the amplitude of 10 is in degrees. The swing multiplies
  // the start rotation from the left, so it turns about the parent's z axis and not the sign's
  // own.
  const float phase_a = 36.0f + 0.04f, phase_b = 216.0f + 0.04f;
  const engine::Quat expect_a = engine::euler(0, 0, 10.0f * std::sin(phase_a)) * engine::euler(0, 90, 0);
  const engine::Quat expect_b = engine::euler(0, 0, 10.0f * std::sin(phase_b)) * engine::euler(0, 90, 0);
  EXPECT_TRUE(engine::nearly_equal(at("/sign_a").local_rotation(), expect_a));
  EXPECT_TRUE(engine::nearly_equal(at("/sign_b").local_rotation(), expect_b));
  EXPECT_FALSE(engine::nearly_equal(at("/sign_a").local_rotation(), at("/sign_b").local_rotation()));
}

TEST_F(SimpleMotionsTest, RotateSpinsAboutTheObjectsOwnAxes) {
  load(R"({"objects": [{"name": "wheel", "rotation": [0, 0, 90], "components": [
    {"type": "rotate", "rot_speed_x": 0, "rot_speed_y": 0, "rot_speed_z": 45}]}]})");
  // Fifty frames make 1 s, so the wheel gains 45 degrees on its authored 90 and ends at 135 about
  // z. The spin is multiplied on the right, unlike the swing above.
  frames(50);
  const engine::Quat expected = engine::euler(0, 0, 90) * engine::euler(0, 0, 45);
  EXPECT_TRUE(engine::nearly_equal(at("/wheel").rotation(), expected));
}

// Frames of 0.05 s: the sheet's 0.1 s steps fall on every second frame.
class SpriteAnimTest : public testing_support::WorldTest {
 protected:
  // A count of 0 still runs one frame, which is what brings up the first sprite; any other count
  // runs two frames per 0.1 s step.
  void steps(int n) { frames(n == 0 ? 1 : 2 * n, 0.05f); }
  // The extra fields are pasted straight after "rows": 2, so a non-empty text must begin with a
  // comma. Both objects name the same material, which lets a test see whether the offset is
  // shared.
  void build(const std::string& fields) {
    load(fmt::format(R"({{"objects": [
      {{"name": "fire", "components": [{{"type": "MeshRenderer", "mesh": "meshes/sprite.obj", "material_name": "sheet"}},
                                       {{"type": "sprite_anim", "columns": 4, "rows": 2{}}}]}},
      {{"name": "fire_2", "components": [{{"type": "MeshRenderer", "mesh": "meshes/sprite.obj", "material_name": "sheet"}}]}}]}})",
                     fields));
  }
  Vec2 offset() { return comp<engine::MeshRenderer>("/fire").material->get_texture("_MainTex")->offset; }
  int index() { return comp<town::sprite_anim>("/fire").frame_index(); }
};

TEST_F(SpriteAnimTest, SteppingShowsEachFrameFromTheBottomRow) {
  build("");
  steps(0);
  // The tile is 1/4 wide and 1/2 high. Index 1 is column 1 of row 0, offset (0.25, 0); four steps
  // later index 5 is column 5 % 4 = 1 of row 5 / 4 = 1, offset (0.25, 0.5).
  const auto* tex = comp<engine::MeshRenderer>("/fire").material->get_texture("_MainTex");
  ASSERT_NE(tex, nullptr);
  EXPECT_EQ(tex->scale, Vec2(0.25f, 0.5f));
  EXPECT_EQ(index(), 1);  // the first frame shown is start_index + 1
  EXPECT_EQ(offset(), Vec2(0.25f, 0.0f));
  steps(4);
  EXPECT_EQ(index(), 5);
  EXPECT_EQ(offset(), Vec2(0.25f, 0.5f));
  // The material is shared: every object drawn with it shows the same frame.
  EXPECT_EQ(comp<engine::MeshRenderer>("/fire_2").material->get_texture("_MainTex")->offset, offset());
}

// In reverse the index still grows, by 2 modulo 8, but the rows count from the top: index 2 lies
// in row 0 and shows at v = 0.5, index 4 lies in row 1 and shows at v = 0.
TEST_F(SpriteAnimTest, TheRewindStepsByTwoFromTheTopRow) {
  build(R"(, "play_reverse": true)");
  const struct {
    int index;
    Vec2 offset;
  } shown[] = {{2, {0.5f, 0.5f}}, {4, {0.0f, 0.0f}}, {6, {0.5f, 0.0f}}, {0, {0.0f, 0.5f}}};
  for (const auto& s : shown) {
    // Index 2 is the first entry and needs just the opening frame; later entries each need a full
    // step.
    steps(s.index == 2 ? 0 : 1);
    EXPECT_EQ(index(), s.index);
    EXPECT_EQ(offset(), s.offset);
  }
}

TEST_F(SpriteAnimTest, AFrameCountBelowTheSheetCyclesThroughIt) {
  build(R"(, "nb_frames": 6)");
  std::vector<int> seen;
  for (int i = 0; i < 8; ++i) {
    steps(i == 0 ? 0 : 1);
    seen.push_back(index());
  }
  // The sheet holds 8 tiles, yet the index wraps from 5 to 0 because nb_frames bounds it.
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5, 0, 1, 2}));
}

TEST_F(SpriteAnimTest, AReEnabledSheetGoesOnFromItsFrame) {
  build("");
  steps(2);
  const int before = index();
  at("/fire").set_active(false);
  steps(5);
  EXPECT_EQ(index(), before);
  at("/fire").set_active(true);
  // No frame runs between the activation and this check: enabling the component shows the next
  // sprite by itself, and the 0.5 s spent switched off are not caught up.
  EXPECT_EQ(index(), before + 1);
}

TEST_F(SpriteAnimTest, ASheetOfNoColumnsLogsItsObjectAndTheSceneRuns) {
  load(R"({"objects": [
    {"name": "bad_fire", "components": [{"type": "MeshRenderer", "mesh": "meshes/sprite.obj", "material_name": "sheet"},
                                        {"type": "sprite_anim", "columns": 0}]},
    {"name": "buoy", "components": [{"type": "oscille", "enable_translate_Y": true}]}]})");
  // Ten frames must yield one log line, with the index left at 0. The moving buoy proves that the
  // rest of the scene keeps updating.
  frames(10);
  EXPECT_EQ(world->log.count("sprite_anim on \"/bad_fire\": a sprite sheet of 0 columns and 2 rows"), 1u);
  EXPECT_EQ(comp<town::sprite_anim>("/bad_fire").frame_index(), 0);
  EXPECT_NE(at("/buoy").position().y, 0.0f);
}

}  // namespace
