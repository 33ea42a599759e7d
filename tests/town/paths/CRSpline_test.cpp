/*
 * Checks a CRSpline's handles, its curve, and the table that relates distance along the curve to
 * its parameter. The first and last handles are phantoms derived from their neighbours, so a
 * spline of n handles has n - 3 segments and its curve runs from handle 1 to handle n - 2. Each
 * table entry holds a point and, in w, the distance from the start; editing through the methods
 * rebuilds it, while writing to handles directly needs ForceSplineResample. The distance search is
 * held against a plain scan on many generated splines.
 */
#include "town/paths/CRSpline.hpp"

#include "engine/scene/world.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace town {
namespace {

using engine::Vec3;

void expect_vec(Vec3 a, Vec3 b, float eps = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// Six handles on a bent path: four real ones, two phantoms.
CRSpline bent() {
  // Both insertions go in at the last index, pushing the phantom on. The real handles become (4,
  // 0, 0), (6, 0, 0), (10, 0, 3) and (12, 1, 6), and the phantoms (2, 0, 0) and (14, 2, 9).
  CRSpline s(Vec3(0.0f));
  s.AddHandle(Vec3(10.0f, 0.0f, 3.0f), 3);
  s.AddHandle(Vec3(12.0f, 1.0f, 6.0f), 4);
  return s;
}

TEST(CRSpline, NewSplineIsAStraightPieceOfLengthTwo) {
  const Vec3 p(1.0f, 2.0f, 3.0f);
  CRSpline s(p);
  ASSERT_EQ(s.GetHandlesCount(), 4);
  // The four handles lie 2, 4, 6 and 8 to the right of p. Only the middle two are real, so the
  // curve runs from p + 4 to p + 6; ten steps of 0.2 need 11 table entries.
  for (int i = 0; i < 4; ++i) expect_vec(s.GetHandle(i), p + Vec3(2.0f * (i + 1), 0.0f, 0.0f));
  ASSERT_EQ(s.OversampledSpline.size(), 11u);
  for (std::size_t i = 0; i < 11; ++i) EXPECT_NEAR(s.OversampledSpline[i].w, 0.2f * i, 1e-5f);
  EXPECT_NEAR(s.GetSplineLength(), 2.0f, 1e-5f);
  expect_vec(s.Interp(0.0f), p + Vec3(4.0f, 0.0f, 0.0f));
  expect_vec(s.Interp(1.0f), p + Vec3(6.0f, 0.0f, 0.0f));
}

TEST(CRSpline, DistanceToParameter) {
  const CRSpline s(Vec3(0.0f));
  const struct {
    float distance, t;
  } cases[] = {{1.0f, 0.5f}, {0.0f, 0.0f}, {-3.0f, 0.0f}, {2.5f, 1.0f}, {0.3f, 0.15f}, {2.0f, 1.0f}};
  for (const auto& c : cases) EXPECT_NEAR(s.find_pos_in_spline(c.distance), c.t, 1e-5f) << c.distance;
}

// The distance look-up as a plain scan from the start of the table, the reference for the search.
float find_pos_by_scan(const CRSpline& s, float d) {
  const auto& table = s.OversampledSpline;
  const std::size_t m = table.size();
  if (m == 0) return 0.0f;
  if (table[m - 1].w < d) return 1.0f;
  // Stops at the step whose far end first reaches d. The strict comparison picks the earliest step
  // when several entries share a distance, and the search must agree on that. A NaN distance fails
  // every comparison and stays at step 0.
  std::size_t i = 0;
  while (i + 1 < m && table[i + 1].w < d) ++i;
  if (i == m - 1) return 1.0f;
  const float a = table[i].w;
  const float b = table[i + 1].w;
  // A step of no length would divide by zero, so it counts as its own start.
  const float f = a == b ? 0.0f : std::clamp((d - a) / (b - a), 0.0f, 1.0f);
  const float segments = static_cast<float>(s.GetHandlesCount() - 3);
  const float size = static_cast<float>(s.OversamplingSize);
  // Entry i stands for the parameter i / (segments × size). On a new spline, d = 0.3 lies half-way
  // between entries 1 and 2, which gives 0.1 + 0.1 × 0.5 = 0.15. The test compares results
  // exactly, so regrouping these divisions could make it fail through rounding alone.
  const float t0 = static_cast<float>(i) / segments / size;
  const float t1 = static_cast<float>(i + 1) / segments / size;
  return t0 + (t1 - t0) * f;
}

// Seeded random splines; every third one holds runs of four equal handles, so that its table holds
// steps of no length.
TEST(CRSpline, DistanceSearchGivesExactlyWhatTheScanGives) {
  // The fixed seed makes a failure repeatable, so the spline number and distance in the message
  // can be found again.
  std::mt19937 random(20240611u);
  std::uniform_real_distribution<float> coordinate(-50.0f, 50.0f);
  std::uniform_int_distribution<int> handles(4, 60);
  std::uniform_int_distribution<int> oversampling(1, 20);
  std::size_t compared = 0;
  std::size_t flat_steps = 0;
  for (int spline = 0; spline < 200; ++spline) {
    CRSpline s;
    s.OversamplingSize = oversampling(random);
    const int n = handles(random);
    Vec3 p(coordinate(random), coordinate(random), coordinate(random));
    for (int i = 0; i < n; ++i) {
      if (spline % 3 != 0 || i % 4 == 0) p = Vec3(coordinate(random), coordinate(random), coordinate(random));
      s.AddHandle(p, i);
    }
    for (std::size_t i = 1; i < s.OversampledSpline.size(); ++i) {
      flat_steps += s.OversampledSpline[i].w == s.OversampledSpline[i - 1].w ? 1 : 0;
    }
    const float length = s.GetSplineLength();
    std::vector<float> distances = {
        -1.0f, 0.0f, length, length * 1.5f, std::nextafter(length, 0.0f), std::numeric_limits<float>::quiet_NaN()};
    for (const engine::Vec4& e : s.OversampledSpline) {
      // Errors hide at the borders between steps, so each table entry is tried exactly, one float
      // to either side, and slightly beyond.
      distances.insert(distances.end(), {e.w, std::nextafter(e.w, -1.0f), std::nextafter(e.w, 1e9f), e.w + 0.01f});
    }
    std::uniform_real_distribution<float> anywhere(-0.1f * length, 1.1f * length);
    for (int k = 0; k < 200; ++k) distances.push_back(anywhere(random));
    for (const float d : distances) {
      const float expected = find_pos_by_scan(s, d);
      const float got = s.find_pos_in_spline(d);
      // NaN is not equal even to itself, so ASSERT_EQ could not confirm it.
      if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(got)) << "spline " << spline << " distance " << d;
      } else {
        ASSERT_EQ(got, expected) << "spline " << spline << " distance " << d;
      }
      ++compared;
    }
  }
  // Guards against a test that passes by doing little: the 206 distances tried on each of 200
  // splines make only 41,200, so the tables must supply the rest, and enough steps must really
  // have no length.
  EXPECT_GT(compared, 100000u);
  EXPECT_GT(flat_steps, 100u);
}

