/*
 * Holds the vector, quaternion and rounding helpers to values worked out by hand. Rotations are
 * judged by where they send the axis vectors, or compared up to sign, because different angles and
 * opposite quaternions can mean the same turn. The last two tests cover the conversions from float
 * to int: ties, values outside the int range, infinities and NaN.
 */
#include "engine/core/math.hpp"

#include <gtest/gtest.h>

#include <limits>

using namespace engine;

namespace {

void expect_near(Vec3 a, Vec3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Math, EulerAnglesApplyZThenXThenYAndReadBackInRange) {
  // Yaw 90 turns forward onto right; pitch 90 turns forward onto down.
  expect_near(euler(0, 90, 0) * vec_forward, vec_right);
  expect_near(euler(90, 0, 0) * vec_forward, -vec_up);
  expect_near(euler(0, 0, 90) * vec_right, vec_up);
  // Some of these lie outside 0 to 360 or past a half turn, so the angles read back may be a
  // different triple; only their range and the rotation they build are checked.
  const Vec3 cases[] = {{10, 20, 30}, {-30, 200, 5}, {0, 359, 0}, {45, -45, 170}};
  for (const Vec3& c : cases) {
    const Vec3 back = euler_angles(euler(c));
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(back[i], 0.0f);
      EXPECT_LT(back[i], 360.0f);
    }
    // A quaternion and its negative are the same rotation, so either sign passes.
    EXPECT_TRUE(nearly_equal(euler(back), euler(c)) || nearly_equal(euler(back), -euler(c)));
  }
}

TEST(Math, LookRotationKeepsUpUp) {
  expect_near(look_rotation(Vec3(1, 0, 0)) * vec_forward, vec_right);
  expect_near(look_rotation(Vec3(1, 0, 0)) * vec_up, vec_up);
  expect_near(look_rotation(Vec3(0, -1, 0)) * vec_forward, -vec_up);  // straight down still gives a rotation
  // A zero vector points nowhere; the result is the identity rather than a division by zero.
  EXPECT_TRUE(nearly_equal(look_rotation(Vec3(0)), quat_identity()));
}

TEST(Math, AnglesAndTurning) {
  EXPECT_NEAR(angle_between(vec_forward, vec_right), 90.0f, 1e-4f);
  EXPECT_NEAR(signed_angle(vec_forward, vec_right, vec_up), 90.0f, 1e-4f);
  EXPECT_NEAR(signed_angle(vec_right, vec_forward, vec_up), -90.0f, 1e-4f);
  // The angle limit is in radians, pi / 4 here, while angle_between answers in degrees. The length
  // moves by at most 1 towards 3, from 1 to 2.
  const Vec3 turned = rotate_towards(vec_forward, vec_right * 3.0f, 0.7853982f, 1.0f);
  EXPECT_NEAR(angle_between(turned, vec_forward), 45.0f, 1e-3f);
  EXPECT_NEAR(glm::length(turned), 2.0f, 1e-5f);
  // Limits larger than what is left to turn stop at the target and do not overshoot.
  expect_near(rotate_towards(vec_forward, vec_right, 10.0f, 10.0f), vec_right);
  // The two blends agree halfway by symmetry; at other fractions they may differ.
  EXPECT_TRUE(
      nearly_equal(nlerp(quat_identity(), euler(0, 90, 0), 0.5f), slerp(quat_identity(), euler(0, 90, 0), 0.5f)));
}

TEST(Math, HalvesRoundToEven) {
  // Only exact halves go to the even neighbour: 2.5 gives 2, but 2.6 gives 3.
  const std::pair<float, int> cases[] = {{0.5f, 0}, {1.5f, 2}, {2.5f, 2}, {-0.5f, 0}, {-1.5f, -2}, {2.6f, 3}};
  for (auto [v, expected] : cases) EXPECT_EQ(round_to_int(v), expected) << v;
}

TEST(Math, FloatsBeyondIntSaturateAndNaNGivesZero) {
  constexpr int most = std::numeric_limits<int>::max(), least = std::numeric_limits<int>::min();
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct Case {
    float v;
    int rounded, truncated;
  };
  // 2147483648 is one more than the largest int and saturates; 2147483520 is the nearest float
  // below it and converts exactly. The lowest int is itself a float, so it needs no clamping. 2.7
  // tells rounding (3) from truncation (2).
  const Case cases[] = {{2.9e36f, most, most},
                        {-2.9e36f, least, least},
                        {inf, most, most},
                        {-inf, least, least},
                        {nan, 0, 0},
                        {2147483648.0f, most, most},
                        {2147483520.0f, 2147483520, 2147483520},
                        {-2147483648.0f, least, least},
                        {-2.5f, -2, -2},
                        {2.7f, 3, 2}};
  for (const Case& c : cases) {
    EXPECT_EQ(round_to_int(c.v), c.rounded) << c.v;
    EXPECT_EQ(trunc_to_int(c.v), c.truncated) << c.v;
  }
}

}  // namespace
