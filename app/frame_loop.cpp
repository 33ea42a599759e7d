#include "frame_loop.hpp"

#include "engine/capture/capture.hpp"
#include "engine/scene/world.hpp"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

volatile std::sig_atomic_t interrupt_flag = 0;

extern "C" void on_interrupt(int) { interrupt_flag = 1; }

// Rewrites one terminal line about once a second; the frame rate is that of the last second.
class ProgressLine {
 public:
  explicit ProgressLine(bool on) : on_(on) {}
  // Ends the line, so that whatever is written next starts a line of its own.
  void finish() {
    if (shown_) std::fputc('\n', stderr);
    shown_ = false;
  }
  void frame_done(const engine::World& world) {
    if (!on_) return;
    const Clock::time_point now = Clock::now();
    const float elapsed = std::chrono::duration<float>(now - since_).count();
    if (elapsed < 1.0f) return;
    const std::int64_t frames = world.time.frame_count;
    std::fprintf(stderr, "\rframe %lld, scene time %.1f s, %.1f frames per second   ", static_cast<long long>(frames),
                 static_cast<double>(world.time.time),
                 static_cast<double>(static_cast<float>(frames - frames_since_) / elapsed));
    std::fflush(stderr);
    shown_ = true;
    since_ = now;
    frames_since_ = frames;
  }

 private:
  bool on_;
  bool shown_ = false;
  Clock::time_point since_ = Clock::now();
  std::int64_t frames_since_ = 0;
};

// Asks for a picture of every frame that starts a new second of scene time, the first one included.
class ShotTimer {
 public:
  ShotTimer(engine::Capture* capture, std::filesystem::path folder)
      : capture_(folder.empty() ? nullptr : capture), folder_(std::move(folder)) {}
  // Half a frame of slack: sixty sums of 1/60 fall just short of a second.
  void before_frame(const engine::World& world, float dt) {
    if (!capture_ || world.time.time + 0.5f * dt < next_) return;
    char name[32];
    std::snprintf(name, sizeof name, "frame_%06lld.png", static_cast<long long>(world.time.frame_count + 1));
    capture_->request_screenshot(folder_ / name);
    next_ += 1.0f;
  }

 private:
  engine::Capture* capture_;
  std::filesystem::path folder_;
  float next_ = 0.0f;
};

}  // namespace

void catch_interrupt() { std::signal(SIGINT, on_interrupt); }

bool interrupted() { return interrupt_flag != 0; }

void run_frames(engine::World& world, const FrameLoop& loop) {
  ProgressLine progress(loop.progress);
  ShotTimer shots(loop.capture, loop.screenshot_folder);
  Clock::time_point last = Clock::now();
  for (std::int64_t n = 0; (loop.frames < 0 || n < loop.frames) && !interrupted(); ++n) {
    float dt = loop.frame_time;
    if (dt <= 0.0f) {
      const Clock::time_point now = Clock::now();
      dt = std::chrono::duration<float>(now - last).count();
      last = now;
    }
    shots.before_frame(world, dt);
    world.frame(dt);
    progress.frame_done(world);
    if (world.quit_requested()) break;
  }
  progress.finish();
  if (interrupted()) world.log.linef("interrupted at frame {}", world.time.frame_count);
  world.quit();
}
