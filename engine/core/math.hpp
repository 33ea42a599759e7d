#pragma once
// One place for the engine's axis and rotation conventions: x right, y up, z forward; rotations are
// unit quaternions; Euler angles are degrees applied z, then x, then y about the world axes.
#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

inline constexpr Vec3 vec_right{1.0f, 0.0f, 0.0f};
inline constexpr Vec3 vec_up{0.0f, 1.0f, 0.0f};
inline constexpr Vec3 vec_forward{0.0f, 0.0f, 1.0f};

Quat quat_identity();
Quat euler(Vec3 degrees);
Quat euler(float x, float y, float z);
// Angles read back in [0, 360).
Vec3 euler_angles(const Quat& q);
Quat angle_axis(float degrees, Vec3 axis);
// Turns +z onto `forward` keeping `up` up; identity for a zero direction.
Quat look_rotation(Vec3 forward, Vec3 up = vec_up);
Quat slerp(const Quat& a, const Quat& b, float t);
// Normalised linear interpolation along the shorter arc.
Quat nlerp(const Quat& a, const Quat& b, float t);
// Rotates `current` towards `target` by at most `max_radians`, changing its length by at most `max_length`.
Vec3 rotate_towards(Vec3 current, Vec3 target, float max_radians, float max_length);
// Unsigned angle in degrees, in [0, 180].
float angle_between(Vec3 a, Vec3 b);
// Angle in degrees from a to b, signed by the sense of rotation about `axis`.
float signed_angle(Vec3 a, Vec3 b, Vec3 axis);
float move_towards(float current, float target, float max_delta);
Vec3 lerp(Vec3 a, Vec3 b, float t);
float clamp01(float v);
inline bool is_finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
// Positions and scales closer than this squared distance are the same.
bool nearly_equal(Vec3 a, Vec3 b);
bool nearly_equal(const Quat& a, const Quat& b);
// Float to int for values that may come from an author: beyond the range of int a value saturates and NaN
// gives 0, where a plain conversion is undefined behaviour. Halves round to even, as the default
// floating-point rounding mode does.
int round_to_int(float v);
// The same, towards zero as a cast goes.
int trunc_to_int(float v);

}  // namespace engine
