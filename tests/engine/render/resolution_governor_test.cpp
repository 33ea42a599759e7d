// The governor fed with frame times of a synthetic cost: a part that follows the pixels drawn (the scale's
// square), a part that does not, and seeded noise of up to 15 % a frame (30 % on a noisy machine).
#include "engine/render/resolution_governor.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace engine {
namespace {

struct FrameCost {
  float fixed_ms;  // per frame, whatever the scale
  float pixel_ms;  // at scale 1; the scale's square of it below
  float noise = 0.15f;
  float jump_above = 1.0f;  // above this scale a frame costs `jump_ms` more (a buffer that stops fitting a cache)
  float jump_ms = 0.0f;
};

struct GovernorTrace {
  std::vector<float> scales;  // after each frame
  std::vector<float> frames;  // seconds
  std::vector<float> times;   // seconds since the start, at the end of each frame
};

// Frames of the cost at the scale the governor holds, for `seconds` of simulated time.
GovernorTrace drive_governor(ResolutionGovernor& g, const FrameCost& cost, float seconds, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> noise(1.0f - cost.noise, 1.0f + cost.noise);
  GovernorTrace r;
  for (float t = 0.0f; t < seconds;) {
    const float s = g.scale();
    const float jump = s > cost.jump_above ? cost.jump_ms : 0.0f;
    const float frame = 1e-3f * (cost.fixed_ms + cost.pixel_ms * s * s + jump) * noise(random);
    g.add_frame(frame);
    t += frame;
    r.frames.push_back(frame);
    r.scales.push_back(g.scale());
    r.times.push_back(t);
  }
  return r;
}

// The scale that holds `rate` under the cost without noise, within the governor's limits.
float holding_scale_of(const FrameCost& c, float rate) {
  const float pixels = (1000.0f / rate - c.fixed_ms) / c.pixel_ms;
  return std::clamp(std::sqrt(std::max(pixels, 0.0f)), ResolutionGovernor::min_scale, ResolutionGovernor::max_scale);
}

float median_frame(std::vector<float> v) {
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

struct SettlingCase {
  const char* name;
  float rate;
  FrameCost cost;
};
void PrintTo(const SettlingCase& c, std::ostream* os) { *os << c.name; }

class GovernorSettles : public ::testing::TestWithParam<SettlingCase> {};

// Within 3 s it reaches a scale near the one that holds the target; from then on, a minute of frames changes it
// at most a few times, never outside 0.5 to 1, and the median frame is within 10 % of the target when a scale
// between the limits holds it (else the scale rests at the limit).
TEST_P(GovernorSettles, AtTheScaleThatHoldsTheTargetWithoutOscillating) {
  const SettlingCase& c = GetParam();
  constexpr float settle = 3.0f;
  const float hold = holding_scale_of(c.cost, c.rate);
  for (const std::uint32_t seed : {1u, 2u, 3u}) {
    ResolutionGovernor g;
    g.set_target_frame_rate(c.rate);
    const GovernorTrace r = drive_governor(g, c.cost, 60.0f, seed);
    int changes = 0;
    std::vector<float> settled;
    for (std::size_t i = 0; i < r.scales.size(); ++i) {
      EXPECT_GE(r.scales[i], ResolutionGovernor::min_scale);
      EXPECT_LE(r.scales[i], ResolutionGovernor::max_scale);
      if (r.times[i] < settle) continue;
      EXPECT_NEAR(r.scales[i], hold, 0.06f) << "seed " << seed << " at " << r.times[i] << " s";
      settled.push_back(r.frames[i]);
      changes += i > 0 && r.scales[i] != r.scales[i - 1];
    }
    EXPECT_LE(changes, 4) << "seed " << seed;
    const float m = median_frame(settled) * c.rate;
    if (hold == ResolutionGovernor::max_scale) {
      EXPECT_LT(m, 1.0f) << "seed " << seed;
    } else if (hold == ResolutionGovernor::min_scale) {
      EXPECT_EQ(r.scales.back(), ResolutionGovernor::min_scale) << "seed " << seed;
    } else {
      EXPECT_NEAR(m, 1.0f, 0.1f) << "seed " << seed << ": median frame over the target";
    }
  }
}

const SettlingCase settling_cases[] = {
    {"PixelsOnly", 60.0f, {0.0f, 30.0f}},           {"WithAFixedPart", 60.0f, {6.0f, 20.0f}},
    {"ThirtyFramesASecond", 30.0f, {10.0f, 50.0f}}, {"TooSlowEvenAtHalf", 60.0f, {4.0f, 100.0f}},
    {"FastEnoughAtFull", 60.0f, {2.0f, 9.0f}},      {"NoisyMachine", 60.0f, {5.0f, 25.0f, 0.3f}},
};
INSTANTIATE_TEST_SUITE_P(Costs, GovernorSettles, ::testing::ValuesIn(settling_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The cost of a frame changes (a heavier view, then the light one again): the scale follows it down and back
// up to 1 within a few seconds each time.
TEST(ResolutionGovernor, FollowsTheCostDownAndBackUp) {
  ResolutionGovernor g;
  g.set_target_frame_rate(60.0f);
  const FrameCost light{3.0f, 10.0f}, heavy{3.0f, 40.0f};
  drive_governor(g, light, 10.0f, 7);
  EXPECT_EQ(g.scale(), 1.0f);
  drive_governor(g, heavy, 4.0f, 8);
  EXPECT_NEAR(g.scale(), holding_scale_of(heavy, 60.0f), 0.06f);
  drive_governor(g, light, 4.0f, 9);
  EXPECT_EQ(g.scale(), 1.0f);
}

// Every scale up to 0.7 is fast and every one above it slow: each rise past it is taken back, and is tried again
// less and less often, so that the scale spends its time where it holds the target.
TEST(ResolutionGovernor, ARiseTakenBackIsTriedLessAndLessOften) {
  ResolutionGovernor g;
  g.set_target_frame_rate(60.0f);
  const GovernorTrace r = drive_governor(g, {12.0f, 0.0f, 0.05f, 0.7f, 6.0f}, 180.0f, 21);
  int rises_late = 0;
  float time_holding = 0.0f, time_late = 0.0f;
  for (std::size_t i = 1; i < r.scales.size(); ++i) {
    if (r.times[i] < 60.0f) continue;
    rises_late += r.scales[i] > r.scales[i - 1];
    time_late += r.frames[i];
    if (r.scales[i] <= 0.7f + 1e-4f) time_holding += r.frames[i];
  }
  EXPECT_LE(rises_late, 5) << "in the last two minutes";
  EXPECT_GT(time_holding / time_late, 0.9f);
}

// A target of 0 and a fixed scale both switch the choice off: the scale stays whatever the frames cost.
TEST(ResolutionGovernor, ATargetOfZeroOrAFixedScaleKeepsTheScale) {
  struct Case {
    const char* what;
    float rate;
    float fixed;
    float expected;
  };
  const Case cases[] = {
      {"target 0", 0.0f, 0.0f, 1.0f},
      {"fixed 0.75", 60.0f, 0.75f, 0.75f},
      {"fixed below the floor", 60.0f, 0.2f, 0.5f},
      {"fixed above 1", 60.0f, 4.0f, 1.0f},
      {"fixed, target 0", 0.0f, 0.6f, 0.6f},
  };
  const FrameCost slow{0.0f, 200.0f}, fast{0.0f, 2.0f};
  for (const Case& c : cases) {
    ResolutionGovernor g;
    g.set_target_frame_rate(c.rate);
    g.set_fixed_scale(c.fixed);
    EXPECT_FALSE(g.governing()) << c.what;
    for (const FrameCost& cost : {slow, fast}) {
      const GovernorTrace r = drive_governor(g, cost, 5.0f, 11);
      for (float s : r.scales) ASSERT_EQ(s, c.expected) << c.what;
    }
  }
  // Handed back, the choice starts again from 1 and follows the frames.
  ResolutionGovernor g;
  g.set_fixed_scale(0.6f);
  g.set_fixed_scale(0.0f);
  EXPECT_TRUE(g.governing());
  EXPECT_EQ(g.scale(), 1.0f);
  drive_governor(g, slow, 5.0f, 12);
  EXPECT_EQ(g.scale(), ResolutionGovernor::min_scale);
  g.set_target_frame_rate(0.0f);
  EXPECT_EQ(g.scale(), 1.0f);
}

// A zone loading stalls a frame for seconds: that is not the pixels' cost and moves nothing.
TEST(ResolutionGovernor, AStallIsNotTakenForTheCostOfPixels) {
  ResolutionGovernor g;
  g.set_target_frame_rate(60.0f);
  drive_governor(g, {2.0f, 8.0f}, 2.0f, 13);
  for (const float stall : {3.0f, 0.4f}) {
    g.add_frame(stall);
    drive_governor(g, {2.0f, 8.0f}, 2.0f, 14);
    EXPECT_EQ(g.scale(), 1.0f) << stall << " s";
  }
}

}  // namespace
}  // namespace engine
