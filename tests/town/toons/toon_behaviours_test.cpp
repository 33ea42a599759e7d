#include "town/toons/toon_behaviours.hpp"

#include "engine/assets/assets.hpp"
#include "tests/support/world_fixture.hpp"

#include <gtest/gtest.h>

namespace town {
namespace {

using engine::Quat;
using engine::Vec3;

float degrees_between(const Quat& a, const Quat& b) {
  return glm::degrees(2.0f * std::acos(std::min(1.0f, std::fabs(glm::dot(a, b)))));
}

// A toon whose neck, at 1.5 units, has its up axis toward the toon's front, as the rigs have it; an
// animation puts it back to that pose before every frame.
class Lookat : public testing_support::WorldTest {
 protected:
  Lookat() {
    toon = &world->create_object("toon");
    neck = &world->create_object("neck", toon);
    neck->set_local_position({0, 1.5f, 0});
    neck->set_local_rotation(animated);
    target = &world->create_object("target");
    look = &toon->add_component<ToonLookat>();
    look->neckBone = neck->ref();
    look->lookatTarget = target->ref();
  }
  // Frames with the neck posed by the "animation" first; the neck's rotation after each.
  std::vector<Quat> run(int n) {
    std::vector<Quat> out;
    for (int i = 0; i < n; ++i) {
      neck->set_local_rotation(animated);
      frames(1);
      out.push_back(neck->rotation());
    }
    return out;
  }
  void place(Vec3 from_neck) { target->set_position(neck->position() + from_neck); }

