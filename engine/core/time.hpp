#pragma once
#include <cstdint>

namespace engine {

// Clocks of one run. Scene time advances by the scaled frame time; the physics step clock trails it.
// The clocks run in double precision so that long sessions neither drift nor stall; the float fields
// are their single-precision readings, refreshed every frame, for the components that use them.
struct Time {
  float time = 0.0f;        // scene time, seconds
  float real_time = 0.0f;   // real seconds since start
  float delta_time = 0.0f;  // scene seconds of this frame
  float fixed_delta_time = 0.02f;
  float fixed_time = 0.0f;  // scene time of the last physics step
  float time_scale = 1.0f;
  float maximum_delta_time = 0.3333333f;
  int capture_framerate = 0;  // when above 0 every frame advances exactly 1 / rate
  std::int64_t frame_count = 0;
  bool in_physics_step = false;
  double scene_seconds = 0.0;  // the clock behind `time`
  double real_seconds = 0.0;   // the clock behind `real_time`
  double fixed_seconds = 0.0;  // the clock behind `fixed_time`

  float effective_delta() const { return in_physics_step ? fixed_delta_time : delta_time; }
};

}  // namespace engine