// Parameters that are not numbers, or too large for an integer, take an end segment.
TEST(CRSpline, ParametersOutsideAnyIntegerTakeAnEndSegment) {
  // Six handles make three segments, numbered 1 to 3. Turning a float that is NaN or beyond the
  // range of int into an int is undefined in C++, so such values must be dealt with before the
  // conversion.
  const CRSpline s = bent();
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(s.handle(nan), 1);
  EXPECT_EQ(s.handle(-inf), 1);
  EXPECT_EQ(s.handle(-1e30f), 1);
  EXPECT_EQ(s.handle(inf), 3);
  EXPECT_EQ(s.handle(1e30f), 3);
  EXPECT_EQ(s.handle(3e9f), 3);
}

TEST(CRSpline, CurvePassesThroughRealHandles) {
  const CRSpline s = bent();
  ASSERT_EQ(s.GetHandlesCount(), 6);
  // With three segments, real handle j sits at parameter (j - 1) / 3 and, at ten steps a segment,
  // at table entry 10 × (j - 1).
  for (int j = 1; j <= 4; ++j) expect_vec(s.Interp(static_cast<float>(j - 1) / 3.0f), s.GetHandle(j), 1e-4f);
  ASSERT_EQ(s.OversampledSpline.size(), 31u);
  for (int j = 1; j <= 4; ++j) expect_vec(Vec3(s.OversampledSpline[10 * (j - 1)]), s.GetHandle(j), 1e-4f);
  // Index 0 means the end of the first segment, which is the second real handle, and not the start
  // of the curve.
  EXPECT_FLOAT_EQ(s.get_handle_distance_from_start(0), s.OversampledSpline[10].w);
  EXPECT_GT(s.get_handle_distance_from_start(0), 0.0f);
  for (std::size_t i = 1; i < 31; ++i) EXPECT_GE(s.OversampledSpline[i].w, s.OversampledSpline[i - 1].w);
}

