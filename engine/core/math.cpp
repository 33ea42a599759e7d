/*
 * Rotation, vector and scalar helpers over glm. Angles go in and out in degrees, except in
 * rotate_towards, which takes radians. euler builds a rotation and euler_angles takes it apart in
 * the same order, though the angles may differ from those put in. Cosines and sines are clamped
 * before acos and asin, since rounding can push them just past 1 and give NaN.
 */
#include "engine/core/math.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {
namespace {

constexpr float deg_to_rad = 0.0174532924f;
constexpr float rad_to_deg = 57.2957802f;

// fmod keeps the sign, so -90 stays -90 and then becomes 270. A tiny negative such as -1e-9 rounds
// to exactly 360 when 360 is added, which the last test turns into 0.
float wrap_degrees(float a) {
  float r = std::fmod(a, 360.0f);
  if (r < 0.0f) r += 360.0f;
  return r >= 360.0f ? 0.0f : r;
}

}  // namespace

Quat quat_identity() { return Quat(1.0f, 0.0f, 0.0f, 0.0f); }

// The axis may have any length but zero, which cannot be normalised.
Quat angle_axis(float degrees, Vec3 axis) { return glm::angleAxis(degrees * deg_to_rad, glm::normalize(axis)); }

Quat euler(Vec3 d) { return angle_axis(d.y, vec_up) * angle_axis(d.x, vec_right) * angle_axis(d.z, vec_forward); }

Quat euler(float x, float y, float z) { return euler(Vec3(x, y, z)); }

Vec3 euler_angles(const Quat& q) {
  // Decomposes R = Ry * Rx * Rz; glm matrices are column-major, so m[c][r].
  const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  const float sin_x = std::clamp(-m[2][1], -1.0f, 1.0f);
  float x = std::asin(sin_x);
  float y = 0.0f;
  float z = 0.0f;
  // With x at 90 or -90 degrees, y and z turn about the same line and only their combination is
  // known. The other branch gives all of it to y and leaves z at 0.
  if (std::abs(sin_x) < 0.9999999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    y = std::atan2(-m[0][2], m[0][0]);
  }
  return {wrap_degrees(x * rad_to_deg), wrap_degrees(y * rad_to_deg), wrap_degrees(z * rad_to_deg)};
}

Quat look_rotation(Vec3 forward, Vec3 up) {
  if (glm::dot(forward, forward) < 1e-12f) return quat_identity();
  const Vec3 z = glm::normalize(forward);
  Vec3 x = glm::cross(up, z);
  // When up is parallel to forward their cross product vanishes. World up takes its place, or
  // world right if forward is itself nearly vertical.
  if (glm::dot(x, x) < 1e-12f) x = glm::cross(std::abs(z.y) < 0.999f ? vec_up : vec_right, z);
  x = glm::normalize(x);
  const Vec3 y = glm::cross(z, x);
  return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

Quat slerp(const Quat& a, const Quat& b, float t) { return glm::slerp(a, b, std::clamp(t, 0.0f, 1.0f)); }

Quat nlerp(const Quat& a, const Quat& b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  // A quaternion and its negative are the same rotation; the sign with a non-negative dot product
  // gives the shorter arc.
  const Quat target = glm::dot(a, b) < 0.0f ? -b : b;
  return glm::normalize(a * (1.0f - t) + target * t);
}

Vec3 rotate_towards(Vec3 current, Vec3 target, float max_radians, float max_length) {
  const float len_a = glm::length(current);
  const float len_b = glm::length(target);
  // A vector of almost no length has no direction to turn, so this moves in a straight line: from
  // zero towards (0, 0, 2) with max_length 0.5 gives (0, 0, 0.5).
  if (len_a < 1e-6f || len_b < 1e-6f) {
    return current + (target - current) * std::min(1.0f, max_length / std::max(glm::length(target - current), 1e-6f));
  }
  const Vec3 dir_a = current / len_a;
  const Vec3 dir_b = target / len_b;
  const float angle = std::acos(std::clamp(glm::dot(dir_a, dir_b), -1.0f, 1.0f));
  Vec3 dir = dir_b;
  if (angle > max_radians && angle > 1e-6f) {
    Vec3 axis = glm::cross(dir_a, dir_b);
    // Opposite vectors leave the turning axis open; any perpendicular to dir_a will do.
    if (glm::dot(axis, axis) < 1e-12f) axis = glm::cross(dir_a, std::abs(dir_a.y) < 0.999f ? vec_up : vec_right);
    dir = glm::angleAxis(max_radians, glm::normalize(axis)) * dir_a;
  }
  return dir * move_towards(len_a, len_b, max_length);
}

float angle_between(Vec3 a, Vec3 b) {
  const float denom = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
  // An angle with a zero vector counts as 0, which also avoids dividing by zero.
  if (denom < 1e-15f) return 0.0f;
  return std::acos(std::clamp(glm::dot(a, b) / denom, -1.0f, 1.0f)) * rad_to_deg;
}

float signed_angle(Vec3 a, Vec3 b, Vec3 axis) {
  const float unsigned_angle = angle_between(a, b);
  return glm::dot(axis, glm::cross(a, b)) < 0.0f ? -unsigned_angle : unsigned_angle;
}

float move_towards(float current, float target, float max_delta) {
  // Landing on the target within one step prevents overshoot: from 1 towards 3 by 0.5 gives 1.5,
  // from 2.8 gives 3.
  if (std::abs(target - current) <= max_delta) return target;
  return current + (target > current ? max_delta : -max_delta);
}

Vec3 lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * clamp01(t); }

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

bool nearly_equal(Vec3 a, Vec3 b) {
  const Vec3 d = a - b;
  // The squared distance is compared, which puts the limit at about 0.00001 units.
  return glm::dot(d, d) < 9.99999944e-11f;
}

bool nearly_equal(const Quat& a, const Quat& b) { return glm::dot(a, b) > 0.999999f; }

int trunc_to_int(float v) {
  // 2^31 is a float; every float below it, down to -2^31, converts.
  constexpr float limit = 2147483648.0f;
  // NaN fails every comparison below and would reach the cast, so it is caught first.
  if (std::isnan(v)) return 0;
  if (v >= limit) return std::numeric_limits<int>::max();
  if (v < -limit) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

// 2.5 gives 2 and 3.5 gives 4; NaN and values out of range pass through nearbyint to the checks in
// trunc_to_int.
int round_to_int(float v) { return trunc_to_int(std::nearbyint(v)); }

}  // namespace engine
