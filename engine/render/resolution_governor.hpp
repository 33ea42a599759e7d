#pragma once
// Chooses the share of the window's size the 3D view is drawn at, so that the frame holds a target frame time.
// Pixels shaded are most of a frame on a software rasteriser, so the frame time follows the scale's square; the
// scale is decided from the median frame of each half second, inside a dead band around the target so that it
// settles, and a step up that turned out too slow is not tried again for a while, so that it does not oscillate.
#include <array>
#include <cstddef>

namespace engine {

class ResolutionGovernor {
 public:
  ResolutionGovernor() { restart(); }

  static constexpr float min_scale = 0.5f;
  static constexpr float max_scale = 1.0f;
  static constexpr float decision_interval = 0.5f;  // seconds of frames behind each decision

  // Frames per second to hold; 0 (or below) switches the governor off and the scale goes back to 1.
  void set_target_frame_rate(float frames_per_second);
  float target_frame_rate() const { return target_rate_; }
  // A scale to keep whatever the frame time (clamped to min_scale..max_scale); 0 hands the choice back.
  void set_fixed_scale(float scale);
  float fixed_scale() const { return fixed_; }
  bool governing() const { return fixed_ <= 0.0f && target_rate_ > 0.0f; }

  // A frame's wall-clock duration in seconds; true when the scale changed with it.
  bool add_frame(float seconds);
  float scale() const { return scale_; }

 private:
  void restart();
  float median_frame();
  void decide(float median);
  void change_to(float scale);

  float target_rate_ = 60.0f;
  float fixed_ = 0.0f;
  float scale_ = max_scale;
  float elapsed_ = 0.0f;
  // Seconds of frames seen while governing: a double, as a float would stop counting frames after days.
  double clock_ = 0.0;
  double raised_at_ = 0.0;  // the clock at the last rise, if it is still on trial
  double no_raise_until_ = 0.0;
  float raise_back_off_ = 0.0f;
  float last_share_ = 0.0f;  // the last decision's median over the target frame time; 0 after a change
  std::size_t count_ = 0;
  std::array<float, 256> frames_{};  // of the current interval; a faster frame rate decides early
};

}  // namespace engine
