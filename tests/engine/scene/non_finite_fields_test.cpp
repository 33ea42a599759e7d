// Numbers that are no value for their field, whatever file holds them: refused where they are read, with the
// reason, rather than left to turn a transform or a sum into NaN later.
#include "engine/anim/animation.hpp"
#include "engine/render/material_files.hpp"
#include "tests/support/world_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using engine::FieldError;
using engine::Json;

struct Case {
  const char* name;
  FieldError (*read)(const Json& j);
  const char* text;
  const char* error;
};

FieldError material(const Json& j) {
  engine::Material m;
  return engine::material_from_json(m, j);
}

FieldError clip(const Json& j) {
  engine::AnimationClip c;
  return engine::AnimationClip::from_json(c, j);
}

FieldError rotation(const Json& j) {
  engine::Quat q;
  return engine::read_rotation(q, j);
}

class NonFiniteFields : public ::testing::TestWithParam<Case> {};

TEST_P(NonFiniteFields, AreRefusedWithTheirReason) {
  const Case& c = GetParam();
  const FieldError e = c.read(Json::parse(c.text));
  ASSERT_TRUE(e.has_value());
  EXPECT_NE(e->find(c.error), std::string::npos) << *e;
}

INSTANTIATE_TEST_SUITE_P(
    Readers, NonFiniteFields,
    ::testing::Values(Case{"MaterialFloat", material, R"({"floats": {"_Glossiness": 1e39}})", "floats._Glossiness"},
                      Case{"ClipEventFloat", clip,
                           R"({"length": 1, "events": [{"function": "spark", "time": 0.5, "float": -1e39}]})",
                           "an event's \"float\" is a finite number"},
                      Case{"ZeroQuaternion", rotation, "[0, 0, 0, 0]", "a quaternion of length 0 is no rotation"},
                      Case{"EulerNotFinite", rotation, "[0, 1e39, 0]", "expected Euler degrees"}),
    [](const auto& info) { return std::string(info.param.name); });

// A quaternion whose squared length is beyond a float is still a direction to normalise.
TEST(Rotations, AHugeQuaternionIsStillADirection) {
  engine::Quat q;
  ASSERT_FALSE(engine::read_rotation(q, Json::parse("[3e38, 0, 0, 3e38]")).has_value());
  EXPECT_NEAR(q.x, std::sqrt(0.5f), 1e-6f);
  EXPECT_NEAR(q.w, std::sqrt(0.5f), 1e-6f);
}

class SceneRotations : public testing_support::WorldTest {};

TEST_F(SceneRotations, AZeroQuaternionLeavesTheObjectUnturnedWithOneLine) {
  load(R"({"objects": [{"name": "a", "rotation": [0, 0, 0, 0]}]})");
  ASSERT_EQ(world->log.captured().size(), 1u);
  EXPECT_TRUE(world->log.contains("object \"/a\": rotation: a quaternion of length 0 is no rotation"));
  EXPECT_EQ(at("/a").rotation(), engine::quat_identity());
}

}  // namespace