TEST(CRSpline, PhantomsMirrorTheNeighbours) {
  const CRSpline s = bent();
  expect_vec(s.GetHandle(0), 2.0f * s.GetHandle(1) - s.GetHandle(2));
  expect_vec(s.GetHandle(5), 2.0f * s.GetHandle(4) - s.GetHandle(3));
}

TEST(CRSpline, SegmentOfParameter) {
  const CRSpline s = bent();
  const struct {
    float t;
    int h;
  } cases[] = {{0.0f, 1}, {0.33f, 1}, {0.34f, 2}, {0.66f, 2}, {0.67f, 3}, {1.0f, 3}, {1.5f, 3}};
  // The parameter is scaled by the three segments: 0.33 gives 0.99 and stays in the first, 0.34
  // gives 1.02 and enters the second. At 1 and beyond the last segment is kept.
  for (const auto& c : cases) EXPECT_EQ(s.handle(c.t), c.h) << c.t;
}

TEST(CRSpline, VelocityIsTheLocalDerivative) {
  const CRSpline s(Vec3(0.0f));
  // A straight, evenly spaced spline runs at handle spacing per unit of local parameter.
  expect_vec(s.Velocity(0.5f), Vec3(2.0f, 0.0f, 0.0f));
  const CRSpline b = bent();
  const float h = 1e-3f;
  // The central difference is taken over the whole parameter, which passes three segments, so
  // dividing by 3 turns it into the rate per segment that Velocity gives.
  const Vec3 numeric = (b.Interp(0.5f + h) - b.Interp(0.5f - h)) / (2.0f * h) / 3.0f;
  expect_vec(b.Velocity(0.5f), numeric, 2e-2f);
}

TEST(CRSpline, ParameterBeyondOneExtrapolatesTheLastSegment) {
  const CRSpline s(Vec3(0.0f));
  // The only segment goes from 4 to 6, and 4 + 1.5 × 2 = 7: the parameter is not held to 1 here,
  // unlike in the distance look-up.
  expect_vec(s.Interp(1.5f), Vec3(7.0f, 0.0f, 0.0f));
}

TEST(CRSpline, AppendingPutsTheNewPointInThePhantomsPlace) {
  CRSpline s(Vec3(0.0f));
  const Vec3 former_phantom = s.GetHandle(3);
  // Index 4 is the place of the new last phantom, so the given point is overwritten by 2 × 8 - 6 =
  // 10 along x. The former phantom at 8 becomes real, and the curve grows by one segment that ends
  // there.
  s.AddHandle(Vec3(0.0f, 50.0f, 0.0f), 4);
  ASSERT_EQ(s.GetHandlesCount(), 5);
  expect_vec(s.GetHandle(3), former_phantom);
  expect_vec(s.GetHandle(4), 2.0f * s.GetHandle(3) - s.GetHandle(2));
  expect_vec(s.Interp(1.0f), former_phantom);
  EXPECT_EQ(s.OversampledSpline.size(), 21u);
}

TEST(CRSpline, InsertingBeforeTheLastHandleExtendsTheCurve) {
  CRSpline s(Vec3(0.0f));
  const Vec3 p(6.0f, 4.0f, 0.0f);
  // One index lower than appending: the point lands before the phantom and stays as the new end of
  // the curve.
  s.AddHandle(p, 3);
  expect_vec(s.Interp(1.0f), p);
}