  const Quat animated = engine::euler(90.0f, 0.0f, 0.0f);
  engine::SceneObject* toon = nullptr;
  engine::SceneObject* neck = nullptr;
  engine::SceneObject* target = nullptr;
  ToonLookat* look = nullptr;
};

TEST_F(Lookat, NearAndInFrontOnlyAndNothingAtAllFarAway) {
  // Along the neck's up axis, a little aside so that looking turns the head.
  const Vec3 along = glm::normalize(animated * engine::vec_up + Vec3(0.3f, 0, 0));
  struct Case {
    float distance;
    bool looking;
    bool turned;
  } cases[] = {{9.9f, true, true}, {10.01f, false, false}, {10.4f, false, false}, {10.6f, false, false}};
  for (const Case& c : cases) {
    place(along * c.distance);
    const std::vector<Quat> r = run(60);
    EXPECT_EQ(look->isLooking, c.looking) << c.distance;
    EXPECT_EQ(degrees_between(r.back(), animated) > 1.0f, c.turned) << c.distance;
  }
  // A head turned toward a near target snaps back once the target is beyond sqrt(110).
  place(Vec3(3, 0, 5));
  EXPECT_GT(degrees_between(run(60).back(), animated), 1.0f);
  place(Vec3(3, 0, 5) * 2.2f);
  EXPECT_LT(degrees_between(run(1).back(), animated), 1e-3f);
  EXPECT_TRUE(look->isLooking) << "no state changes out there";
}

TEST_F(Lookat, TurningTowardAndAwayTakesTheReactionTime) {
  look->reactionTime = 0.5f;
  place({4, 0, 6});
  const std::vector<Quat> in = run(40);
  const Quat looked = in.back();
  // Eased over 25 frames of 0.02 s: moving at first, there at the end.
  for (int i = 1; i < 24; ++i) EXPECT_LT(degrees_between(in[i], looked), degrees_between(in[i - 1], looked)) << i;
  EXPECT_GT(degrees_between(in[10], looked), 1.0f);
  EXPECT_LT(degrees_between(in[25], looked), 1e-3f);
  EXPECT_GT(degrees_between(looked, animated), 20.0f);

  place({0, 0, -6});  // behind the face: out of sight, still near
  const std::vector<Quat> out = run(40);
  EXPECT_FALSE(look->isLooking);
  EXPECT_GT(degrees_between(out[10], animated), 1.0f);
  for (int i = 1; i < 24; ++i) EXPECT_LT(degrees_between(out[i], animated), degrees_between(out[i - 1], animated)) << i;
  EXPECT_LT(degrees_between(out[26], animated), 1e-3f);
}

TEST_F(Lookat, OnTheVerticalOnlyTheHeadNeverLooksUp) {
  for (bool flat : {false, true}) {
    look->onlyRotOnYGlobal = flat;
    place({0, 0, -6});
    run(80);
    place({1, 4.5f, 5});
    run(80);
    EXPECT_TRUE(look->isLooking) << flat;
    const Vec3 up = neck->up();
    EXPECT_GT(up.x, 0.1f) << flat;
    if (flat) {
      EXPECT_NEAR(up.y, 0.0f, 1e-4f);
    } else {
      EXPECT_GT(up.y, 0.5f);
    }
  }
}

TEST_F(Lookat, WithoutATargetTheMainCameraIsWatched) {
  look->lookatTarget = {};
  engine::SceneObject& eye = world->create_object("eye");
  eye.add_component<engine::Camera>();
  frames(1);
  EXPECT_EQ(look->lookatTarget.get(), &eye);
}

class HairColour : public testing_support::WorldTest {
 protected:
  // 16 x 64: red is the column times 16, green the row from the bottom times 4.
  void palette() {
    engine::Image img;
    img.width = 16;
    img.height = 64;
    img.rgba.resize(16 * 64 * 4);
    for (int row = 0; row < 64; ++row) {
      for (int x = 0; x < 16; ++x) {
        std::uint8_t* p = &img.rgba[((63 - row) * 16 + x) * 4];
        p[0] = static_cast<std::uint8_t>(x * 16);
        p[1] = static_cast<std::uint8_t>(row * 4);
        p[2] = 7;
        p[3] = 255;
      }
    }
    world->singleton<engine::Assets>().add_texture("hairs.png", img);
  }
};

TEST_F(HairColour, APaletteDrawStaysInItsColumnsAndRows) {
  palette();
  engine::SceneObject& toon = world->create_object("toon");
  engine::SceneObject& hair = world->create_object("hair", &toon);
  auto& r = hair.add_component<engine::SkinnedMeshRenderer>();
  auto& p = toon.add_component<PerToonProperties>();
  p.randomColor = true;
  p.hairsColorVariants = "hairs.png";
  struct Case {
    float draw_x, draw_y;
    int column, row;
  } cases[] = {{0.0f, 0.0f, 0, 17}, {1.0f, 1.0f, 15, 49}, {0.5f, 0.5f, 8, 33}};
  for (const Case& c : cases) {
    world->random.script({c.draw_x, c.draw_y});
    p.RollNewHairsColor();
    EXPECT_NEAR(p.hairsColor.x * 255.0f, c.column * 16.0f, 0.01f) << c.draw_x;
    EXPECT_NEAR(p.hairsColor.y * 255.0f, c.row * 4.0f, 0.01f) << c.draw_y;
    ASSERT_EQ(r.properties.colors.count("_HairsColor"), 1u);
    EXPECT_EQ(r.properties.colors.at("_HairsColor"), p.hairsColor);
  }
  p.randomColor = false;
  p.hairsColor = {0.1f, 0.2f, 0.3f, 1.0f};
  p.RollNewHairsColor();
  EXPECT_EQ(r.properties.colors.at("_HairsColor"), engine::Vec4(0.1f, 0.2f, 0.3f, 1.0f));
}

// A toon of separate parts: each part, shown or hidden, takes the colour (the shader shows it only on
// hair texels), keeping what else its block held; renderers outside the toon are left alone.
TEST_F(HairColour, EveryPartOfTheToonTakesTheColour) {
  engine::SceneObject& toon = world->create_object("toon");
  engine::SceneObject& head = world->create_object("head", &toon);
  engine::SceneObject& hat = world->create_object("hat", &head);
  engine::SceneObject& hair = world->create_object("hair", &toon);
  hair.set_active(false);
  auto& head_r = head.add_component<engine::SkinnedMeshRenderer>();
  auto& hat_r = hat.add_component<engine::SkinnedMeshRenderer>();
  auto& hair_r = hair.add_component<engine::SkinnedMeshRenderer>();
  auto& other = world->create_object("other").add_component<engine::SkinnedMeshRenderer>();
  hat_r.properties.floats["_Glossiness"] = 0.5f;
  auto& p = toon.add_component<PerToonProperties>();
  p.hairsColor = {0.3f, 0.2f, 0.1f, 1.0f};
  frames(1);
  for (engine::SkinnedMeshRenderer* r : {&head_r, &hat_r, &hair_r}) {
    ASSERT_EQ(r->properties.colors.count("_HairsColor"), 1u) << r->game_object().name;
    EXPECT_EQ(r->properties.colors.at("_HairsColor"), p.hairsColor) << r->game_object().name;
  }
  EXPECT_EQ(hat_r.properties.floats.at("_Glossiness"), 0.5f);
  EXPECT_TRUE(other.properties.colors.empty());
}

TEST_F(HairColour, PerObjectPropertyReportsItsObject) {
  world->create_object("Hat").add_component<PerObjectProperty>();
  frames(1);
  EXPECT_TRUE(world->log.contains("viré Hat"));
}

}  // namespace
}  // namespace town
