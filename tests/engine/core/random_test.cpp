/*
 * Checks how scripted values map onto integer and float ranges, and that two generators with one
 * seed stay in step.
 */
#include "engine/core/random.hpp"

#include <gtest/gtest.h>

using namespace engine;

namespace {

TEST(RandomSource, ScriptedValuesDriveEveryRange) {
  Random r;
  r.script({0.0f, 1.0f, 0.5f, 0.999f});
  EXPECT_EQ(r.range(3, 7), 3);
  EXPECT_EQ(r.range(3, 7), 6);  // the top of an integer range stays excluded
  EXPECT_FLOAT_EQ(r.range(2.0f, 4.0f), 3.0f);
  // 0.999 of the way from 0 to 2 is 1.998, cut to 1.
  EXPECT_EQ(r.range(0, 2), 1);
  Random seeded(7), again(7);
  for (int i = 0; i < 100; ++i) {
    const float v = seeded.value();
    EXPECT_EQ(v, again.value());
    EXPECT_GE(v, 0.0f);
    EXPECT_LE(v, 1.0f);
    EXPECT_LE(glm::length(seeded.inside_unit_sphere()), 1.0f);
    // Makes the same draw as `seeded` did, or the next values would differ.
    again.inside_unit_sphere();
  }
}

}  // namespace