TEST(CRSpline, InsertingAtTheStartIsOverwrittenByThePhantom) {
  CRSpline s(Vec3(0.0f));
  const Vec3 former_first = s.GetHandle(0);
  // The given point falls into the phantom's slot and is lost, but it moves the old phantom at x =
  // 2 to index 1, where it becomes the real start.
  s.AddHandle(Vec3(0.0f, -30.0f, 0.0f), 0);
  expect_vec(s.GetHandle(1), former_first);
  expect_vec(s.Interp(0.0f), former_first);
}

TEST(CRSpline, SetHandleRebuildsOnlyOnARealMove) {
  CRSpline s(Vec3(0.0f));
  s.OversampledSpline[5].w = 99.0f;  // marks the table so that a rebuild shows
  // A move of a millionth is below the tolerance, and index 9 does not exist; neither may touch
  // the marked table.
  s.SetHandle(s.GetHandle(2) + Vec3(1e-6f, 0.0f, 0.0f), 2);
  EXPECT_EQ(s.OversampledSpline[5].w, 99.0f);
  s.SetHandle(Vec3(6.0f, 0.0f, 0.0f), 9);
  EXPECT_EQ(s.OversampledSpline[5].w, 99.0f);
  s.SetHandle(Vec3(6.0f, 1.0f, 0.0f), 2);
  EXPECT_LT(s.OversampledSpline[5].w, 99.0f);
  expect_vec(s.Interp(1.0f), Vec3(6.0f, 1.0f, 0.0f));
}

TEST(CRSpline, ResampleKeepsTheTableWhenItsSizeHolds) {
  CRSpline s(Vec3(0.0f));
  const auto* storage = s.OversampledSpline.data();
  s.handles[2] = Vec3(6.0f, 2.0f, 0.0f);
  EXPECT_NEAR(s.GetSplineLength(), 2.0f, 1e-5f);  // direct edits leave the table stale
  s.ForceSplineResample();
  // The same storage shows that resampling writes over the entries in place when their number has
  // not changed.
  EXPECT_EQ(s.OversampledSpline.data(), storage);
  EXPECT_GT(s.GetSplineLength(), 2.0f);
}

TEST(CRSpline, TooFewHandlesChangeNothing) {
  CRSpline s(Vec3(0.0f));
  // Three handles are too few to build a curve from, so the old table stays. After that, deleting
  // at a missing index does nothing and reading one gives the zero vector.
  s.DelHandle(0);
  EXPECT_EQ(s.GetHandlesCount(), 3);
  EXPECT_EQ(s.OversampledSpline.size(), 11u);
  s.DelHandle(7);
  EXPECT_EQ(s.GetHandlesCount(), 3);
  expect_vec(s.GetHandle(3), Vec3(0.0f));
  EXPECT_FALSE(CRSpline().usable());
}

TEST(CRSpline, GuideDrawsTheTablePolyline) {
  const CRSpline s(Vec3(0.0f));
  engine::Guides guides;
  s.GizmoDraw(engine::Vec4(0.0f, 1.0f, 1.0f, 1.0f), guides);
  ASSERT_EQ(guides.lines().size(), 10u);
  for (const engine::GuideLine& l : guides.lines()) {
    EXPECT_NEAR(glm::distance(l.a, l.b), 0.2f, 1e-5f);
    EXPECT_EQ(l.color, engine::Vec4(0.0f, 1.0f, 1.0f, 1.0f));
  }
}

TEST(CRSpline, RoundTripsThroughItsRecordFields) {
  const CRSpline s = bent();
  const engine::Json j = engine::FieldCodec<CRSpline>::write(s);
  EXPECT_TRUE(j.contains("handles") && j.contains("OversamplingSize") && j.contains("OversampledSpline"));
  engine::World world;
  // A spline refers to no scene objects, so the resolver can return an empty reference.
  const engine::FieldReader reader{world, [](const std::string&) { return engine::ObjectRef{}; }, {}};
  CRSpline back;
  // A true result from read would mean an error, hence ASSERT_FALSE.
  ASSERT_FALSE(engine::FieldCodec<CRSpline>::read(back, j, reader));
  ASSERT_EQ(back.GetHandlesCount(), 6);
  EXPECT_EQ(back.OversampledSpline.size(), 31u);
  EXPECT_FLOAT_EQ(back.GetSplineLength(), s.GetSplineLength());
  expect_vec(back.Interp(0.4f), s.Interp(0.4f));
}

}  // namespace
}  // namespace town
