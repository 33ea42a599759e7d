#include "engine/render/resolution_governor.hpp"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Scales are multiples of this: a smaller change would not show and would still rebuild the screen buffer.
constexpr float scale_step = 0.025f;
// The median frame, as a share of the target, that is left alone: the scale above the band is too fine to hold
// the target, the scale below it wastes time the picture could use. The band is wider than one step's effect
// on the frame (the square of 1.05 at the smallest scale), so that some scale lies inside it.
constexpr float slow_edge = 1.04f;
constexpr float fast_edge = 0.88f;
// Where a change aims, inside the band with room for noise.
constexpr float aim = 0.95f;
// A median this far above the band is slow beyond doubt.
constexpr float clearly_slow = 1.15f;
// Frames longer than this are stalls (a zone loading), not the cost of pixels.
constexpr float longest_counted_frame = 1.0f;
// A median of fewer frames would follow a single stall.
constexpr std::size_t fewest_frames = 3;
// A drop this soon after a rise takes the rise back.
constexpr double rise_on_trial = 4.0;
constexpr float first_back_off = 2.0f;
constexpr float longest_back_off = 32.0f;

float quantized_down(float scale) { return std::floor(scale / scale_step + 1e-3f) * scale_step; }
float quantized(float scale) { return std::round(scale / scale_step) * scale_step; }

float clamped(float scale) { return std::clamp(scale, ResolutionGovernor::min_scale, ResolutionGovernor::max_scale); }

}  // namespace

void ResolutionGovernor::set_target_frame_rate(float frames_per_second) {
  const float rate = std::isfinite(frames_per_second) ? std::max(frames_per_second, 0.0f) : 0.0f;
  if (rate == target_rate_) return;
  target_rate_ = rate;
  if (fixed_ <= 0.0f) scale_ = max_scale;
  restart();
}

void ResolutionGovernor::set_fixed_scale(float scale) {
  const float fixed = std::isfinite(scale) && scale > 0.0f ? clamped(scale) : 0.0f;
  if (fixed == fixed_) return;
  fixed_ = fixed;
  scale_ = fixed > 0.0f ? fixed : max_scale;
  restart();
}

void ResolutionGovernor::restart() {
  elapsed_ = 0.0f;
  count_ = 0;
  raised_at_ = -rise_on_trial;
  last_share_ = 0.0f;
  no_raise_until_ = clock_;
  raise_back_off_ = first_back_off;
}

bool ResolutionGovernor::add_frame(float seconds) {
  if (!governing() || !(seconds > 0.0f) || seconds > longest_counted_frame) return false;
  clock_ += seconds;
  elapsed_ += seconds;
  frames_[count_++] = seconds;
  if (count_ < frames_.size() && (elapsed_ < decision_interval || count_ < fewest_frames)) return false;
  const float before = scale_;
  decide(median_frame());
  elapsed_ = 0.0f;
  count_ = 0;
  return scale_ != before;
}

float ResolutionGovernor::median_frame() {
  const auto middle = frames_.begin() + static_cast<std::ptrdiff_t>(count_ / 2);
  std::nth_element(frames_.begin(), middle, frames_.begin() + static_cast<std::ptrdiff_t>(count_));
  return *middle;
}

// The frame time is taken as proportional to the scale's square: that overestimates the gain of a smaller
// scale when part of the frame does not depend on pixels, so a drop may take a few decisions, and a rise
// never overshoots the aim. Short of a clear excess, a change waits for two half seconds running that ask for
// it, as one noisy half second can, and a rise goes by the slower of the two.
void ResolutionGovernor::decide(float median) {
  const float share = median * target_rate_;
  const float before = last_share_;
  last_share_ = share;
  const bool slow = share > slow_edge && (share > clearly_slow || before > slow_edge);
  const bool fast = share < fast_edge && before > 0.0f && before < fast_edge;
  if (slow && scale_ > min_scale) {
    // A rise that had to be taken back: the scale below the band's top is the one to stay at for a while.
    if (clock_ - raised_at_ < rise_on_trial) {
      no_raise_until_ = clock_ + raise_back_off_;
      raise_back_off_ = std::min(raise_back_off_ * 2.0f, longest_back_off);
    }
    change_to(std::min(quantized(scale_ * std::sqrt(aim / share)), scale_ - scale_step));
    raised_at_ = -rise_on_trial;
  } else if (fast && scale_ < max_scale && clock_ >= no_raise_until_) {
    change_to(std::max(quantized_down(scale_ * std::sqrt(aim / std::max(share, before))), scale_ + scale_step));
    raised_at_ = clock_;
  }
}

// The frames before a change say nothing of the scale after it.
void ResolutionGovernor::change_to(float scale) {
  scale_ = clamped(scale);
  last_share_ = 0.0f;
}

}  // namespace engine
